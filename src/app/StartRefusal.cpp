#include "app/StartRefusal.h"

#include <QApplication>
#include <cstdio>
#include <memory>

#include "app/BaseGraphicsApplication.h"
#include "app/FactoryLooks.h"
#include "framework/PlainMessageBox.h"
#include "imaging/budget/ThreadMemory.h"
#include "imaging/budget/WindowMemory.h"

void ShowStartupFailure(int& argc, char** argv, QString const& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::unique_ptr<QApplication> fallback;
    if (!QCoreApplication::instance()) fallback = std::make_unique<QApplication>(argc, argv);
    // A box's first text starts Qt's D-Bus thread, for its accessibility, and
    // waits for it: where no thread could start it waited for good, and the
    // program hung without a window. The thread started to tell leaves its
    // stack for that one.
    if (!AThreadStarts()) return;
    AskPlain(nullptr, QMessageBox::Critical, BaseGraphicsApplication::TranslatedCompanyName(),
             message);
}

std::optional<int> RefuseAStartWithoutRoom(int& argc, char** argv) {
    if (AsksForLookList(argc, argv)) return std::nullopt;
    std::optional<WindowRefusal> const refusal =
        WindowMemoryRefusal(OwnMemoryLimits::OfThisProcess());
    if (!refusal) return std::nullopt;
    if (refusal->boxFits) {
        // The box needs no GL context: QtWebEngine would make one as the
        // application is built, which the GL driver failed to map under
        // such a limit. The program ends as the box closes.
        if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
            qputenv("QT_XCB_GL_INTEGRATION", "none");
        }
        ShowStartupFailure(argc, argv, refusal->text);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(refusal->text));
    }
    return -1;
}

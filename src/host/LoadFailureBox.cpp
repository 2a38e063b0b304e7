#include "host/LoadFailureBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include "framework/PlainMessageBox.h"
#include "framework/ProductIdentity.h"
#include "host/DecodeRules.h"
#include "host/ImageIOException.h"
#include "host/PhotoColoursText.h"

namespace LoadFailureBox {

namespace {

// The file's texts, translated in the context "StandaloneHostAdapter": Qt's
// lupdate finds them where they are given to this tr().
struct LoadFailureWords {
    Q_DECLARE_TR_FUNCTIONS(StandaloneHostAdapter)
};

QString Reason(QString const& path, ImageIOException const* error, bool outOfMemory,
               QString const& whyMemoryShort) {
    if (outOfMemory) {
        return whyMemoryShort.isEmpty()
                   ? LoadFailureWords::tr("there is not enough memory to open it.")
                   : whyMemoryShort;
    }
    QFileInfo const file(path);
    if (!file.isFile() || !file.isReadable()) {
        return LoadFailureWords::tr("the file is missing or may not be read.");
    }
    static QStringList const kSuffixes{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                       QStringLiteral("tif"), QStringLiteral("tiff")};
    if (!kSuffixes.contains(file.suffix().toLower())) {
        return LoadFailureWords::tr(
            "only colour photos in JPEG files, whose names end in .jpg or .jpeg, can be "
            "opened.");
    }
    if (!error) return LoadFailureWords::tr("the file is damaged or is not a photo.");
    if (QString const colours = PhotoColoursText(error->colours); !colours.isEmpty()) {
        return LoadFailureWords::tr("it is %1").arg(colours);
    }
    if (error->tooLarge)
        return LoadFailureWords::tr("it is %1").arg(TooLargeWords(*error->tooLarge));
    if (error->xmpTooLarge) {
        return LoadFailureWords::tr("its XMP metadata is %1")
            .arg(XmpTooLargeWords(*error->xmpTooLarge));
    }
    if (error->xmpTooLargeToCopy) {
        return LoadFailureWords::tr("its XMP metadata is %1")
            .arg(XmpTooLargeToCopyWords(*error->xmpTooLargeToCopy));
    }
    if (error->xmpTooComplexToCopy) {
        return LoadFailureWords::tr("its XMP metadata is %1")
            .arg(XmpTooComplexToCopyWords(*error->xmpTooComplexToCopy));
    }
    // The readers name a photo of another depth "Unsupported ...".
    if (error->message.startsWith(QLatin1String("Unsupported bit depth"))) {
        return LoadFailureWords::tr("only photos of 8 or 16 bits per channel can be opened.");
    }
    if (error->message.startsWith(QLatin1String("Unsupported"))) {
        return LoadFailureWords::tr(
            "only RGB colour photos of 8 or 16 bits per channel can be opened.");
    }
    return LoadFailureWords::tr("the file is damaged or is not a photo.");
}

QWidget* Window(QObject const* filterDialog) {
    // An output dialog runs its batch modally.
    if (QWidget* const modal = QApplication::activeModalWidget()) return modal;
    // The filter dialog need not be modal, nor active right after a file
    // dialog closed. Only live windows are compared with it.
    for (QWidget* const window : QApplication::topLevelWidgets()) {
        if (window == filterDialog && window->isVisible()) return window;
    }
    return QApplication::activeWindow();
}

}  // namespace

QString Text(QString const& path, ImageIOException const* error, bool outOfMemory,
             QString const& whyMemoryShort) {
    return LoadFailureWords::tr("'%1' cannot be opened: %2")
        .arg(path, Reason(path, error, outOfMemory, whyMemoryShort));
}

void Show(QString const& text, QObject const* filterDialog) {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    QString const title =
        identity ? identity->GetProductName() : QCoreApplication::applicationName();
    // At start several photos may fail while the refused files are still
    // being told of: each box waits for the one before it. The window is the
    // one open when the box's turn comes.
    TellInTurn([text, title, filterDialog] {
        // The path is the user's, and may hold what rich text would take for markup.
        return MakePlainMessageBox(Window(filterDialog), QMessageBox::Warning, title, text,
                                   QMessageBox::Ok);
    });
}

}  // namespace LoadFailureBox

/*
 * Exercises RunUserInterface on a live filter object: the code it returns for each way a dialog
 * can end or fail, and how it treats the dialog while it runs. The registered factory hands out an
 * EndingDialog that closes itself, so a modal run needs no user. The fixture notes the requested
 * kind and holds the dialog by QPointer only, which lets a test see that it has been destroyed.
 * The factory is global state, so it is cleared after each test.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <new>

#include "framework/GeneralFilter.h"
#include "framework/IFilterDialog.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using framework_test::LiveFilterScope;
using framework_test::MinimalFilter;

// A dialog that ends its own modal run with a given result as soon as it runs,
// and records what the live filter object did with it.
class EndingDialog : public QDialog, public IFilterDialog {
public:
    EndingDialog(QWidget* parent, int result) : QDialog(parent), result(result) {}

    void Init() override { initialised = true; }
    QDialog& Dialog() override { return *this; }

    int exec() override {
        // Read before QDialog::exec, which shows the dialog itself, so true here means the caller
        // had already shown it.
        visibleWhenRun = isVisible();
        // done() has to wait for the event loop that QDialog::exec starts. Called directly here it
        // would come before the loop, and nothing would end the run.
        QTimer::singleShot(0, this, [this] { done(result); });
        return QDialog::exec();
    }

    int result;
    bool initialised = false;
    bool visibleWhenRun = false;
};

class RunUserInterface : public testing::Test {
protected:
    // The fixture's factories capture this, so one left registered would point at a destroyed
    // fixture.
    void TearDown() override { GeneralFilter::RegisterFilterDialogFactory(nullptr); }

    // Registers a factory whose dialogs end with the result; records the last one.
    void DialogsEndWith(int result) {
        GeneralFilter::RegisterFilterDialogFactory([this, result](QWidget* parent, int kind) {
            madeForKind = kind;
            auto dialog = std::make_shared<EndingDialog>(parent, result);
            lastDialog = dialog.get();
            return dialog;
        });
    }

    LiveFilterScope scope;
    QWidget hostWindow;
    int madeForKind = -1;
    QPointer<EndingDialog> lastDialog;
};

TEST_F(RunUserInterface, AcceptedGivesZeroAndCancelledOne) {
    scope.host.window = &hostWindow;
    struct Case {
        int dialogResult;
        int expected;
    };
    // 7 is neither Accepted nor Rejected and stands for an unexpected result, which gives -1.
    for (Case const c : {Case{QDialog::Accepted, 0}, Case{QDialog::Rejected, 1}, Case{7, -1}}) {
        DialogsEndWith(c.dialogResult);
        EXPECT_EQ(scope.live->RunUserInterface(), c.expected) << c.dialogResult;
        EXPECT_EQ(madeForKind, MinimalFilter::kKind);
        EXPECT_EQ(lastDialog, nullptr) << "the dialog lives only while it runs";
    }
}

TEST_F(RunUserInterface, TheDialogIsInitialisedRegisteredAndShownOnTheHostWindow) {
    scope.host.window = &hostWindow;
    GeneralFilter::RegisterFilterDialogFactory([this](QWidget* parent, int) {
        auto dialog = std::make_shared<EndingDialog>(parent, QDialog::Accepted);
        lastDialog = dialog.get();
        return dialog;
    });
    // Copied out during the run, because the dialog no longer exists once RunUserInterface
    // returns.
    QObject const* registered = nullptr;
    bool initialised = false, visible = false;
    QWidget* parent = nullptr;
    // Look at the dialog while it runs, before it ends itself.
    QTimer::singleShot(0, [&] {
        registered = scope.host.registeredDialog;
        initialised = lastDialog->initialised;
        visible = lastDialog->visibleWhenRun;
        parent = lastDialog->parentWidget();
    });
    EXPECT_EQ(scope.live->RunUserInterface(), 0);
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(visible);
    EXPECT_EQ(parent, &hostWindow);
    EXPECT_NE(registered, nullptr);
}

TEST_F(RunUserInterface, FailuresBecomeCodes) {
    // This comes first, while no factory is registered. After it, std::bad_alloc gives its own
    // code, -108, while another exception gives the general -1.
    EXPECT_EQ(scope.live->RunUserInterface(), -1) << "no dialog factory";
    GeneralFilter::RegisterFilterDialogFactory(
        [](QWidget*, int) -> std::shared_ptr<IFilterDialog> { throw std::bad_alloc(); });
    EXPECT_EQ(scope.live->RunUserInterface(), -108);
    GeneralFilter::RegisterFilterDialogFactory(
        [](QWidget*, int) -> std::shared_ptr<IFilterDialog> { throw std::runtime_error("x"); });
    EXPECT_EQ(scope.live->RunUserInterface(), -1);
}

}  // namespace

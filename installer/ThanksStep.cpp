/*
 * Picks the closing text by the outcome of the run and remembers whether to start the program on
 * leaving. didEnter clears the launch box and sets the text, buttonPressed records the sender's
 * checked state, and didProceed acts on it. Model and view are held only between entering and
 * leaving.
 */
#include "ThanksStep.h"

#include <QAbstractButton>
#include <QWidget>

#include "InstallerPrompts.h"
#include "SetupController.h"
#include "StringTables.h"

namespace installer {

namespace {

QAbstractButton* LaunchBox(QWidget* view) {
    if (!view) return nullptr;
    for (QAbstractButton* const button : view->findChildren<QAbstractButton*>()) {
        // A button without the property reads as 0 and so cannot match.
        if (button->property("tag").toInt() == ThanksController::kLaunchBoxTag) return button;
    }
    return nullptr;
}

}  // namespace

// shown copies thanksMessage, which must therefore stay declared before it, as members are
// initialised in that order.
ThanksModel::ThanksModel(StringTables const& strings)
    : thanksMessage(strings.Format(
          QStringLiteral("thanks"),
          strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable))),
      failMessage(strings.Text(QStringLiteral("install_failed"))),
      shown(thanksMessage),
      mainText(strings.Text(QStringLiteral("thanks_title"))),
      indicatorText(strings.Text(QStringLiteral("thanks_blue_dot"))) {}

ThanksController::ThanksController(InstallerPrompts& prompts, QString program)
    : prompts(prompts), program(std::move(program)) {}

void ThanksController::didEnter(StepModel* enteredModel, QWidget* enteredView,
                                SetupController* main, int) {
    // A model of another type becomes null here, and the texts are then left alone.
    model = dynamic_cast<ThanksModel*>(enteredModel);
    view = enteredView;
    QAbstractButton* const box = LaunchBox(view);
    if (box) {
        box->setChecked(false);
        launchWanted = false;
    }
    mainController = main;
    // The program is offered only once it is completely installed.
    if (box) box->setVisible(main && main->successfulInstall());
    if (!main || !model) return;
    main->BeginChanges();
    if (main->successfulInstall()) {
        model->useThanksText();
    } else {
        model->useFailText();
    }
    main->EndChanges();
}

void ThanksController::didProceed(int direction) {
    model = nullptr;
    view = nullptr;
    // With the box ticked, a direction of 1 launches the program and -1 does not.
    if (direction > 0 && launchWanted) prompts.Launch(program);
}

bool ThanksController::buttonPressed(QObject* sender) {
    // A sender that is null or not a button counts as not ticked.
    auto const* const button = qobject_cast<QAbstractButton*>(sender);
    launchWanted = button && button->isChecked();
    return true;
}

}  // namespace installer

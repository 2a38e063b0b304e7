/*
 * Builds the installer window and moves it through steps 0 (licence), 1 (install) and 2 (thanks).
 * A table keeps the view, controller, model and indicator of a step together, and setCurrentStep
 * does the moving: it asks the controller being left, swaps views and notifies both sides.
 * RefreshWindow then pulls texts and enabled states from the current step's model and controller.
 * Construction has a fixed order: models and controllers, then the widgets, then the step table.
 */
#include "SetupController.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <exception>

#include "BundleUserDefaults.h"
#include "HostModels.h"
#include "InstallFilesController.h"
#include "InstallFilesModel.h"
#include "LicenseStep.h"
#include "StepIndicator.h"
#include "ThanksStep.h"

namespace installer {

namespace {

constexpr int kStepColumnWidth = 170;

// With applicationsFolder "/opt", product "Synth" and file "synth" this gives "/opt/Synth/synth";
// cleaning absorbs a trailing slash on the folder.
QString ProgramPath(InstallerSettings const& settings, StringTables const& strings) {
    return QDir::cleanPath(
        settings.applicationsFolder + QLatin1Char('/') +
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable) +
        QLatin1Char('/') + settings.programFileName);
}

}  // namespace

// The languages come from the settings member, since givenSettings has already been moved from at
// that point.
SetupController::SetupController(InstallerSettings givenSettings, PrivilegedToolRunner& runner,
                                 FileOperations& files, InstallerPrompts& prompts, QObject* parent)
    : QObject(parent),
      settings(std::move(givenSettings)),
      strings(settings.preferredLanguages),
      prompts(prompts) {
    defaults = std::make_unique<BundleUserDefaults>(
        QString::fromLatin1(BundleUserDefaults::kInstallerDomain));
    licenseModel = std::make_unique<LicenseModel>(strings);
    licenseController = std::make_unique<LicenseController>(strings, prompts);
    installFilesModel = std::make_unique<InstallFilesModel>(strings);
    installFilesController =
        std::make_unique<InstallFilesController>(settings, strings, runner, files, prompts);
    hostsModel = std::make_unique<HostsModel>(*defaults, strings);

    continueText = strings.TextOr(QStringLiteral("continue"), QStringLiteral("can't find"));
    quitText = strings.Text(QStringLiteral("quit"));
    installAgainText = strings.Text(QStringLiteral("install_again"));
    goBackText = strings.Text(QStringLiteral("go_back"));
    forwardText = continueText;
    backwardText = quitText;

    // BuildWindow reads the agreement from licenseModel, and BuildSteps needs the views made here.
    // BuildSteps also triggers the first refresh, which asks installFilesController for its
    // progress, so that controller must exist by now.
    BuildWindow();
    BuildSteps();
}

// Defined here, where the step classes' headers are included, because unique_ptr needs the
// complete types to delete them.
SetupController::~SetupController() = default;

void SetupController::BuildWindow() {
    mainWindow = std::make_unique<QWidget>();
    mainWindow->resize(660, 460);
    auto* const outer = new QVBoxLayout(mainWindow.get());

    auto* const menuBar = new QMenuBar(mainWindow.get());
    QMenu* const menu = menuBar->addMenu(windowTitle());
    aboutAction = menu->addAction(aboutMenuText(), mainWindow.get(), [this] {
        QMessageBox::about(mainWindow.get(), windowTitle(),
                           strings.Format(QStringLiteral("about_text"),
                                          strings.Text(QStringLiteral("product_name"),
                                                       StringTables::kInstallerTable)));
    });
    menu->addSeparator();
    hideAction = menu->addAction(hideMenuText(), mainWindow.get(), &QWidget::showMinimized);
    // Quitting from the menu goes straight to the signal, so no controller gets canProceed or
    // didProceed.
    quitAction = menu->addAction(quitMenuText(), this, &SetupController::terminateRequested);
    outer->setMenuBar(menuBar);

    auto* const body = new QHBoxLayout;
    stepIndicatorView = new QWidget;
    stepIndicatorView->setObjectName(QStringLiteral("stepIndicatorView"));
    stepIndicatorView->setFixedWidth(kStepColumnWidth);
    stepIndicatorView->setAutoFillBackground(true);
    QPalette column = stepIndicatorView->palette();
    column.setColor(QPalette::Window, QColor(236, 239, 244));
    stepIndicatorView->setPalette(column);
    body->addWidget(stepIndicatorView);

    auto* const right = new QVBoxLayout;
    mainLabelView = new QLabel;
    QFont bold = mainLabelView->font();
    bold.setBold(true);
    bold.setPointSize(14);
    mainLabelView->setFont(bold);
    informativeView = new QLabel;
    informativeView->setWordWrap(true);
    informativeView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest message, so that a long one is never cut off.
    informativeView->setMinimumHeight(informativeView->fontMetrics().lineSpacing() * 4);
    dynamicView = new QWidget;
    auto* const dynamicLayout = new QVBoxLayout(dynamicView);
    dynamicLayout->setContentsMargins(0, 0, 0, 0);
    activity = new QProgressBar;
    // An empty range makes Qt show a busy bar without a percentage; the bar only tells that work
    // is going on.
    activity->setRange(0, 0);
    activity->setTextVisible(false);
    right->addWidget(mainLabelView);
    right->addWidget(informativeView);
    right->addWidget(dynamicView, 1);
    right->addWidget(activity);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    auto* const buttons = new QHBoxLayout;
    buttons->addStretch(1);
    backward = new QPushButton;
    forward = new QPushButton;
    forward->setDefault(true);
    buttons->addWidget(backward);
    buttons->addWidget(forward);
    outer->addLayout(buttons);
    connect(forward, &QPushButton::clicked, this, &SetupController::ForwardPressed);
    connect(backward, &QPushButton::clicked, this, &SetupController::BackwardPressed);

    licenseView = new QWidget;
    auto* const licenseLayout = new QVBoxLayout(licenseView);
    licenseLayout->setContentsMargins(0, 0, 0, 0);
    licenseTextEdit = new QPlainTextEdit;
    // The agreement is shown, never edited.
    licenseTextEdit->setReadOnly(true);
    // Filled once: RefreshWindow does not touch the agreement text again.
    licenseTextEdit->setPlainText(licenseText());
    licenseLayout->addWidget(licenseTextEdit);

    installFilesView = new QWidget;

    thanksView = new QWidget;
    auto* const thanksLayout = new QVBoxLayout(thanksView);
    launchCheckBox = new QCheckBox(launchNowText());
    // A dynamic property can be read from the plain QObject that subViewButtonPress hands to the
    // controller.
    launchCheckBox->setProperty("tag", ThanksController::kLaunchBoxTag);
    // The clicked signal, unlike toggled, stays silent when code calls setChecked, so only a press
    // reaches the controller.
    connect(launchCheckBox, &QCheckBox::clicked, this,
            [this] { subViewButtonPress(launchCheckBox); });
    thanksLayout->addStretch(1);
    thanksLayout->addWidget(launchCheckBox);
    thanksLayout->addStretch(1);
    // All three belong to dynamicView from the start, so a view taken out of the layout still has
    // an owner. They begin hidden because only the current step's view is shown.
    for (QWidget* const view : {licenseView, installFilesView, thanksView}) {
        view->setParent(dynamicView);
        view->hide();
    }
}

void SetupController::BuildSteps() {
    // The column needs its final height before the indicators are placed.
    mainWindow->layout()->activate();
    thanksModel = std::make_unique<ThanksModel>(strings);
    thanksController = std::make_unique<ThanksController>(prompts, ProgramPath(settings, strings));
    addStep(licenseView, licenseController.get(), licenseModel.get(), 0);
    addStep(installFilesView, installFilesController.get(), installFilesModel.get(), 1);
    addStep(thanksView, thanksController.get(), thanksModel.get(), 2);

    // The first view is placed by hand, because setCurrentStep(0) finds the same view as old and
    // new and then swaps nothing.
    dynamicView->layout()->addWidget(licenseView);
    licenseView->show();
    shownView = licenseView;
    // With current already 0 the direction is 0, so canProceed is not asked and no agreement
    // prompt appears at start. The call still marks the first indicator, gives the licence
    // controller its view through didEnter and sets the button texts.
    setCurrentStep(0);

    QList<std::shared_ptr<InstallHost>> const found = hostsModel->foundHosts();
    // The first host found becomes the initial choice; with none found the model keeps what it
    // had.
    if (!found.isEmpty()) setChosenHost(found.first());

    BeginChanges();
    EndChanges();
    if (QScreen const* const screen = QGuiApplication::primaryScreen()) {
        QRect frame = mainWindow->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        mainWindow->move(frame.topLeft());
    }
}

void SetupController::addStep(QWidget* view, StepController* controller, StepModel* model,
                              int step) {
    Step entry{view, controller, model, new StepIndicator};
    // The indicator's own height is the row pitch: at a height of 40, step 2 sits at y = 80.
    int const h = entry.indicator->height();
    // Step 0 at the top of the column, each later step one indicator lower.
    entry.indicator->placeInParentView(stepIndicatorView, QPoint(0, step * h));
    entry.indicator->setText(model ? model->stepIndicatorLabelText() : QString());
    steps.insert(step, entry);
}

// QHash::value returns a default Step for an unknown number, so this getter and the three below
// then give null, which callers have to check.
QWidget* SetupController::getViewForStep(int step) const {
    return steps.value(step).view;
}
StepController* SetupController::getControllerForStep(int step) const {
    return steps.value(step).controller;
}
StepModel* SetupController::getModelForStep(int step) const {
    return steps.value(step).model;
}
StepIndicator* SetupController::getIndicatorForStep(int step) const {
    return steps.value(step).indicator;
}

// Moves to a step if the controller being left permits it. The sign of direction tells the
// controllers which way the user goes and its size how far: from 2 to 0 it is -2. A refusal or an
// unknown step returns before anything has changed.
void SetupController::setCurrentStep(int step) {
    // The cast turns a negative step into a huge number, so one comparison covers both ends.
    Q_ASSERT(static_cast<unsigned>(step) <= 3u);
    if (!steps.contains(step)) return;
    int const direction = step - current;
    StepController* const leaving = getControllerForStep(current);
    if (direction != 0 && leaving && !leaving->canProceed(direction)) return;

    BeginChanges();
    QWidget* oldView = getViewForStep(current);
    // A controller may be showing another view than the one in the table; that one is what has to
    // leave the layout.
    if (leaving && leaving->currentView()) oldView = leaving->currentView();
    // An empty optional, also used when there is no controller, counts as no branch.
    std::optional<bool> const branch = leaving ? leaving->willBranch(direction) : std::nullopt;
    if (branch.value_or(false)) {
        // In a branch the controller handles the move itself: current, the indicators and the
        // table's views stay as they are, and neither didProceed nor didEnter is called.
        leaving->proceedInBranch(direction);
        leaving->currentView();
    } else {
        QWidget* const newView = getViewForStep(step);
        if (oldView != newView) {
            if (oldView) {
                // Removing a widget from a layout neither hides nor deletes it, hence the separate
                // hide; the view is used again when the user returns.
                dynamicView->layout()->removeWidget(oldView);
                oldView->hide();
            }
            dynamicView->layout()->addWidget(newView);
            newView->show();
        }
        shownView = newView;
        // Clear first, then mark: when both are the same indicator, as on the opening call, the
        // other order would leave it unmarked.
        if (StepIndicator* const old = getIndicatorForStep(current)) old->setCurrentStep(false);
        if (StepIndicator* const now = getIndicatorForStep(step)) now->setCurrentStep(true);
        int const previous = current;
        // Set before the controllers are told, so that a refresh caused by either of them already
        // reads the new step.
        current = step;
        // Leaving comes before entering. When both are the same controller, LicenseController
        // clears its pointers in didProceed and sets them in didEnter; the reverse would end with
        // null ones.
        if (StepController* const left = getControllerForStep(previous)) {
            left->didProceed(direction);
        }
        if (StepController* const entered = getControllerForStep(step)) {
            entered->didEnter(getModelForStep(step), newView, this, direction);
        }
    }
    EndChanges();
    // Runs after the move since the texts depend on current; the EndChanges before it still shows
    // the old button texts, and the refresh in here replaces them.
    SetButtonsForStep();
}

void SetupController::SetButtonsForStep() {
    switch (current) {
        case 0:
            backwardText = quitText;
            forwardText = continueText;
            break;
        case 1:
            backwardText = goBackText;
            forwardText = continueText;
            break;
        // Step 2, where the back button starts another install and the forward button leaves.
        default:
            backwardText = installAgainText;
            forwardText = quitText;
            break;
    }
    RefreshWindow();
}

void SetupController::ForwardPressed() {
    // Step 2 has no successor, so forward means finish instead of setCurrentStep(3).
    if (current == 2) {
        lastView();
    } else {
        nextView();
    }
}

void SetupController::BackwardPressed() {
    switch (current) {
        // Nothing lies before step 0, where the button reads as quit; stepping back would pass -1
        // to setCurrentStep.
        case 0:
            emit terminateRequested();
            break;
        case 1:
            previousView();
            break;
        default:
            initialView();
            break;
    }
}

void SetupController::nextView() {
    setCurrentStep(current + 1);
}

void SetupController::previousView() {
    setCurrentStep(current - 1);
}

// Passing through step 0 makes the install step be entered forwards: the moves are 2 to 0 (-2) and
// 0 to 1 (+1), where a direct one would arrive with -1. The licence controller remembers a given
// agreement and does not ask again.
void SetupController::initialView() {
    setCurrentStep(0);
    setCurrentStep(1);
}

void SetupController::lastView() {
    if (StepController* const controller = getControllerForStep(current)) {
        // The last step is told it is being left although current stays 2, which gives its
        // controller the chance to act before the signal. No canProceed is asked here.
        controller->didProceed(1);
    }
    emit terminateRequested();
}

void SetupController::subViewButtonPress(QObject* sender) {
    // The press goes to whichever step is current, not to the step that owns the sender.
    if (StepController* const controller = getControllerForStep(current)) {
        controller->buttonPressed(sender);
    }
}

void SetupController::setChosenHost(std::shared_ptr<InstallHost> host) {
    // Null cannot clear a choice. Sameness is that of the pointer, so another object for an equal
    // host counts as a change.
    if (!host || host == installFilesModel->chosenHost()) return;
    BeginChanges();
    installFilesModel->setChosenHost(std::move(host));
    EndChanges();
}

// Nothing needs the values from before a change; the window reads them after.
void SetupController::BeginChanges() {}

void SetupController::EndChanges() {
    RefreshWindow();
}

// Reads everything anew on each call and so can run at any time once BuildWindow has finished. The
// button texts are the exception: they come from the two fields SetButtonsForStep sets.
void SetupController::RefreshWindow() {
    if (!mainWindow) return;
    mainWindow->setWindowTitle(windowTitle());
    mainLabelView->setText(mainLabelText());
    informativeView->setText(informativeText());
    // Hiding an empty label also gives its reserved four lines back to the step's view, as happens
    // on the licence step, whose informative text is empty.
    informativeView->setVisible(!informativeView->text().isEmpty());
    forward->setText(forwardText);
    backward->setText(backwardText);
    forward->setEnabled(enableForward());
    backward->setEnabled(enableBackward());
    activity->setVisible(copyInProgress());
    launchCheckBox->setText(launchNowText());
}

QString SetupController::windowTitle() const {
    return strings.Format(
        QStringLiteral("main_wnd_title_fmt"),
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable));
}

QString SetupController::hideMenuText() const {
    return strings.Format(
        QStringLiteral("hide_window_menu_fmt"),
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable));
}

QString SetupController::quitMenuText() const {
    return strings.Format(
        QStringLiteral("quit_menu_fmt"),
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable));
}

QString SetupController::aboutMenuText() const {
    return strings.Format(
        QStringLiteral("about_menu_fmt"),
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable));
}

QString SetupController::launchNowText() const {
    return strings.Format(
        QStringLiteral("launch_now"),
        strings.Text(QStringLiteral("product_name"), StringTables::kInstallerTable));
}

QString SetupController::customInstallButtonText() const {
    return strings.Text(QStringLiteral("custom_install_button"));
}

bool SetupController::enableForward() const {
    StepController const* const controller = getControllerForStep(current);
    // A step without a controller disables the button.
    return controller && controller->enableForward();
}

bool SetupController::enableBackward() const {
    StepController const* const controller = getControllerForStep(current);
    return controller && controller->enableBackward();
}

QString SetupController::mainLabelText() const {
    StepModel const* const model = getModelForStep(current);
    if (!model) return QStringLiteral("???");
    try {
        QString const text = model->mainLabelText();
        // Only a null string gets the placeholder; a text that is merely empty is shown as it is.
        return text.isNull() ? QStringLiteral("nil!!!") : text;
    } catch (std::exception const&) {
        return QStringLiteral("No text in your setup step model???");
    }
}

QString SetupController::informativeText() const {
    StepModel const* const model = getModelForStep(current);
    return model ? model->informativeText() : QString();
}

QString SetupController::licenseText() const {
    QString const text = licenseModel ? licenseModel->licenseText() : QString();
    // LicenseModel leaves the text null when the file cannot be opened or decoded, and the box
    // then shows this word.
    return text.isNull() ? QStringLiteral("nil") : text;
}

bool SetupController::copyInProgress() const {
    return installFilesController->inProgress();
}

bool SetupController::successfulInstall() const {
    return installFilesController->successfulInstall();
}

std::shared_ptr<InstallHost> SetupController::chosenHost() const {
    return installFilesModel->chosenHost();
}

QList<QAction*> SetupController::menuActions() const {
    // The order differs from the menu's own, which is about, hide, quit; callers that index this
    // list depend on it.
    return {hideAction, quitAction, aboutAction};
}

}  // namespace installer

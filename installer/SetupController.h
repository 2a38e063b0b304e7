/*
 * Declares the object that holds the installer window together with the models and controllers
 * behind it. A caller passes in the settings and services, shows window() and reacts to
 * terminateRequested, because the class asks to quit but does not end the application itself.
 * Position in the sequence is the single number current, changed only by setCurrentStep, and most
 * displayed values are computed from it on request.
 */
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>

#include "InstallerSettings.h"
#include "StringTables.h"

class QAction;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

namespace installer {

// Forward declarations suffice for the unique_ptr members because constructor and destructor are
// defined in the source file.
class BundleUserDefaults;
class FileOperations;
class HostsModel;
class InstallFilesController;
class InstallFilesModel;
class InstallHost;
class InstallerPrompts;
class LicenseController;
class LicenseModel;
class PrivilegedToolRunner;
class StepController;
class StepIndicator;
class StepModel;
class ThanksController;
class ThanksModel;

// The installer window's controller: owns the three steps (licence, install,
// thanks), swaps their views, drives the two buttons and keeps the window's
// texts up to date.
class SetupController : public QObject {
    Q_OBJECT

public:
    // The prompts are kept by reference and must outlive this object; runner and files are handed
    // on to the install controller.
    SetupController(InstallerSettings settings, PrivilegedToolRunner& runner, FileOperations& files,
                    InstallerPrompts& prompts, QObject* parent = nullptr);
    ~SetupController() override;

    // The controller keeps ownership, so the caller may show the window but must not delete it.
    QWidget* window() const { return mainWindow.get(); }
    StringTables const& Strings() const { return strings; }

    // Takes no ownership of the three pointers. The number is the table key and also the
    // indicator's row; adding a number again replaces its entry.
    void addStep(QWidget* view, StepController* controller, StepModel* model, int step);
    QWidget* getViewForStep(int step) const;
    StepController* getControllerForStep(int step) const;
    StepModel* getModelForStep(int step) const;
    StepIndicator* getIndicatorForStep(int step) const;

    int currentStep() const { return current; }
    // Gives no result: compare currentStep() before and after to learn whether the move was
    // refused or branched.
    void setCurrentStep(int step);

    // The button actions.
    void nextView();
    void previousView();
    // Restarts at the install step by way of step 0.
    void initialView();
    void lastView();
    // A button inside a step's view was pressed.
    void subViewButtonPress(QObject* sender);
    void setChosenHost(std::shared_ptr<InstallHost> host);

    // Changes of the published values are bracketed; the window follows as
    // each bracket closes, also in the middle of a synchronous install run.
    void BeginChanges();
    // Brackets are not counted, so an inner one refreshes the window as well.
    void EndChanges();

    // The values the window shows.
    QString windowTitle() const;
    QString hideMenuText() const;
    QString quitMenuText() const;
    QString aboutMenuText() const;
    QString launchNowText() const;
    QString customInstallButtonText() const;
    // These two hold what SetButtonsForStep chose last, unlike the values around them, which are
    // worked out on each call.
    QString goForwardText() const { return forwardText; }
    QString goBackwardsText() const { return backwardText; }
    bool enableForward() const;
    bool enableBackward() const;
    QString mainLabelText() const;
    QString informativeText() const;
    QString licenseText() const;
    bool copyInProgress() const;
    bool successfulInstall() const;
    std::shared_ptr<InstallHost> chosenHost() const;

    // The controls, for tests.
    QPushButton* forwardButton() const { return forward; }
    QPushButton* backwardButton() const { return backward; }
    QPlainTextEdit* licenseTextView() const { return licenseTextEdit; }
    QCheckBox* launchBox() const { return launchCheckBox; }
    QLabel* mainLabel() const { return mainLabelView; }
    QLabel* informativeLabel() const { return informativeView; }
    QList<QAction*> menuActions() const;
    LicenseController* licenseStepController() const { return licenseController.get(); }
    InstallFilesController* installStepController() const { return installFilesController.get(); }
    ThanksController* thanksStepController() const { return thanksController.get(); }

signals:
    // The user asked to leave the installer.
    void terminateRequested();

private:
    // The pointers do not own: models and controllers belong to the unique_ptr members below, the
    // views to the window's widget tree.
    struct Step {
        QWidget* view = nullptr;
        StepController* controller = nullptr;
        StepModel* model = nullptr;
        StepIndicator* indicator = nullptr;
    };

    void BuildWindow();
    void BuildSteps();
    void SetButtonsForStep();
    void ForwardPressed();
    void BackwardPressed();
    void RefreshWindow();

    // Must stay ahead of strings, which is built from preferredLanguages in here; members are
    // initialised in the order of declaration.
    InstallerSettings settings;
    // Declared before the controllers so that it outlives them, since LicenseController keeps a
    // reference to it.
    StringTables strings;
    InstallerPrompts& prompts;

    // The first four texts are looked up once in the constructor; forwardText and backwardText are
    // switched among them.
    QString continueText;
    QString quitText;
    QString installAgainText;
    QString goBackText;
    QString forwardText;
    QString backwardText;

    std::unique_ptr<BundleUserDefaults> defaults;
    std::unique_ptr<LicenseModel> licenseModel;
    std::unique_ptr<LicenseController> licenseController;
    std::unique_ptr<InstallFilesModel> installFilesModel;
    std::unique_ptr<InstallFilesController> installFilesController;
    std::unique_ptr<HostsModel> hostsModel;
    std::unique_ptr<ThanksModel> thanksModel;
    std::unique_ptr<ThanksController> thanksController;

    // Keyed by step number, with 0 to 2 in use.
    QHash<int, Step> steps;
    int current = 0;

    // Declared after the models and controllers, so it is destroyed before them, and its child
    // widgets with it. The raw widget pointers below point into this tree and must not be deleted
    // on their own.
    std::unique_ptr<QWidget> mainWindow;
    QWidget* dynamicView = nullptr;
    QWidget* stepIndicatorView = nullptr;
    QWidget* shownView = nullptr;
    QPushButton* forward = nullptr;
    QPushButton* backward = nullptr;
    QLabel* mainLabelView = nullptr;
    QLabel* informativeView = nullptr;
    QProgressBar* activity = nullptr;
    QPlainTextEdit* licenseTextEdit = nullptr;
    QCheckBox* launchCheckBox = nullptr;
    QWidget* licenseView = nullptr;
    QWidget* installFilesView = nullptr;
    QWidget* thanksView = nullptr;
    QAction* hideAction = nullptr;
    QAction* quitAction = nullptr;
    QAction* aboutAction = nullptr;
};

}  // namespace installer

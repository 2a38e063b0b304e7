/*
 * Carries the filter dialog from construction to its end. The constructor starts the timers and
 * the application-wide event filter; Init() then builds the controls, restores the remembered
 * state and serves a requested setting, and needs pGenFilter and its filter to exist by then. The
 * closing slots save before they end the run, and their work passes through Guarded(), which turns
 * an exception into a result code.
 */
#include "dialog/FilterDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QSettings>
#include <QTabWidget>
#include <QTimerEvent>
#include <QtDebug>
#include <exception>
#include <new>

#include "dialog/ComboNoWheel.h"
#include "dialog/DialogShell.h"
#include "dialog/ParameterControl.h"
#include "dialog/ThumbnailRenders.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "preview/Preview.h"
#include "preview/PreviewView.h"
#include "settings/SettingsTreeWidget.h"

// The dialog's icons and cursors live in this library; registered once for
// the process, with the first dialog. Outside any namespace, as the resource
// function is.
static void InitGenfilterlibResources() {
    Q_INIT_RESOURCE(genfilterlib);
}

namespace {

void RegisterDialogResources() {
    // A static's initialiser runs once, so later dialogs skip the registration; the comma turns
    // the void call into a bool.
    static bool const registered = (InitGenfilterlibResources(), true);
    Q_UNUSED(registered);
}

// What QDialog::exec() answers for a run that failed in a slot.
constexpr int kRunFailed = -1;
constexpr int kRunOutOfMemory = -108;

}  // namespace

bool FilterDialog::SelectASetting = false;
bool FilterDialog::ForceLoadAllParameters = false;
bool FilterDialog::LoadSetting_User = false;
QString FilterDialog::LoadSetting_CategoryName;
QString FilterDialog::LoadSetting_SettingName;

FilterDialog::FilterDialog(QWidget* parent) : QDialog(parent, Shell().DialogFlags()) {
    RegisterDialogResources();
    setObjectName(QStringLiteral("FilterDialog"));
    if (pGenFilter) {
        // With the dialog as context object the connection ends when the dialog does.
        connect(pGenFilter, &GeneralFilter::newSettingLoaded, this,
                [this] { Guarded([this] { OnNewSettingLoaded(); }); });
    }
    connect(&redrawTimer, &QTimer::timeout, this, &FilterDialog::RedrawTimerTimeout);
    redrawTimer.start(10);
    // Arrives in timerEvent(), apart from redrawTimer, which has its own slot.
    activeWindowTimerId = startTimer(1000);
    qApp->installEventFilter(this);
    transparentImage = std::make_shared<QImage>(QStringLiteral(":/icons/transparent.png"));
    batchRenders = new ThumbnailRenders(this);
}

FilterDialog::~FilterDialog() {
    // A thumbnail's picture would reach a strip that is gone.
    batchRenders->Stop();
    // Taken off before the widgets go, since deleting them sends events that would reach
    // eventFilter() in a half-dismantled dialog.
    qApp->removeEventFilter(this);
    // The space bar's state belongs to the dialog that saw it go down.
    qApp->setProperty("spaceHeld", false);
    // The combo boxes do not own their style. toolBarStyle is a member and dies before the base
    // class deletes any remaining children, so they must let go of it here.
    if (splitModeCombo) splitModeCombo->setStyle(nullptr);
    if (zoomCombo) zoomCombo->setStyle(nullptr);
    // The controls inside reach the dialog's members while they go.
    delete tabArea;
    tabArea = nullptr;
    // The host outlives the dialog; its photos are not shown here any more.
    if (IHostAdapter* const host = Host()) host->SetPreviewShare({});
    // The scene waits for its running tiles; they report to a whole dialog.
    delete previewView;
    previewView = nullptr;
    delete preview;
    preview = nullptr;
    delete zoomMenu;
}

// done() closes the dialog and makes the code exec()'s result, distinct from Accepted (1) and
// Rejected (0). bad_alloc is caught first because it is itself a std::exception. In nested calls
// the inner one absorbs the exception, and the outer work carries on after it.
void FilterDialog::Guarded(std::function<void()> const& work) {
    try {
        work();
        return;
    } catch (std::bad_alloc const&) {
        qWarning("The filter dialog ran out of memory; the run ends.");
        done(kRunOutOfMemory);
    } catch (std::exception const& error) {
        qWarning("The filter dialog failed, so the run ends: %s", error.what());
        done(kRunFailed);
    } catch (...) {
        qWarning("The filter dialog failed, so the run ends.");
        done(kRunFailed);
    }
}

// Needs pGenFilter to be set; Host() answers null without it.
FilterParameters& FilterDialog::Live() {
    return pGenFilter->currentParameters;
}

IHostAdapter* FilterDialog::Host() {
    return pGenFilter ? pGenFilter->host : nullptr;
}

void FilterDialog::Init() {
    InitControls();
    QString mode;
    {
        QSettings settings;
        settings.beginGroup(FILTER_DIALOG_GROUP);
        // The filter's internal name stands in until a last mode has been stored.
        mode =
            settings.value(QStringLiteral("Last Mode"), pGenFilter->filter->GetInternalFilterName())
                .toString();
    }
    RestoreSettings(mode);
    // Follows the restore, so that a requested setting is applied over the remembered state.
    SelectSetting();
    UpdateWindowTitle();
}

void FilterDialog::SelectSetting() {
    if (!SelectASetting) return;
    // Cleared before use: the flag is static, and the next dialog would otherwise serve the same
    // request again.
    SelectASetting = false;
    SelectInTree(LoadSetting_User, LoadSetting_CategoryName, LoadSetting_SettingName,
                 ForceLoadAllParameters, false);
}

void FilterDialog::SelectInTree(bool user, QString const& category, QString const& name, bool load,
                                bool deselect) {
    if (SettingsTreeWidget* const tree = user ? userTree : factoryTree) {
        tree->SelectSetting(category, name, load, deselect);
    }
}

// The three keys say where the live set came from: user or factory tree, category and name. A
// modified set passes load as false, because reloading the stored setting would overwrite the
// changes.
void FilterDialog::SelectLiveSettingInTree(bool modified) {
    SelectInTree(Live().GetParameter<bool>("SEus"_key), Live().GetParameter<QString>("SEca"_key),
                 Live().GetParameter<QString>("SEna"_key), !modified, modified);
}

void FilterDialog::InitParameterControls() {}

void FilterDialog::UpdateUIState(int, QVariant) {}

int FilterDialog::GetTabAreaWidth() {
    return 300;
}

int FilterDialog::GetMinimumControlWidth() {
    // For a width of 300 this gives 240; multiplying first matters, as 8 / 10 alone is 0 in
    // integers.
    return GetTabAreaWidth() * 8 / 10;
}

void FilterDialog::OnOk() {
    Guarded([this] {
        emit rerunFilterComingSoon();
        // The final render must never run beside a preview tile.
        if (preview) preview->CancelAllProcessing();
        // Should saving throw, accept() is skipped and the run ends with a failure code instead.
        SaveSettings(true);
        accept();
    });
}

void FilterDialog::OnCancel() {
    Guarded([this] {
        emit rerunFilterComingSoon();
        // Leaves the saving to reject(), so that it happens once.
        reject();
    });
}

// Escape and the window's close button also end in QDialog's reject(), so this override saves for
// them too.
void FilterDialog::reject() {
    Guarded([this] {
        SaveSettings(false);
        QDialog::reject();
    });
}

void FilterDialog::ShowPreferences() {
    Guarded([this] {
        SettingsTreeWidget* const tree = userTree;
        Shell().ShowPreferences(this, [tree] {
            if (tree) tree->PopulateList();
        });
        // Runs once the shell's call has returned, whether or not anything was changed there.
        if (preview) preview->NewImage();
        if (newLayerControl) {
            IHostAdapter* const host = Host();
            newLayerControl->setEnabled(host && host->OutputOnNewLayerAvailable());
        }
        TriggerRedraw(kRedrawParameters);
    });
}

void FilterDialog::runUserSettingsImport() {
    Guarded([this] {
        SettingsTreeWidget* const tree = userTree;
        Shell().ImportUserSettings([tree] {
            if (tree) tree->PopulateList();
        });
    });
}

void FilterDialog::timerEvent(QTimerEvent* event) {
    // activeWindow() is null while no window of this application has the focus; another of its own
    // windows, such as a message box, is left in front.
    if (event->timerId() == activeWindowTimerId && !QApplication::activeWindow()) {
        activateWindow();
    }
    QDialog::timerEvent(event);
}

void FilterDialog::currentTabChanged() {
    ManageinPreviewControlVisibility();
}

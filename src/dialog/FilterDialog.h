#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>

#include "dialog/RedrawTiming.h"
#include "dialog/ToolBarStyle.h"
#include "dialog/UndoList.h"
#include "framework/FilterParameters.h"
#include "framework/IFilterDialog.h"
#include "framework/ImageInQueue.h"
#include "preview/RedrawReason.h"

class ComboNoWheel;
class CustomButton;
class Filter;
class FilterParameters;
class IHostAdapter;
class IMessageBar;
class MultipleThumbnailsWidget;
class InPreviewParameterControl;
class ParameterControl;
class Preview;
class PreviewView;
class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QPushButton;
class QShortcut;
class QSplitter;
class QToolBar;
class QTabWidget;
class QToolButton;
class SettingsTreeWidget;
class TabWidget;
class ThumbnailRenders;
class ThumbnailWidget;
class ZoomLineEdit;

// The one modal dialog in which every film look is edited: keeps the live
// parameter set, the parameter controls and the preview in step, times the
// preview's redraws, keeps the undo list, loads and remembers settings and
// window state, filters the application's keys while it exists, and offers
// the help menu. The looks' dialogs derive from it and build their panels in
// InitParameterControls(). GUI thread only; no exception leaves a slot or a
// timer: a failure there ends the run (-108 out of memory, else -1).
class FilterDialog : public QDialog, public IFilterDialog {
    Q_OBJECT

public:
    explicit FilterDialog(QWidget* parent);
    ~FilterDialog() override;

    // Builds the controls, restores the remembered state and the parameters
    // to start from, and titles the window.
    void Init() override;
    QDialog& Dialog() override { return *this; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    // A stored setting to select when the dialog opens; nothing in the
    // program places such a request, a caller may before Init().
    static bool SelectASetting;
    static bool ForceLoadAllParameters;
    static bool LoadSetting_User;
    static QString LoadSetting_CategoryName;
    static QString LoadSetting_SettingName;

    virtual void SaveSettings(bool accepted);
    // Whether the last used set is stored marked modified whatever it is,
    // so that bringing it back never reloads the setting it is named after
    // over it (the camera window's looks are made of several settings); its
    // own mark is then kept beside it, for the title of the set brought back.
    virtual bool StoresLastUsedAsModified() const { return false; }
    virtual void RestoreSettings(QString const& mode);
    virtual void UpdateUIState(int key, QVariant value);
    virtual int GetTabAreaWidth();
    virtual int GetMinimumControlWidth();
    virtual void LowPriorityProcessing();
    virtual void GetParametersMapForNewImage(FilterParametersMap& set);

    void loadingGeometry();
    void savingGeometry();
    // Wires a control to the dialog both ways and to the undo list.
    void RegisterParameterControl(ParameterControl* control);
    // Serves the preselected-setting request, as Init() does.
    void SelectSetting();
    void PropagateCurrentParametersToAllSelectedImagesInBatch();

    void CreateActions();
    // A new help button carrying the help menu; the caller places it.
    QToolButton* CreateHelpToolButton();

    // Replaces the redraw timing's clock (milliseconds, never going back).
    void SetRedrawClock(RedrawTiming::Clock clock) {
        redrawTiming = RedrawTiming(std::move(clock));
    }
    // The redraw timing and the undo list as they stand.
    RedrawTiming const& Timing() const { return redrawTiming; }
    UndoList const& Undos() const { return undoList; }
    QMap<int, ParameterControl*> const& ControlsByKey() const { return controlsByKey; }
    Preview* PreviewScene() const { return preview; }
    PreviewView* View() const { return previewView; }
    int CurrentTool() const { return currentTool; }

    // The panel-building operations of the looks' panels (call them from
    // InitParameterControls()): a new last tab that scrolls down, never
    // sideways; a titled group appended to a page's column; a control of the
    // common width registered and appended to a group or a page; the
    // framework controls "Output On New Layer" and "Overall Intensity".
    TabWidget* AddStandardTabPage(QString const& title);
    QGroupBox* AddStandardGroupBoxToStandardTabPage(QString const& title, QWidget* page);
    ParameterControl* AddParameterControlToStandardGroupBox(ParameterControl* control,
                                                            QGroupBox* box);
    ParameterControl* AddParameterControlToStandardTabPage(ParameterControl* control,
                                                           QWidget* page);
    void AddNewLayerControlsToStandardTabPage(QWidget* page);
    InPreviewParameterControl* AddInPreviewParameterControlToStandardTabPage(
        InPreviewParameterControl* control, QWidget* page);
    InPreviewParameterControl* AddInPreviewParameterControlToStandardGroupBox(
        InPreviewParameterControl* control, QGroupBox* box);
    // A titled line across a page (or any widget with a box layout).
    void AddDividerToStandardTabPage(QString text, QWidget* page);
    QFrame* CreateDivider();

    // The tool bar above the preview; the caller places it.
    QToolBar* CreateToolBar();
    // The batch strip of queued photos and the filter that renders their
    // thumbnails; the caller places the strip.
    void CreateBatchWidget();
    // -1 before the tab area exists.
    int GetCurrentTab();
    // Fills the strip with every queued photo.
    void PopulateBatchThumbnailWidget();
    bool HasBatchStrip() const { return batchStrip != nullptr; }
    // Tries the queued photos of ids in order until one becomes current;
    // each that fails to load has left the queue and the strip.
    void MakeFirstLoadablePhotoCurrent(QList<int> const& ids);
    // One unit of idle work on the batch thumbnails.
    void ProcessOneDirtyThumbnail();
    // A thumbnail is waiting to be read or rendered.
    bool ThumbnailWorkPending() const;

signals:
    void CurrentParametersChanged(int key, QVariant value);
    void SaveCurrentSettings();
    void FilterStep1();
    void FilterStep2();
    void rerunFilterComingSoon();

public slots:
    void OnOk();
    void OnCancel();
    void OnNewSettingLoaded();
    void onSaveCurrentSettings();
    void UpdatePreview();
    void TriggerRedraw(RedrawReason reason);
    void OnUIParameterChanged(int key, QVariant value);
    void UpdateView();
    void PreviewProcessingDone();
    void ForceReloadOfImages();
    void AddStepToUndoStack();
    void Undo();
    void Redo();
    void originalPressed();
    void originalReleased();
    void reject() override;
    virtual void currentTabChanged();
    virtual void ManageinPreviewControlVisibility();
    void filesAdded(QList<int> ids);

    void setHandDrag();
    void setZoomTool();
    void setInPreviewTool();
    virtual void CopyCurrentParametersToControls();
    virtual void UpdateForNewImage(int oldId, int newId);
    void MaximumItemSizeChanged(int size);
    void LoadLastSettings(QString const& mode);
    void LoadLastSettings();
    void ReloadSettingTrees();
    virtual void UpdateWindowTitle();

protected slots:
    // Also on the help menus of the looks' own windows.
    void OnHelpMenuAbout();

private slots:
    void RedrawTimerTimeout();
    void OnHelpMenuCorvaneHomePage();
    void OnHelpMenuVideoTutorials();
    void OnHelpMenuProductHomePage();
    void OnHelpMenuOnlineForum();
    void OnHelpMenuSupportWebPage();
    void OnHelpMenuOpenSundrelMessages();
    void HandleSplitModeChange();
    void ShowPreferences();
    void LoadNeutralSettings();
    void Save();
    void Help();
    void runUserSettingsImport();

protected:
    // Builds the whole widget tree; called once, by Init().
    virtual void InitControls();
    // The look's parameter tabs; nothing in the base.
    virtual void InitParameterControls();
    void timerEvent(QTimerEvent* event) override;

    // The preview scene and its view, wired to the dialog; the caller places
    // the view.
    void CreatePreviewWidget();
    // The tab area with the Settings tab and the look's parameter tabs.
    QTabWidget* CreateTabWidget();
    void InitSettingsTab();

    // After a photo failed to load: the strip drops it, should the host have
    // dropped it, and shows the host's current photo as current.
    void ShowCurrentPhotoOnly(int failedId);
    // The live filter object's parameter set and host.
    static FilterParameters& Live();
    static IHostAdapter* Host();
    // Asks the user tree (user) or the factory tree to select a setting.
    void SelectInTree(bool user, QString const& category, QString const& name, bool load,
                      bool deselect);
    // Asks the tree the live set came from to select its setting: an
    // unmodified set reloads it, a modified one only marks and clears it.
    void SelectLiveSettingInTree(bool modified);
    // Opens an address, warning when nothing took it.
    void OpenPage(QString const& address);
    // The warning that a page or file could not be opened, in the words of
    // the window that shows it.
    virtual QString UnableToOpenText(QString const& what) const;
    // Selects or clears every batch thumbnail; false without a batch strip.
    bool SetAllBatchThumbnailsSelected(bool selected);
    // Runs a slot's work; a failure ends the dialog's run instead of
    // reaching Qt's event loop.
    void Guarded(std::function<void()> const& work);

    QTabWidget* tabArea = nullptr;
    Preview* preview = nullptr;
    QSplitter* areaSplitter = nullptr;
    PreviewView* previewView = nullptr;
    MultipleThumbnailsWidget* batchStrip = nullptr;
    std::shared_ptr<Filter> batchFilter;
    // The batch thumbnails' renders, one at a time off the window's thread;
    // a child.
    ThumbnailRenders* batchRenders;
    std::shared_ptr<QImage> transparentImage;
    IMessageBar* messageWidget = nullptr;
    QAction* helpAction = nullptr;
    QAction* preferencesAction = nullptr;
    SettingsTreeWidget* factoryTree = nullptr;
    SettingsTreeWidget* userTree = nullptr;
    int activeWindowTimerId = 0;
    QMap<int, ParameterControl*> controlsByKey;
    QSplitter* settingsSplitter = nullptr;
    ThumbnailWidget* navigator = nullptr;
    QMenu* zoomMenu = nullptr;
    QTimer redrawTimer;
    // The last change, the two redraw steps and the preview's completion.
    RedrawTiming redrawTiming;
    // The first redraw tick of this dialog loads the host's current photo.
    bool firstTickDone = false;
    ParameterControl* newLayerControl = nullptr;
    CustomButton* handButton = nullptr;
    CustomButton* zoomButton = nullptr;
    CustomButton* inPreviewButton = nullptr;
    QAction* oneToOneAction = nullptr;
    QAction* fitAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QShortcut* undoShortcut = nullptr;
    QShortcut* redoShortcut = nullptr;
    QShortcut* neutralShortcut = nullptr;
    QShortcut* lastSettingsShortcut = nullptr;
    QShortcut* saveShortcut = nullptr;
    ZoomLineEdit* zoomEdit = nullptr;
    ComboNoWheel* splitModeCombo = nullptr;
    ComboNoWheel* zoomCombo = nullptr;
    bool loadingParameters = false;
    UndoList undoList;
    bool undoInProgress = false;
    QPushButton* okButton = nullptr;
    int currentTool = 0;
    // The style of the tool bar's two combo boxes.
    ToolBarStyle toolBarStyle;

private:
    struct PendingThumbnailRead;

    // Applies an undo or redo step as a loaded setting with the step's own
    // modified flag; a missing step only beeps.
    void ApplyUndoStep(FilterParametersMap const* step);
    // A control's answer while a set is loaded: the live set and the current
    // photo's own set, where it holds the value the control answered.
    void KeepControlsAnswerForCurrentPhoto(int key, QVariant const& value);

    CustomButton* AddToolButton(QToolBar* bar, QString const& icon, QString const& toolTip,
                                void (FilterDialog::*slot)());
    void StartThumbnailRead(int id, QString const& path, int itemSize);
    void FinishThumbnailRead(PendingThumbnailRead& read);
    void RenderOneThumbnail(int id, ImageInQueue const& entry);
    void ShowThumbnailPlaceholder(int id);
    // Once per dialog: a strip of many photos would otherwise stack boxes.
    // A refusal's words, where a photo's reading was refused, stand alone.
    void ReportThumbnailOutOfMemory(QString const& refusal = {});

    // The photo being read for its thumbnail, if any.
    std::shared_ptr<PendingThumbnailRead> pendingThumbnailRead;
    bool thumbnailMemoryReported = false;
};

#pragma once

#include <QVariant>
#include <memory>

#include "framework/ParameterKey.h"
#include "panels/ColorFilmDialog.h"

class CameraWindow;
class Filter;
class LayerPictureCheck;
class PartialSettingsThumbnailsWidget;
class QAction;
class QCloseEvent;
class QMenu;
class QTreeWidgetItem;
class RSSFeed;
enum class VelmoOutput;

// The window in which the user works: the filter dialog of the Velmo look,
// shown as a frameless camera. It keeps the common dialog's machinery
// (parameters, preview, batch strip, settings trees, undo) but none of its
// panels: the preview and the batch strip show through the camera's
// openings, and the camera's skinned buttons carry the commands.
class VelmoDialog : public ColorFilmDialog {
    Q_OBJECT

public:
    // Always a top-level window, whatever parent is given.
    explicit VelmoDialog(QWidget* parent);
    ~VelmoDialog() override;

    void UpdateUIState(int key, QVariant value) override;
    // A look of the window is made of several settings: the last used one
    // is never reloaded over from the one it is named after.
    bool StoresLastUsedAsModified() const override { return true; }
    // The base answer, never with a double exposure.
    void GetParametersMapForNewImage(FilterParametersMap& map) override;
    // Then shows whether the live set has a visible double exposure.
    void CopyCurrentParametersToControls() override;
    using FilterDialog::RestoreSettings;
    // The stored state of the live filter's own subgroup.
    virtual void RestoreSettings();

    CameraWindow* Camera() const { return camera; }
    // A look was chosen, randomised or double exposed since the last output
    // that covered every queued photo.
    bool HasUnsavedChanges() const { return unsavedChanges; }
    QMenu* HelpMenu() const { return helpMenu.get(); }
    QAction* RandomizeAction() const { return randomizeAction; }
    PartialSettingsThumbnailsWidget* LookStrips() const { return lookStrips; }
    RSSFeed* NewsFeed() const { return rssFeed.get(); }
    // Holds the layer lists of a look on a photo to pictures that can be read.
    LayerPictureCheck* LayerPictures() const { return layerPictures; }
    // Whether the pictures of the last double exposure asked for are laid or
    // refused: their check runs off the window's thread.
    bool DoubleExposureSettled() const { return doubleExposuresChecked == doubleExposureChoices; }
    // A waiting look thumbnail before the batch strip's work.
    void LowPriorityProcessing() override;
    void UpdateForNewImage(int oldId, int newId) override;

protected:
    void InitControls() override;
    void InitParameterControls() override;
    // Asks as the Exit button does; the window stays open when the user does.
    void closeEvent(QCloseEvent* event) override;
    QString UnableToOpenText(QString const& what) const override;

protected slots:
    // Loads a look chosen in the strips as the factory tree loads a setting.
    void LoadSetting(QTreeWidgetItem* p_SettingItem);
    void OnRandomClicked(bool);
    void OnSaveClicked(bool);
    void OnSaveToFlickrClicked(bool);
    void OnSaveToFacebookClicked(bool);
    void OnDoubleExposureClicked(bool);
    void OnDone();
    void OnRSSFeedClicked(bool);
    void RSSStateChanged();
    void RemoveSelectedFiles();
    void OnBatchSelectDeselectToggled(bool);
    void AddFiles();
    void OnHelp();
    void OnHelpMenuOpenFacebookPage();
    void OnHelpMenuOpenFlickrPage();
    void OnHelpMenuOpenTwitterPage();
    void OnRandomizeEffectsForNewImages();
    void toggleSize();
    void CheckResize();

private:
    // The photo, look, help and output commands of the buttons and keys.
    void WireCommands();
    void BuildHelpMenu();
    // Runs a registered output over the selected photos of a non-empty queue.
    void RunOutput(VelmoOutput output, QWidget* parent);
    // Warns before unsaved changes are discarded, then saves the state and
    // closes the window as cancelled; false when the user chose to stay.
    bool Leave();
    QList<int> SelectedIds() const;
    // Also places the preview, the batch strip and the strips in the camera.
    void CreateLookStrips();
    // A random look that carries the given double exposure layers.
    FilterParametersMap RandomLookWithDoubleExposure(QVariant const& layers);

    // The parameters that hold the double exposure's, the light leaks' and
    // the textures' and frames' layers.
    static constexpr int kDoubleExposureKey = "MEly"_key;
    static constexpr int kLightLeakKey = "LLly"_key;
    static constexpr int kTextureAndFrameKey = "TFly"_key;

    // Destroyed with the window, before the camera whose news button it
    // answers.
    std::unique_ptr<RSSFeed> rssFeed;
    CameraWindow* camera;
    bool unsavedChanges = true;
    // Double exposures asked for so far, and of those the last whose
    // pictures were checked; the pictures of an earlier one that are still
    // being checked are not laid.
    int doubleExposureChoices = 0;
    int doubleExposuresChecked = 0;
    // Without a Qt parent, as the window's style must not reach it.
    std::unique_ptr<QMenu> helpMenu;
    QAction* randomizeAction = nullptr;
    // The Film, Mood and Frame look strips, shown through the camera's
    // look-strip opening; their thumbnails take the idle time before the
    // batch strip's.
    std::shared_ptr<Filter> thumbnailFilter;
    PartialSettingsThumbnailsWidget* lookStrips = nullptr;
    LayerPictureCheck* layerPictures = nullptr;
};

// Makes the filter factory open the main working window for the Velmo look
// (kind 2). Called once at start-up, after RegisterFilmDialogs().
void RegisterVelmoDialog();

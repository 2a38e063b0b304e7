#pragma once

#include <QVariant>
#include <memory>

#include "panels/ColorFilmDialog.h"

class CameraWindow;
class Filter;
class PartialSettingsThumbnailsWidget;
class QTreeWidgetItem;
class RSSFeed;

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
    using FilterDialog::RestoreSettings;
    // The stored state of the live filter's own subgroup.
    virtual void RestoreSettings();

    CameraWindow* Camera() const { return camera; }

protected:
    void InitControls() override;
    void InitParameterControls() override;

protected slots:
    void OnDone();
    void OnRSSFeedClicked(bool);
    void RSSStateChanged();
    void toggleSize();
    void CheckResize();

private:
    RSSFeed* rssFeed = nullptr;
    CameraWindow* camera;

    // The Film, Mood and Frame look strips, shown through the camera's
    // look-strip opening; their thumbnails take the idle time before the
    // batch strip's.
public:
    PartialSettingsThumbnailsWidget* LookStrips() const { return lookStrips; }
    void LowPriorityProcessing() override;
    void UpdateForNewImage(int oldId, int newId) override;

protected slots:
    // Loads a look chosen in the strips as the factory tree loads a setting.
    void LoadSetting(QTreeWidgetItem* setting);

private:
    // Also places the preview, the batch strip and the strips in the camera.
    void CreateLookStrips();

    std::shared_ptr<Filter> thumbnailFilter;
    PartialSettingsThumbnailsWidget* lookStrips = nullptr;
};

// Makes the filter factory open the main working window for the Velmo look
// (kind 2). Called once at start-up, after RegisterFilmDialogs().
void RegisterVelmoDialog();

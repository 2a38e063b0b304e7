#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/FilterParameters.h"
#include "framework/ImageInQueue.h"
#include "imaging/PseudoRandomSequence.h"
#include "imaging/Vector2.h"

class Filter;
class IHostAdapter;
class MultipleThumbnailsWidget;
class QListWidgetItem;
class QTreeWidgetItem;
class ScalingBackgroundWidget;
class SettingsTreeWidget;
class ThumbnailRenders;
class myPushButton;

// The Film, Mood and Frame look strips of the camera window: each lists the
// settings of one category of the factory settings tree as thumbnails of the
// current photo rendered with that look over the neutral setting. Choosing a
// thumbnail asks the dialog to load the setting; a group's switch turns its
// effects on or off; the strips follow the dialog's current parameters. The
// thumbnails are rendered one at a time off the window's thread, started in
// the dialog's idle time. The middle
// group is called Lens in slot names and keys and shows as "Mood".
// GUI thread only; the factory tree must outlive the widget.
class PartialSettingsThumbnailsWidget : public QWidget {
    Q_OBJECT

public:
    struct PartialSettingsGroup {
        QString name;
        MultipleThumbnailsWidget* strip = nullptr;
        myPushButton* nextButton = nullptr;
        myPushButton* previousButton = nullptr;
        myPushButton* enableButton = nullptr;
        int gateKey = 0;
        // Null when the factory tree has no category of the group's name.
        QTreeWidgetItem* category = nullptr;
        // Child indices of the category in strip order; also the strip's item ids.
        QList<int> order;
    };
    enum Group { kFilm, kLens, kFrame, kGroupCount };

    PartialSettingsThumbnailsWidget(QWidget* parent, int stripSize, SettingsTreeWidget* factoryTree,
                                    IHostAdapter* host, std::shared_ptr<Filter> thumbnailFilter,
                                    QString const& stripStyleSheet,
                                    std::shared_ptr<QImage> normalBase,
                                    std::shared_ptr<QImage> selectedBase,
                                    std::shared_ptr<QImage> defaultThumbnail);
    ~PartialSettingsThumbnailsWidget() override;

    // Starts the render of one waiting thumbnail, Film, Mood and Frame in
    // turn, off the window's thread: its picture replaces the default one
    // once it is done. While one renders, starts nothing. False when none
    // waits and none renders.
    bool ProcessOneDirtyThumbnail();
    // A thumbnail renders, or its picture has yet to arrive.
    bool RenderingThumbnail() const;
    // Prepares the current photo at thumbnail size and puts every thumbnail
    // back on its strip's waiting list, showing the default picture.
    void UpdateForNewImage();
    // A random look: the neutral setting with a random setting of each group
    // merged over it, and each group's gate as its switch stands.
    FilterParametersMap GenerateRandomFullParametersMap();
    void InitializeAllThumbnails();

    // The strips' style sheet as the main working window gives it.
    static QString StripStyleSheet();

    // The current photo scaled into the thumbnail area of an item, with its
    // layout, areas and seed; unchanged while no photo is current.
    static void UpdateSourceImageAttributesFromCurrentlyShownPreviewImage(
        IHostAdapter* host, Vector2<int> const& itemSize, ImageInQueue& attributes);

    PartialSettingsGroup const& GetGroup(Group group) const { return groups[group]; }
    FilterParametersMap const& NeutralBaseSet() const { return neutralBase; }
    ImageInQueue const& ThumbnailSource() const { return thumbnailSource; }
    ScalingBackgroundWidget* Background() const { return background; }
    // Random looks continue from this seed (otherwise from the clock).
    void SeedRandomLooks(std::int32_t seed) { random.Seed(seed); }

signals:
    // Null for a row outside the category.
    void LoadSetting(QTreeWidgetItem* setting);
    void ValueChanged(int key, QVariant value);

public slots:
    void SetValueWithKey(int key, QVariant value);

private slots:
    void OnFilmSettingChanged(int oldId, int newId);
    void OnLensSettingChanged(int oldId, int newId);
    void OnFrameSettingChanged(int oldId, int newId);
    void MaximumItemSizeChanged(int size);
    void OnFilmSettingStateChanged(bool on);
    void OnLensSettingStateChanged(bool on);
    void OnFrameSettingStateChanged(bool on);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool IsFactoryDefaultName(QString const& name);
    void OnFirstLookChosen(PartialSettingsGroup const& group, QListWidgetItem const* current,
                           QListWidgetItem const* previous);
    void PopulateThumbnailsForSingleGroup(PartialSettingsGroup& group);
    void SetCurrentItem(PartialSettingsGroup& group, QString const& name, bool notify);
    void OnSettingChanged(PartialSettingsGroup const& group, int oldId, int newId);
    void OnSettingEnableStateChanged(PartialSettingsGroup const& group, int checkState);
    void ResetThumbnailsInGroupToDefaultImage(PartialSettingsGroup const& group);
    void BuildNeutralBaseSet(SettingsTreeWidget const* factoryTree);
    // Starts the thumbnail of one look of a group; it shows the default
    // picture when there is no source or the render does not succeed.
    void RenderThumbnail(Group group, int id);
    void ShowDefaultPicture(PartialSettingsGroup const& group, int id);

    std::vector<PartialSettingsGroup> groups;
    IHostAdapter* host;
    std::shared_ptr<Filter> thumbnailFilter;
    FilterParametersMap neutralBase;
    ImageInQueue thumbnailSource;
    PseudoRandomSequence random;
    std::shared_ptr<QImage> defaultThumbnail;
    int nextGroup = 0;
    ScalingBackgroundWidget* background = nullptr;
    // The thumbnail renders, one at a time; a child.
    ThumbnailRenders* renders;
    // Set while the strips change their current rows themselves, which is
    // no choice of the user's.
    bool followingParameters = false;
};

// The pictures of the look strips and random looks: every thumbnail is the
// current photo, prepared once at thumbnail size, rendered with the neutral
// setting and one look merged over it, one at a time off the window's thread.
#include <QTreeWidgetItem>

#include "camera/LookStripRules.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/myPushButton.h"
#include "dialog/BatchThumbnails.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "dialog/ThumbnailRenders.h"
#include "framework/Filter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "settings/SettingsTreeWidget.h"
#include "settings/XMLSettingReader.h"

namespace {

// Every parameter the setting file stores replaces the one in map; a file
// that cannot be read leaves map as the reader leaves it.
void LoadSettingFromFileAndMerge(QString const& path, FilterParametersMap& map) {
    if (!XMLSettingReader().ReadSettingsFromFile(path, map)) return;
    map.map.insert("SEus"_key, false);
}

QString SettingPath(QTreeWidgetItem const* item) {
    return item->data(0, Qt::UserRole).toString();
}

}  // namespace

void PartialSettingsThumbnailsWidget::BuildNeutralBaseSet(SettingsTreeWidget const* factoryTree) {
    IProductIdentity const* const identity = RegisteredProductIdentity();
    if (!factoryTree || !identity || !thumbnailFilter) return;
    QTreeWidgetItem const* const neutral = SettingsTreeWidget::FindSettingItem(
        factoryTree, identity->GetFactoryDefaultSettingName(), QString());
    if (!neutral) return;
    FilterParameters defaults;
    thumbnailFilter->InitializeParameters(defaults);
    neutralBase = defaults;
    LoadSettingFromFileAndMerge(SettingPath(neutral), neutralBase);
}

void PartialSettingsThumbnailsWidget::InitializeAllThumbnails() {
    renders->Stop();
    for (PartialSettingsGroup& group : groups) PopulateThumbnailsForSingleGroup(group);
}

void PartialSettingsThumbnailsWidget::MaximumItemSizeChanged(int) {
    UpdateForNewImage();
}

void PartialSettingsThumbnailsWidget::UpdateForNewImage() {
    if (!host) return;
    if (host->NumberOfFiles() == 0) {
        // The last photo left the queue: its pixels must not reappear in
        // the strips.
        thumbnailSource.thumbnailImage.reset();
        InitializeAllThumbnails();
        return;
    }
    // A render of the photo before, or at the size before, shows it no more.
    renders->Stop();
    int const size = groups[kFilm].strip->GetMaximumItemSize();
    UpdateSourceImageAttributesFromCurrentlyShownPreviewImage(host, Vector2<int>(size, size),
                                                              thumbnailSource);
    for (PartialSettingsGroup const& group : groups) {
        if (!group.category) continue;
        ResetThumbnailsInGroupToDefaultImage(group);
        group.strip->AddAllItemsToDirtyList();
    }
}

void PartialSettingsThumbnailsWidget::UpdateSourceImageAttributesFromCurrentlyShownPreviewImage(
    IHostAdapter* host, Vector2<int> const& itemSize, ImageInQueue& attributes) {
    int const current = host->GetCurrentFile();
    if (current == -1) return;
    attributes = host->GetSourceImageAttributes(current);
    attributes.organization = host->GetInputOrganization(nullptr);
    attributes.layerArea = host->GetLayerArea();
    attributes.selectionArea = host->GetSelectionBoundingBox();
    attributes.documentArea = host->GetDocumentArea();
    IntRect area;
    MultipleThumbnailsWidget::ComputeBestFittingThumbnailArea(
        attributes.layerArea, 0.9, 1.0, itemSize, area, attributes.thumbnailScale);
    // Fresh images, never the record's: it may share the batch strip's copy
    // of the photo, which the pixels below must not overwrite.
    attributes.thumbnailImage.reset();
    attributes.thumbnailMask.reset();
    attributes.selectionMask.reset();
    // Without pixels the thumbnails keep the default picture.
    if (area.IsEmpty()) return;
    auto image = std::make_shared<Image<unsigned char>>(attributes.organization, area);
    Vector2<int> const size(area.Width(), area.Height());
    if (host->ReadScaledInputPixels(*image, size, IHostAdapter::kHostInterpolateQuality) !=
        kZkSuccess) {
        return;
    }
    attributes.thumbnailImage = image;
    if (!host->MaskExists()) return;
    attributes.thumbnailMask = std::make_shared<SingleChannelImage<unsigned char>>(area);
    host->ReadScaledMaskPixels(*attributes.thumbnailMask, size);
    attributes.selectionMask =
        std::make_shared<SingleChannelImage<unsigned char>>(attributes.selectionArea);
    host->ReadMaskPixels(attributes.selectionArea, attributes.selectionMask->buffer);
}

void PartialSettingsThumbnailsWidget::ResetThumbnailsInGroupToDefaultImage(
    PartialSettingsGroup const& group) {
    BatchThumbnails::Placeholder const picture =
        BatchThumbnails::MakePlaceholder(*defaultThumbnail, group.strip->GetMaximumItemSize());
    for (int const id : group.order) group.strip->UpdateThumbnailImage(id, *picture.image, false);
}

bool PartialSettingsThumbnailsWidget::RenderingThumbnail() const {
    return renders->Busy();
}

bool PartialSettingsThumbnailsWidget::ProcessOneDirtyThumbnail() {
    if (renders->Busy()) return true;
    for (int k = 0; k < kGroupCount; ++k) {
        int const g = (nextGroup + k) % kGroupCount;
        PartialSettingsGroup const& group = groups[g];
        int const id = group.strip->TakeOneDirtyIndex();
        if (id < 0 || !group.category || id >= group.category->childCount()) continue;
        nextGroup = (g + 1) % kGroupCount;
        // A sub-category keeps its picture.
        if (group.category->child(id)->childCount() == 0) RenderThumbnail(Group(g), id);
        return true;
    }
    return false;
}

void PartialSettingsThumbnailsWidget::RenderThumbnail(Group g, int id) {
    PartialSettingsGroup const& group = groups[g];
    if (!thumbnailSource.thumbnailImage) {
        ShowDefaultPicture(group, id);
        return;
    }
    FilterParametersMap parameters = neutralBase;
    LoadSettingFromFileAndMerge(SettingPath(group.category->child(id)), parameters);
    renders->Start(
        {thumbnailSource, parameters, thumbnailFilter, host->isStandAlone(),
         host->ApplyingInNewLayer(), host->AutoSelecting()},
        [this, g, id](ZkResult result, std::shared_ptr<Image<unsigned char>> const& picture) {
            if (result == kZkSuccess) {
                groups[g].strip->UpdateThumbnailImage(id, *picture, true);
                return;
            }
            // A failed or cancelled render leaves pixels nobody wrote.
            ShowDefaultPicture(groups[g], id);
        });
}

void PartialSettingsThumbnailsWidget::ShowDefaultPicture(PartialSettingsGroup const& group,
                                                         int id) {
    BatchThumbnails::Placeholder const picture =
        BatchThumbnails::MakePlaceholder(*defaultThumbnail, group.strip->GetMaximumItemSize());
    group.strip->UpdateThumbnailImage(id, *picture.image, true);
}

FilterParametersMap PartialSettingsThumbnailsWidget::GenerateRandomFullParametersMap() {
    FilterParametersMap result = neutralBase;
    for (PartialSettingsGroup const& group : groups) {
        if (!group.category) continue;
        int const row = LookStrips::DrawRow(random, group.order.size(), group.strip->currentRow());
        if (row >= 0) {
            LoadSettingFromFileAndMerge(SettingPath(group.category->child(group.order[row])),
                                        result);
        }
        result.map.insert(group.gateKey, group.enableButton->isChecked());
    }
    return result;
}

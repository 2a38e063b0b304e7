// The main working window's look strips: made with the window's controls
// and shown through the camera's openings with its preview and batch strip,
// wired to its parameters both ways, and fed the current photo and the idle
// time.
#include <QImage>

#include "camera/CameraWindow.h"
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/VelmoDialog.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/Filter.h"
#include "framework/GeneralFilter.h"
#include "preview/PreviewView.h"
#include "settings/SettingsTreeWidget.h"

void VelmoDialog::CreateLookStrips() {
    thumbnailFilter = GeneralFilter::CreateFilter(pGenFilter->filter->filterKind);
    auto const transparent =
        std::make_shared<QImage>(QStringLiteral(":/icons/thumbnail_transparent.png"));
    lookStrips = new PartialSettingsThumbnailsWidget(
        this, 50, factoryTree, Host(), thumbnailFilter,
        PartialSettingsThumbnailsWidget::StripStyleSheet(), transparent, transparent,
        std::make_shared<QImage>(QStringLiteral(":/icons/squiggley_camera.png")));
    connect(lookStrips, &PartialSettingsThumbnailsWidget::LoadSetting, this,
            &VelmoDialog::LoadSetting);
    connect(lookStrips, &PartialSettingsThumbnailsWidget::ValueChanged, this,
            &FilterDialog::OnUIParameterChanged);
    connect(this, &FilterDialog::CurrentParametersChanged, lookStrips,
            &PartialSettingsThumbnailsWidget::SetValueWithKey);
    lookStrips->setAutoFillBackground(false);
    camera->SetOpenings(batchStrip, previewView, lookStrips);
}

void VelmoDialog::LowPriorityProcessing() {
    if (lookStrips && lookStrips->ProcessOneDirtyThumbnail()) return;
    ColorFilmDialog::LowPriorityProcessing();
}

void VelmoDialog::UpdateForNewImage(int oldId, int newId) {
    ColorFilmDialog::UpdateForNewImage(oldId, newId);
    if (lookStrips) Guarded([this] { lookStrips->UpdateForNewImage(); });
}

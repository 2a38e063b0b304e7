// The main working window's random looks: for the current and the selected
// photos on the random button, and for new photos when the user chose so.
#include <utility>
#include <vector>

#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/VelmoDialog.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"

FilterParametersMap VelmoDialog::RandomLookWithDoubleExposure(QVariant const& layers) {
    FilterParametersMap look = lookStrips->GenerateRandomFullParametersMap();
    look.map.insert(kDoubleExposureKey, layers);
    return look;
}

void VelmoDialog::OnRandomClicked(bool) {
    Guarded([this] {
        IHostAdapter* const host = Host();
        if (!host || !lookStrips || host->NumberOfFiles() == 0) return;
        std::vector<int> targets;
        if (batchStrip) batchStrip->AddSelectedItemsToDirtyList(targets);
        int const current = host->GetCurrentFile();
        // Each photo keeps its own double exposure.
        auto const ownLayers = [host](int id) {
            return host->GetParametersMap(id).map.value(kDoubleExposureKey, QString());
        };
        QVariant const currentLayers = ownLayers(current);
        std::vector<std::pair<int, QVariant>> others;
        for (int const id : targets) {
            if (id != current) others.emplace_back(id, ownLayers(id));
        }
        // The current photo always, selected or not; it becomes the live look.
        FilterParametersMap const look = RandomLookWithDoubleExposure(currentLayers);
        host->SetParametersMap(current, look);
        pGenFilter->SetParameters(look);
        CopyCurrentParametersToControls();
        // A change of look like any other: undo brings back the one before.
        AddStepToUndoStack();
        // Every other selected photo draws a look of its own.
        for (auto const& [id, layers] : others) {
            host->SetParametersMap(id, RandomLookWithDoubleExposure(layers));
        }
        UpdateWindowTitle();
        TriggerRedraw(kRedrawGeometry);
        unsavedChanges = true;
    });
}

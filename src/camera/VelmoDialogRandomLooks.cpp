// The main working window's random looks: for the current and the selected
// photos on the random button, and for new photos when the user chose so.
#include "camera/PartialSettingsThumbnailsWidget.h"
#include "camera/VelmoDialog.h"
#include "dialog/MultipleThumbnailsWidget.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"

namespace {

constexpr int kDoubleExposureKey = "MEly"_key;

}  // namespace

FilterParametersMap VelmoDialog::RandomLookKeepingDoubleExposure(int id) {
    FilterParametersMap look = lookStrips->GenerateRandomFullParametersMap();
    look.map.insert(kDoubleExposureKey,
                    Host()->GetParametersMap(id).map.value(kDoubleExposureKey, QString()));
    return look;
}

void VelmoDialog::OnRandomClicked(bool) {
    Guarded([this] {
        IHostAdapter* const host = Host();
        if (!host || !lookStrips || host->NumberOfFiles() == 0) return;
        std::vector<int> targets;
        if (batchStrip) batchStrip->AddSelectedItemsToDirtyList(targets);
        // The current photo always, selected or not; it becomes the live look.
        int const current = host->GetCurrentFile();
        FilterParametersMap const look = RandomLookKeepingDoubleExposure(current);
        host->SetParametersMap(current, look);
        pGenFilter->SetParameters(look);
        CopyCurrentParametersToControls();
        // Every other selected photo draws a look of its own.
        for (int const id : targets) {
            if (id != current) host->SetParametersMap(id, RandomLookKeepingDoubleExposure(id));
        }
        UpdateWindowTitle();
        TriggerRedraw(kRedrawGeometry);
        unsavedChanges = true;
    });
}

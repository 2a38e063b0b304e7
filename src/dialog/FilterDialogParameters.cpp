// The road between the parameter controls, the live parameter set and the
// preview; the undo list; loading and saving settings.
#include "dialog/DialogShell.h"
#include "dialog/FilterDialog.h"
#include "dialog/ParameterControl.h"
#include "framework/GeneralFilter.h"
#include "framework/IHostAdapter.h"
#include "framework/ParameterKey.h"
#include "framework/ProductIdentity.h"
#include "settings/SettingsTreeWidget.h"

void FilterDialog::OnUIParameterChanged(int key, QVariant value) {
    Guarded([&] {
        bool const modified = Live().GetParameter<bool>("SEmo"_key);
        if (!modified) {
            if (!loadingParameters) {
                Live().SetParameter("SEmo"_key, true);
                if (factoryTree) factoryTree->setCurrentItem(nullptr);
                if (userTree) userTree->setCurrentItem(nullptr);
            }
            UpdateWindowTitle();
        }
        if (loadingParameters) {
            KeepControlsAnswerForCurrentPhoto(key, value);
        } else {
            Live().SetParameter(key, value);
            PropagateCurrentParametersToAllSelectedImagesInBatch();
        }
        UpdateUIState(key, value);
        TriggerRedraw(kRedrawParameters);
    });
}

// A control's answer to a set being loaded (a corrected or rounded value) is
// no edit: it belongs to the photo the set came from, never to the other
// selected photos, whose looks are their own. Whoever loads a set for every
// selected photo hands it on once the controls are done.
void FilterDialog::KeepControlsAnswerForCurrentPhoto(int key, QVariant const& value) {
    QVariant const shown = Live().map.value(key);
    Live().SetParameter(key, value);
    IHostAdapter* const host = Host();
    int const current = host ? host->GetCurrentFile() : -1;
    if (current < 0) return;
    FilterParametersMap stored = host->GetParametersMap(current);
    if (stored.map.value(key) != shown) return;
    stored.map.insert(key, value);
    host->SetParametersMap(current, stored);
}

void FilterDialog::CopyCurrentParametersToControls() {
    loadingParameters = true;
    struct Loaded {
        bool& flag;
        ~Loaded() { flag = false; }
    } loaded{loadingParameters};
    // A control may answer by reporting the value back, which changes the
    // map: walk a copy.
    QMap<int, QVariant> const values = Live().map;
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        emit CurrentParametersChanged(entry.key(), entry.value());
        UpdateUIState(entry.key(), entry.value());
    }
}

void FilterDialog::RegisterParameterControl(ParameterControl* control) {
    connect(control, &ParameterControl::ValueChanged, this, &FilterDialog::OnUIParameterChanged);
    connect(this, &FilterDialog::CurrentParametersChanged, control,
            &ParameterControl::SetValueWithKey);
    // Each control class declares its own AddUndoStep().
    connect(control, SIGNAL(AddUndoStep()), this, SLOT(AddStepToUndoStack()));
    for (int const key : control->GetKeys()) controlsByKey.insert(key, control);
}

void FilterDialog::AddStepToUndoStack() {
    if (undoInProgress || loadingParameters) return;
    Guarded([this] { undoList.Add(Live()); });
}

void FilterDialog::Undo() {
    Guarded([this] { ApplyUndoStep(undoList.Undo()); });
}

void FilterDialog::Redo() {
    Guarded([this] { ApplyUndoStep(undoList.Redo()); });
}

void FilterDialog::ApplyUndoStep(FilterParametersMap const* step) {
    if (!step) {
        FilterDialogPrompts().Beep();
        return;
    }
    // The list may change while the step is applied: work on a copy.
    FilterParametersMap const set = *step;
    bool const modified = FilterParameters(set).GetParameter<bool>("SEmo"_key);
    {
        undoInProgress = true;
        struct Applying {
            bool& inProgress;
            ~Applying() { inProgress = false; }
        } const applying{undoInProgress};
        pGenFilter->UseTheseParameters(set);
        Live().SetParameter("SEmo"_key, modified);
        UpdateWindowTitle();
    }
    SelectLiveSettingInTree(modified);
}

void FilterDialog::OnNewSettingLoaded() {
    CopyCurrentParametersToControls();
    TriggerRedraw(kRedrawParameters);
    Live().SetParameter("SEmo"_key, false);
    UpdateWindowTitle();
    PropagateCurrentParametersToAllSelectedImagesInBatch();
}

void FilterDialog::LoadNeutralSettings() {
    Guarded([this] {
        IProductIdentity const* const identity = RegisteredProductIdentity();
        QString const name = identity ? identity->GetFactoryDefaultSettingName() : QString();
        QString const category = Shell().FactoryDefaultCategory();
        if (factoryTree && factoryTree->DoesSettingExist(category, name)) {
            factoryTree->SelectSetting(category, name, true, false);
        } else {
            CopyCurrentParametersToControls();
        }
    });
}

void FilterDialog::Save() {
    Guarded([this] {
        // A save that fails or that the user cancels leaves the set modified.
        bool saved = false;
        QMetaObject::Connection watch;
        if (userTree) {
            watch = connect(userTree, &SettingsTreeWidget::CurrentSettingSaved, this,
                            [&saved] { saved = true; });
        }
        emit SaveCurrentSettings();
        disconnect(watch);
        if (saved) Live().SetParameter("SEmo"_key, false);
        UpdateWindowTitle();
    });
}

void FilterDialog::onSaveCurrentSettings() {
    Save();
}

void FilterDialog::ReloadSettingTrees() {
    Guarded([this] {
        if (userTree) userTree->LoadTree();
        if (factoryTree) factoryTree->LoadTree();
    });
}

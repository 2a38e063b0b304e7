#pragma once

class QDialog;

// What the live filter object needs of the dialog a filter runs in. The
// dialogs lie in higher layers and are made by the factory they register
// with GeneralFilter::RegisterFilterDialogFactory.
class IFilterDialog {
public:
    virtual ~IFilterDialog() = default;
    // Prepares a fresh dialog for its modal run: controls, restored window
    // state, the parameters to start from, the window title.
    virtual void Init() = 0;
    virtual QDialog& Dialog() = 0;
};

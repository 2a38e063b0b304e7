#pragma once

#include "dialog/FilterDialog.h"

// The filter dialog of the Black and White look: the common dialog with the
// look's panel (Color, Tone, Focus, Grain, IR and Age tabs) and its rules for
// enabling controls that depend on others.
class BlackAndWhiteDialog : public FilterDialog {
    Q_OBJECT

public:
    using FilterDialog::FilterDialog;

    void UpdateUIState(int key, QVariant value) override;

protected:
    void InitParameterControls() override;
};

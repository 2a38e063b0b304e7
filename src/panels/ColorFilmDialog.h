#pragma once

#include "dialog/FilterDialog.h"

// The filter dialog of the Color Film look: the common dialog with the look's
// panel (Color, Tone, optionally Strips, Focus, Grain, IR and Age tabs) and
// its rules for enabling controls that depend on others. Alt+2 to Alt+5
// choose the tone curve editor's channel.
class ColorFilmDialog : public FilterDialog {
    Q_OBJECT

public:
    using FilterDialog::FilterDialog;

    void UpdateUIState(int key, QVariant value) override;

protected:
    void InitParameterControls() override;
};

#pragma once

#include "dialog/FilterDialog.h"

// The filter dialog of the Color Film look: the common dialog with the look's
// panel (Color, Tone, optionally Strips, Focus, Grain, IR and Age tabs) and
// its rules for enabling controls that depend on others. Alt+2 to Alt+5
// choose the tone curve editor's channel. A layer picture a render or a
// check finds written since it was read is drawn again in the preview from
// the file as it is, as a save of the look now draws it.
class ColorFilmDialog : public FilterDialog {
    Q_OBJECT

public:
    explicit ColorFilmDialog(QWidget* parent);

    void UpdateUIState(int key, QVariant value) override;

protected:
    void InitParameterControls() override;
};

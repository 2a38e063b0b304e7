/*
 * Names each control kind with a string literal, which the caller must not free. The switch has no
 * default, so compilers that check enumerations can warn of a kind added without a name.
 */
#include "panels/PanelTable.h"

char const* ControlClassName(ControlClass kind) {
    switch (kind) {
        case ControlClass::Checkbox:
            return "CheckboxControl";
        case ControlClass::IntSlider:
            return "IntSliderControl";
        case ControlClass::DoubleSlider:
            return "DoubleSliderControl";
        case ControlClass::Color:
            return "ColorControl";
        case ControlClass::ListBox:
            return "ListBoxControl";
        case ControlClass::RandomSeed:
            return "RandomSeedControl";
        case ControlClass::ToneCurve:
            return "ToneCurveControl";
        case ControlClass::ChannelMixer:
            return "ChannelMixerControl";
        case ControlClass::LayerComposition:
            return "LayerCompositionControl";
    }
    // For a value outside the enumeration: empty, not null.
    return "";
}

/*
 * Turns one table entry into one control: its texts are translated, the range of its key is looked
 * up in the registry, and the kind picks the class to construct. The caller has to place the
 * control, since it is made without a parent.
 */
#include "panels/PanelControlFactory.h"

#include <QCoreApplication>

#include "dialog/CheckboxControl.h"
#include "dialog/ColorControl.h"
#include "dialog/DoubleSliderControl.h"
#include "dialog/IntSliderControl.h"
#include "dialog/ListBoxControl.h"
#include "dialog/RandomSeedControl.h"
#include "framework/ParameterTypeRegistry.h"
#include "panels/ChannelMixerControl.h"
#include "panels/LayerCompositionControl.h"
#include "panels/ToneCurveControl.h"

ParameterControl* MakePanelControl(PanelControl const& entry, char const* context) {
    if (entry.placement == Placement::Framework) return nullptr;
    auto text = [context](char const* source) {
        // Null stays out of translate and becomes an empty text.
        return source ? QCoreApplication::translate(context, source) : QString();
    };
    QString const label = text(entry.label);
    QString const tooltip = text(entry.tooltip);
    // A key without a registered range gets a default ParameterRange. Only the two slider kinds
    // use the range.
    ParameterRange const range =
        ParameterTypeRegistry::single.GetRangeForKey(entry.key).value_or(ParameterRange{});
    switch (entry.kind) {
        case ControlClass::Checkbox:
            return new CheckboxControl(entry.key, label, tooltip);
        case ControlClass::IntSlider:
            // The conversion drops fractions towards zero: a minimum of -2.5 would become -2.
            return new IntSliderControl(entry.key, label, tooltip, int(range.minimum),
                                        int(range.maximum));
        case ControlClass::DoubleSlider:
            return new DoubleSliderControl(entry.key, label, tooltip, range.minimum, range.maximum);
        case ControlClass::Color:
            // Every colour of the panels may be picked from the photo.
            return new ColorControl(entry.key, label, tooltip, true);
        case ControlClass::ListBox: {
            auto* const list = new ListBoxControl(entry.key, label, tooltip);
            // The items keep the table's order.
            for (ListItem const& item : entry.items) list->AddPair(item.value, text(item.text));
            return list;
        }
        case ControlClass::RandomSeed:
            return new RandomSeedControl(entry.key);
        case ControlClass::ToneCurve:
            // Takes no key because it serves four, one for each channel.
            return new ToneCurveControl;
        case ControlClass::ChannelMixer:
            return new ChannelMixerControl(entry.key);
        case ControlClass::LayerComposition:
            return new LayerCompositionControl(entry.key);
    }
    // Reached only by a value that is none of the enumerators.
    return nullptr;
}

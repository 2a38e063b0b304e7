/*
 * Describes the Black and White and Color Film panels as data: lists of controls, each with its
 * tab, placement and parameter key, plus rules that tie controls to the value of another one. Each
 * Make function starts from the framework's controls and appends tab after tab, then the rules, so
 * the order of the calls sets the order of the entries. Shared tabs come from film_panel and
 * ToneTab. The finished tables live in function statics and are handed out by const reference.
 */
#include "panels/FilmPanelTables.h"

#include "effects/FilmCodes.h"
#include "framework/ParameterKey.h"
#include "panels/FilmPanelRows.h"

using enabling::Condition;
using enabling::kChangedValue;
using enabling::ReadAs;
using enabling::Test;

namespace {

// Passes when the value just changed, read as an integer, is above zero: a slider at 1 passes, at
// 0 it does not.
constexpr Condition kIntPositive{kChangedValue, ReadAs::Int, Test::Positive};
constexpr auto G = Placement::Group;
constexpr auto P = Placement::Page;

// The row has no label or tooltip of its own, only a key. ToneCurveEditorOf finds the editor by
// that same key, so the two must change together.
std::vector<PanelControl> ToneTab() {
    return {{kToneTab, nullptr, P, ControlClass::ToneCurve, "CErg"_key}};
}

PanelTable MakeBlackAndWhitePanel() {
    // The context goes into the table because the texts below are only marked, not translated:
    // whoever builds the controls needs it to look them up.
    PanelTable table{kFilmPanelContext, FrameworkControls(), {}};
    char const* const colorization = QT_TRANSLATE_NOOP("FilmPanel", "Colorization");
    Append(table.controls, {
                               {kColorTab, QT_TRANSLATE_NOOP("FilmPanel", "Color Conversion"), G,
                                ControlClass::ChannelMixer, "BWcm"_key},
                               {kColorTab, colorization, G, ControlClass::IntSlider, "BW1s"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Ink 1 Strength"),
                                QT_TRANSLATE_NOOP("FilmPanel", "Amount of the first ink to use")},
                               {kColorTab, colorization, G, ControlClass::IntSlider, "BW1p"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Ink 1 Position (Shadow/Highlight)"),
                                QT_TRANSLATE_NOOP("FilmPanel",
                                                  "A low value puts this ink in the shadows.  A "
                                                  "high value puts it in the highlights.")},
                               {kColorTab, colorization, G, ControlClass::Color, "BW1c"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Ink 1 Color:"),
                                QT_TRANSLATE_NOOP("FilmPanel", "First toning ink")},
                               {kColorTab, colorization, G, ControlClass::IntSlider, "BW2s"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Ink 2 Strength"),
                                QT_TRANSLATE_NOOP("FilmPanel", "Amount of the second ink to use")},
                               {kColorTab, colorization, G, ControlClass::IntSlider, "BW2p"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Ink 2 Position (Shadow/Highlight)"),
                                QT_TRANSLATE_NOOP("FilmPanel",
                                                  "A low value puts this ink in the shadows.  A "
                                                  "high value puts it in the highlights.")},
                               {kColorTab, colorization, G, ControlClass::Color, "BW2c"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Ink 2 Color:"),
                                QT_TRANSLATE_NOOP("FilmPanel", "Second toning ink")},
                           });
    Append(table.controls, ToneTab());
    Append(table.controls, film_panel::FocusTab());
    // The flag must match the one given to GrainRules below: false leaves out Color Variation, and
    // a rule for it could then name a control this panel lacks.
    Append(table.controls, film_panel::GrainTab(false));
    Append(table.controls,
           {
               {kIrTab, nullptr, P, ControlClass::IntSlider, "IRco"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Color Contrast"),
                QT_TRANSLATE_NOOP("FilmPanel",
                                  "Darken blues (like skies) and brighten greens (like plants)")},
               {kIrTab, nullptr, P, ControlClass::IntSlider, "IRho"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Halation Opacity"),
                QT_TRANSLATE_NOOP("FilmPanel", "Visibility of the glow around bright areas")},
               {kIrTab, nullptr, P, ControlClass::DoubleSlider, "IRhg"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Halation Spread"),
                QT_TRANSLATE_NOOP("FilmPanel", "Size of the glow around bright areas")},
           });
    Append(table.controls, film_panel::AgeTabStart());

    // An assignment, so it has to come before the shared rules are appended or it would discard
    // them. In each rule the first key is the one watched and the braces hold the keys that depend
    // on it: with Ink 1 Strength at 0 the condition fails for its position and colour, at 1 it
    // holds.
    table.rules = {
        {"BW1s"_key, {"BW1p"_key, "BW1c"_key}, kIntPositive},
        {"BW2s"_key, {"BW2p"_key, "BW2c"_key}, kIntPositive},
        {"IRho"_key, {"IRhg"_key}, kIntPositive},
    };
    Append(table.rules, film_panel::FocusRules());
    Append(table.rules, film_panel::GrainRules(false));
    Append(table.rules, film_panel::AgeRules());
    return table;
}

// The parameter keys of one dye. All fields are plain ints filled by position, so a key put in the
// wrong place still compiles and would bind a slider to another colour's setting; the field order
// and the lists in kDyes must match.
struct DyeKeys {
    int enable, color, reds, yellows, greens, cyans, blues, magentas;
};

// Entry 0 belongs to dye 1: the digit that ends each key is the index plus one.
constexpr DyeKeys kDyes[3] = {
    {"CFs1"_key, "CFd1"_key, "CFr1"_key, "CFy1"_key, "CFg1"_key, "CFc1"_key, "CFb1"_key,
     "CFm1"_key},
    {"CFs2"_key, "CFd2"_key, "CFr2"_key, "CFy2"_key, "CFg2"_key, "CFc2"_key, "CFb2"_key,
     "CFm2"_key},
    {"CFs3"_key, "CFd3"_key, "CFr3"_key, "CFy3"_key, "CFg3"_key, "CFc3"_key, "CFb3"_key,
     "CFm3"_key},
};

// One row of a dye's switch and colour, then its six colour sliders.
std::vector<PanelControl> DyeRows(int dye) {
    // Dyes count from 1, so dye 2 reads kDyes[1], whose switch is CFs2. The value must be 1 to 3,
    // the size of the three arrays indexed here.
    DyeKeys const& keys = kDyes[dye - 1];
    // Whole texts instead of a number pasted into a pattern, because lupdate collects string
    // literals. The arrays are local, but the pointers copied out of them lead to literals, which
    // outlive the call.
    char const* const enable[] = {QT_TRANSLATE_NOOP("FilmPanel", "Enable Dye 1"),
                                  QT_TRANSLATE_NOOP("FilmPanel", "Enable Dye 2"),
                                  QT_TRANSLATE_NOOP("FilmPanel", "Enable Dye 3")};
    char const* const color[] = {QT_TRANSLATE_NOOP("FilmPanel", "Dye Color 1:"),
                                 QT_TRANSLATE_NOOP("FilmPanel", "Dye Color 2:"),
                                 QT_TRANSLATE_NOOP("FilmPanel", "Dye Color 3:")};
    constexpr auto R = Placement::Row;
    auto slider = [](int key, char const* label, char const* tooltip) {
        return PanelControl{kStripsTab, nullptr, P, ControlClass::IntSlider, key, label, tooltip};
    };
    return {
        {kStripsTab, nullptr, R, ControlClass::Checkbox, keys.enable, enable[dye - 1],
         QT_TRANSLATE_NOOP("FilmPanel", "Dye Color Help Help")},
        {kStripsTab, nullptr, R, ControlClass::Color, keys.color, color[dye - 1],
         QT_TRANSLATE_NOOP("FilmPanel", "Dye Color Help")},
        slider(keys.reds, QT_TRANSLATE_NOOP("FilmPanel", "Reds"),
               QT_TRANSLATE_NOOP("FilmPanel", "Reds Help")),
        slider(keys.yellows, QT_TRANSLATE_NOOP("FilmPanel", "Yellows"),
               QT_TRANSLATE_NOOP("FilmPanel", "Colors Help")),
        slider(keys.greens, QT_TRANSLATE_NOOP("FilmPanel", "Greens"),
               QT_TRANSLATE_NOOP("FilmPanel", "Colors Help")),
        slider(keys.cyans, QT_TRANSLATE_NOOP("FilmPanel", "Cyans"),
               QT_TRANSLATE_NOOP("FilmPanel", "Colors Help")),
        slider(keys.blues, QT_TRANSLATE_NOOP("FilmPanel", "Blues"),
               QT_TRANSLATE_NOOP("FilmPanel", "Colors Help")),
        slider(keys.magentas, QT_TRANSLATE_NOOP("FilmPanel", "Magentas"),
               QT_TRANSLATE_NOOP("FilmPanel", "Colors Help")),
    };
}

// Gives 25 entries: the Color System list, then three dyes with eight rows each.
std::vector<PanelControl> StripsTab() {
    std::vector<PanelControl> rows = {
        {kStripsTab,
         nullptr,
         P,
         ControlClass::ListBox,
         "CGcs"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Color System:"),
         QT_TRANSLATE_NOOP("FilmPanel", "Color System Help"),
         {{FilmCode::CGda, QT_TRANSLATE_NOOP("FilmPanel", "Additive")},
          {FilmCode::CGsu, QT_TRANSLATE_NOOP("FilmPanel", "Subtractive")}}},
    };
    for (int dye = 1; dye <= 3; ++dye) Append(rows, DyeRows(dye));
    return rows;
}

}  // namespace

// Stands outside the unnamed namespace because the header offers it to others. Its texts are bare
// literals without the translation mark the other rows carry, since the dialog brings its own.
std::vector<PanelControl> FrameworkControls() {
    constexpr auto F = Placement::Framework;
    return {
        {kColorTab, nullptr, F, ControlClass::Checkbox, "NLnl"_key, "Output On New Layer",
         "Put the output on a new layer above the current one. Turn this off when recording an "
         "action! (Photoshop only)."},
        {kColorTab, nullptr, F, ControlClass::IntSlider, "Intn"_key, "Overall Intensity",
         "Amount the filter will affect the image."},
    };
}

PanelTable const& BlackAndWhitePanel() {
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference. C++ makes this first initialisation happen once even if several threads arrive
    // together.
    static PanelTable const table = MakeBlackAndWhitePanel();
    return table;
}

namespace {

PanelTable MakeColorFilmPanel(bool stripTab) {
    PanelTable table{kFilmPanelContext, FrameworkControls(), {}};
    char const* const filter = QT_TRANSLATE_NOOP("FilmPanel", "Color Filter");
    char const* const saturation = QT_TRANSLATE_NOOP("FilmPanel", "Saturation");
    Append(table.controls,
           {
               {kColorTab, filter, G, ControlClass::IntSlider, "CFfd"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Density"),
                QT_TRANSLATE_NOOP("FilmPanel",
                                  "Higher values make the filter color the light more intensely")},
               {kColorTab, filter, G, ControlClass::Color, "CFfc"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Color:"),
                QT_TRANSLATE_NOOP("FilmPanel", "Color of a simulated filter in front of the lens")},
               {kColorTab, filter, G, ControlClass::IntSlider, "CFwa"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Cooling/Warming"),
                QT_TRANSLATE_NOOP(
                    "FilmPanel",
                    "Positive values warm the image, negative values cool it (independent of color "
                    "filtering above))")},
               {kColorTab, filter, G, ControlClass::Checkbox, "CFpb"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Preserve Luminosity"),
                QT_TRANSLATE_NOOP(
                    "FilmPanel",
                    "Prevents luminosity changes due to color filtering or cooling/warming")},
               {kColorTab, saturation, G, ControlClass::IntSlider, "CFsb"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Master"),
                QT_TRANSLATE_NOOP("FilmPanel", "Amount to increase/decrease saturation")},
               {kColorTab, saturation, G, ControlClass::IntSlider, "CSbr"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Red"),
                QT_TRANSLATE_NOOP("FilmPanel", "Amount to saturate red areas")},
               {kColorTab, saturation, G, ControlClass::IntSlider, "CSbg"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Green"),
                QT_TRANSLATE_NOOP("FilmPanel", "Amount to saturate green areas")},
               {kColorTab, saturation, G, ControlClass::IntSlider, "CSbb"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Blue"),
                QT_TRANSLATE_NOOP("FilmPanel", "Amount to saturate blue areas")},
           });
    Append(table.controls, ToneTab());
    // Comes between Tone and Focus because entries keep the order in which they are appended.
    // Without the strips tightTab is left as PanelTable sets it, so it does not name a tab the
    // table lacks.
    if (stripTab) {
        Append(table.controls, StripsTab());
        table.tightTab = kStripsTab;
    }
    Append(table.controls, film_panel::FocusTab());
    Append(table.controls, film_panel::GrainTab(true));
    Append(table.controls,
           {
               {kIrTab, nullptr, P, ControlClass::IntSlider, "IRho"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Halation Opacity"),
                QT_TRANSLATE_NOOP("FilmPanel", "Visibility of the glow around bright areas")},
               {kIrTab, nullptr, P, ControlClass::DoubleSlider, "IRhg"_key,
                QT_TRANSLATE_NOOP("FilmPanel", "Halation Spread"),
                QT_TRANSLATE_NOOP("FilmPanel", "Size of the glow around bright areas")},
           });
    // The rows appended next carry the same tab name, so the Age tab goes on after the seed
    // control with groups of its own.
    Append(table.controls, film_panel::AgeTabStart());
    char const* const frames = QT_TRANSLATE_NOOP("FilmPanel", "Textures and Frames");
    // Each LayerComposition row stands for a whole layer list under one key. Double Exposure and
    // Light Leaks hold nothing else; Textures and Frames has its resize slider ahead of the list.
    Append(table.controls, {
                               {kAgeTab, QT_TRANSLATE_NOOP("FilmPanel", "Double Exposure"), G,
                                ControlClass::LayerComposition, "MEly"_key},
                               {kAgeTab, QT_TRANSLATE_NOOP("FilmPanel", "Light Leaks"), G,
                                ControlClass::LayerComposition, "LLly"_key},
                               {kAgeTab, frames, G, ControlClass::DoubleSlider, "IMrs"_key,
                                QT_TRANSLATE_NOOP("FilmPanel", "Resize Image"),
                                QT_TRANSLATE_NOOP("FilmPanel", "Resize image to match frame")},
                               {kAgeTab, frames, G, ControlClass::LayerComposition, "TFly"_key},
                           });

    // The filter's colour depends on its density: at CFfd 0 the condition fails for CFfc. As in
    // the other panel, the assignment has to precede the appended rules.
    table.rules = {{"CFfd"_key, {"CFfc"_key}, kIntPositive}};
    Append(table.rules, film_panel::FocusRules());
    Append(table.rules, film_panel::GrainRules(true));
    Append(table.rules, film_panel::AgeRules());
    return table;
}

}  // namespace

PanelTable const& ColorFilmPanel(bool stripTab) {
    // Both tables are built at the first call, whichever one is asked for; later calls only
    // choose. Each variant has its own static, so a reference to one stays valid while the other
    // is in use.
    static PanelTable const withStrips = MakeColorFilmPanel(true);
    static PanelTable const withoutStrips = MakeColorFilmPanel(false);
    return stripTab ? withStrips : withoutStrips;
}

#include "panels/FilmPanelTables.h"

#include "effects/FilmCodes.h"
#include "framework/ParameterKey.h"
#include "panels/FilmPanelRows.h"

using enabling::Condition;
using enabling::kChangedValue;
using enabling::ReadAs;
using enabling::Test;

namespace {

constexpr Condition kIntPositive{kChangedValue, ReadAs::Int, Test::Positive};
constexpr auto G = Placement::Group;
constexpr auto P = Placement::Page;

std::vector<PanelControl> ToneTab() {
    return {{"Tone", nullptr, P, ControlClass::ToneCurve, "CErg"_key}};
}

PanelTable MakeBlackAndWhitePanel() {
    PanelTable table{"BlackAndWhiteDialog", FrameworkControls(), {}};
    char const* const colorization = "Colorization";
    Append(
        table.controls,
        {
            {"Color", "Color Conversion", G, ControlClass::ChannelMixer, "BWcm"_key},
            {"Color", colorization, G, ControlClass::IntSlider, "BW1s"_key, "Ink 1 Strength",
             "Amount of the first ink to use"},
            {"Color", colorization, G, ControlClass::IntSlider, "BW1p"_key,
             "Ink 1 Position (Shadow/Highlight)",
             "A low value puts this ink in the shadows.  A high value puts it in the highlights."},
            {"Color", colorization, G, ControlClass::Color, "BW1c"_key,
             "Ink 1 Color:", "First toning ink"},
            {"Color", colorization, G, ControlClass::IntSlider, "BW2s"_key, "Ink 2 Strength",
             "Amount of the second ink to use"},
            {"Color", colorization, G, ControlClass::IntSlider, "BW2p"_key,
             "Ink 2 Position (Shadow/Highlight)",
             "A low value puts this ink in the shadows.  A high value puts it in the highlights."},
            {"Color", colorization, G, ControlClass::Color, "BW2c"_key,
             "Ink 2 Color:", "Second toning ink"},
        });
    Append(table.controls, ToneTab());
    Append(table.controls, film_panel::FocusTab());
    Append(table.controls, film_panel::GrainTab(false));
    Append(table.controls,
           {
               {"IR", nullptr, P, ControlClass::IntSlider, "IRco"_key, "Color Contrast",
                "Darken blues (like skies) and brighten greens (like plants)"},
               {"IR", nullptr, P, ControlClass::IntSlider, "IRho"_key, "Halation Opacity",
                "Visibility of the glow around bright areas"},
               {"IR", nullptr, P, ControlClass::DoubleSlider, "IRhg"_key, "Halation Spread",
                "Size of the glow around bright areas"},
           });
    Append(table.controls, film_panel::AgeTabStart());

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

struct DyeKeys {
    int enable, color, reds, yellows, greens, cyans, blues, magentas;
};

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
    DyeKeys const& keys = kDyes[dye - 1];
    char const* const enable[] = {"Enable Dye 1", "Enable Dye 2", "Enable Dye 3"};
    char const* const color[] = {"Dye Color 1:", "Dye Color 2:", "Dye Color 3:"};
    constexpr auto R = Placement::Row;
    auto slider = [](int key, char const* label, char const* tooltip) {
        return PanelControl{"Strips", nullptr, P, ControlClass::IntSlider, key, label, tooltip};
    };
    return {
        {"Strips", nullptr, R, ControlClass::Checkbox, keys.enable, enable[dye - 1],
         "Dye Color Help Help"},
        {"Strips", nullptr, R, ControlClass::Color, keys.color, color[dye - 1], "Dye Color Help"},
        slider(keys.reds, "Reds", "Reds Help"),
        slider(keys.yellows, "Yellows", "Colors Help"),
        slider(keys.greens, "Greens", "Colors Help"),
        slider(keys.cyans, "Cyans", "Colors Help"),
        slider(keys.blues, "Blues", "Colors Help"),
        slider(keys.magentas, "Magentas", "Colors Help"),
    };
}

std::vector<PanelControl> StripsTab() {
    std::vector<PanelControl> rows = {
        {"Strips",
         nullptr,
         P,
         ControlClass::ListBox,
         "CGcs"_key,
         "Color System:",
         "Color System Help",
         {{FilmCode::CGda, "Additive"}, {FilmCode::CGsu, "Subtractive"}}},
    };
    for (int dye = 1; dye <= 3; ++dye) Append(rows, DyeRows(dye));
    return rows;
}

}  // namespace

std::vector<PanelControl> FrameworkControls() {
    constexpr auto F = Placement::Framework;
    return {
        {"Color", nullptr, F, ControlClass::Checkbox, "NLnl"_key, "Output On New Layer",
         "Put the output on a new layer above the current one. Turn this off when recording an "
         "action! (Photoshop only)."},
        {"Color", nullptr, F, ControlClass::IntSlider, "Intn"_key, "Overall Intensity",
         "Amount the filter will affect the image."},
    };
}

PanelTable const& BlackAndWhitePanel() {
    static PanelTable const table = MakeBlackAndWhitePanel();
    return table;
}

namespace {

PanelTable MakeColorFilmPanel(bool stripTab) {
    PanelTable table{"ColorFilmDialog", FrameworkControls(), {}};
    char const* const filter = "Color Filter";
    char const* const saturation = "Saturation";
    Append(table.controls,
           {
               {"Color", filter, G, ControlClass::IntSlider, "CFfd"_key, "Density",
                "Higher values make the filter color the light more intensely"},
               {"Color", filter, G, ControlClass::Color, "CFfc"_key,
                "Color:", "Color of a simulated filter in front of the lens"},
               {"Color", filter, G, ControlClass::IntSlider, "CFwa"_key, "Cooling/Warming",
                "Positive values warm the image, negative values cool it (independent of color "
                "filtering above))"},
               {"Color", filter, G, ControlClass::Checkbox, "CFpb"_key, "Preserve Luminosity",
                "Prevents luminosity changes due to color filtering or cooling/warming"},
               {"Color", saturation, G, ControlClass::IntSlider, "CFsb"_key, "Master",
                "Amount to increase/decrease saturation"},
               {"Color", saturation, G, ControlClass::IntSlider, "CSbr"_key, "Red",
                "Amount to saturate red areas"},
               {"Color", saturation, G, ControlClass::IntSlider, "CSbg"_key, "Green",
                "Amount to saturate green areas"},
               {"Color", saturation, G, ControlClass::IntSlider, "CSbb"_key, "Blue",
                "Amount to saturate blue areas"},
           });
    Append(table.controls, ToneTab());
    if (stripTab) {
        Append(table.controls, StripsTab());
        table.tightTab = "Strips";
    }
    Append(table.controls, film_panel::FocusTab());
    Append(table.controls, film_panel::GrainTab(true));
    Append(table.controls, {
                               {"IR", nullptr, P, ControlClass::IntSlider, "IRho"_key,
                                "Halation Opacity", "Visibility of the glow around bright areas"},
                               {"IR", nullptr, P, ControlClass::DoubleSlider, "IRhg"_key,
                                "Halation Spread", "Size of the glow around bright areas"},
                           });
    Append(table.controls, film_panel::AgeTabStart());
    char const* const frames = "Textures and Frames";
    Append(table.controls,
           {
               {"Age", "Double Exposure", G, ControlClass::LayerComposition, "MEly"_key},
               {"Age", "Light Leaks", G, ControlClass::LayerComposition, "LLly"_key},
               {"Age", frames, G, ControlClass::DoubleSlider, "IMrs"_key, "Resize Image",
                "Resize image to match frame"},
               {"Age", frames, G, ControlClass::LayerComposition, "TFly"_key},
           });

    table.rules = {{"CFfd"_key, {"CFfc"_key}, kIntPositive}};
    Append(table.rules, film_panel::FocusRules());
    Append(table.rules, film_panel::GrainRules(true));
    Append(table.rules, film_panel::AgeRules());
    return table;
}

}  // namespace

PanelTable const& ColorFilmPanel(bool stripTab) {
    static PanelTable const withStrips = MakeColorFilmPanel(true);
    static PanelTable const withoutStrips = MakeColorFilmPanel(false);
    return stripTab ? withStrips : withoutStrips;
}

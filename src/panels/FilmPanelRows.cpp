#include "panels/FilmPanelRows.h"

#include "effects/FilmCodes.h"
#include "framework/ParameterKey.h"

namespace film_panel {

using enabling::Condition;
using enabling::Join;
using enabling::kChangedValue;
using enabling::ReadAs;
using enabling::Rule;
using enabling::Test;

namespace {

constexpr Condition kIntPositive{kChangedValue, ReadAs::Int, Test::Positive};
constexpr Condition kRealPositive{kChangedValue, ReadAs::Real, Test::Positive};

}  // namespace

std::vector<PanelControl> FocusTab() {
    constexpr auto G = Placement::Group;
    return {
        {"Focus", "Sharpen", G, ControlClass::DoubleSlider, "CFsa"_key, "Amount",
         "Amount to apply unsharp masking"},
        {"Focus", "Sharpen", G, ControlClass::DoubleSlider, "CFsr"_key, "Radius",
         "Radius for unsharp masking (relative to image size, rather than in pixels)"},
        {"Focus", "Sharpen", G, ControlClass::DoubleSlider, "CFst"_key, "Threshold",
         "Threshold for unsharp masking"},
        {"Focus", "Sharpen", G, ControlClass::Checkbox, "CFsl"_key, "Sharpen Brightness Only",
         "Preserve color by sharpening only the brightness channel"},
        {"Focus", "Blur", G, ControlClass::IntSlider, "CFbo"_key, "Opacity",
         "Visibility of the blurring effect"},
        {"Focus", "Blur", G, ControlClass::DoubleSlider, "CFbr"_key, "Radius",
         "Distance that features are smeared (relative to image size, rather than in pixels)"},
        {"Focus", "Blur", G, ControlClass::IntSlider, "CFlb"_key, "Lens Warp",
         "Amount the lens blurs the edges of the image relative to the center"},
    };
}

std::vector<PanelControl> GrainTab(bool colorVariation) {
    constexpr auto G = Placement::Group;
    std::vector<PanelControl> rows = {
        {"Grain", "Amount", G, ControlClass::DoubleSlider, "CGst"_key, "Overall Grain Strength",
         "Affects grain visibility in all areas"},
        {"Grain", "Amount", G, ControlClass::DoubleSlider, "CGsh"_key, "Shadow",
         "Visibility of density variations in shadows"},
        {"Grain", "Amount", G, ControlClass::DoubleSlider, "CGmi"_key, "Midtone",
         "Visibility of density variations in midtones"},
        {"Grain", "Amount", G, ControlClass::DoubleSlider, "CGhi"_key, "Highlight",
         "Visibility of density variations in highlights"},
        {"Grain", "Type", G, ControlClass::IntSlider, "CGgo"_key, "Roughness",
         "Controls the sharpness of grain edges"},
    };
    if (colorVariation) {
        rows.push_back({"Grain", "Type", G, ControlClass::IntSlider, "CGgc"_key, "Color Variation",
                        "Controls how much hue and saturation change"});
    }
    Append(rows,
           {
               {"Grain", "Type", G, ControlClass::DoubleSlider, "BWpu"_key, "Push Processing",
                "Increases contrast and grain.  Slightly loses detail."},
               {"Grain", "Size", G, ControlClass::Checkbox, "CGau"_key, "Automatic",
                "When on, grain size is determined from the film format and image size"},
               {"Grain",
                "Size",
                G,
                ControlClass::ListBox,
                "CGff"_key,
                "Film Format:",
                "Size of the film being simulated (larger format results in smaller grain)",
                {{FilmCode::fiF1, "135 (24x36mm)"},
                 {FilmCode::fiF2, "120 (56mm tall)"},
                 {FilmCode::fiF3, "4x5 inches"}}},
               {"Grain", "Size", G, ControlClass::DoubleSlider, "CGsr"_key, "Relative",
                "Nudges the grain size that is determined from film format and image size"},
               {"Grain", "Size", G, ControlClass::DoubleSlider, "CGsa"_key,
                "Absolute Grain Size (Pixels)",
                "Diameter of the density variations (independent of film format or image size)"},
           });
    return rows;
}

std::vector<PanelControl> AgeTabStart() {
    constexpr auto G = Placement::Group;
    char const* const vignette = "Vignette";
    char const* const dust = "Dust and Scratches";
    return {
        {"Age", vignette, G, ControlClass::IntSlider, "EXva"_key, "Amount",
         "Intensity of vignette. If you set the value to 0, the vignette will disappear. Negative "
         "values create a white vignette, positive values create a black vignette."},
        {"Age", vignette, G, ControlClass::IntSlider, "EXvs"_key, "Size",
         "The radius of the vignette. Negative values shrink the vignette, positive values "
         "enlarge it."},
        {"Age", vignette, G, ControlClass::IntSlider, "EXrn"_key, "Roundness",
         "Controls the shape of the vignette. Negative values make it square, positive values "
         "make it circular."},
        {"Age", vignette, G, ControlClass::IntSlider, "EXvf"_key, "Softness",
         "Controls how abruptly the image fades out."},
        {"Age", vignette, G, ControlClass::IntSlider, "EXda"_key, "Distortion Amount",
         "Randomly displace the edge of the vignette for a more handmade look."},
        {"Age", vignette, G, ControlClass::IntSlider, "EXds"_key, "Distortion Lump Size",
         "Distortion Lump Size"},
        {"Age", dust, G, ControlClass::IntSlider, "DSst"_key, "Dust Amount",
         "Add dust particles to the image for an aged look"},
        {"Age", dust, G, ControlClass::IntSlider, "DSsi"_key, "Dust/Scratch Size",
         "Controls the size and spacing of the dust and scratches"},
        {"Age", dust, G, ControlClass::IntSlider, "DSss"_key, "Scratch Amount",
         "Add scratches to the image for an aged look"},
        {"Age", dust, G, ControlClass::IntSlider, "DSsl"_key, "Scratch Length",
         "Average length of the scratches"},
        {"Age", nullptr, Placement::Page, ControlClass::RandomSeed, "RndS"_key},
    };
}

std::vector<Rule> FocusRules() {
    return {
        {"CFsa"_key, {"CFsr"_key, "CFst"_key, "CFsl"_key}, kRealPositive},
        {"CFbo"_key, {"CFbr"_key, "CFlb"_key}, kIntPositive},
    };
}

std::vector<Rule> GrainRules(bool colorVariation) {
    std::vector<int> amounts = {"CGsh"_key, "CGmi"_key, "CGhi"_key, "CGgo"_key};
    if (colorVariation) amounts.push_back("CGgc"_key);
    amounts.push_back("CGau"_key);
    Condition const automatic{"CGau"_key, ReadAs::Bool, Test::IsTrue};
    Condition const manual{"CGau"_key, ReadAs::Bool, Test::IsFalse};
    Condition const strength{"CGst"_key, ReadAs::Real, Test::Positive};
    return {
        {"CGst"_key, amounts, kRealPositive},
        {"CGst"_key, {"CGff"_key, "CGsr"_key}, kRealPositive, Join::And, automatic},
        {"CGst"_key, {"CGsa"_key}, kRealPositive, Join::And, manual},
        {"CGau"_key,
         {"CGff"_key, "CGsr"_key},
         strength,
         Join::And,
         {kChangedValue, ReadAs::Bool, Test::IsTrue}},
        {"CGau"_key,
         {"CGsa"_key},
         strength,
         Join::And,
         {kChangedValue, ReadAs::Bool, Test::IsFalse}},
    };
}

std::vector<Rule> AgeRules() {
    return {
        {"EXva"_key,
         {"EXvs"_key, "EXrn"_key, "EXvf"_key, "EXda"_key, "EXds"_key},
         {kChangedValue, ReadAs::Int, Test::NonZero}},
        {"DSst"_key,
         {"DSsi"_key},
         kIntPositive,
         Join::Or,
         {"DSss"_key, ReadAs::Int, Test::Positive}},
        {"DSss"_key, {"DSsl"_key}, kIntPositive},
        {"DSss"_key,
         {"DSsi"_key},
         {"DSst"_key, ReadAs::Int, Test::NonZero},
         Join::Or,
         kIntPositive},
    };
}

}  // namespace film_panel

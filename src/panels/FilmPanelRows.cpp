/*
 * Describes film panels as data: functions returning the rows of the focus, grain and age tabs,
 * and functions returning the enabling rules for the same controls. Rows and rules are tied only
 * by their keys, so a key changed in one place must change in the other. Captions and tips are
 * marked for translation but returned untranslated. As a rule runs only when its own key changes,
 * a control that depends on two values needs a rule under each of them.
 */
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
// For sliders with fractions. An amount of 0.4 passes here, while reading it as an integer would
// round it to 0 and turn the dependent controls off.
constexpr Condition kRealPositive{kChangedValue, ReadAs::Real, Test::Positive};

}  // namespace

// Sharpening and blur rows, each group led by the amount or opacity that FocusRules uses to enable
// the rest. No rule lists these leading rows as controls, so they stay usable at 0 and can bring
// the others back.
std::vector<PanelControl> FocusTab() {
    constexpr auto G = Placement::Group;
    // QT_TRANSLATE_NOOP only marks the text for extraction and yields the literal itself, so the
    // pointer stays valid after the function returns. One variable per group keeps the title
    // identical in its rows.
    char const* const sharpen = QT_TRANSLATE_NOOP("FilmPanel", "Sharpen");
    char const* const blur = QT_TRANSLATE_NOOP("FilmPanel", "Blur");
    return {
        {kFocusTab, sharpen, G, ControlClass::DoubleSlider, "CFsa"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Amount"),
         QT_TRANSLATE_NOOP("FilmPanel", "Amount to apply unsharp masking")},
        {kFocusTab, sharpen, G, ControlClass::DoubleSlider, "CFsr"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Radius"),
         QT_TRANSLATE_NOOP(
             "FilmPanel",
             "Radius for unsharp masking (relative to image size, rather than in pixels)")},
        {kFocusTab, sharpen, G, ControlClass::DoubleSlider, "CFst"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Threshold"),
         QT_TRANSLATE_NOOP("FilmPanel", "Threshold for unsharp masking")},
        {kFocusTab, sharpen, G, ControlClass::Checkbox, "CFsl"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Sharpen Brightness Only"),
         QT_TRANSLATE_NOOP("FilmPanel",
                           "Preserve color by sharpening only the brightness channel")},
        {kFocusTab, blur, G, ControlClass::IntSlider, "CFbo"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Opacity"),
         QT_TRANSLATE_NOOP("FilmPanel", "Visibility of the blurring effect")},
        {kFocusTab, blur, G, ControlClass::DoubleSlider, "CFbr"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Radius"),
         QT_TRANSLATE_NOOP(
             "FilmPanel",
             "Distance that features are smeared (relative to image size, rather than in pixels)")},
        {kFocusTab, blur, G, ControlClass::IntSlider, "CFlb"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Lens Warp"),
         QT_TRANSLATE_NOOP("FilmPanel",
                           "Amount the lens blurs the edges of the image relative to the center")},
    };
}

// Returns ten rows, or eleven with color variation. The list is built in steps because the
// optional row belongs between Roughness and Push Processing, in the middle of the Type group.
// Pass the same flag to GrainRules, otherwise the rules name a row that is absent or leave one
// without a rule.
std::vector<PanelControl> GrainTab(bool colorVariation) {
    constexpr auto G = Placement::Group;
    char const* const amount = QT_TRANSLATE_NOOP("FilmPanel", "Amount");
    char const* const type = QT_TRANSLATE_NOOP("FilmPanel", "Type");
    char const* const size = QT_TRANSLATE_NOOP("FilmPanel", "Size");
    std::vector<PanelControl> rows = {
        {kGrainTab, amount, G, ControlClass::DoubleSlider, "CGst"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Overall Grain Strength"),
         QT_TRANSLATE_NOOP("FilmPanel", "Affects grain visibility in all areas")},
        {kGrainTab, amount, G, ControlClass::DoubleSlider, "CGsh"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Shadow"),
         QT_TRANSLATE_NOOP("FilmPanel", "Visibility of density variations in shadows")},
        {kGrainTab, amount, G, ControlClass::DoubleSlider, "CGmi"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Midtone"),
         QT_TRANSLATE_NOOP("FilmPanel", "Visibility of density variations in midtones")},
        {kGrainTab, amount, G, ControlClass::DoubleSlider, "CGhi"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Highlight"),
         QT_TRANSLATE_NOOP("FilmPanel", "Visibility of density variations in highlights")},
        {kGrainTab, type, G, ControlClass::IntSlider, "CGgo"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Roughness"),
         QT_TRANSLATE_NOOP("FilmPanel", "Controls the sharpness of grain edges")},
    };
    if (colorVariation) {
        rows.push_back(
            {kGrainTab, type, G, ControlClass::IntSlider, "CGgc"_key,
             QT_TRANSLATE_NOOP("FilmPanel", "Color Variation"),
             QT_TRANSLATE_NOOP("FilmPanel", "Controls how much hue and saturation change")});
    }
    // Film format and relative size serve the automatic grain size, absolute size the manual one;
    // GrainRules enables one side or the other according to the Automatic checkbox. Push
    // Processing is in no rule and stays independent of grain strength.
    Append(
        rows,
        {
            {kGrainTab, type, G, ControlClass::DoubleSlider, "BWpu"_key,
             QT_TRANSLATE_NOOP("FilmPanel", "Push Processing"),
             QT_TRANSLATE_NOOP("FilmPanel",
                               "Increases contrast and grain.  Slightly loses detail.")},
            {kGrainTab, size, G, ControlClass::Checkbox, "CGau"_key,
             QT_TRANSLATE_NOOP("FilmPanel", "Automatic"),
             QT_TRANSLATE_NOOP(
                 "FilmPanel",
                 "When on, grain size is determined from the film format and image size")},
            {kGrainTab,
             size,
             G,
             ControlClass::ListBox,
             "CGff"_key,
             QT_TRANSLATE_NOOP("FilmPanel", "Film Format:"),
             QT_TRANSLATE_NOOP(
                 "FilmPanel",
                 "Size of the film being simulated (larger format results in smaller grain)"),
             {{FilmCode::fiF1, QT_TRANSLATE_NOOP("FilmPanel", "135 (24x36mm)")},
              {FilmCode::fiF2, QT_TRANSLATE_NOOP("FilmPanel", "120 (56mm tall)")},
              {FilmCode::fiF3, QT_TRANSLATE_NOOP("FilmPanel", "4x5 inches")}}},
            {kGrainTab, size, G, ControlClass::DoubleSlider, "CGsr"_key,
             QT_TRANSLATE_NOOP("FilmPanel", "Relative"),
             QT_TRANSLATE_NOOP(
                 "FilmPanel",
                 "Nudges the grain size that is determined from film format and image size")},
            {kGrainTab, size, G, ControlClass::DoubleSlider, "CGsa"_key,
             QT_TRANSLATE_NOOP("FilmPanel", "Absolute Grain Size (Pixels)"),
             QT_TRANSLATE_NOOP(
                 "FilmPanel",
                 "Diameter of the density variations (independent of film format or image size)")},
        });
    return rows;
}

// Vignette, then dust and scratches, then the seed. The seed row has no group title, is placed on
// the page itself and leaves caption and tip at their defaults.
std::vector<PanelControl> AgeTabStart() {
    constexpr auto G = Placement::Group;
    char const* const vignette = QT_TRANSLATE_NOOP("FilmPanel", "Vignette");
    char const* const dust = QT_TRANSLATE_NOOP("FilmPanel", "Dust and Scratches");
    return {
        {kAgeTab, vignette, G, ControlClass::IntSlider, "EXva"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Amount"),
         QT_TRANSLATE_NOOP(
             "FilmPanel",
             "Intensity of vignette. If you set the value to 0, the vignette will disappear. "
             "Negative values create a white vignette, positive values create a black "
             "vignette.")},
        {kAgeTab, vignette, G, ControlClass::IntSlider, "EXvs"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Size"),
         QT_TRANSLATE_NOOP(
             "FilmPanel",
             "The radius of the vignette. Negative values shrink the vignette, positive values "
             "enlarge it.")},
        {kAgeTab, vignette, G, ControlClass::IntSlider, "EXrn"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Roundness"),
         QT_TRANSLATE_NOOP(
             "FilmPanel",
             "Controls the shape of the vignette. Negative values make it square, positive values "
             "make it circular.")},
        {kAgeTab, vignette, G, ControlClass::IntSlider, "EXvf"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Softness"),
         QT_TRANSLATE_NOOP("FilmPanel", "Controls how abruptly the image fades out.")},
        {kAgeTab, vignette, G, ControlClass::IntSlider, "EXda"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Distortion Amount"),
         QT_TRANSLATE_NOOP("FilmPanel",
                           "Randomly displace the edge of the vignette for a more handmade look.")},
        {kAgeTab, vignette, G, ControlClass::IntSlider, "EXds"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Distortion Lump Size"),
         QT_TRANSLATE_NOOP("FilmPanel", "Distortion Lump Size")},
        {kAgeTab, dust, G, ControlClass::IntSlider, "DSst"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Dust Amount"),
         QT_TRANSLATE_NOOP("FilmPanel", "Add dust particles to the image for an aged look")},
        {kAgeTab, dust, G, ControlClass::IntSlider, "DSsi"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Dust/Scratch Size"),
         QT_TRANSLATE_NOOP("FilmPanel", "Controls the size and spacing of the dust and scratches")},
        {kAgeTab, dust, G, ControlClass::IntSlider, "DSss"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Scratch Amount"),
         QT_TRANSLATE_NOOP("FilmPanel", "Add scratches to the image for an aged look")},
        {kAgeTab, dust, G, ControlClass::IntSlider, "DSsl"_key,
         QT_TRANSLATE_NOOP("FilmPanel", "Scratch Length"),
         QT_TRANSLATE_NOOP("FilmPanel", "Average length of the scratches")},
        {kAgeTab, nullptr, Placement::Page, ControlClass::RandomSeed, "RndS"_key},
    };
}

// Sharpening radius, threshold and brightness-only need an amount above 0, blur radius and lens
// warp an opacity above 0. Each test reads the changed value in the type of its slider, Real for
// the amount and Int for the opacity.
std::vector<Rule> FocusRules() {
    return {
        {"CFsa"_key, {"CFsr"_key, "CFst"_key, "CFsl"_key}, kRealPositive},
        {"CFbo"_key, {"CFbr"_key, "CFlb"_key}, kIntPositive},
    };
}

// Grain size depends on both strength and Automatic, so each pairing appears twice: once under the
// strength key with Automatic read live, once under the Automatic key with strength read live.
// With strength 2.0 and Automatic on, film format and relative size are enabled and absolute size
// is not; unchecking Automatic swaps them. At strength 0 all three are disabled.
std::vector<Rule> GrainRules(bool colorVariation) {
    std::vector<int> amounts = {"CGsh"_key, "CGmi"_key, "CGhi"_key, "CGgo"_key};
    // Listed only when GrainTab has made the row, so that no state is set for a control that isn't
    // there.
    if (colorVariation) amounts.push_back("CGgc"_key);
    amounts.push_back("CGau"_key);
    Condition const automatic{"CGau"_key, ReadAs::Bool, Test::IsTrue};
    // A missing Automatic value reads as false and so counts as manual.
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

// A negative vignette is an effect too, so -30 enables its five controls just as 30 does and only
// 0 disables them. Dust/Scratch Size serves both dust and scratches and therefore has a rule under
// each key: with dust set to 0 and scratches at 5, the dust rule fails on its changed value but
// passes on the live one, and the control stays enabled. Scratch Length follows the scratch amount
// alone.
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

/*
 * Recolours each pixel through three strips. The constructor reads the weights and dyes once;
 * Apply then splits a pixel into at most two hue amounts, lets each strip record one value in 0..1
 * from them, and mixes the three records through the dyes into the new channels. Apply works in
 * place but leaves the operation itself unchanged.
 */
#include "effects/FilmStripOperation.h"

#include <QString>
#include <algorithm>

#include "effects/FilmCodes.h"
#include "framework/ParameterKey.h"
#include "imaging/RowWalkProgress.h"
#include "imaging/ZkColor.h"

namespace {

using Strip = FilmStripOperation::Strip;
using Hue = FilmStripOperation::Hue;
constexpr int kHues = FilmStripOperation::kHues;

Strip ReadStrip(FilterParameters const& parameters, int n, bool additive) {
    static constexpr int kEnable[3] = {"CFs1"_key, "CFs2"_key, "CFs3"_key};
    static constexpr int kDye[3] = {"CFd1"_key, "CFd2"_key, "CFd3"_key};
    static constexpr int kWeights[3][kHues] = {
        {"CFr1"_key, "CFy1"_key, "CFg1"_key, "CFc1"_key, "CFb1"_key, "CFm1"_key},
        {"CFr2"_key, "CFy2"_key, "CFg2"_key, "CFc2"_key, "CFb2"_key, "CFm2"_key},
        {"CFr3"_key, "CFy3"_key, "CFg3"_key, "CFc3"_key, "CFb3"_key, "CFm3"_key}};
    Strip strip;
    strip.enabled = parameters.GetParameter<bool>(kEnable[n]);
    for (int h = 0; h < kHues; ++h) {
        // A weight of 40 gives 0.6, so the strip loses 60 % of that hue; 100 gives 0 and loses
        // none. Above 100 the factor is negative and the hue raises the record.
        strip.factor[h] =
            1.0f + -0.01f * static_cast<float>(parameters.GetParameter<int>(kWeights[n][h]));
    }
    ZkColor dye;
    dye.SetComponentsFromText(parameters.GetParameter<QString>(kDye[n]));
    unsigned char rgb[3];
    dye.GetRGB(rgb);
    // A subtractive dye absorbs what its colour lacks.
    for (int k = 0; k < 3; ++k) strip.dye[k] = additive ? rgb[k] / 255.0f : 1.0f - rgb[k] / 255.0f;
    return strip;
}

// The pixel split into the primary hue of its largest channel and the
// secondary hue between its largest and middle channels.
void HueComponents(float R, float G, float B, float V, float C, float* hue) {
    std::fill_n(hue, kHues, 0.0f);
    float h = 0.0f;
    // A pixel this close to gray would divide by almost zero. With h left at 0 it takes the first
    // branch below, where both amounts are negligible.
    if (static_cast<double>(C) > 1e-7) {
        // The position on the colour circle in sixths, offset by the largest channel. For (0.2,
        // 0.4, 0.8), C is 0.6 and turn is -0.2 / 0.6 + 4 = 3.67, so h is 0.61: blue gets 0.4 and
        // cyan 0.2, which add up to C.
        float const turn =
            R != V ? (G != V ? (R - G) / C + 4.0f : (B - R) / C + 2.0f) : (G - B) / C;
        h = turn / 6.0f;
        // Red largest with more blue than green gives a negative turn; the wrap puts it in the
        // last sixth, between magenta and red.
        if (h < 0.0f) h += 1.0f;
    }
    if (h < 1.0f / 6.0f) {
        hue[Hue::kRed] = R - G, hue[Hue::kYellow] = G - B;
    } else if (h < 1.0f / 3.0f) {
        hue[Hue::kGreen] = G - R, hue[Hue::kYellow] = R - B;
    } else if (h < 0.5f) {
        hue[Hue::kGreen] = G - B, hue[Hue::kCyan] = B - R;
    } else if (h < 2.0f / 3.0f) {
        hue[Hue::kBlue] = B - G, hue[Hue::kCyan] = G - R;
    } else if (h < 5.0f / 6.0f) {
        hue[Hue::kBlue] = B - R, hue[Hue::kMagenta] = R - G;
    } else {
        hue[Hue::kRed] = R - B, hue[Hue::kMagenta] = B - G;
    }
}

// What a strip records of the pixel: its largest channel less what the
// strip is blind to.
float Record(Strip const& strip, float V, float const* hue) {
    // A record of 0 adds nothing in the additive mix, but in the subtractive one the strip's dye
    // then absorbs in full.
    if (!strip.enabled) return 0.0f;
    // As the hue amounts add up to C, factors of 1 throughout leave the smallest channel, and
    // factors of 0 the largest.
    float f = V;
    for (int h = 0; h < kHues; ++h) f -= strip.factor[h] * hue[h];
    return std::clamp(f, 0.0f, 1.0f);
}

}  // namespace

FilmStripOperation::FilmStripOperation(FilterParameters const& parameters)
    : on(parameters.GetParameter<bool>("CFs1"_key) || parameters.GetParameter<bool>("CFs2"_key) ||
         parameters.GetParameter<bool>("CFs3"_key)) {
    // Declared before the early return, so an operation with no strip on has its progress part
    // too. Apply reports into this one part, number 0.
    DeclareProgress({1.0});
    if (!on) return;
    // Must be set before the strips are read, because ReadStrip stores each dye as light or as
    // absorption according to it.
    additive = parameters.GetParameter<int>("CGcs"_key) == FilmCode::CGda;
    for (int n = 0; n < 3; ++n) strips[n] = ReadStrip(parameters, n, additive);
}

void FilmStripOperation::Apply(Image<float>& image, OperationRun const& run) const {
    if (!Acts(image.organization)) return;
    // Locals, which the stores into the image cannot alias.
    bool const additive = this->additive;
    Strip const strips[3] = {this->strips[0], this->strips[1], this->strips[2]};
    PixelOrganization const& layout = image.organization;
    int const first = layout.ColorIndex(0);
    IntRect const& b = image.Bounds();
    ProgressRange range = run.Progress(*this, 0);
    RowWalkProgress progress(&range, b, 0.0, 1.0);
    for (int y = b.top; y < b.bottom; ++y) {
        run.abort.TestThrow();
        float* p = image.At(b.left, y) + first;
        for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
            // Copied out first, since p is overwritten channel by channel below.
            float const R = p[0], G = p[1], B = p[2];
            float const V = std::max({R, G, B});
            float hue[kHues];
            HueComponents(R, G, B, V, V - std::min({R, G, B}), hue);
            float const f[3] = {Record(strips[0], V, hue), Record(strips[1], V, hue),
                                Record(strips[2], V, hue)};
            for (int k = 0; k < 3; ++k) {
                float const d1 = strips[0].dye[k], d2 = strips[1].dye[k], d3 = strips[2].dye[k];
                // Subtractively each strip passes 1 - d * (1 - f): a dye of 0.5 with a record of
                // 0.6 passes 0.8. Dyes and records lie in 0..1, so this product needs no clamp,
                // while the additive sum can exceed 1.
                p[k] = additive ? std::clamp(d1 * f[0] + d2 * f[1] + d3 * f[2], 0.0f, 1.0f)
                                : (1.0f - d1 * (1.0f - f[0])) * (1.0f - d2 * (1.0f - f[1])) *
                                      (1.0f - d3 * (1.0f - f[2]));
            }
        }
        progress.RowDone();
    }
}

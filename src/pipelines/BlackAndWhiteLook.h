#pragma once

#include <vector>

#include "effects/DustAndScratches.h"
#include "effects/GrayOperations.h"
#include "framework/RenderContext.h"
#include "framework/RenderParameters.h"
#include "pipelines/FilmStep.h"
#include "pipelines/PreparedOnce.h"

// The operations of a Black and White look for one render: the gray from the
// block's input, the steps on the float gray image in their order, the ink
// toning that writes it into the tile, then dust and scratches on the tile.
// Made once per render, read by every task.
template <class T>
struct BlackAndWhiteLook {
    // Where each step reports within its task's progress; the gaps after the
    // vignette and the tone curve stay unreported.
    enum Span { kGray, kVignette, kCurve, kBlur, kSharpen, kGrain, kInk, kDust, kSpanCount };
    static constexpr double kSpans[kSpanCount][2] = {{0.0, 0.075}, {0.075, 0.15}, {0.2, 0.3},
                                                     {0.35, 0.4},  {0.4, 0.6},    {0.6, 0.8},
                                                     {0.8, 0.9},   {0.9, 1.0}};
    using Step = FilmStep<Span>;

    GrayConversionOperation<T> gray;
    std::vector<Step> steps;
    InkToningOperation<T> ink;
    DustAndScratchesOperation dust;

    // The look of a render whose tiles have this layout.
    static BlackAndWhiteLook Make(RenderParameters<T> const& params,
                                  PixelOrganization const& layout);
};

// What a Black and White render keeps in its context: its look, made by the
// first task that asks.
template <class T>
struct BlackAndWhiteState : RenderContext::State {
    PreparedOnce<BlackAndWhiteLook<T>> look;
};

extern template struct BlackAndWhiteLook<unsigned char>;
extern template struct BlackAndWhiteLook<unsigned short>;
extern template struct BlackAndWhiteLook<float>;

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "effects/BlurAndSharpen.h"
#include "effects/ClampOperations.h"
#include "effects/ColorFilterOperation.h"
#include "effects/ColorGrain.h"
#include "effects/FilmOperation.h"
#include "effects/FilmRenderValues.h"
#include "effects/FilmStripOperation.h"
#include "effects/GrayOperations.h"
#include "effects/ResizeOperation.h"
#include "effects/ToneOperation.h"
#include "effects/Vignette.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"

// An operation is prepared once for a render and then applied to whatever
// images the driver cuts: one that works pixel by pixel gives the same on
// two halves of an image as on the whole.
namespace {

using imaging_test::NeverAbort;
using imaging_test::Samples;

IntRect const kFrameLayer(0, 0, 64, 40);

class NoProgress : public ProgressUpdateSink {
public:
    void Update(double) override {}
};

// A look that sets every per-pixel effect away from its neutral value.
FilterParameters Look() {
    FilterParameters p;
    for (int c = 0; c < 4; ++c) {
        p.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                       FilmRenderValues::IdentityToneCurveText(c));
    }
    p.SetParameter(FilmRenderValues::kToneCurveKeys[1],
                   QStringLiteral("RedCurve: 3 0 0 0 0 0 0 0.5 0.7 1 1"));
    p.SetParameter("BWpu"_key, 1.0);
    p.SetParameter("EXva"_key, 60.0);
    p.SetParameter("EXda"_key, 40);
    p.SetParameter("EXds"_key, 30);
    p.SetParameter("CFs1"_key, true);
    p.SetParameter("CFs2"_key, true);
    p.SetParameter("CFd1"_key, QStringLiteral("RGB: 255 0 0"));
    p.SetParameter("CFd2"_key, QStringLiteral("RGB: 0 255 0"));
    p.SetParameter("CFr1"_key, 30);
    p.SetParameter("CFfd"_key, 30.0);
    p.SetParameter("CFfc"_key, QStringLiteral("RGB: 255 230 160"));
    p.SetParameter("CSbg"_key, -40.0);
    p.SetParameter("CGst"_key, 60.0);
    p.SetParameter("CGsh"_key, 25.0);
    p.SetParameter("CGmi"_key, 35.0);
    p.SetParameter("CGhi"_key, 10.0);
    p.SetParameter("CGgo"_key, 50);
    p.SetParameter("CGgc"_key, 20);
    p.SetParameter("CGsa"_key, 1.5);
    p.SetParameter("IMrs"_key, 1.0);
    p.SetParameter("RndS"_key, 17);
    return p;
}

OperationFrame Frame() {
    OperationFrame frame;
    frame.layerRect = frame.selectionRect = frame.documentRect = frame.scaledLayerRect =
        kFrameLayer;
    frame.seed = 9;
    return frame;
}

// Pattern samples stretched to -0.25..1.25, so that the clamps have work.
Image<float> Working(PixelOrganization const& layout) {
    Image<float> image = imaging_test::PatternImage<float>(layout, kFrameLayer);
    imaging_test::Fill(image, [](int x, int y, int c) {
        return imaging_test::PatternValue<float>(x, y, c) * 1.5 - 0.25;
    });
    return image;
}

struct PixelCase {
    char const* label;
    PixelOrganization layout;
    std::function<std::shared_ptr<FilmOperation const>(FilterParameters const&,
                                                       OperationFrame const&)>
        make;
};

void PrintTo(PixelCase const& c, std::ostream* os) {
    *os << c.label;
}

class PixelByPixel : public testing::TestWithParam<PixelCase> {};

TEST_P(PixelByPixel, TwoHalvesComeOutAsTheWhole) {
    PixelCase const& c = GetParam();
    FilterParameters const look = Look();
    std::shared_ptr<FilmOperation const> const operation = c.make(look, Frame());
    ASSERT_TRUE(operation->Acts(c.layout));
    EXPECT_FALSE(operation->ReadsNeighbours());
    NeverAbort never;
    NoProgress none;
    OperationRun const run(
        never, [&](int) { return ProgressRange(&none, 0.0, 1.0); }, 2, kFrameLayer);

    Image<float> const original = Working(c.layout);
    Image<float> whole = Working(c.layout);
    operation->Apply(whole, run);
    EXPECT_NE(Samples(whole), Samples(original)) << "the case must change something";

    Image<float> halves = Working(c.layout);
    // Uneven halves, cut across rows and then across columns.
    for (IntRect const& half :
         {IntRect(0, 0, 64, 17), IntRect(0, 17, 23, 40), IntRect(23, 17, 64, 40)}) {
        Image<float> part(halves, half);
        operation->Apply(part, run);
    }
    EXPECT_EQ(Samples(halves), Samples(whole));
}

template <class Operation>
std::shared_ptr<FilmOperation const> Make(FilterParameters const& look,
                                          OperationFrame const& frame) {
    if constexpr (std::is_constructible_v<Operation, FilterParameters const&,
                                          OperationFrame const&>) {
        return std::make_shared<Operation>(look, frame);
    } else if constexpr (std::is_constructible_v<Operation, FilterParameters const&>) {
        return std::make_shared<Operation>(look);
    } else {
        return std::make_shared<Operation>();
    }
}

PixelOrganization const kGrayAlpha(kColorSpaceGray, 1, true, 1, 1);

INSTANTIATE_TEST_SUITE_P(
    Table, PixelByPixel,
    testing::Values(PixelCase{"Vignette", imaging_test::Rgb(), Make<VignetteOperation>},
                    PixelCase{"FilmStrip", imaging_test::Rgb(), Make<FilmStripOperation>},
                    PixelCase{"Tone", imaging_test::Rgba(), Make<ToneOperation>},
                    PixelCase{"ColorFilter", imaging_test::Rgb(), Make<ColorFilterOperation>},
                    PixelCase{"ColourClamp", imaging_test::Rgba(), Make<ColourClampOperation>},
                    PixelCase{"ColourGrain", imaging_test::Rgb(), Make<ColorGrainOperation>},
                    PixelCase{
                        "ResizeAtItsOwnSize", imaging_test::Rgba(),
                        [](FilterParameters const& look,
                           OperationFrame const& frame) -> std::shared_ptr<FilmOperation const> {
                            return std::make_shared<ResizeOperation>(look, frame.scaledLayerRect);
                        }},
                    PixelCase{"GrayCurve", kGrayAlpha, Make<GrayCurveOperation>},
                    PixelCase{"GrayClamp", kGrayAlpha, Make<GrayClampOperation>},
                    PixelCase{"GrayGrain", kGrayAlpha, Make<GrayGrainOperation>}));

// The resize of a picture to another size reads around what it writes, and
// writes only the block it is asked for, from the image as it stands.
TEST(ResizeOperation, WritesTheBlockAskedForFromTheWholeImage) {
    FilterParameters look = Look();
    look.SetParameter("IMrs"_key, 0.7);
    ResizeOperation const resize(look, kFrameLayer);
    EXPECT_TRUE(resize.ReadsNeighbours());
    EXPECT_TRUE(resize.Resizes());
    EXPECT_EQ(resize.Clamping(), FilmOperation::Clamps::kNothing);
    NeverAbort never;
    NoProgress none;
    auto const progress = [&](int) { return ProgressRange(&none, 0.0, 1.0); };
    Image<float> whole = Working(imaging_test::Rgb());
    // Scaling weighs in the progress, which moves band by band to its end.
    EXPECT_EQ(resize.Progress(), ProgressWeights{1.0});
    imaging_test::LockedRecordingSink sink;
    resize.Apply(whole,
                 OperationRun(
                     never, [&](int) { return ProgressRange(&sink, 0.0, 1.0); }, 3, kFrameLayer));
    EXPECT_GT(sink.reports.size(), 1u);
    EXPECT_TRUE(std::is_sorted(sink.reports.begin(), sink.reports.end()));
    EXPECT_EQ(sink.reports.back(), 1.0);

    IntRect const block(10, 5, 40, 30);
    Image<float> blockOnly = Working(imaging_test::Rgb());
    resize.Apply(blockOnly, OperationRun(never, progress, 1, block));
    Image<float> const original = Working(imaging_test::Rgb());
    for (int y = kFrameLayer.top; y < kFrameLayer.bottom; ++y) {
        for (int x = kFrameLayer.left; x < kFrameLayer.right; ++x) {
            bool const inBlock =
                x >= block.left && x < block.right && y >= block.top && y < block.bottom;
            Image<float> const& expected = inBlock ? whole : original;
            ASSERT_EQ(imaging_test::PixelAt(blockOnly, x, y), imaging_test::PixelAt(expected, x, y))
                << x << ", " << y;
        }
    }
}

// The focus declares in its two steps what the margins of a block must hold
// for it, the scratch each takes (one channel's for the glow and the blur,
// every channel's for sharpening), their parts of progress, and the
// one-channel form where they mix no channels; off, they read, take and
// weigh nothing.
TEST(FocusOperations, DeclareTheirReachTheirScratchTheirProgressAndTheirChannelForm) {
    FilterParameters look = Look();
    look.SetParameter("CFbo"_key, 70.0);
    look.SetParameter("CFbr"_key, 40.0);
    OperationFrame const frame = Frame();
    GlowAndBlurOperation const blur(look, frame, true);
    SharpenOperation const unsharpened(look, frame, true);
    EXPECT_TRUE(blur.Acts(imaging_test::Rgb()));
    EXPECT_TRUE(blur.ReadsNeighbours());
    EXPECT_TRUE(blur.WorksByChannel());
    EXPECT_GT(blur.Reach(), 0);
    IntRect const region(20, 10, 30, 25);
    EXPECT_EQ(blur.Reads(region), region.Expanded(blur.Reach()));
    EXPECT_EQ(blur.Progress(), ProgressWeights{1.0});
    EXPECT_FALSE(unsharpened.Acts(imaging_test::Rgb()));
    EXPECT_EQ(unsharpened.Reach(), 0);
    EXPECT_EQ(unsharpened.Progress(), ProgressWeights{0.0});

    // Sharpening reads around what the glow and the blur give; together they
    // reach as far as the whole stage.
    look.SetParameter("CFsa"_key, 40.0);
    GlowAndBlurOperation const focus(look, frame, true);
    SharpenOperation const sharpen(look, frame, true);
    EXPECT_TRUE(sharpen.Acts(imaging_test::Rgb()));
    EXPECT_TRUE(sharpen.ReadsNeighbours());
    EXPECT_FALSE(sharpen.WorksByChannel());
    EXPECT_GT(sharpen.Reach(), 0);
    EXPECT_EQ(focus.Reach() + sharpen.Reach(),
              std::max(FilmFocus::FourWidths(look, frame.documentRect),
                       FilmFocus::Reach(look, frame.documentRect, frame.downscale)));
    EXPECT_GT(focus.Reach() + sharpen.Reach(), blur.Reach());
    EXPECT_EQ(sharpen.Reads(region), region.Expanded(sharpen.Reach()));
    EXPECT_EQ(sharpen.Progress(), ProgressWeights{1.0});

    // A channel's scratch for the blur, then a copy of every channel for
    // sharpening, band by band. On this small frame the widths are narrow
    // enough for the direct kernel, which takes a scratch of its own two
    // pixels wider; on a large photo they are not.
    OperationFrame large = frame;
    large.documentRect = IntRect(0, 0, 4000, 3000);
    look.SetParameter("CFsr"_key, 25.0);
    struct MemoryCase {
        OperationFrame at;
        double sharpen;
        PixelOrganization layout;
        int planes, border, bandPlanes, bandBorder;
    };
    for (MemoryCase const& c : {MemoryCase{frame, 0.0, imaging_test::Rgb(), 2, 2, 0, 0},
                                {large, 0.0, imaging_test::Rgb(), 1, 0, 0, 0},
                                {frame, 40.0, imaging_test::Rgba(), 2, 2, 8, 2},
                                {large, 40.0, imaging_test::Rgba(), 1, 0, 4, 0}}) {
        look.SetParameter("CFsa"_key, c.sharpen);
        FilmOperation::Memory const blurs =
            GlowAndBlurOperation(look, c.at, true).WorkingMemory(c.layout);
        FilmOperation::Memory const bands =
            SharpenOperation(look, c.at, true).WorkingMemory(c.layout);
        EXPECT_EQ(blurs.imagePlanes, c.planes) << c.sharpen;
        EXPECT_EQ(blurs.border, c.border) << c.sharpen;
        EXPECT_EQ(blurs.bandPlanes, 0) << c.sharpen;
        EXPECT_EQ(bands.imagePlanes, 0) << c.sharpen;
        EXPECT_EQ(bands.bandPlanes, c.bandPlanes) << c.sharpen;
        EXPECT_EQ(bands.border, c.bandBorder) << c.sharpen;
        EXPECT_EQ(bands.bandRows > 0, c.bandPlanes > 0) << c.sharpen;
    }
    // Sharpening a tall image holds a band of its rows, not a copy of it.
    look.SetParameter("CFsa"_key, 40.0);
    FilmOperation::Memory const bands =
        SharpenOperation(look, large, true).WorkingMemory(imaging_test::Rgb());
    IntRect const tall(0, 0, 4000, 8000);
    EXPECT_LT(bands.Bytes(tall, tall), std::size_t{3} * 4000 * 8000 * sizeof(float) / 2);

    FilterParameters const neutral;
    GlowAndBlurOperation const noFocus(neutral, frame, true);
    SharpenOperation const noSharpening(neutral, frame, true);
    for (FilmOperation const* off : {static_cast<FilmOperation const*>(&noFocus),
                                     static_cast<FilmOperation const*>(&noSharpening)}) {
        EXPECT_FALSE(off->Acts(imaging_test::Rgb()));
        EXPECT_FALSE(off->ReadsNeighbours());
        EXPECT_EQ(off->Reads(region), region);
        EXPECT_EQ(off->WorkingMemory(imaging_test::Rgb()).Bytes(region, region), 0u);
        EXPECT_EQ(off->Progress(), ProgressWeights{0.0});
    }
}

// What the focus declares it reads around a region is all it needs: on an
// image cut to that area, the region comes out as on the whole image, on
// this small image to the last bit (on a photo, the blurs' sums started at
// other edges may round a float's last bits apart: GaussianBlurReach).
TEST(FocusOperations, WhatTheyReadForARegionGivesTheRegionOfTheWholeImage) {
    // The lens falloff weighs a region's rows from its own left edge on.
    for (auto [key, value, lens] : {std::tuple{"CFbo"_key, 70.0, 0},
                                    {"CFbo"_key, 70.0, 60},
                                    {"IRho"_key, 60.0, 0},
                                    {"CFsa"_key, 40.0, 0}}) {
        FilterParameters look;
        look.SetParameter("CFbr"_key, 10.0);
        look.SetParameter("CFsr"_key, 25.0);
        look.SetParameter("IRhg"_key, 20.0);
        look.SetParameter("CFlb"_key, lens);
        look.SetParameter(key, value);
        OperationFrame frame = Frame();
        frame.documentRect = IntRect(0, 0, 320, 200);  // narrow widths on the test image
        GlowAndBlurOperation const focus(look, frame, true);
        SharpenOperation const sharpen(look, frame, true);
        NeverAbort never;
        NoProgress none;
        OperationRun const run(never, [&](int) { return ProgressRange(&none, 0.0, 1.0); });
        Image<float> whole = Working(imaging_test::Rgb());
        focus.Apply(whole, run);
        sharpen.Apply(whole, run);
        IntRect const region(28, 16, 36, 24);
        IntRect const reads = focus.Reads(sharpen.Reads(region)).Intersection(kFrameLayer);
        ASSERT_NE(reads, kFrameLayer) << key << ": the test needs an area smaller than the image";
        Image<float> const source = Working(imaging_test::Rgb());
        Image<float> cut(source.organization, reads);
        cut.buffer.CopyFrom(reads, source.buffer);
        focus.Apply(cut, run);
        sharpen.Apply(cut, run);
        EXPECT_EQ(Samples(Image<float>(cut, region)), Samples(Image<float>(whole, region)))
            << key << " lens " << lens;
    }
}

// Declares one part of progress and reports a second.
class ReportsAnUndeclaredPart : public FilmOperation {
public:
    ReportsAnUndeclaredPart() { DeclareProgress({1.0}); }
    void Apply(Image<float>&, OperationRun const& run) const override {
        run.Progress(*this, 0).Update(1.0);
        run.Progress(*this, 1).Update(1.0);
    }
    bool Acts(PixelOrganization const&) const override { return true; }
};

// Whoever runs an operation, a part of progress it did not declare is a
// fault that stops it, in every build.
TEST(OperationRun, APartTheOperationDidNotDeclareThrows) {
    NeverAbort never;
    imaging_test::RecordingSink sink;
    Image<float> image = Working(imaging_test::Rgb());
    ReportsAnUndeclaredPart const operation;
    EXPECT_THROW(
        operation.Apply(image,
                        OperationRun(never, [&](int) { return ProgressRange(&sink, 0.0, 1.0); })),
        std::logic_error);
    EXPECT_EQ(sink.reports, std::vector<double>{1.0});
}

}  // namespace

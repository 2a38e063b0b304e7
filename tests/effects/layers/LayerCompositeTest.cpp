/*
 * Checks how picture layers are blended onto a float working image, first one layer at a time and
 * then as a list. The tests build small pictures in memory from a function of place and channel,
 * wrap them in layers, and call Composite with the whole area and an image that covers it or one
 * tile of it. Picture samples run from 0 to 255 and working values from 0 to 1, so 51 counts as
 * 0.2. Expected values are either worked out by hand, with a small tolerance, or taken from a
 * second way of drawing the same thing, which must then match exactly.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "effects/layers/MultipleLayers.h"
#include "imaging/ImageTestSupport.h"

namespace {

using imaging_test::ConstantImage;
using imaging_test::Fill;
using imaging_test::Gray;
using imaging_test::Rgb;
using imaging_test::Rgba;
using Picture = std::shared_ptr<Image<unsigned char> >;

// The function gets x, y and channel, and what it returns ends up in an unsigned char, so the
// patterns here stay within 0 to 255.
Picture MakePicture(PixelOrganization const& layout, IntRect const& bounds,
                    std::function<int(int, int, int)> value) {
    auto picture = std::make_shared<Image<unsigned char> >(layout, bounds);
    Fill(*picture, value);
    return picture;
}

// The default resize of 0 is a mode that lets a picture turn to suit the area: the quarter turn
// test below relies on it. Visibility is set here because a new layer starts out hidden and a list
// passes over hidden ones.
std::shared_ptr<SingleLayer> MakeLayer(Picture picture, int mode, float opacity, int resize = 0) {
    auto layer = std::make_shared<SingleLayer>();
    layer->SetPicture(std::move(picture));
    layer->SetBlendMode(mode);
    layer->SetOpacity(opacity);
    layer->SetResizeMode(resize);
    layer->SetVisible(true);
    return layer;
}

struct BlendCase {
    // Becomes the suffix of the test's name, so it has to be unique in the table and made of
    // letters and digits alone.
    char const* name;
    int mode;
    int colour;  // picture sample, every colour channel
    int alpha;   // -1: picture without alpha
    float opacity;
    float working;  // working value, every colour channel
    float expected;
};

class LayerBlend : public testing::TestWithParam<BlendCase> {};

// A uniform picture scales to itself, so each case is the blend formula alone.
TEST_P(LayerBlend, BlendsEveryColourChannelAndLeavesAlpha) {
    BlendCase const& c = GetParam();
    // Both the area and the 5 by 2 picture are landscape, so nothing turns, though the picture is
    // still scaled.
    IntRect const area(0, 0, 4, 3);
    Picture picture =
        c.alpha < 0 ? MakePicture(Rgb(), {0, 0, 5, 2}, [&](int, int, int) { return c.colour; })
                    : MakePicture(Rgba(), {0, 0, 5, 2},
                                  [&](int, int, int ch) { return ch == 3 ? c.alpha : c.colour; });
    // An image with alpha and one without take different paths through the blend when the picture
    // has no alpha, so each case has to hold on both.
    for (PixelOrganization const& layout : {Rgba(), Rgb()}) {
        Image<float> image = ConstantImage<float>(layout, area, c.working);
        MakeLayer(picture, c.mode, c.opacity)->Composite(area, image);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(image.At(x, y)[ch], c.expected, 1e-6f);
                if (layout.hasAlpha) {
                    // ConstantImage puts the working value in the alpha channel too. The
                    // comparison is exact because alpha must be left untouched, not blended to
                    // something close.
                    EXPECT_EQ(image.At(x, y)[3], c.working);
                }
            }
        }
    }
}

// Rows of pixels packed alike on both sides (no alpha) are blended as one run
// of samples: the same bits as pixel by pixel, which an image with alpha takes.
TEST(LayerComposite, PackedRowsBlendAsPixelByPixel) {
    // 7 by 3 stretched to 23 by 5 scales in both directions, so the blend gets varied samples
    // rather than plain copies.
    IntRect const area(0, 0, 23, 5);
    Picture picture = MakePicture(
        Rgb(), {0, 0, 7, 3}, [](int x, int y, int c) { return (x * 97 + y * 31 + c * 57) % 256; });
    for (int mode : {SingleLayer::kNormal, SingleLayer::kMultiply, SingleLayer::kScreen,
                     SingleLayer::kOverlay}) {
        Image<float> packed(Rgb(), area);
        Image<float> pixels(Rgba(), area);
        // Gives sixteenths from 0 to 1 with both ends included, which floats hold exactly. The
        // values lie on both sides of 0.5, where overlay changes its formula. The alpha image gets
        // a fourth channel from it as well, which is not compared.
        auto const working = [](int x, int y, int c) {
            return ((x * 13 + y * 7 + c * 5) % 17) / 16.0f;
        };
        Fill(packed, working);
        Fill(pixels, working);
        auto const layer = MakeLayer(picture, mode, 0.7f);
        layer->Composite(area, packed);
        layer->Composite(area, pixels);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 23; ++x) {
                for (int c = 0; c < 3; ++c) {
                    ASSERT_EQ(packed.At(x, y)[c], pixels.At(x, y)[c])
                        << mode << " at " << x << ", " << y;
                }
            }
        }
    }
}

// With w the working value, p the picture's sample over 255 and k the opacity times the picture's
// alpha over 255, the result is w + k * (b - w). Here b is p for normal, w * p for multiply and 1
// - (1 - w) * (1 - p) for screen. Overlay takes 2 * w * p up to 0.5 and 1 - 2 * (1 - w) * (1 - p)
// above it: 0.75 under 51 gives 1 - 2 * 0.25 * 0.8 = 0.6. At w = 0.5 the two agree. An opacity of
// 2 over 0.5 with white gives 0.5 + 2 * 0.5 = 1.5.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerBlend,
    testing::Values(
        BlendCase{"NormalFull", SingleLayer::kNormal, 51, -1, 1.0f, 0.9f, 0.2f},
        BlendCase{"NormalHalf", SingleLayer::kNormal, 51, -1, 0.5f, 0.6f, 0.4f},
        BlendCase{"NormalHalfAlpha", SingleLayer::kNormal, 255, 51, 1.0f, 0.0f, 0.2f},
        BlendCase{"MultiplyFull", SingleLayer::kMultiply, 102, -1, 1.0f, 0.5f, 0.2f},
        BlendCase{"MultiplyHalf", SingleLayer::kMultiply, 0, -1, 0.5f, 0.8f, 0.4f},
        BlendCase{"ScreenFull", SingleLayer::kScreen, 102, -1, 1.0f, 0.5f, 0.7f},
        BlendCase{"ScreenQuarterAlpha", SingleLayer::kScreen, 255, 255, 0.25f, 0.2f, 0.4f},
        BlendCase{"OverlayDark", SingleLayer::kOverlay, 204, -1, 1.0f, 0.25f, 0.4f},
        BlendCase{"OverlayAtHalfMultiplies", SingleLayer::kOverlay, 51, -1, 1.0f, 0.5f, 0.2f},
        BlendCase{"OverlayLight", SingleLayer::kOverlay, 51, -1, 1.0f, 0.75f, 0.6f},
        BlendCase{"TransparentNormal", SingleLayer::kNormal, 200, 0, 1.0f, 0.3f, 0.3f},
        BlendCase{"TransparentOverlay", SingleLayer::kOverlay, 200, 0, 1.0f, 0.3f, 0.3f},
        BlendCase{"TransparentMultiply", SingleLayer::kMultiply, 200, 0, 1.0f, 0.3f, 0.3f},
        BlendCase{"TransparentScreen", SingleLayer::kScreen, 200, 0, 1.0f, 0.3f, 0.3f},
        BlendCase{"UnknownModeDrawsNothing", 4, 200, -1, 1.0f, 0.3f, 0.3f},
        BlendCase{"NegativeModeDrawsNothing", -1, 200, -1, 1.0f, 0.3f, 0.3f},
        // Opacity is used as stored and nothing is clamped.
        BlendCase{"OpacityAboveOne", SingleLayer::kNormal, 255, -1, 2.0f, 0.5f, 1.5f}),
    [](auto const& info) { return std::string(info.param.name); });

TEST(LayerComposite, GrayPictureColoursEveryChannel) {
    IntRect const area(0, 0, 3, 3);
    Image<float> image = ConstantImage<float>(Rgb(), area, 0.0f);
    MakeLayer(MakePicture(Gray(), {0, 0, 2, 2}, [](int, int, int) { return 102; }),
              SingleLayer::kNormal, 1.0f)
        ->Composite(area, image);
    // 102 / 255 = 0.4 has to reach all three channels from the picture's single one.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(image.At(1, 2)[ch], 0.4f, 1e-6f);
}

TEST(LayerComposite, ColourPictureOnGrayImageGivesItsLuminance) {
    IntRect const area(0, 0, 2, 2);
    Image<float> image = ConstantImage<float>(Gray(), area, 0.0f);
    MakeLayer(MakePicture(Rgb(), {0, 0, 2, 2}, [](int, int, int ch) { return ch == 1 ? 255 : 0; }),
              SingleLayer::kNormal, 1.0f)
        ->Composite(area, image);
    // The picture is pure green, so what arrives is green's weight in the luminance, 0.587.
    EXPECT_NEAR(image.At(0, 0)[0], 0.587f, 1e-6f);
}

// A picture whose top half is white and bottom half black shows where it went.
Picture TopWhitePortrait() {
    return MakePicture(Rgb(), {0, 0, 2, 4}, [](int, int y, int) { return y < 2 ? 255 : 0; });
}

TEST(LayerComposite, PortraitPictureOnLandscapeAreaTurnsAQuarterClockwise) {
    // The turned picture has exactly the area's size, so every pixel is a copy.
    Picture const picture = MakePicture(Rgb(), {0, 0, 2, 4},
                                        [](int x, int y, int ch) { return 10 * (4 * x + y) + ch; });
    // Turned, the 2 by 4 picture is 4 by 2. Its samples, 10 * (4 * x + y) + ch, differ for every
    // pixel and channel and reach 72 at most, so a wrong turn or a mirrored one cannot pass.
    IntRect const area(0, 0, 4, 2);
    Image<float> image = ConstantImage<float>(Rgb(), area, 0.0f);
    MakeLayer(picture, SingleLayer::kNormal, 1.0f)->Composite(area, image);
    // Area pixel (x, y) shows picture pixel (y, 3 - x): the picture's top left (0, 0) lands at the
    // top right (3, 0), and the area's (0, 0) shows (0, 3), whose green is 31.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The picture's top edge runs down the area's right edge.
            EXPECT_NEAR(image.At(x, y)[1] * 255.0f, picture->At(y, 3 - x)[1], 1e-3f) << x << y;
        }
    }
}

TEST(LayerComposite, NoRotateAndSquarePicturesAreStretchedUnturned) {
    IntRect const area(0, 0, 8, 4);
    // The images start at 0.5, between the two limits tested, so a layer that drew nothing would
    // fail as well.
    Image<float> unturned = ConstantImage<float>(Rgb(), area, 0.5f);
    MakeLayer(TopWhitePortrait(), SingleLayer::kNormal, 1.0f, SingleLayer::kNoRotate)
        ->Composite(area, unturned);
    EXPECT_GT(unturned.At(0, 0)[0], 0.9f);
    EXPECT_LT(unturned.At(0, 3)[0], 0.1f);

    // The same picture in the default mode: a clockwise turn carries the white top half to the
    // right of the area.
    Image<float> turned = ConstantImage<float>(Rgb(), area, 0.5f);
    MakeLayer(TopWhitePortrait(), SingleLayer::kNormal, 1.0f)->Composite(area, turned);
    EXPECT_GT(turned.At(7, 0)[0], 0.9f);
    EXPECT_LT(turned.At(0, 0)[0], 0.1f);

    // Also the default mode, but a square has no orientation to match to the area, so its white
    // half stays on top.
    Image<float> square = ConstantImage<float>(Rgb(), area, 0.5f);
    MakeLayer(MakePicture(Rgb(), {0, 0, 4, 4}, [](int, int y, int) { return y < 2 ? 255 : 0; }),
              SingleLayer::kNormal, 1.0f)
        ->Composite(area, square);
    EXPECT_GT(square.At(0, 0)[0], 0.9f);
    EXPECT_LT(square.At(0, 3)[0], 0.1f);
}

// A render draws each tile of the area into its own working image.
TEST(LayerComposite, TilesJoinWithoutASeam) {
    Picture const picture =
        MakePicture(Rgb(), {0, 0, 13, 29}, imaging_test::PatternValue<unsigned char>);
    // The portrait picture turns on this landscape area in the first mode and not in the second,
    // so the seams are checked both ways.
    for (int resize : {SingleLayer::kUnconstrained, SingleLayer::kNoRotate}) {
        auto const layer = MakeLayer(picture, SingleLayer::kScreen, 0.75f, resize);
        IntRect const area(0, 0, 40, 22);
        Image<float> whole = ConstantImage<float>(Rgb(), area, 0.25f);
        layer->Composite(area, whole);
        for (IntRect const tile :
             {IntRect(0, 0, 17, 9), IntRect(17, 0, 40, 9), IntRect(0, 9, 40, 22)}) {
            // The image covers the tile alone while Composite is still given the whole area: the
            // picture is scaled to the area, and the image's bounds say which part to draw.
            // Scaling to the tile instead would give each tile its own small copy.
            Image<float> part = ConstantImage<float>(Rgb(), tile, 0.25f);
            layer->Composite(area, part);
            for (int y = tile.top; y < tile.bottom; ++y) {
                for (int x = tile.left; x < tile.right; ++x) {
                    for (int ch = 0; ch < 3; ++ch) {
                        ASSERT_EQ(part.At(x, y)[ch], whole.At(x, y)[ch])
                            << resize << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(LayerComposite, ListDrawsVisibleLayersInOrder) {
    IntRect const area(0, 0, 2, 2);
    auto uniform = [](int v) {
        return MakePicture(Rgb(), {0, 0, 2, 2}, [v](int, int, int) { return v; });
    };
    MultipleLayers list;
    list.AddNewLayer();  // invisible, without a picture
    // AddNewLayer returns the new layer's index, here 1. Its mode and opacity are left as new, and
    // the expected value counts on these being normal and full.
    list.GetLayer(list.AddNewLayer())->SetPicture(uniform(51));
    list.GetLayer(1)->SetVisible(true);
    list.GetLayer(list.AddNewLayer())->SetPicture(uniform(255));
    list.GetLayer(2)->SetVisible(true);
    list.GetLayer(2)->SetBlendMode(SingleLayer::kMultiply);
    list.GetLayer(list.AddNewLayer())->SetPicture(uniform(0));  // invisible

    Image<float> image = ConstantImage<float>(Rgb(), area, 0.9f);
    list.Composite(area, image);
    // 0.9 is replaced by 51 / 255 = 0.2, and multiplying by white keeps it. The hidden black layer
    // would have changed it had it been drawn.
    EXPECT_NEAR(image.At(1, 1)[2], 0.2f, 1e-6f);
}

// A list scales a picture once for the layers of it that follow one another
// and turn alike: each layer still draws exactly what it draws alone, over
// the whole area and over a tile of it.
TEST(LayerComposite, ListGivesWhatItsLayersGiveOneByOne) {
    Picture const portrait =
        MakePicture(Rgba(), {0, 0, 13, 29}, imaging_test::PatternValue<unsigned char>);
    Picture const gray =
        MakePicture(Gray(), {0, 0, 9, 7}, imaging_test::PatternValue<unsigned char>);
    MultipleLayers list;
    // Assigning a finished layer over the new one brings its settings along, the visible flag
    // included.
    auto add = [&list](Picture const& picture, int mode, float opacity, int resize) {
        SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
        layer = *MakeLayer(picture, mode, opacity, resize);
    };
    // The order sets up the cases for sharing a scaled picture: the first two layers can share
    // one, the third has the same picture but unturned, the gray one comes between, and the last
    // two need the turned portrait again.
    add(portrait, SingleLayer::kScreen, 0.75f, SingleLayer::kUnconstrained);
    add(portrait, SingleLayer::kMultiply, 0.5f, SingleLayer::kUnconstrained);
    add(portrait, SingleLayer::kOverlay, 1.0f, SingleLayer::kNoRotate);
    add(gray, SingleLayer::kNormal, 0.25f, SingleLayer::kUnconstrained);
    add(portrait, SingleLayer::kNormal, 0.3f, SingleLayer::kUnconstrained);
    add(portrait, SingleLayer::kScreen, 0.6f, SingleLayer::kUnconstrained);
    // Hides the first layer of the last pair, so the one after it must get its scaled picture
    // without that layer having been drawn.
    list.GetLayer(4)->SetVisible(false);
    IntRect const area(0, 0, 40, 22);
    // The second tile starts away from the area's corner, so a scaled picture read from the wrong
    // offset would show.
    for (IntRect const tile : {area, IntRect(17, 5, 40, 22)}) {
        Image<float> together = ConstantImage<float>(Rgb(), tile, 0.25f);
        list.Composite(area, together);
        Image<float> alone = ConstantImage<float>(Rgb(), tile, 0.25f);
        // The layers build on one another in the same image, so they are drawn in list order, and
        // the hidden one is passed over by hand as the list does itself.
        for (int i = 0; i < list.Count(); ++i) {
            if (list.GetLayer(i)->IsVisible()) list.GetLayer(i)->Composite(area, alone);
        }
        for (int y = tile.top; y < tile.bottom; ++y) {
            for (int x = tile.left; x < tile.right; ++x) {
                for (int ch = 0; ch < 3; ++ch) {
                    ASSERT_EQ(together.At(x, y)[ch], alone.At(x, y)[ch]) << x << "," << y;
                }
            }
        }
    }
}

TEST(LayerComposite, ListOfNewLayersChangesNothing) {
    MultipleLayers list;
    list.AddNewLayer();
    list.AddNewLayer();
    list.GetLayer(1)->SetVisible(true);  // visible, but no picture was ever read
    IntRect const area(0, 0, 3, 2);
    Image<float> image = ConstantImage<float>(Rgb(), area, 0.3f);
    list.Composite(area, image);
    // Exact, since a layer without a picture has to be skipped even when visible, rather than
    // blended as if it were black or empty.
    EXPECT_EQ(image.At(2, 1)[0], 0.3f);
}

}  // namespace

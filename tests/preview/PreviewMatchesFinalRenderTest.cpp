/*
 * Renders one look over one photo in two ways and compares the pixels. The final render runs at
 * 1200 x 798 and is halved afterwards; the preview tile renders the look directly at 600 x 399.
 * The difference is judged as an average over the picture and as that of its worst block, and the
 * average also against how far the look moves the plain photo. Both pictures are saved first, so
 * that a failed comparison can be looked at.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>

#include "PreviewTestKit.h"
#include "film/FilmFilters.h"
#include "film/FilmRenderSupport.h"
#include "framework/ZkProcess.h"
#include "preview/PreviewTile.h"
#include "support/OutputPath.h"

namespace {

using namespace preview_test;

struct Difference {
    double mean = 0;   // per sample
    double worst = 0;  // of the means of 8 x 8 blocks: catches a misplaced effect
};

// Walks whole blocks only and leaves out what remains at the right and bottom: of 600 x 399 it
// compares 75 x 49 blocks and skips the last 7 rows. The shown picture must cover the bounds of
// the expected one, which needs room for at least one block, as the mean divides by their number.
Difference Compare(QImage const& shown, Image<unsigned char> const& expected) {
    QImage const rgb = shown.convertToFormat(QImage::Format_RGB888);
    IntRect const b = expected.Bounds();
    Difference d;
    long total = 0;
    for (int by = 0; by + 8 <= b.Height(); by += 8) {
        for (int bx = 0; bx + 8 <= b.Width(); bx += 8) {
            long block = 0;
            for (int y = by; y < by + 8; ++y) {
                uchar const* s = rgb.constScanLine(y) + bx * 3;
                unsigned char const* e = expected.At(bx, y);
                // Eight pixels of three channels, 24 samples a row and 192 a block.
                for (int i = 0; i < 24; ++i) block += std::abs(int(s[i]) - int(e[i]));
            }
            total += block;
            // A block whose samples are all off by 16 sums to 3072 and gives 16.0, just enough to
            // fail the test, while over a whole picture of 3675 blocks it would hardly move the
            // mean.
            d.worst = std::max(d.worst, block / 192.0);
        }
    }
    d.mean = double(total) / ((b.Width() / 8) * (b.Height() / 8) * 192);
    return d;
}

class PreviewMatchesFinalRender : public testing::TestWithParam<int> {};

// The full-resolution tile at zoom 0.5 renders the look at half size; the
// final render of the same look and seed, scaled to half size, must look the
// same: grain, dust, vignette and every sized effect at the same place and
// strength, up to what resampling before or after the look changes.
TEST_P(PreviewMatchesFinalRender, AfterScaling) {
    int const kind = GetParam();
    RegisterFilmFilters();
    std::unique_ptr<Image<unsigned char>> original = film_test::ReadPhoto("RainDrops.jpg");
    ASSERT_NE(original, nullptr) << "mate-backgrounds is not installed";
    auto photo = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, 1200, 798));
    ZkImageUtils::ScaleImage<unsigned char>(*photo, *original, original->Bounds(), photo->Bounds(),
                                            ZkImageUtils::kInterpolateSinc);

    LivePreview live(photo, kind);
    live.host.swapOnCorrect = false;
    // A reference: the values set below change the live look itself, and the final render is later
    // given the same parameters.
    FilterParameters& look = live.Parameters();
    look.SetParameter("CGst"_key, 40.0);
    look.SetParameter("CFbo"_key, 40);
    look.SetParameter("IRho"_key, 40);
    look.SetParameter("EXva"_key, 60);
    look.SetParameter("EXda"_key, 40);
    look.SetParameter("DSst"_key, 60);
    look.SetParameter("DSss"_key, 60);
    look.SetParameter("CFwa"_key, 30);
    look.SetParameter("CFsb"_key, 20);

    // The final render at full size, then halved.
    Image<unsigned char> final(Rgb(), photo->Bounds());
    framework_test::TestHostAdapter host(Rgb(), photo->Bounds(), 1);
    host.source = std::make_shared<ZkImageBuffer>(photo->buffer);
    // Describes the pixels of final, so the render's output is there to be halved below.
    host.result = std::make_shared<ZkImageBuffer>(final.buffer);
    ZkProcess::ProcessConfiguration configuration{.host = &host,
                                                  .filter = GeneralFilter::CreateFilter(kind),
                                                  .standalone = true,
                                                  .parameters = look,
                                                  .organization = Rgb(),
                                                  .layerRect = photo->Bounds(),
                                                  .selectionRect = photo->Bounds(),
                                                  .documentRect = photo->Bounds(),
                                                  .seed = 1234,
                                                  .renderMode = 3};
    ASSERT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);
    Image<unsigned char> halved(Rgb(), IntRect(0, 0, 600, 399));
    ZkImageUtils::ScaleImage<unsigned char>(halved, final, final.Bounds(), halved.Bounds(),
                                            ZkImageUtils::kInterpolateSinc);

    PreviewTile tile(1.0);
    // 1200 x 798 at 0.5 is exactly 600 x 399, the size of the halved render, so the pixels pair up
    // without another scaling.
    tile.SetGeometryParameters(QRectF(0, 0, 1200, 798), QRectF(0, 0, 600, 399), {600, 399}, 0.5);
    ASSERT_NE(tile.GetUnprocessedPixmap(), nullptr);
    ASSERT_TRUE(tile.StartProcessing());
    // The tile renders in the background; its processed pixmap is read only once that has ended.
    ASSERT_TRUE(WaitUntil([&] { return !tile.isRunning(); }));
    ASSERT_NE(tile.GetProcessedPixmap(), nullptr);
    QImage const shown = tile.GetProcessedPixmap()->toImage();
    QString const name = kind == 1 ? "color_film" : "velmo";
    shown.save(velmo::test::OutputPath("preview_tile_" + name + ".png"));
    // This QImage borrows the memory of halved instead of copying it, hence the explicit row
    // length.
    QImage(halved.Data(), 600, 399, halved.buffer.rowBytes, QImage::Format_RGB888)
        .save(velmo::test::OutputPath("final_render_halved_" + name + ".png"));

    // How far the plain photo and the look move the picture, for scale.
    Difference const unprocessed = Compare(tile.GetUnprocessedPixmap()->toImage(), halved);
    Difference const d = Compare(shown, halved);
    RecordProperty("MeanDifference", std::to_string(d.mean));
    RecordProperty("WorstBlockDifference", std::to_string(d.worst));
    EXPECT_LT(d.mean, 1.5) << "the look itself moves the photo by " << unprocessed.mean;
    EXPECT_LT(d.worst, 16.0);
    // Keeps the test from passing on a look that hardly shows: a mean of 1.4 is accepted only if
    // the plain photo is more than 5.6 away.
    EXPECT_GT(unprocessed.mean, 4 * d.mean);
}

INSTANTIATE_TEST_SUITE_P(Looks, PreviewMatchesFinalRender, testing::Values(1, 2),
                         [](testing::TestParamInfo<int> const& info) {
                             return std::string(info.param == 1 ? "ColorFilm" : "Velmo");
                         });

}  // namespace

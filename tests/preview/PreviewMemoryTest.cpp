// What the preview takes to show a photo is told before the photo is read,
// in the figure for opening it: under a limit of what the program maps and
// that count, both tiles of a look render.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QSignalSpy>

#include "PreviewTestKit.h"
#include "film/FilmFilters.h"
#include "film/FilmRenderSupport.h"
#include "imaging/HostMemory.h"
#include "imaging/budget/ProcessMemory.h"
#include "preview/PreviewMemory.h"
#include "preview/PreviewTile.h"
#include "support/StartedUnderALimit.h"

namespace {

using namespace preview_test;

constexpr int kWidth = 3000;
constexpr int kHeight = 1998;
constexpr double kZoom = 0.4;

// Renders the tile at the preview's geometry of the photo at kZoom; whether
// it rendered without a failure.
bool Rendered(PreviewTile& tile) {
    Vector2<int> const size = PreviewTile::PreviewSizeOf({kWidth, kHeight}, kZoom, 3.0);
    tile.SetGeometryParameters(QRectF(0, 0, kWidth, kHeight), QRectF(0, 0, size.x, size.y), size,
                               kZoom);
    QSignalSpy failed(&tile, &PreviewTile::renderingError);
    if (!tile.GetUnprocessedPixmap() || !tile.StartProcessing()) return false;
    return WaitUntil([&] { return !tile.isRunning(); }) && failed.isEmpty() &&
           tile.GetProcessedPixmap() != nullptr;
}

// Sharpening, grain, halation and a blur: every working image a block of the
// film look may make.
void Crunchy(FilterParameters& look) {
    look.SetParameter("CGst"_key, 40.0);
    look.SetParameter("CFsa"_key, 100.0);
    look.SetParameter("CFsr"_key, 60.0);
    look.SetParameter("IRho"_key, 40);
    look.SetParameter("CFbo"_key, 60);
    look.SetParameter("CFbr"_key, 30.0);
    look.SetParameter("EXva"_key, 60);
}

TEST(PreviewMemoryDeathTest, BothTilesOfALookRenderUnderALimitOfWhatItCounts) {
    VELMO_TEST_STARTED_UNDER_A_LIMIT();
    RegisterFilmFilters();
    std::unique_ptr<Image<unsigned char>> original = film_test::ReadPhoto("RainDrops.jpg");
    ASSERT_NE(original, nullptr) << "mate-backgrounds is not installed";
    auto photo = std::make_shared<Image<unsigned char>>(Rgb(), IntRect(0, 0, kWidth, kHeight));
    ZkImageUtils::ScaleImage<unsigned char>(*photo, *original, original->Bounds(), photo->Bounds(),
                                            ZkImageUtils::kInterpolateLinear);
    original.reset();
    LivePreview live(photo, 1);
    FilterParameters const plain = live.Parameters();
    Crunchy(live.Parameters());
    // The look counted is the one given, not the live one.
    EXPECT_GT(PreviewBytes({kWidth, kHeight}, kZoom, live.Parameters()),
              PreviewBytes({kWidth, kHeight}, kZoom, plain));
    // Once uncapped, so that the pool's threads run and the libraries have
    // set themselves up: what is counted then is the preview's own.
    {
        PreviewTile low(3.0);
        PreviewTile full(1.0);
        ASSERT_TRUE(Rendered(low));
        ASSERT_TRUE(Rendered(full));
    }
    PreviewTile low(3.0);
    PreviewTile full(1.0);
    std::size_t const counted = PreviewBytes({kWidth, kHeight}, kZoom, live.Parameters());
    host_trim();
    // The one thread a photo's reading counts is beside the preview's.
    rlimit const limit{test_support::AddressSpaceMapped() + ReservedForThreads(1) + counted,
                       RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    EXPECT_TRUE(Rendered(low));
    EXPECT_TRUE(Rendered(full));
}

}  // namespace

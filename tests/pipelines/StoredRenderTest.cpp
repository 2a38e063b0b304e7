#include <gtest/gtest.h>

#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "FactoryLooks.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookDriver.h"
#include "pipelines/SteppedLook.h"
#include "support/PoolThreads.h"

// Where a block's working image does not fit the room the process has, the
// block is worked as one piece on its working image held in a store of
// planes, in memory as far as the room has them and on the disc beyond, a
// band of rows or a strip of columns at a time: every sample comes out as the
// whole working image held in memory gives it, to the last bit, on any
// number of threads and in bands of any height.
namespace {

using imaging_test::LockedRecordingSink;
using imaging_test::NeverAbort;
using imaging_test::PatternImage;
using imaging_test::Samples;

struct Rendered {
    std::vector<unsigned char> samples;
    std::vector<double> progress;
};

// held: the most pixel memory the driver held at once.
Rendered Render(FilmLook<unsigned char> const& look, RenderParameters<unsigned char>& params,
                int threads, std::optional<MemoryRoom> room, std::size_t* held = nullptr) {
    IntRect const layer = params.input->Bounds();
    params.threads = threads;
    params.output = std::make_shared<Image<unsigned char>>(params.input->organization, layer);
    Image<unsigned char> block(*params.output, layer);
    LockedRecordingSink sink;
    host_reset_most_in_use();
    std::size_t const before = host_in_use_bytes();
    DriveLook(look, params, block, sink, 0, room);
    if (held) *held = host_most_in_use_bytes() - before;
    return {Samples(*params.output), sink.reports};
}

// The look rendered whole in memory, and held to rooms that leave it no
// plane in memory (its bands at their smallest), two planes, and every plane
// but less than the whole working image takes, on each of `threads`.
// Whether it was stored.
bool ExpectStoredAsWhole(FilmLook<unsigned char> const& look,
                         RenderParameters<unsigned char>& params, std::vector<int> const& threads) {
    IntRect const layer = params.input->Bounds();
    // The plans are those of the threads named, on any machine.
    velmo::test::PoolThreads const pool(std::ranges::max(threads));
    params.threads = threads.front();
    if (!PlanBlock(look, params, layer, kNoCeiling, 1).stored) return false;
    std::size_t const plane = static_cast<std::size_t>(layer.Width()) * layer.Height() * 4;
    Rendered const whole = Render(look, params, threads.front(), std::nullopt);
    // Every thread count with no plane in memory, the first with some too.
    for (int n : threads) {
        params.threads = n;
        BlockPlan const least = PlanBlock(look, params, layer, kNoCeiling, 1);
        EXPECT_EQ(least.planesInMemory, 0);
        std::vector<std::size_t> rooms = {least.bytes};
        if (n == threads.front()) {
            std::size_t const whole = PlanBlock(look, params, layer, kNoCeiling).bytes;
            for (std::size_t room :
                 {least.bytes + 2 * plane + (plane >> 1), least.bytes + least.planes * plane}) {
                if (room < whole) rooms.push_back(room);
            }
        }
        for (std::size_t room : rooms) {
            BlockPlan const plan = PlanBlock(look, params, layer, kNoCeiling, room);
            EXPECT_TRUE(plan.stored);
            EXPECT_TRUE(plan.fits);
            SCOPED_TRACE(testing::Message()
                         << "room " << room << ", " << n << " threads, " << plan.planesInMemory
                         << " planes in memory, bands of " << plan.bands.rows << " rows");
            std::size_t held = 0;
            Rendered const stored = Render(look, params, n, MemoryRoom{room}, &held);
            EXPECT_TRUE(stored.samples == whole.samples);
            // Its planes in memory and its passes' bands, as the plan counts.
            EXPECT_LE(held, plan.bytes);
            EXPECT_FALSE(stored.progress.empty());
            if (stored.progress.empty()) continue;
            EXPECT_DOUBLE_EQ(stored.progress.back(), whole.progress.back());
            if (n == 1) {
                EXPECT_TRUE(std::is_sorted(stored.progress.begin(), stored.progress.end()));
            }
        }
    }
    return true;
}

TEST(StoredRender, EveryFactoryLookGivesThePixelsOfItsWholeWorkingImage) {
    if (pipelines_test::SourceDataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    IntRect const layer(0, 0, 360, 240);
    Image<unsigned char> const photo = PatternImage<unsigned char>(imaging_test::Rgb(), layer);
    int stored = 0;
    int const looks = pipelines_test::EachFactoryLook(
        [&](QString const& name, int kind, FilterParameters const& parameters) {
            SCOPED_TRACE(name.toStdString());
            NeverAbort never;
            RenderParameters<unsigned char> params =
                pipelines_test::LayerRecord<unsigned char>(parameters, never, layer, 1234);
            params.input = std::make_shared<Image<unsigned char>>(photo.organization, layer);
            params.input->buffer.CopyFrom(layer, photo.buffer);
            SharedParameters<unsigned char> lists;
            FilmLook<unsigned char> const look = pipelines_test::FactoryLook(kind, params, lists);
            if (ExpectStoredAsWhole(look, params, {1, 3})) ++stored;
        });
    EXPECT_EQ(looks, 50);
    // The others read no neighbours, or sharpen too little for the recursive
    // blur at this size.
    EXPECT_GE(stored, 10);
}

// A far-reaching look on a photo tall enough that sharpening works it in
// bands of rows, each blurred over its reach.
void ExpectFarLookStoredAsWhole(FilterParameters const& parameters) {
    IntRect const layer(0, 0, 400, 2500);
    MultipleLayers const layers;
    NeverAbort never;
    RenderParameters<unsigned char> params =
        pipelines_test::LayerRecord<unsigned char>(parameters, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.threads = 2;
    FilmLook<unsigned char> const look = pipelines_test::SteppedLook(params, layers);
    EXPECT_TRUE(ExpectStoredAsWhole(look, params, {2, 1, 5}));
}

FilterParameters EveryEffectFarLook() {
    FilterParameters every = pipelines_test::FarLook(1.0);
    every.SetParameter("CFbr"_key, 100.0);
    every.SetParameter("CFsr"_key, 100.0);
    every.SetParameter("CFsa"_key, 80.0);
    every.SetParameter("CFlb"_key, 30);
    every.SetParameter("CFfd"_key, 50);
    every.SetParameter("EXda"_key, 40);
    every.SetParameter("DSst"_key, 40);
    return every;
}

// Each look is a suite of its own, so that the checkers' trees, which run a
// suite in one process, run them side by side.
TEST(StoredFarLook, GivesThePixelsOfItsWholeWorkingImage) {
    ExpectFarLookStoredAsWhole(pipelines_test::FarLook(1.0));
}

TEST(StoredEveryEffectLook, GivesThePixelsOfItsWholeWorkingImage) {
    ExpectFarLookStoredAsWhole(EveryEffectFarLook());
}

TEST(StoredBrightnessSharpenedLook, GivesThePixelsOfItsWholeWorkingImage) {
    FilterParameters brightness = EveryEffectFarLook();
    brightness.SetParameter("CFsl"_key, true);
    brightness.SetParameter("CFst"_key, 10.0);
    ExpectFarLookStoredAsWhole(brightness);
}

// Sharpening so narrow that its blur is the direct kernel, each band read
// with the two rows it reads around it.
TEST(StoredDirectSharpenedLook, GivesThePixelsOfItsWholeWorkingImage) {
    FilterParameters direct = EveryEffectFarLook();
    direct.SetParameter("CFsr"_key, 5.0);
    ExpectFarLookStoredAsWhole(direct);
}

// The look of every effect on a wide photo and on one a few pixels wide
// (whose stored bands then take thousands of rows), planned on 1, 3 and 8
// threads: `each` is given the look, its parameters for those threads and
// the photo's layer.
void OnEveryShapeAndThreads(
    std::function<void(FilmLook<unsigned char> const&, RenderParameters<unsigned char>&,
                       IntRect const&)> const& each) {
    FilterParameters const every = EveryEffectFarLook();
    for (IntRect const layer : {IntRect(0, 0, 400, 2500), IntRect(0, 0, 3, 12000)}) {
        SCOPED_TRACE(testing::Message() << layer.Width() << " x " << layer.Height());
        MultipleLayers const layers;
        NeverAbort never;
        RenderParameters<unsigned char> params =
            pipelines_test::LayerRecord<unsigned char>(every, never, layer, 7);
        params.input = std::make_shared<Image<unsigned char>>(
            PatternImage<unsigned char>(imaging_test::Rgb(), layer));
        FilmLook<unsigned char> const look = pipelines_test::SteppedLook(params, layers);
        velmo::test::PoolThreads const pool(8);
        for (int threads : {1, 3, 8}) {
            SCOPED_TRACE(testing::Message() << threads << " threads");
            params.threads = threads;
            each(look, params, layer);
        }
    }
}

// However short the room, a stored plan's bands move enough samples in each
// call to the disc to pay for it, on a wide photo and on one a few pixels
// wide (whose bands then take thousands of rows); where no such band fits,
// the plan does not, and the bytes it gives are a room it fits, stored.
TEST(StoredRender, BandsAreNeverTooThinToPay) {
    OnEveryShapeAndThreads([](FilmLook<unsigned char> const& look,
                              RenderParameters<unsigned char>& params, IntRect const& layer) {
        IntRect const area = WorkingArea(look, params, layer);
        BlockPlan const least = PlanBlock(look, params, layer, kNoCeiling, 1);
        ASSERT_TRUE(least.stored);
        EXPECT_FALSE(least.fits);
        EXPECT_GE(StoreSamplesPerCall(least.bands, area.Width()), kStoreSamplesPerCallAtLeast);
        std::size_t const whole = PlanBlock(look, params, layer, kNoCeiling).bytes;
        for (std::size_t room = least.bytes; room < whole; room += (whole - least.bytes) / 7 + 1) {
            BlockPlan const plan = PlanBlock(look, params, layer, kNoCeiling, room);
            EXPECT_TRUE(plan.stored);
            EXPECT_TRUE(plan.fits);
            EXPECT_LE(plan.bytes, room);
            EXPECT_GE(StoreSamplesPerCall(plan.bands, area.Width()), kStoreSamplesPerCallAtLeast);
        }
        BlockPlan const shorter = PlanBlock(look, params, layer, kNoCeiling, least.bytes - 1);
        EXPECT_FALSE(shorter.fits && shorter.stored);
    });
}

// The writes the process made to files since it started, and the bytes they
// moved, as the system counts them; none where it does not.
struct Writes {
    long long calls = 0;
    long long bytes = 0;
};
std::optional<Writes> WritesSoFar() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return std::nullopt;
    std::optional<long long> calls;
    std::optional<long long> bytes;
    for (QByteArray const& line : io.readAll().split('\n')) {
        QList<QByteArray> const field = line.split(':');
        if (field.size() != 2) continue;
        if (field[0] == "syscw") calls = field[1].trimmed().toLongLong();
        if (field[0] == "wchar") bytes = field[1].trimmed().toLongLong();
    }
    if (!calls || !bytes) return std::nullopt;
    return Writes{*calls, *bytes};
}

// At the least room a stored render is taken in, its calls to the disc move
// as many samples as the passes' own bands do, a band as wide as one of
// their strips: that is what holds its processor time within twice the
// render's in memory, where thinner bands' calls cost the system more than
// their pixels cost the passes. Counted as the system counts the writes
// (every one of them a band of a plane, from a pass): no more than twice as
// many as bands of the passes' own would take for the bytes written, the
// bands cut short at the picture's edges among them.
TEST(StoredRender, CallsToTheDiscAtTheLeastRoomMoveAsMuchAsThePassesOwnBands) {
    if (!WritesSoFar()) GTEST_SKIP() << "the system counts no writes of the process";
    StoreBands const passes;
    long long const bandBytes = static_cast<long long>(passes.rows) * passes.columns * 4;
    OnEveryShapeAndThreads([&](FilmLook<unsigned char> const& look,
                               RenderParameters<unsigned char>& params, IntRect const& layer) {
        BlockPlan const least = PlanBlock(look, params, layer, kNoCeiling, 1);
        ASSERT_TRUE(least.stored);
        std::optional<Writes> const before = WritesSoFar();
        Render(look, params, params.threads, MemoryRoom{least.bytes});
        std::optional<Writes> const after = WritesSoFar();
        ASSERT_TRUE(before && after);
        long long const calls = after->calls - before->calls;
        long long const bytes = after->bytes - before->bytes;
        EXPECT_GT(bytes, 0);
        EXPECT_LE(calls, 2 * ((bytes + bandBytes - 1) / bandBytes))
            << bytes << " bytes written, bands of " << least.bands.rows << " x "
            << least.bands.columns;
    });
}

// Where the cache folder cannot be written, a block whose room holds it only
// stored is cut instead, as slow as that is, and gives the whole's pixels but
// for a last bit where a piece's edge falls; where no cut fits either, the
// render is refused with words naming the folder.
TEST(StoredRender, ABlockIsCutWhereTheDiscCannotTakeItsPlanes) {
    IntRect const layer(0, 0, 400, 2500);
    FilterParameters const far = pipelines_test::FarLook(1.0);
    NeverAbort never;
    RenderParameters<unsigned char> params =
        pipelines_test::LayerRecord<unsigned char>(far, never, layer, 7);
    params.input = std::make_shared<Image<unsigned char>>(
        PatternImage<unsigned char>(imaging_test::Rgb(), layer));
    params.threads = 2;
    // The plans are those of two threads on any machine.
    velmo::test::PoolThreads const pool(params.threads);
    MultipleLayers const layers;
    FilmLook<unsigned char> const look = pipelines_test::SteppedLook(params, layers);
    std::size_t const cutLeast = PlanBlock(look, params, layer, kNoCeiling, 1, false).bytes;
    std::size_t const storedLeast = PlanBlock(look, params, layer, kNoCeiling, 1).bytes;
    // Room for both, but for no plane in memory.
    std::size_t const room = std::max(cutLeast, storedLeast);
    ASSERT_TRUE(PlanBlock(look, params, layer, kNoCeiling, room, false).fits);
    BlockPlan const stored = PlanBlock(look, params, layer, kNoCeiling, room);
    ASSERT_TRUE(stored.stored);
    ASSERT_GT(stored.discBytes, 0u);
    Rendered const whole = Render(look, params, 2, std::nullopt);

    // A folder under a file, which no one can make.
    QTemporaryDir const home;
    QFile file(home.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct CacheFolder {
        QByteArray const saved = qgetenv("XDG_CACHE_HOME");
        ~CacheFolder() { qputenv("XDG_CACHE_HOME", saved); }
    } const cacheFolder;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("file/cache")));
    Rendered const cut = Render(look, params, 2, MemoryRoom{room});
    ASSERT_EQ(cut.samples.size(), whole.samples.size());
    int most = 0;
    for (std::size_t i = 0; i < cut.samples.size(); ++i)
        most = std::max(most, std::abs(int{cut.samples[i]} - int{whole.samples[i]}));
    EXPECT_LE(most, 1);
    // Room for the stored plan's bands alone, which no cut fits.
    ASSERT_LT(storedLeast, cutLeast);
    try {
        Render(look, params, 2, MemoryRoom{storedLeast});
        ADD_FAILURE() << "rendered with no room on memory or disc";
    } catch (RenderFailure const& failure) {
        EXPECT_TRUE(failure.Words().contains(QStringLiteral("file/cache")))
            << failure.Words().toStdString();
    }
}

}  // namespace

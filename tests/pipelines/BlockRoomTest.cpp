// A Color Film block's room is measured once, by its set-up stage, before
// any layer picture is decoded, and split there between the pictures and
// the block's work: the pictures are held in memory where the room has
// them, whatever the cache of layer pictures keeps between renders, so that
// a render whose store cannot be written still draws them; a render the room
// cannot hold is refused before any picture is decoded; and the main stage
// plans within that room rather than measure it again, telling its limit
// as the set-up stage measured it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "framework/ParameterKey.h"
#include "framework/StageRunner.h"
#include "framework/support/StageRuns.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "imaging/ZkResult.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmLookState.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/LinkedPictures.h"
#include "pipelines/LookDriver.h"
#include "pipelines/SteppedLook.h"

namespace {

using imaging_test::NeverAbort;

// Every measure of a block's room, answered with `bytes`, and the pictures
// decoded before each.
struct Measures {
    explicit Measures(std::size_t bytes)
        : standIn([this, bytes](std::size_t, std::size_t) {
              decodedBefore.push_back(LayerPictureCache::Shared().Decodes());
              return MemoryRoom{
                  .bytes = bytes, .bound = MemoryRoom::Bound::kAddressSpace, .limit = bytes};
          }) {}

    std::vector<int> decodedBefore;
    BlockRoomStandIn const standIn;
};

// The user's cache folder, where renders make their stores, for as long as
// it lives.
class CacheFolder {
public:
    explicit CacheFolder(QString const& folder) : saved(qgetenv("XDG_CACHE_HOME")) {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder));
    }
    ~CacheFolder() { qputenv("XDG_CACHE_HOME", saved); }
    CacheFolder(CacheFolder const&) = delete;
    CacheFolder& operator=(CacheFolder const&) = delete;

private:
    QByteArray const saved;
};

// Renders of a 600x400 photo through the Color Film pipeline whose double
// exposure names pictures of the photo's size, each held at 720 kB.
class BlockRoom : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        LayerPictureCache::Shared().Clear();
        // A file where the cache folder's parent should be: no store can be
        // made there, whoever runs the test.
        QFile blocker(folder.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
    }
    void TearDown() override {
        LayerPictureCache::Shared().SetBytesAtMost(LayerPictureCache::kBytesAtMost);
        LayerPictureCache::Shared().Clear();
    }

    QString Pictures(int count, int width = 600, int height = 400) {
        return pipelines_test::LinkedPictures(folder, count, QStringLiteral("p"), width, height);
    }

    QString Unwritable() const { return folder.filePath("blocker/cache"); }

    struct Rendered {
        ZkResult result = kZkSuccess;
        QString why;
        std::shared_ptr<Image<unsigned char>> output;
        std::shared_ptr<LayerPictureStore> store;
        // The room the set-up stage handed the main stage.
        std::optional<MemoryRoom> work;
    };

    // One render of the photo, its one block through both stages; the light
    // leaks' list too where given.
    Rendered Render(QString const& layers, QString const& leaks = {}) {
        FilterParameters parameters = pipelines_test::NeutralLook();
        parameters.SetParameter("MEly"_key, layers);
        if (!leaks.isEmpty()) parameters.SetParameter("LLly"_key, leaks);
        ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
        RenderContext context(pipeline.NewState(nullptr));
        NeverAbort never;
        RenderParameters<unsigned char> record;
        record.context = &context;
        record.parameters = &parameters;
        record.abortTester = &never;
        record.layerRect = record.selectionRect = record.documentRect = layer;
        record.scaledLayerRect = record.scaledSelectionRect = layer;
        record.threads = 3;
        StageRunner<unsigned char> runner;
        Rendered rendered;
        rendered.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
        rendered.result =
            framework_test::RunBlockStages(runner, pipeline, record, photo, layer, rendered.output);
        rendered.why = context.WhyItFailed();
        rendered.store = LookOf(record).layerStore;
        rendered.work = FilmStateOf(record).BlockRoom(record.blockIndex);
        return rendered;
    }

    QTemporaryDir folder;
    IntRect const layer{0, 0, 600, 400};
    Image<unsigned char> const photo =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer);
};

// Two pictures far beyond what the cache keeps between renders, with a
// cache folder no store can be made in: the room holds them, so they are
// drawn from memory.
TEST_F(BlockRoom, PicturesTheRoomHoldsAreHeldInMemoryWhateverTheCacheKeeps) {
    QString const layers = Pictures(2);
    LayerPictureCache::Shared().SetBytesAtMost(1);
    Measures const measures(std::size_t{1} << 30);
    CacheFolder const cache(Unwritable());
    int const decodes = LayerPictureCache::Shared().Decodes();
    Rendered const rendered = Render(layers);
    EXPECT_EQ(rendered.result, kZkSuccess) << rendered.why.toStdString();
    EXPECT_EQ(LayerPictureCache::Shared().Decodes() - decodes, 2);
    EXPECT_EQ(rendered.store->Bytes(), 0);
    EXPECT_NE(imaging_test::Samples(*rendered.output), imaging_test::Samples(photo));
}

// The room is measured once for the block, by the set-up stage before it
// decodes a picture; the main stage's driver plans within it. A room handed
// to the driver is not measured again.
TEST_F(BlockRoom, IsMeasuredOnceBeforeAnyPictureIsDecoded) {
    QString const layers = Pictures(2);
    Measures const measures(std::size_t{1} << 30);
    int const decodes = LayerPictureCache::Shared().Decodes();
    Rendered const rendered = Render(layers);
    EXPECT_EQ(rendered.result, kZkSuccess) << rendered.why.toStdString();
    EXPECT_EQ(LayerPictureCache::Shared().Decodes() - decodes, 2);
    EXPECT_EQ(measures.decodedBefore, std::vector<int>{decodes});

    NeverAbort never;
    FilterParameters const neutral = pipelines_test::NeutralLook();
    RenderParameters<unsigned char> params = pipelines_test::PatternRecord(neutral, never, layer);
    MultipleLayers const none;
    Image<unsigned char> block(*params.output, layer);
    imaging_test::RecordingSink sink;
    DriveLook(pipelines_test::SteppedLook(params, none), params, block, sink, 0,
              MemoryRoom{std::size_t{1} << 30});
    EXPECT_EQ(measures.decodedBefore.size(), 1u);
}

// A room that cannot hold the block's work is told before any picture is
// decoded: each render of a batch is refused at once, with the room's
// words. One that holds the work but not the pictures, whose store cannot
// be written, is refused at once too, naming the folder.
TEST_F(BlockRoom, ARenderTheRoomCannotHoldIsRefusedBeforeAnyPictureIsDecoded) {
    QString const layers = Pictures(16);
    int const decodes = LayerPictureCache::Shared().Decodes();
    {
        Measures const measures(1000);
        for (int photoOfBatch = 0; photoOfBatch < 3; ++photoOfBatch) {
            Rendered const rendered = Render(layers);
            EXPECT_EQ(rendered.result, kZkOutOfMemory);
            EXPECT_TRUE(rendered.why.contains(QStringLiteral("address-space")))
                << rendered.why.toStdString();
        }
    }
    {
        // The pictures would hold 11.5 MB; the work of rows of pixels holds
        // little beside them.
        Measures const measures(std::size_t{4} << 20);
        CacheFolder const cache(Unwritable());
        Rendered const rendered = Render(layers);
        EXPECT_NE(rendered.result, kZkSuccess);
        EXPECT_TRUE(rendered.why.contains(Unwritable())) << rendered.why.toStdString();
    }
    EXPECT_EQ(LayerPictureCache::Shared().Decodes(), decodes);
}

// Pictures longer than the photo one way are counted as they are held, no
// longer than drawn: sixteen of 6000x100 hold 2.9 MB on a 600x400 photo,
// where at their own size they would take 28.8 MB, more than the room, and
// need a store that cannot be made.
TEST_F(BlockRoom, PicturesAreCountedAtTheSizeTheyAreHeld) {
    QString const layers = Pictures(16, 6000, 100);
    Measures const measures(std::size_t{4} << 20);
    CacheFolder const cache(Unwritable());
    Rendered const rendered = Render(layers);
    EXPECT_EQ(rendered.result, kZkSuccess) << rendered.why.toStdString();
    EXPECT_EQ(rendered.store->Bytes(), 0);
    EXPECT_NE(imaging_test::Samples(*rendered.output), imaging_test::Samples(photo));
}

// The same pictures drawn by two lists are held once, and counted once: the
// room that holds them for one list holds them for both, with no store.
TEST_F(BlockRoom, PicturesTwoListsDrawAreCountedOnce) {
    QString const layers = Pictures(16, 6000, 100);
    Measures const measures(std::size_t{4} << 20);
    CacheFolder const cache(Unwritable());
    Rendered const rendered = Render(layers, layers);
    EXPECT_EQ(rendered.result, kZkSuccess) << rendered.why.toStdString();
    EXPECT_EQ(rendered.store->Bytes(), 0);
}

// Memory short, the largest pictures go to the store, the others are held,
// and the block comes out as it does with every picture held.
TEST_F(BlockRoom, WhereMemoryIsShortOnlyWhatItCannotHoldGoesToTheStore) {
    QString const layers = Pictures(16);
    Rendered held;
    {
        Measures const measures(std::size_t{1} << 30);
        held = Render(layers);
    }
    ASSERT_EQ(held.result, kZkSuccess);
    EXPECT_EQ(held.store->Bytes(), 0);
    LayerPictureCache::Shared().Clear();
    Measures const measures(std::size_t{4} << 20);
    CacheFolder const cache(folder.filePath("cache"));
    Rendered const stored = Render(layers);
    ASSERT_EQ(stored.result, kZkSuccess) << stored.why.toStdString();
    EXPECT_GT(stored.store->Bytes(), 0);
    EXPECT_LT(stored.store->Bytes(), qint64(16) * 600 * 400 * 3);
    EXPECT_EQ(imaging_test::Samples(*stored.output), imaging_test::Samples(*held.output));
}

// The room the set-up stage hands on keeps what bounds it: a refusal the
// main stage's driver gives within it names the control group's limit, or
// the whole of what the process's own limit allows, as the set-up stage
// would; the pictures the cache held already count in both.
TEST_F(BlockRoom, TheMainStageTellsTheLimitTheSetUpStageMeasured) {
    QString const layers = Pictures(2);
    {
        Measures const measures(std::size_t{1} << 30);
        ASSERT_EQ(Render(layers).result, kZkSuccess);
    }
    std::size_t const bytes = std::size_t{4} << 20;
    constexpr std::size_t kLimit = 3'000'000'000;
    struct Case {
        MemoryRoom measured;
        char const* words;
    };
    for (Case const& c :
         {Case{MemoryRoom{bytes, MemoryRoom::Bound::kGroup, kLimit},
               R"(memory limit of its control group \(3\.0 GB\))"},
          Case{MemoryRoom{bytes, MemoryRoom::Bound::kAddressSpace, 0, kLimit - bytes, kLimit},
               R"(address-space limit allows it 3\.0+ GB)"}}) {
        SCOPED_TRACE(c.words);
        BlockRoomStandIn const standIn([&](std::size_t, std::size_t) { return c.measured; });
        Rendered const rendered = Render(layers);
        ASSERT_EQ(rendered.result, kZkSuccess) << rendered.why.toStdString();
        ASSERT_TRUE(rendered.work);
        // A far-reaching look over a block whose working image alone is
        // beyond the room, and which resizes, so that it is cut rather than
        // held in a store.
        IntRect const large{0, 0, 3000, 2000};
        NeverAbort never;
        FilterParameters far = pipelines_test::NeutralLook();
        far.SetParameter("EXva"_key, 40.0);
        far.SetParameter("IRho"_key, 60);
        far.SetParameter("IRhg"_key, 100.0);
        far.SetParameter("CFbo"_key, 40);
        far.SetParameter("CFbr"_key, 30.0);
        far.SetParameter("IMrs"_key, 0.9);
        RenderParameters<unsigned char> params = pipelines_test::PatternRecord(far, never, large);
        MultipleLayers const none;
        Image<unsigned char> block(*params.output, large);
        imaging_test::RecordingSink sink;
        try {
            DriveLook(pipelines_test::SteppedLook(params, none), params, block, sink, 0,
                      rendered.work);
            ADD_FAILURE() << "rendered";
        } catch (RenderRefusedException const& refused) {
            EXPECT_TRUE(refused.why.contains(QRegularExpression(QString::fromLatin1(c.words))))
                << refused.why.toStdString();
        }
    }
}

}  // namespace

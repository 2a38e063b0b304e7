// Renders side by side share the room the process has: what a block's plan
// counts stays reserved until its work ends, and another render's block
// measures its room less those reservations. One whose plan fits alone but
// not beside them waits for their release, then renders; one that does not
// fit even alone is refused at once; a wait ends with the render's cancel.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "effects/layers/LayerPictureCache.h"
#include "framework/ParameterKey.h"
#include "framework/RenderContext.h"
#include "framework/StageRunner.h"
#include "framework/support/StageRuns.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "imaging/ZkResult.h"
#include "imaging/budget/MemoryLedger.h"
#include "pipelines/BlockRoom.h"
#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmLookState.h"
#include "pipelines/FilmMainRenderStageTask.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/LinkedPictures.h"
#include "pipelines/SteppedLook.h"
#include "support/PoolThreads.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::WaitUntil;

// A cancel the test gives, or that comes on the render's first look.
class Cancel : public AbortTester {
public:
    bool Test() const override { return cancelled || (onFirstLook && looks.fetch_add(1) >= 0); }
    void TestThrow() const override {
        if (Test()) throw RenderAbortException();
    }
    std::atomic<bool> cancelled{false};
    bool onFirstLook = false;

private:
    mutable std::atomic<int> looks{0};
};

// Holds a render between its set-up stage and its main stage (the block's
// room settled and reserved) until let go.
class Gate {
public:
    void Hold() {
        std::unique_lock held(lock);
        reached = true;
        changed.notify_all();
        changed.wait(held, [this] { return open; });
    }
    bool Reached() {
        std::lock_guard const held(lock);
        return reached;
    }
    void Open() {
        std::lock_guard const held(lock);
        open = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};

// A render of a 600x400 photo through the Color Film pipeline on a thread of
// its own, its double exposure naming pictures it must hold in memory (no
// store can be made), cancelled by its `cancel`. A test that ends early (an
// assertion failed) leaves none waiting: each is cancelled and let past its
// gate before it is joined, so the test ends failed rather than hang.
struct Rendering {
    ZkResult result = kZkSuccess;
    QString why;
    std::shared_ptr<Image<unsigned char>> output;
    std::atomic<bool> done{false};
    Cancel cancel;
    Gate* gate = nullptr;
    std::thread thread;

    ~Rendering() {
        if (!thread.joinable()) return;
        cancel.cancelled = true;
        if (gate) gate->Open();
        thread.join();
    }
};

// Buffers another owner (a batch) keeps for its next requests, freed on a
// thread of its own, which lives as long as this does.
class KeptElsewhere {
public:
    explicit KeptElsewhere(std::size_t bytes)
        : thread([this, bytes] {
              HostBuffersOwner const owner;
              host_free(host_malloc(bytes));
              std::unique_lock held(lock);
              kept = true;
              changed.notify_all();
              changed.wait(held, [this] { return ended; });
          }) {
        std::unique_lock held(lock);
        changed.wait(held, [this] { return kept; });
    }
    ~KeptElsewhere() {
        {
            std::lock_guard const held(lock);
            ended = true;
            changed.notify_all();
        }
        thread.join();
    }
    KeptElsewhere(KeptElsewhere const&) = delete;
    KeptElsewhere& operator=(KeptElsewhere const&) = delete;

private:
    std::mutex lock;
    std::condition_variable changed;
    bool kept = false;
    bool ended = false;
    std::thread thread;
};

class RoomBesideOtherRenders : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        LayerPictureCache::Shared().Clear();
        QFile blocker(folder.filePath("blocker"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        saved = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(folder.filePath("blocker/cache")));
    }
    void TearDown() override {
        qputenv("XDG_CACHE_HOME", saved);
        LayerPictureCache::Shared().Clear();
    }

    QString Pictures(int count, QString const& name) {
        return pipelines_test::LinkedPictures(folder, count, name);
    }

    // Starts a render of the photo with `layers`, held at `gate` (where
    // given) before its main stage; `withinAnother` as one started from
    // another's waiting loop.
    void Start(Rendering& r, QString const& layers, Gate* gate = nullptr,
               bool withinAnother = false) {
        r.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
        r.gate = gate;
        r.thread = std::thread([this, &r, layers, gate, withinAnother] {
            FilterParameters parameters = pipelines_test::NeutralLook();
            parameters.SetParameter("MEly"_key, layers);
            ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
            RenderContext context(pipeline.NewState(nullptr));
            context.withinAnother = withinAnother;
            RenderParameters<unsigned char> record;
            record.context = &context;
            record.parameters = &parameters;
            record.abortTester = &r.cancel;
            record.layerRect = record.selectionRect = record.documentRect = layer;
            record.scaledLayerRect = record.scaledSelectionRect = layer;
            record.threads = 3;
            StageRunner<unsigned char> runner;
            r.result = framework_test::RunBlockStages(
                runner, pipeline, record, photo, layer, r.output, [gate](auto const& tasks) {
                    bool const main =
                        std::dynamic_pointer_cast<FilmMainRenderStageTask<unsigned char>>(
                            tasks.front()) != nullptr;
                    if (main && gate) gate->Hold();
                });
            r.why = context.WhyItFailed();
            r.done = true;
        });
    }

    // What a render of `layers` reserves for its block where the room is
    // ample, bound by `bound`, and none of its pictures is held yet (the
    // cache emptied after); `output` hears the output it set aside.
    std::size_t Reserves(QString const& layers,
                         MemoryRoom::Bound bound = MemoryRoom::Bound::kMachine,
                         std::size_t* output = nullptr) {
        BlockRoomStandIn const ample([bound, output](std::size_t untouched, std::size_t) {
            if (output) *output = untouched;
            MemoryRoom room{std::size_t{1} << 30};
            room.bound = bound;
            return room;
        });
        Gate gate;
        Rendering r;
        Start(r, layers, &gate);
        EXPECT_TRUE(WaitUntil([&] { return gate.Reached() || r.done; }));
        std::size_t const reserved = Ledger().Reserved();
        gate.Open();
        r.thread.join();
        EXPECT_EQ(r.result, kZkSuccess) << r.why.toStdString();
        EXPECT_EQ(Ledger().Reserved(), 0u);
        LayerPictureCache::Shared().Clear();
        return reserved;
    }

    // Starts `first`, with `layers`, and holds it at `gate`, its block's room
    // reserved, in a room that holds one such block but not two.
    void StartHeld(Rendering& first, QString const& layers, Gate& gate) {
        std::size_t const need = Reserves(layers);
        ASSERT_GT(need, 0u);
        room.emplace([need](std::size_t, std::size_t) { return MemoryRoom{need + need / 2}; });
        Start(first, layers, &gate);
        ASSERT_TRUE(WaitUntil([&] { return gate.Reached() || first.done; }));
    }

    // Starts `second` beside one held, and waits until it waits or is done.
    void StartBeside(Rendering& second, QString const& layers) {
        Start(second, layers);
        ASSERT_TRUE(WaitUntil([&] { return Ledger().Waiting() > 0 || second.done; }));
    }

    static MemoryLedger& Ledger() { return MemoryLedger::OfTheProcess(); }

    QTemporaryDir folder;
    QByteArray saved;
    std::optional<BlockRoomStandIn> room;
    imaging_test::NeverAbort never;
    IntRect const layer{0, 0, 600, 400};
    Image<unsigned char> const photo =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer);
};

// Two renders whose plans each fit the room but not together (each holds
// pictures of its own): the second waits while the first holds its
// reservation, then renders the pixels it renders alone.
TEST_F(RoomBesideOtherRenders, ARenderThatFitsOnlyAloneWaitsForTheOthersThenRenders) {
    QString const layers = Pictures(2, "p");
    QString const others = Pictures(2, "q");
    Rendering alone;
    Start(alone, others);
    alone.thread.join();
    ASSERT_EQ(alone.result, kZkSuccess);
    Gate gate;
    Rendering first, second;
    StartHeld(first, layers, gate);
    StartBeside(second, others);
    EXPECT_FALSE(second.done) << "rendered beside the other's reservation";
    gate.Open();
    first.thread.join();
    second.thread.join();
    EXPECT_EQ(first.result, kZkSuccess) << first.why.toStdString();
    EXPECT_EQ(second.result, kZkSuccess) << second.why.toStdString();
    EXPECT_EQ(imaging_test::Samples(*second.output), imaging_test::Samples(*alone.output));
    EXPECT_EQ(Ledger().Reserved(), 0u);
}

// A render waiting for another's room ends with its cancel, while the other
// still holds its reservation.
TEST_F(RoomBesideOtherRenders, AWaitingRenderEndsWithItsCancel) {
    QString const layers = Pictures(2, "p");
    QString const others = Pictures(2, "q");
    Gate gate;
    Rendering first, second;
    StartHeld(first, layers, gate);
    StartBeside(second, others);
    ASSERT_FALSE(second.done);
    second.cancel.cancelled = true;
    EXPECT_TRUE(WaitUntil([&] { return second.done.load(); }));
    EXPECT_EQ(second.result, kZkAborted);
    EXPECT_FALSE(first.done);
    gate.Open();
    first.thread.join();
    EXPECT_EQ(first.result, kZkSuccess);
    EXPECT_EQ(Ledger().Reserved(), 0u);
}

// Brief work (a full check's decoding) holds memory the render's room, as
// measured, no longer has: the render, which fits once that is given back,
// waits for it rather than be refused, then renders.
TEST_F(RoomBesideOtherRenders, ARenderWaitsForMemoryBriefWorkHolds) {
    QString const layers = Pictures(2, "p");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    std::atomic<bool> briefHolds = true;
    room.emplace([&](std::size_t, std::size_t) {
        return MemoryRoom{briefHolds ? need / 2 : need + need / 2};
    });
    int const check = 0;
    MemoryLedger::Reservation brief = MemoryLedger::Turn(Ledger(), &check).ReserveBriefly(need);
    Rendering r;
    StartBeside(r, layers);
    EXPECT_FALSE(r.done) << "refused beside brief work: " << r.why.toStdString();
    briefHolds = false;
    brief.Release();
    r.thread.join();
    EXPECT_EQ(r.result, kZkSuccess) << r.why.toStdString();
    EXPECT_EQ(Ledger().Reserved(), 0u);
}

// A render the room cannot hold even alone is refused at once, not made to
// wait for another's reservation.
TEST_F(RoomBesideOtherRenders, ARenderTooLargeAloneIsRefusedAtOnceBesideAnother) {
    QString const small = Pictures(2, "p");
    QString const large = Pictures(16, "q");
    Gate gate;
    Rendering first, second;
    StartHeld(first, small, gate);
    Start(second, large);
    second.thread.join();
    EXPECT_NE(second.result, kZkSuccess);
    EXPECT_FALSE(second.why.isEmpty());
    EXPECT_FALSE(first.done);
    gate.Open();
    first.thread.join();
    EXPECT_EQ(first.result, kZkSuccess);
}

// What the cache of layer pictures keeps is room taken, once: by the cache's
// reservation, not again as the memory the process's accounts see it hold,
// nor again by a render that draws the pictures it keeps. A render that
// fits only without the cache's pictures is refused at once: no render waits
// for them.
TEST_F(RoomBesideOtherRenders, TheCachesPicturesAreRoomTakenOnce) {
    QString const layers = Pictures(4, "p");
    QString const others = Pictures(8, "q");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    struct Case {
        QString cached;
        double besideTheCache;
        bool renders;
    };
    for (Case const& c :
         {Case{others, 0.5, false}, Case{others, 1.5, true}, Case{layers, 0.0, true}}) {
        SCOPED_TRACE(testing::Message() << (c.cached == layers ? "its own" : "others'") << " kept, "
                                        << c.besideTheCache << " of them beside it");
        LayerPictureCache::Shared().Clear();
        room.reset();
        Rendering filling;
        Start(filling, c.cached);
        filling.thread.join();
        ASSERT_EQ(filling.result, kZkSuccess) << filling.why.toStdString();
        std::size_t const full = LayerPictureCache::Shared().Bytes();
        ASSERT_GT(full, std::size_t{2} << 20);
        std::size_t const whole = need + std::size_t(c.besideTheCache * double(full));
        // The accounts see the cache's pictures mapped.
        room.emplace([whole](std::size_t, std::size_t) {
            return MemoryRoom{whole - std::min(whole, LayerPictureCache::Shared().Bytes())};
        });
        Rendering r;
        StartBeside(r, layers);
        EXPECT_TRUE(r.done) << "waiting beside the cache";
        r.cancel.cancelled = !r.done;
        r.thread.join();
        EXPECT_EQ(r.result == kZkSuccess, c.renders) << r.why.toStdString();
    }
}

// The room grows between the render's measure and its check alone (another
// program ended and gave its memory back) while all else the process holds
// is the cache's pictures: nothing is left to wait for, and the render
// measures again and renders rather than wait for a release that never comes.
TEST_F(RoomBesideOtherRenders, ARoomThatGrewWithOnlyTheCacheBesideItIsMeasuredAgain) {
    QString const layers = Pictures(4, "p");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    Rendering filling;
    Start(filling, Pictures(8, "q"));
    filling.thread.join();
    ASSERT_EQ(filling.result, kZkSuccess) << filling.why.toStdString();
    ASSERT_GT(LayerPictureCache::Shared().Bytes(), 0u);
    // Its first measures (its own, and again once kept buffers are given
    // back) find little room; every later one, its check alone among them,
    // ample.
    std::atomic<int> measures = 0;
    room.emplace([&](std::size_t, std::size_t) {
        return MemoryRoom{measures++ < 2 ? std::size_t{1} << 20 : std::size_t{1} << 30};
    });
    Rendering r;
    Start(r, layers);
    ASSERT_TRUE(WaitUntil([&] { return Ledger().Waiting() > 0 || r.done; }));
    EXPECT_TRUE(r.done) << "waits with nothing to wait for";
    r.cancel.cancelled = !r.done;
    r.thread.join();
    EXPECT_EQ(r.result, kZkSuccess) << r.why.toStdString();
    EXPECT_EQ(Ledger().Reserved(), 0u);
}

// The other render has mapped all it reserved, which the room, as measured,
// no longer has: the render, which fits once that is given back, waits for
// it rather than be refused for the other's memory counted twice, then
// renders.
TEST_F(RoomBesideOtherRenders, ARenderWaitsForWhatAnotherMappedOfItsReservation) {
    QString const layers = Pictures(2, "p");
    QString const others = Pictures(2, "q");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    std::size_t const whole = need + need / 2;
    room.emplace([whole](std::size_t, std::size_t) {
        return MemoryRoom{whole - std::min(whole, Ledger().Reserved())};
    });
    Gate gate;
    Rendering first, second;
    Start(first, layers, &gate);
    EXPECT_TRUE(WaitUntil([&] { return gate.Reached() || first.done; }));
    StartBeside(second, others);
    EXPECT_FALSE(second.done) << "refused beside the other: " << second.why.toStdString();
    gate.Open();
    first.thread.join();
    second.thread.join();
    EXPECT_EQ(first.result, kZkSuccess) << first.why.toStdString();
    EXPECT_EQ(second.result, kZkSuccess) << second.why.toStdString();
    EXPECT_EQ(Ledger().Reserved(), 0u);
}

// A render started from another's waiting loop never waits, but settles
// beside the other's reservation as any render does: where the room holds
// both it renders, where it does not it is refused, and the ledger never
// holds more than the room.
TEST_F(RoomBesideOtherRenders, ARenderStartedWithinAnotherSettlesBesideItsReservation) {
    QString const layers = Pictures(2, "p");
    QString const others = Pictures(2, "q");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    for (std::size_t const whole : {need + need / 2, 2 * need + need / 2}) {
        bool const both = whole > 2 * need;
        SCOPED_TRACE(both ? "room for both" : "room for one");
        room.emplace([whole](std::size_t, std::size_t) { return MemoryRoom{whole}; });
        Gate gate, nestedGate;
        Rendering first, nested;
        // No assertion returns before the gates open: the renders would
        // be waited for for ever.
        Start(first, layers, &gate);
        EXPECT_TRUE(WaitUntil([&] { return gate.Reached() || first.done; }));
        Start(nested, others, &nestedGate, true);
        EXPECT_TRUE(WaitUntil([&] { return nestedGate.Reached() || nested.done; }));
        EXPECT_LE(Ledger().Reserved(), whole);
        EXPECT_EQ(Ledger().Waiting(), 0);
        nestedGate.Open();
        nested.thread.join();
        gate.Open();
        first.thread.join();
        EXPECT_EQ(first.result, kZkSuccess) << first.why.toStdString();
        EXPECT_EQ(nested.result == kZkSuccess, both) << nested.why.toStdString();
        EXPECT_EQ(nested.why.isEmpty(), both);
        EXPECT_EQ(Ledger().Reserved(), 0u);
        LayerPictureCache::Shared().Clear();
    }
}

// A render started from another's waiting loop (on the thread that drives
// the other) cannot wait for the other's room, which that one lets go only
// once this one returns. Short of room beside what the others reserved, it
// settles in its room or is refused, but returns rather than wait.
TEST_F(RoomBesideOtherRenders, ARenderWithinAnothersWaitingLoopDoesNotWaitForTheirRoom) {
    constexpr std::size_t kNeed = std::size_t{64} << 20;
    room.emplace([](std::size_t, std::size_t) { return MemoryRoom{kNeed + kNeed / 2}; });
    int const other = 0;
    MemoryLedger::Reservation others = MemoryLedger::Turn(Ledger(), &other).Reserve(kNeed);
    RenderContext context;
    context.withinAnother = true;
    Cancel cancel;
    FilterParameters const parameters = pipelines_test::NeutralLook();
    RenderParameters<unsigned char> record =
        pipelines_test::LayerRecord<unsigned char>(parameters, cancel, layer, 3);
    record.context = &context;
    record.threads = 3;
    enum class Settled { kReserved, kRefused, kCancelled };
    std::future<Settled> settled = std::async(std::launch::async, [&] {
        try {
            MemoryLedger::Reservation const reserved =
                SettleInTheLedger(record, 0, [](MeasureRoom const& measure) {
                    std::optional<MemoryRoom> const measured = measure();
                    if (!measured || measured->bytes < kNeed) {
                        throw RenderRefusedException(QStringLiteral("short of room"));
                    }
                    return kNeed;
                });
            return Settled::kReserved;
        } catch (RenderRefusedException const&) {
            return Settled::kRefused;
        } catch (RenderAbortException const&) {
            return Settled::kCancelled;
        }
    });
    bool const returned = WaitUntil(
        [&] { return settled.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // A render that waits hears its cancel: the test ends, failed, either way.
    cancel.cancelled = true;
    EXPECT_TRUE(returned) << "the render waits for the room of the one it was started within";
    EXPECT_TRUE(settled.get() != Settled::kCancelled) << "it waited until it was cancelled";
    others.Release();
    EXPECT_EQ(Ledger().Reserved(), 0u);
}

// What a block reserved goes when its render ends another way: cancelled
// in its main stage, cancelled as it decodes, or with its main stage never
// run.
TEST_F(RoomBesideOtherRenders, AReservationGoesWhateverWayTheBlockEnds) {
    QString const layers = Pictures(2, "p");
    std::atomic<int> measures = 0;
    BlockRoomStandIn const ample([&](std::size_t, std::size_t) {
        ++measures;
        return MemoryRoom{std::size_t{1} << 30};
    });
    {
        // Cancelled as its main stage starts.
        Gate gate;
        Rendering r;
        Start(r, layers, &gate);
        ASSERT_TRUE(WaitUntil([&] { return gate.Reached() || r.done; }));
        EXPECT_GT(Ledger().Reserved(), 0u);
        r.cancel.cancelled = true;
        gate.Open();
        r.thread.join();
        EXPECT_EQ(r.result, kZkAborted);
        EXPECT_EQ(Ledger().Reserved(), 0u);
    }
    {
        // Cancelled on its first look as it decodes.
        LayerPictureCache::Shared().Clear();
        Rendering r;
        r.cancel.onFirstLook = true;
        int const before = measures;
        Start(r, layers);
        r.thread.join();
        EXPECT_EQ(r.result, kZkAborted);
        EXPECT_EQ(measures, before + 1);
        EXPECT_EQ(Ledger().Reserved(), 0u);
    }
    {
        // The block's set-up stage ran, then its render ended.
        FilterParameters parameters = pipelines_test::NeutralLook();
        parameters.SetParameter("MEly"_key, layers);
        ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
        auto context = std::make_unique<RenderContext>(pipeline.NewState(nullptr));
        RenderParameters<unsigned char> record;
        record.context = context.get();
        record.parameters = &parameters;
        record.abortTester = &never;
        record.layerRect = record.selectionRect = record.documentRect = layer;
        record.scaledLayerRect = record.scaledSelectionRect = layer;
        record.threads = 3;
        StageRunner<unsigned char> runner;
        auto const output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), layer);
        runner.Begin(pipeline, record, layer, output);
        auto const read = [this](std::shared_ptr<Image<unsigned char>>& copy, IntRect const& area) {
            copy = std::make_shared<Image<unsigned char>>(photo.organization, area);
            copy->buffer.CopyFrom(area, photo.buffer);
            return kZkSuccess;
        };
        int stage = 0;
        ZkResult const result = runner.RunToEnd(read, [&](auto const& tasks) {
            if (stage++ > 0) return kZkFailed;
            for (auto const& task : tasks)
                EXPECT_EQ(ProcessTask<unsigned char>()(task), kZkSuccess);
            return kZkSuccess;
        });
        EXPECT_EQ(result, kZkFailed);
        EXPECT_GT(Ledger().Reserved(), 0u);
        // The pipeline keeps the state for its next render.
        std::shared_ptr<RenderContext::State> const kept = context->state;
        context.reset();
        EXPECT_EQ(Ledger().Reserved(), 0u);
    }
}

// The other's release comes while the refused render checks whether it fits
// alone, before it waits: it is heard, and the render goes on.
TEST_F(RoomBesideOtherRenders, AReleaseWhileItChecksWhetherItFitsAloneIsHeard) {
    QString const layers = Pictures(2, "p");
    QString const others = Pictures(2, "q");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    Gate gate;
    Rendering first, second;
    std::atomic<bool> held{false};
    std::atomic<int> calls{0};
    room.emplace([&, need](std::size_t, std::size_t) {
        if (held && ++calls == 3) {
            // The second render's third measure: its check alone.
            gate.Open();
            WaitUntil([&] { return first.done.load() && Ledger().Reserved() == 0; });
        }
        return MemoryRoom{need + need / 2};
    });
    Start(first, layers, &gate);
    ASSERT_TRUE(WaitUntil([&] { return gate.Reached() || first.done; }));
    held = true;
    Start(second, others);
    bool const ended = WaitUntil([&] { return second.done.load(); });
    second.cancel.cancelled = true;
    first.thread.join();
    second.thread.join();
    EXPECT_TRUE(ended) << "the second render still waits with nothing reserved";
    EXPECT_EQ(first.result, kZkSuccess);
    EXPECT_EQ(second.result, kZkSuccess);
}

// The output yet to be written takes the machine's memory as it is written,
// which another render's measure cannot see: where the machine bounds the
// room it is reserved with the block's work; against the process's own
// limit it is mapped, and counted by every measure, already. On one thread,
// whose stack and arena the room holds already: against the process's own
// limit more threads would reserve theirs too.
TEST_F(RoomBesideOtherRenders, TheOutputYetToBeWrittenIsReservedWhereTheMachineBoundsTheRoom) {
    velmo::test::PoolThreads const one(1);
    QString const layers = Pictures(1, "p");
    std::size_t output = 0;
    std::size_t const limited = Reserves(layers, MemoryRoom::Bound::kAddressSpace, &output);
    ASSERT_GT(output, 0u);
    EXPECT_EQ(Reserves(layers, MemoryRoom::Bound::kMachine, &output), limited + output);
    EXPECT_EQ(Reserves(layers, MemoryRoom::Bound::kGroup, &output), limited + output);
}

// Buffers another owner keeps for its own next requests (a batch's between
// its photos), holding no reservation: a render whose room, as measured,
// they take asks for them back and renders, rather than be refused for
// room it has once they are gone.
TEST_F(RoomBesideOtherRenders, AnotherOwnersKeptBuffersAreGivenBackToARenderThatNeedsThem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers keep every buffer on the heap";
#endif
    QString const layers = Pictures(2, "p");
    std::size_t const need = Reserves(layers);
    ASSERT_GT(need, 0u);
    constexpr std::size_t kKept = std::size_t{64} << 20;
    KeptElsewhere const other(kKept);
    ASSERT_GE(host_kept_bytes(), kKept);
    // What is kept anywhere is mapped, and gone from the room.
    room.emplace([need](std::size_t, std::size_t) {
        std::size_t const free = need + kKept / 2;
        return MemoryRoom{free - std::min(free, std::size_t(host_kept_bytes()))};
    });
    Rendering r;
    Start(r, layers);
    r.thread.join();
    EXPECT_EQ(r.result, kZkSuccess) << r.why.toStdString();
    EXPECT_LT(host_kept_bytes(), kKept);
}

}  // namespace

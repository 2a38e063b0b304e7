// The memory layer picture decodings hold: a render's within its own bound
// (part of what its block reserved), its first picture as well as the
// others, keeping what it holds whole aside rather than being let in
// whatever it holds, and never waiting for another render's; the full
// checks' reserved briefly in the process's ledger, within their bound
// together, keeping aside what their decoders can; a scratch file that fails
// them costs a check its aside, never its answer; and scratch files are
// promised their room on the disc, within the bound the stores keep, before
// they are written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QSize>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFixture.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "effects/layers/LayerPictureReading.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"
#include "effects/layers/WatchedLayerDecoder.h"
#include "imaging/Executor.h"
#include "imaging/RenderException.h"
#include "imaging/budget/DiscBudget.h"
#include "imaging/budget/MemoryLedger.h"
#include "platform/DiscRoom.h"
#include "platform/ScratchFile.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/PoolThreads.h"
#include "support/ReadInARender.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::PictureKind;

// The host's layer picture decoder, in place of it while one lives, its
// scratch files made in `aside` instead (a folder that cannot be made: a
// file that fails every write, as a disc that has filled does) and, where memory is short, every
// decoding in memory failing for want of it.
class FailingAside {
public:
    FailingAside(QString aside, bool memoryShort)
        : host(&InstalledLayerPictureDecoder()), failing{host->header, &Decode, host->limits} {
        Seen().host = host;
        Seen().aside = std::make_unique<platform::ScratchFile>(aside);
        Seen().memoryShort = memoryShort;
        Seen().asideTried = 0;
        SetLayerPictureDecoder(&failing);
    }
    ~FailingAside() {
        SetLayerPictureDecoder(host);
        Seen().host = nullptr;
        Seen().aside.reset();
    }
    FailingAside(FailingAside const&) = delete;
    FailingAside& operator=(FailingAside const&) = delete;

    int AsideTried() const { return Seen().asideTried; }

private:
    static bool Decode(QString const& path, int w, int h, LayerPictureRows const& rows) {
        if (!rows.aside) {
            if (Seen().memoryShort) throw std::bad_alloc();
            return Seen().host->decode(path, w, h, rows);
        }
        ++Seen().asideTried;
        LayerPictureRows failed = rows;
        failed.aside = Seen().aside.get();
        return Seen().host->decode(path, w, h, failed);
    }

    struct State {
        LayerPictureDecoder const* host = nullptr;
        std::unique_ptr<platform::ScratchFile> aside;
        bool memoryShort = false;
        std::atomic<int> asideTried{0};
    };
    static State& Seen() {
        static State state;
        return state;
    }
    LayerPictureDecoder const* const host;
    LayerPictureDecoder const failing;
};

// The host's layer picture decoder, in place of it while one lives, each
// decoding held until the disc has been read `reads` times (every picture
// weighed against it), and the decodings keeping aside counted: in all and
// the most at once.
class DecodingOnceWeighed {
public:
    DecodingOnceWeighed(std::atomic<int> const& discReads, int reads)
        : host(&InstalledLayerPictureDecoder()), held{host->header, &Decode, host->limits} {
        Seen().host = host;
        Seen().discReads = &discReads;
        Seen().reads = reads;
        Seen().aside = 0;
        Seen().asideNow = 0;
        Seen().mostAside = 0;
        SetLayerPictureDecoder(&held);
    }
    ~DecodingOnceWeighed() {
        SetLayerPictureDecoder(host);
        Seen().host = nullptr;
    }
    DecodingOnceWeighed(DecodingOnceWeighed const&) = delete;
    DecodingOnceWeighed& operator=(DecodingOnceWeighed const&) = delete;

    int Aside() const { return Seen().aside; }
    int MostAsideAtOnce() const { return Seen().mostAside; }

private:
    static bool Decode(QString const& path, int w, int h, LayerPictureRows const& rows) {
        State& seen = Seen();
        bool const aside = rows.aside != nullptr;
        if (aside) {
            ++seen.aside;
            int const now = ++seen.asideNow;
            for (int most = seen.mostAside;
                 most < now && !seen.mostAside.compare_exchange_weak(most, now);) {
            }
        }
        EXPECT_TRUE(velmo::test::WaitUntil([&] { return *seen.discReads >= seen.reads; }));
        bool const decoded = seen.host->decode(path, w, h, rows);
        if (aside) --seen.asideNow;
        return decoded;
    }

    struct State {
        LayerPictureDecoder const* host = nullptr;
        std::atomic<int> const* discReads = nullptr;
        int reads = 0;
        std::atomic<int> aside{0};
        std::atomic<int> asideNow{0};
        std::atomic<int> mostAside{0};
    };
    static State& Seen() {
        static State state;
        return state;
    }
    LayerPictureDecoder const* const host;
    LayerPictureDecoder const held;
};

class LayerPictureDecodingMemoryTest : public LayerPictureFixture {
protected:
    void TearDown() override {
        SetLayerPictureChecksBytesAtMost(kLayerPictureChecksBytesAtMost);
        LayerPictureFixture::TearDown();
    }

    // An interlaced PNG, whose decoder holds its samples as stored whole, in
    // memory or aside, and `links` more names of the same file, which the
    // layers and checks take as pictures of their own.
    std::vector<QString> Interlaced(int links, QString const& name = QStringLiteral("p")) {
        return Linked(PictureKind::kInterlacedPng, links, name);
    }

    // A picture of the kind and `links` more names of the same file.
    std::vector<QString> Linked(PictureKind kind, int links, QString const& name) {
        QString const suffix = QString::fromLatin1(velmo::test::SuffixOf(kind));
        QString const path = root.filePath(name + QStringLiteral("0.") + suffix);
        EXPECT_TRUE(velmo::test::WritePicture(
            path, kind, velmo::test::NoisyPicture(240, 160, QImage::Format_ARGB32)));
        AllowChosenLayerPicture(path);
        std::vector<QString> paths = {path};
        for (int i = 1; i <= links; ++i) {
            QString const link = root.filePath(name + QString::number(i) + '.' + suffix);
            EXPECT_EQ(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()),
                0);
            AllowChosenLayerPicture(link);
            paths.push_back(link);
        }
        return paths;
    }

    // A store in root's "cache" whose disc is made up: `room` bytes beyond
    // what the stores leave the system and the user, less what they take on
    // it, every reading counted.
    std::shared_ptr<LayerPictureStore> StoreWithRoom(qint64 room) {
        return std::make_shared<LayerPictureStore>(
            root.filePath("cache"), [this, room](QString const&) {
                ++discReads;
                // What the stores take is taken on the disc as they take it.
                return std::optional(platform::DiscReading{
                    static_cast<unsigned long long>(DiscBudget::kKeptFree + room -
                                                    DiscBudget::OfTheProgram().TakenOnDiscs()),
                    1});
            });
    }

    // A list of one layer for each path.
    static MultipleLayers ListOf(std::vector<QString> const& paths) {
        MultipleLayers list;
        list.SetValueWithText(velmo::test::LayerListTextOf(int(paths.size()), 0, [&](int i) {
            return velmo::test::LayerItems{paths[std::size_t(i)]};
        }));
        return list;
    }

    // Whether the room lets a decoding of `bytes` in within the test's
    // patience, after which its wait gives up.
    static bool LetsIn(LayerPictureReading::DecodingRoom& room, std::size_t bytes) {
        std::atomic<bool> givenUp{false};
        std::future<bool> admitted = std::async(std::launch::async, [&] {
            try {
                LayerPictureReading::DecodingRoom::Grant const grant =
                    room.Admit(bytes, std::nullopt, {}, [&] {
                        if (givenUp) throw RenderAbortException();
                    });
            } catch (RenderAbortException const&) {
                return false;
            }
            return true;
        });
        velmo::test::WaitUntil([&] {
            return admitted.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
        givenUp = true;
        return admitted.get();
    }

    static void ExpectTheDiscsWords(RenderFailure const& failure, QString const& folder) {
        EXPECT_TRUE(failure.Words().contains(folder)) << failure.Words().toStdString();
        EXPECT_TRUE(failure.Words().contains(QStringLiteral("disc")))
            << failure.Words().toStdString();
    }

    MemoryLedger& ledger = MemoryLedger::OfTheProcess();
    std::atomic<int> discReads{0};
};

// Decoding it in memory takes one byte more than the render gives its
// decoding: alone as it is, it keeps its samples aside, rather than being let
// in because nothing else decodes.
TEST_F(LayerPictureDecodingMemoryTest, TheFirstPictureKeepsAsideWhatTheRoomDoesNotHold) {
    QString const path = Interlaced(0).front();
    LayerPictureShape const shape = LayerPictureCache::Shared().Header(path).header.shape;
    ASSERT_TRUE(shape.HoldsAside());
    std::size_t const need = shape.BytesToDecode(QSize(shape.width, shape.height));
    ASSERT_EQ(shape.BytesToDecode(QSize(shape.width, shape.height), true), 0u);
    LayerPictureRoom const given{std::make_shared<LayerPictureStore>(root.filePath("cache")),
                                 need - 1};
    MultipleLayers list;
    list.SetValueWithText(
        velmo::test::LayerListTextOf(1, 0, [&](int) { return velmo::test::LayerItems{path}; }));
    velmo::test::WatchedLayerDecoder const decoder(1, 1);
    velmo::test::ReadInARender({&list}, IntRect(), given);
    EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    EXPECT_EQ(decoder.aside, 1);
    EXPECT_EQ(decoder.inMemory, 0);
}

// Eight pictures checked side by side, on as many threads, within a bound
// for two and a half of them decoded in memory: two are, and the others keep
// their samples aside, the ledger never holding more than the bound for
// them at once. While other brief work holds the whole bound, every one
// keeps them aside.
TEST_F(LayerPictureDecodingMemoryTest, FullChecksDecodeWithinTheChecksBound) {
    constexpr int kPictures = 8;
    velmo::test::PoolThreads const threads(kPictures);
    Executor::Pool().waitForDone();
    for (bool const boundHeld : {false, true}) {
        SCOPED_TRACE(boundHeld ? "beside brief work holding the bound" : "alone");
        // Pictures of their own: a file once checked is known until it
        // changes.
        std::vector<QString> const paths =
            Interlaced(kPictures - 1, boundHeld ? QStringLiteral("r") : QStringLiteral("a"));
        LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
        std::size_t const need = shape.BytesToDecode(LayerPictureDecodedSize(shape, 1, 1));
        std::size_t const bound = 2 * need + need / 2;
        SetLayerPictureChecksBytesAtMost(bound);
        std::vector<NamedLayerPicture> named;
        for (QString const& path : paths) named.push_back({QString(), path});
        int const other = 0;
        MemoryLedger::Reservation held;
        if (boundHeld) held = MemoryLedger::Turn(ledger, &other).ReserveBriefly(bound);
        velmo::test::WatchedLayerDecoder decoder(kPictures, kPictures);
        std::size_t mostReserved = 0;
        decoder.whileRunning = [&] { mostReserved = std::max(mostReserved, ledger.Reserved()); };
        std::vector<LayerPictureFault> const faults = LayerPictureFullFaults(named);
        EXPECT_EQ(faults, std::vector<LayerPictureFault>(kPictures, LayerPictureFault::kNone));
        EXPECT_EQ(decoder.inMemory + decoder.aside, kPictures);
        EXPECT_GE(decoder.mostRunning, 2);
        EXPECT_LE(mostReserved - held.Bytes(), bound);
        if (boundHeld) {
            EXPECT_EQ(decoder.inMemory, 0);
        } else {
            EXPECT_EQ(mostReserved, 2 * need);
            EXPECT_EQ(decoder.inMemory, 2);
            EXPECT_EQ(decoder.aside, kPictures - 2);
        }
        EXPECT_EQ(ledger.Reserved(), held.Bytes());
    }
}

// Pictures held whole in memory alone (an interlaced GIF's lines) cannot
// keep anything aside: checked side by side within a bound for one and a half of them, all four
// decode at once, beyond the checks' bound, where the process has the room, reserved in the ledger
// while they decode; where the renders under way reserved it all, they take turns within the bound.
TEST_F(LayerPictureDecodingMemoryTest,
       PicturesHeldWholeAreCheckedSideBySideWhereTheProcessHasRoom) {
    constexpr int kPictures = 4;
    velmo::test::PoolThreads const threads(kPictures);
    Executor::Pool().waitForDone();
    for (bool const othersReserved : {false, true}) {
        SCOPED_TRACE(othersReserved ? "the room reserved by others" : "the room there");
        std::vector<QString> const paths =
            Linked(PictureKind::kInterlacedGif, kPictures - 1,
                   othersReserved ? QStringLiteral("r") : QStringLiteral("a"));
        LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
        ASSERT_FALSE(shape.HoldsAside());
        std::size_t const need = shape.BytesToDecode(LayerPictureDecodedSize(shape, 1, 1));
        std::size_t const bound = need + need / 2;
        SetLayerPictureChecksBytesAtMost(bound);
        std::vector<NamedLayerPicture> named;
        for (QString const& path : paths) named.push_back({QString(), path});
        int const others = 0;
        MemoryLedger::Reservation reserved;
        if (othersReserved) reserved = MemoryLedger::Turn(ledger, &others).Reserve(SIZE_MAX / 2);
        velmo::test::WatchedLayerDecoder decoder(othersReserved ? 1 : kPictures, kPictures);
        std::size_t mostReserved = 0;
        decoder.whileRunning = [&] { mostReserved = std::max(mostReserved, ledger.Reserved()); };
        std::vector<LayerPictureFault> const faults = LayerPictureFullFaults(named);
        EXPECT_EQ(faults, std::vector<LayerPictureFault>(kPictures, LayerPictureFault::kNone));
        EXPECT_FALSE(decoder.waitedTooLong);
        EXPECT_EQ(decoder.inMemory, kPictures);
        if (othersReserved) {
            EXPECT_EQ(decoder.mostRunning, 1);
            EXPECT_LE(mostReserved - reserved.Bytes(), bound);
        } else {
            EXPECT_EQ(decoder.mostRunning, kPictures);
            EXPECT_EQ(mostReserved, kPictures * need);
        }
        EXPECT_EQ(ledger.Reserved(), reserved.Bytes());
    }
}

// A full check beyond the checks' bound measures the room beside the pool's
// threads its checks run on, not beside every thread of the pool as a render
// on all of them would: three checked side by side on a pool of eight each
// measure for three threads, their own among them.
TEST_F(LayerPictureDecodingMemoryTest, AFullChecksRoomSetsAsideTheThreadsItsChecksRunOn) {
    constexpr int kPictures = 3;
    velmo::test::PoolThreads const threads(8);
    std::vector<QString> const paths =
        Linked(PictureKind::kInterlacedGif, kPictures - 1, QStringLiteral("t"));
    ASSERT_FALSE(LayerPictureCache::Shared().Header(paths[0]).header.shape.HoldsAside());
    static std::atomic<int> measured{0};
    static std::atomic<int> leastThreads{0};
    static std::atomic<int> mostThreads{0};
    measured = 0;
    leastThreads = 1 << 20;
    mostThreads = 0;
    struct Accounts {
        Accounts() {
            MemoryLedger::ReadRoomWith([](int threads) -> std::optional<std::size_t> {
                ++measured;
                for (int least = leastThreads; threads < least;) {
                    if (leastThreads.compare_exchange_weak(least, threads)) break;
                }
                for (int most = mostThreads; threads > most;) {
                    if (mostThreads.compare_exchange_weak(most, threads)) break;
                }
                return std::size_t{1} << 40;
            });
        }
        ~Accounts() { MemoryLedger::ReadRoomWith(nullptr); }
    } const accounts;
    // Beyond the bound, beside other brief work: every check measures.
    SetLayerPictureChecksBytesAtMost(1);
    int const other = 0;
    MemoryLedger::Reservation const held = MemoryLedger::Turn(ledger, &other).ReserveBriefly(1);
    std::vector<NamedLayerPicture> named;
    for (QString const& path : paths) named.push_back({QString(), path});
    EXPECT_EQ(LayerPictureFullFaults(named),
              std::vector<LayerPictureFault>(kPictures, LayerPictureFault::kNone));
    EXPECT_EQ(measured.load(), kPictures);
    EXPECT_EQ(leastThreads.load(), kPictures);
    EXPECT_EQ(mostThreads.load(), kPictures);
    EXPECT_EQ(ledger.Reserved(), held.Bytes());
}

// Two renders, each of two pictures whose decodings its bound holds one at a
// time (nothing kept aside), read side by side: each render's decodings stay
// within its own bound, and neither waits for the other's, which its own
// reservation covers.
TEST_F(LayerPictureDecodingMemoryTest, TwoRendersDecodeSideBySideEachWithinItsOwnBound) {
    std::vector<QString> const paths = Interlaced(3);
    LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
    std::size_t const need = shape.BytesToDecode(QSize(shape.width, shape.height));
    LayerPictureRoom const given{nullptr, need + need / 2, false};
    velmo::test::PoolThreads const threads(4);
    Executor::Pool().waitForDone();
    MultipleLayers first = ListOf({paths[0], paths[1]});
    MultipleLayers second = ListOf({paths[2], paths[3]});
    velmo::test::WatchedLayerDecoder const decoder(2, 4);
    std::future<void> const other = std::async(
        std::launch::async, [&] { velmo::test::ReadInARender({&second}, IntRect(), given, 0, 2); });
    velmo::test::ReadInARender({&first}, IntRect(), given, 0, 2);
    other.wait();
    EXPECT_FALSE(decoder.waitedTooLong);
    EXPECT_EQ(decoder.inMemory, 4);
    EXPECT_EQ(decoder.mostRunning, 2);
    for (MultipleLayers const* list : {&first, &second}) {
        EXPECT_TRUE(list->GetLayer(0)->IsLoaded());
        EXPECT_TRUE(list->GetLayer(1)->IsLoaded());
    }
}

// A render's decoding waiting for room, and its scratch file's promise
// waiting for another's to go, hear the render's cancel within a short while
// and end holding nothing, while what they waited for still holds: the
// window may be waiting for the cancelled render.
TEST_F(LayerPictureDecodingMemoryTest, WaitsForRoomEndWithTheRendersCancel) {
    std::shared_ptr<LayerPictureStore> const store = StoreWithRoom(100);
    std::unique_ptr<LayerPictureStore::AsideRoom> heldAside = store->PromiseAside(100);
    ASSERT_NE(heldAside, nullptr);
    LayerPictureReading::DecodingRoom room(50);
    std::optional<LayerPictureReading::DecodingRoom::Grant> heldRoom;
    heldRoom.emplace(room.Admit(50, std::nullopt));
    struct Wait {
        char const* name;
        std::function<void(std::function<void()> const& waiting)> run;
    };
    for (Wait const& wait : {Wait{"for room to decode in",
                                  [&room](auto const& waiting) {
                                      LayerPictureReading::DecodingRoom::Grant const grant =
                                          room.Admit(40, std::nullopt, {}, waiting);
                                  }},
                             Wait{"for a scratch file to go", [&store](auto const& waiting) {
                                      store->PromiseAsideOrWait(100, waiting);
                                  }}}) {
        SCOPED_TRACE(wait.name);
        std::atomic<bool> heard{false}, cancelled{false};
        std::future<bool> ended = std::async(std::launch::async, [&] {
            try {
                wait.run([&] {
                    heard = true;
                    if (cancelled) throw RenderAbortException();
                });
            } catch (RenderAbortException const&) {
                return true;
            }
            return false;
        });
        auto const done = [&] {
            return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        };
        bool const heardWaiting =
            velmo::test::WaitUntil([&] { return heard || done(); }) && !done();
        cancelled = true;
        bool const endedAtCancel = velmo::test::WaitUntil(done);
        EXPECT_TRUE(heardWaiting) << "its wait hears nothing";
        EXPECT_TRUE(endedAtCancel) << "still waits for what the other holds";
        if (!endedAtCancel) {
            heldRoom.reset();
            heldAside.reset();
        }
        EXPECT_TRUE(ended.get());
    }
    heldRoom.reset();
    EXPECT_TRUE(LetsIn(room, 50)) << "a wait that ended holds its room";
}

// Reading the disc's room for a decoding that would keep its samples aside
// stalls (a cache folder on a network disc that stopped answering): another
// decoding is let in meanwhile, rather than wait for the disc with it.
TEST_F(LayerPictureDecodingMemoryTest, AStalledDiscHoldsUpNoOtherDecoding) {
    std::promise<void> answer;
    std::shared_future<void> const answered = answer.get_future().share();
    std::atomic<bool> reading{false};
    LayerPictureStore const store(root.filePath("cache"), [&](QString const&) {
        reading = true;
        answered.wait();
        return std::optional<platform::DiscReading>();
    });
    LayerPictureReading::DecodingRoom room(50);
    std::future<bool> stalled = std::async(std::launch::async, [&] {
        return room.Admit(100, 10, [&] { return store.PromiseAside(90); }).Aside() != nullptr;
    });
    bool const read = velmo::test::WaitUntil([&] { return reading.load(); });
    std::future<void> other = std::async(std::launch::async, [&] {
        LayerPictureReading::DecodingRoom::Grant const grant = room.Admit(20, std::nullopt);
    });
    bool const admitted =
        read && velmo::test::WaitUntil([&] {
            return other.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    answer.set_value();
    EXPECT_TRUE(read);
    EXPECT_TRUE(admitted) << "waited for the stalled disc";
    other.get();
    EXPECT_TRUE(stalled.get());
    EXPECT_TRUE(LetsIn(room, 50)) << "a decoding that ended holds its room";
}

// Checks whose room has every picture keep it aside, and their scratch
// files cannot be made: each picture is decoded in memory instead and found
// sound; where memory is short too, it is told short of memory, not taken
// for damaged, and is found sound once the room is back. No check throws at
// the thread that waits for them.
TEST_F(LayerPictureDecodingMemoryTest, AScratchFileThatFailsCostsTheCheckOnlyItsAside) {
    QFile blocker(root.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        char const* name;
        bool memoryShort;
        LayerPictureFault fault;
    };
    for (Case const& c : {Case{"m", false, LayerPictureFault::kNone},
                          Case{"s", true, LayerPictureFault::kMemoryShort}}) {
        SCOPED_TRACE(c.memoryShort ? "memory short" : "memory there");
        std::vector<QString> const paths = Interlaced(3, QString::fromLatin1(c.name));
        LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
        std::size_t const need = shape.BytesToDecode(LayerPictureDecodedSize(shape, 1, 1));
        SetLayerPictureChecksBytesAtMost(need - 1);
        std::vector<NamedLayerPicture> named;
        for (QString const& path : paths) named.push_back({QString(), path});
        {
            FailingAside const failing(root.filePath("blocker/aside"), c.memoryShort);
            std::vector<LayerPictureFault> faults;
            EXPECT_NO_THROW(faults = LayerPictureFullFaults(named));
            EXPECT_EQ(faults, std::vector<LayerPictureFault>(paths.size(), c.fault));
            EXPECT_EQ(failing.AsideTried(), int(paths.size()));
        }
        for (QString const& path : paths) {
            EXPECT_EQ(LayerPictureNameFaultOf(QString(), path), LayerPictureFault::kNone);
        }
        EXPECT_EQ(LayerPictureFullFaults(named),
                  std::vector<LayerPictureFault>(paths.size(), LayerPictureFault::kNone));
    }
    EXPECT_EQ(ledger.Reserved(), 0u);
}

// Two pictures whose decoding the render's room holds only with their
// samples kept aside, side by side, on a disc with room for one scratch file
// and a half: the first is promised its room before its file is written,
// and the second, weighed while the first decodes, waits for the first's
// file to go rather than write beyond the disc's room or be let into memory
// beyond the render's bound; then it fits. Every promise goes with its file.
TEST_F(LayerPictureDecodingMemoryTest, ScratchFilesSideBySideKeepTogetherWithinTheDiscsRoom) {
    std::vector<QString> const paths = Interlaced(1);
    LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
    QSize const size(shape.width, shape.height);
    std::size_t const need = shape.BytesToDecode(size);
    qint64 const aside = qint64(need - shape.BytesToDecode(size, true));
    ASSERT_GT(aside, 0);
    std::shared_ptr<LayerPictureStore> const store = StoreWithRoom(aside + aside / 2);
    LayerPictureRoom const given{store, need - 1};
    velmo::test::PoolThreads const threads(2);
    Executor::Pool().waitForDone();
    MultipleLayers both = ListOf(paths);
    {
        DecodingOnceWeighed const decoder(discReads, 2);
        velmo::test::ReadInARender({&both}, IntRect(), given, 0, 2);
        EXPECT_EQ(decoder.Aside(), 2);
        EXPECT_EQ(decoder.MostAsideAtOnce(), 1);
    }
    EXPECT_TRUE(both.GetLayer(0)->IsLoaded());
    EXPECT_TRUE(both.GetLayer(1)->IsLoaded());
    EXPECT_EQ(store->RoomOnDisc(), aside + aside / 2);
}

// The disc's room fell below what a picture's decoder keeps aside since the
// render was planned, and memory holds its decoding only beyond the room the
// render gives it: the render ends with words naming the disc before it is
// decoded, rather than be let into memory because nothing else decodes.
TEST_F(LayerPictureDecodingMemoryTest, ADecodingTheDiscNoLongerHoldsIsRefusedNotLetIntoMemory) {
    QString const path = Interlaced(0).front();
    LayerPictureShape const shape = LayerPictureCache::Shared().Header(path).header.shape;
    QSize const size(shape.width, shape.height);
    std::size_t const need = shape.BytesToDecode(size);
    qint64 const aside = qint64(need - shape.BytesToDecode(size, true));
    std::shared_ptr<LayerPictureStore> const store = StoreWithRoom(aside - 1);
    LayerPictureRoom const given{store, need - 1};
    MultipleLayers list = ListOf({path});
    int const decodes = LayerPictureCache::Shared().Decodes();
    try {
        velmo::test::ReadInARender({&list}, IntRect(), given);
        ADD_FAILURE() << "the picture was decoded";
    } catch (RenderFailure const& failure) {
        ExpectTheDiscsWords(failure, store->Folder());
    }
    EXPECT_EQ(LayerPictureCache::Shared().Decodes(), decodes);
    EXPECT_EQ(store->RoomOnDisc(), aside - 1);
}

// Two pictures stored, each decoded by a decoder that keeps its samples
// aside, on a disc with room for both pictures and one scratch file, which
// the render's plan counted on: the scratch files, weighed side by side
// before either picture is written, leave the pictures the room the plan
// kept for them, and take turns, rather than the second picture be refused
// for the disc the first scratch file holds.
TEST_F(LayerPictureDecodingMemoryTest,
       ScratchFilesLeaveThePicturesStoredTheRoomThePlanKeptForThem) {
    std::vector<QString> const paths = Interlaced(1);
    LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
    QSize const size(shape.width, shape.height);
    std::size_t const need = shape.BytesToDecode(size);
    qint64 const aside = qint64(need - shape.BytesToDecode(size, true));
    ASSERT_GT(aside, 0);
    qint64 stored = 0;
    {
        std::shared_ptr<LayerPictureStore> const ample = StoreWithRoom(qint64{1} << 40);
        LayerPictureRoom const given{ample, SIZE_MAX};
        MultipleLayers both = ListOf(paths);
        velmo::test::ReadInARender({&both}, IntRect(), given, velmo::test::kEveryPictureStored);
        stored = ample->Bytes();
        LayerPictureCache::Shared().Clear();
    }
    ASSERT_GT(stored, 0);
    std::shared_ptr<LayerPictureStore> const store = StoreWithRoom(stored + aside);
    LayerPictureRoom const given{store, need - 1};
    velmo::test::PoolThreads const threads(2);
    Executor::Pool().waitForDone();
    MultipleLayers both = ListOf(paths);
    {
        DecodingOnceWeighed const decoder(discReads, 2);
        EXPECT_NO_THROW(velmo::test::ReadInARender({&both}, IntRect(), given,
                                                   velmo::test::kEveryPictureStored, 2));
        EXPECT_EQ(decoder.MostAsideAtOnce(), 1);
    }
    EXPECT_TRUE(both.GetLayer(0)->IsLoaded());
    EXPECT_TRUE(both.GetLayer(1)->IsLoaded());
    EXPECT_EQ(store->Bytes(), stored);
}

}  // namespace

// The process's one room for decoding layer pictures: a render's first
// picture obeys the room its decoding is given like the others, keeping what
// it holds whole aside rather than being let in whatever it holds; and the
// full checks decode in the same room, held to what it gives them together
// with every render's decoding, keeping aside what their decoders can.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QSize>
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureDecodingRoom.h"
#include "effects/layers/LayerPictureFixture.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"
#include "imaging/Executor.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/PoolThreads.h"
#include "support/WaitUntil.h"

namespace {

using velmo::test::PictureKind;

// What the decodings did: how many kept what they hold whole aside, how many
// ran at once, and the most that did.
struct Seen {
    std::mutex lock;
    std::condition_variable changed;
    int aside = 0;
    int inMemory = 0;
    int running = 0;
    int mostRunning = 0;
};

// The host's decoder, each decoding noted, and held until `together` have
// started, so that those the room lets in at once are seen at once.
class WatchedDecoder {
public:
    explicit WatchedDecoder(int together) {
        seen = &watched;
        startedTogether = together;
        started = 0;
        host = &InstalledLayerPictureDecoder();
        watching = {host->header, &Decode, host->limits};
        SetLayerPictureDecoder(&watching);
    }
    ~WatchedDecoder() { SetLayerPictureDecoder(host); }
    WatchedDecoder(WatchedDecoder const&) = delete;
    WatchedDecoder& operator=(WatchedDecoder const&) = delete;

    Seen watched;

private:
    static bool Decode(QString const& path, int w, int h, LayerPictureRows const& rows) {
        {
            std::unique_lock held(seen->lock);
            ++(rows.aside.isEmpty() ? seen->inMemory : seen->aside);
            seen->mostRunning = std::max(seen->mostRunning, ++seen->running);
            ++started;
            seen->changed.notify_all();
            seen->changed.wait_for(held, std::chrono::milliseconds(velmo::test::kPatience),
                                   [] { return started >= startedTogether; });
        }
        bool const decoded = host->decode(path, w, h, rows);
        std::lock_guard const held(seen->lock);
        --seen->running;
        return decoded;
    }

    static inline Seen* seen = nullptr;
    static inline LayerPictureDecoder const* host = nullptr;
    static inline int startedTogether = 0;
    static inline int started = 0;
    LayerPictureDecoder watching;
};

class LayerPictureDecodingRoomTest : public LayerPictureFixture {
protected:
    void TearDown() override {
        room.SetCheckBytesAtMost(LayerPictureDecodingRoom::kCheckBytesAtMost);
        LayerPictureFixture::TearDown();
    }

    // An interlaced PNG, whose decoder holds its samples as stored whole, in
    // memory or aside, and `links` more names of the same file, which the
    // layers and checks take as pictures of their own.
    std::vector<QString> Interlaced(int links, QString const& name = QStringLiteral("p")) {
        QString const path = root.filePath(name + QStringLiteral("0.png"));
        EXPECT_TRUE(
            velmo::test::WritePicture(path, PictureKind::kInterlacedPng,
                                      velmo::test::NoisyPicture(240, 160, QImage::Format_ARGB32)));
        AllowChosenLayerPicture(path);
        std::vector<QString> paths = {path};
        for (int i = 1; i <= links; ++i) {
            QString const link = root.filePath(name + QStringLiteral("%1.png").arg(i));
            EXPECT_EQ(
                ::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()),
                0);
            AllowChosenLayerPicture(link);
            paths.push_back(link);
        }
        return paths;
    }

    LayerPictureDecodingRoom& room = LayerPictureDecodingRoom::Shared();
};

// Decoding it in memory takes one byte more than the render gives its
// decoding: alone as it is, it keeps its samples aside, rather than being let
// in because nothing else decodes.
TEST_F(LayerPictureDecodingRoomTest, TheFirstPictureKeepsAsideWhatTheRoomDoesNotHold) {
    QString const path = Interlaced(0).front();
    LayerPictureShape const shape = LayerPictureCache::Shared().Header(path).header.shape;
    ASSERT_TRUE(shape.HoldsAside());
    std::size_t const need = shape.BytesToDecode(QSize(shape.width, shape.height));
    ASSERT_EQ(shape.BytesToDecode(QSize(shape.width, shape.height), true), 0u);
    LayerPictureRoom const given{
        SIZE_MAX, std::make_shared<LayerPictureStore>(root.filePath("cache")), need - 1};
    MultipleLayers list;
    list.SetValueWithText(
        velmo::test::LayerListTextOf(1, 0, [&](int) { return velmo::test::LayerItems{path}; }));
    WatchedDecoder const decoder(1);
    room.ForgetMost();
    ReadLayerPictures({&list}, IntRect(), {}, 1, &given);
    EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    EXPECT_EQ(decoder.watched.aside, 1);
    EXPECT_EQ(decoder.watched.inMemory, 0);
    EXPECT_LE(room.MostHeld(), need - 1);
}

// Eight pictures checked side by side, on as many threads, within room for
// two and a half of them decoded in memory: two are, and the others keep
// their samples aside, never more than the room granted at once. While a
// render's decodings hold the whole room, every one keeps them aside.
TEST_F(LayerPictureDecodingRoomTest, FullChecksDecodeWithinTheRoomTheyShareWithRenders) {
    constexpr int kPictures = 8;
    velmo::test::PoolThreads const threads(kPictures);
    Executor::Pool().waitForDone();
    for (bool const renderHoldsTheRoom : {false, true}) {
        SCOPED_TRACE(renderHoldsTheRoom ? "beside a render's decodings" : "alone");
        // Pictures of their own: a file once checked is known until it
        // changes.
        std::vector<QString> const paths = Interlaced(
            kPictures - 1, renderHoldsTheRoom ? QStringLiteral("r") : QStringLiteral("a"));
        LayerPictureShape const shape = LayerPictureCache::Shared().Header(paths[0]).header.shape;
        std::size_t const need = shape.BytesToDecode(LayerPictureDecodedSize(shape, 1, 1));
        std::size_t const bound = 2 * need + need / 2;
        room.SetCheckBytesAtMost(bound);
        std::vector<NamedLayerPicture> named;
        for (QString const& path : paths) named.push_back({QString(), path});
        std::optional<LayerPictureDecodingRoom::Grant> render;
        if (renderHoldsTheRoom) render.emplace(room.Admit(bound, std::nullopt, bound));
        room.ForgetMost();
        WatchedDecoder const decoder(kPictures);
        std::vector<LayerPictureFault> const faults = LayerPictureFullFaults(named);
        ASSERT_EQ(faults.size(), std::size_t(kPictures));
        for (LayerPictureFault const fault : faults) EXPECT_EQ(fault, LayerPictureFault::kNone);
        EXPECT_EQ(decoder.watched.inMemory + decoder.watched.aside, kPictures);
        EXPECT_GE(decoder.watched.mostRunning, 2);
        EXPECT_LE(room.MostHeld(), bound);
        if (renderHoldsTheRoom) {
            EXPECT_EQ(decoder.watched.inMemory, 0);
        } else {
            EXPECT_GE(room.MostHeld(), 2 * need);
            EXPECT_EQ(decoder.watched.inMemory, 2);
            EXPECT_EQ(decoder.watched.aside, kPictures - 2);
        }
    }
    EXPECT_EQ(room.Held(), 0u);
}

}  // namespace

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureFixture.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureRace.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/LayersOperation.h"
#include "effects/layers/MultipleLayers.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImage.h"
#include "imaging/budget/MemoryLedger.h"
#include "platform/RegularFile.h"
#include "support/CountedLayerReads.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/ReadInARender.h"
#include "support/RleBitmap.h"
#include "support/WaitUntil.h"

namespace {

using imaging_test::Samples;

using velmo::test::NoisyPicture;

class LayerPictureCacheTest : public LayerPictureFixture {
protected:
    // The picture decoded whole, as a layer held it before it was decoded at
    // the size it is drawn.
    static Image<unsigned char> Whole(QString const& path) {
        std::optional<Image<unsigned char>> whole;
        int y = 0;
        LayerPictureRows rows;
        rows.start = [&](int w, int h, PixelOrganization const& layout) {
            whole.emplace(layout, IntRect(0, 0, w, h));
        };
        rows.row = [&](unsigned char const* row) {
            std::copy_n(row, whole->Bounds().Width() * whole->pixelStep, whole->At(0, y++));
        };
        EXPECT_TRUE(DecodeLayerPictureRows(path, INT_MAX, INT_MAX, rows));
        return std::move(*whole);
    }
};

// A picture a render draws smaller than it is is scaled onto its destination
// as its rows come: the same samples as the whole picture scaled, turned or
// not, while no more than a few of its rows are ever held beside the copy.
TEST_F(LayerPictureCacheTest, APictureDrawnSmallerIsHeldAtItsDrawnSizeOnly) {
    struct Case {
        QImage::Format format;
        IntRect area;
        bool mayTurn;
    };
    for (Case const& c : {Case{QImage::Format_RGB32, {0, 0, 130, 70}, true},
                          Case{QImage::Format_ARGB32, {0, 0, 130, 70}, true},
                          Case{QImage::Format_RGB32, {0, 0, 60, 140}, true},
                          Case{QImage::Format_Grayscale8, {0, 0, 60, 140}, false}}) {
        QString const path = Save("noisy.png", NoisyPicture(900, 600, c.format));
        Image<unsigned char> const whole = Whole(path);
        std::size_t const wholeBytes = 900u * 600u * whole.pixelStep;
        LayerPictureCache::Shared().Clear();
        unsigned long const before = host_in_use_bytes();
        host_reset_most_in_use();
        auto const picture = LayerPictureCache::Shared().Get(path, c.area, c.mayTurn);
        ASSERT_TRUE(picture);
        EXPECT_LT(host_most_in_use_bytes() - before, wholeBytes / 4);
        IntRect const destination = LayerPictureDestination(c.area, 900, 600, c.mayTurn);
        EXPECT_EQ(picture->destination, destination);
        Image<unsigned char> scaled(whole.organization, destination);
        ZkImageUtils::ScaleImage(scaled, whole, whole.Bounds(), destination,
                                 ZkImageUtils::kInterpolateSinc);
        EXPECT_EQ(Samples(*picture->pixels), Samples(scaled)) << c.area.Width();
    }
}

// Laid over an image, a picture held at its drawn size gives the image a
// picture held whole gives it.
TEST_F(LayerPictureCacheTest, APictureHeldAtItsDrawnSizeDrawsAsTheWholeOne) {
    QString const path = Save("noisy.png", NoisyPicture(400, 300, QImage::Format_ARGB32));
    for (IntRect const area : {IntRect(0, 0, 90, 50), IntRect(0, 0, 40, 100)}) {
        for (int resize : {SingleLayer::kUnconstrained, SingleLayer::kNoRotate}) {
            SingleLayer drawn, whole;
            for (SingleLayer* layer : {&drawn, &whole}) {
                layer->SetVisible(true);
                layer->SetResizeMode(resize);
                layer->SetBlendMode(SingleLayer::kOverlay);
            }
            drawn.ReadImage(path, area);
            whole.ReadImage(path);
            ASSERT_TRUE(drawn.GetPicture()->Scaled());
            ASSERT_FALSE(whole.GetPicture()->Scaled());
            // A row group inside the area, as the driver hands them.
            IntRect const rows(area.left, 7, area.right, 23);
            auto a = imaging_test::PatternImage<float>(imaging_test::Rgb(), rows);
            auto b = imaging_test::PatternImage<float>(imaging_test::Rgb(), rows);
            drawn.Composite(area, a);
            whole.Composite(area, b);
            EXPECT_EQ(imaging_test::FloatBits(Samples(a)), imaging_test::FloatBits(Samples(b)))
                << area.Width() << " " << resize;
        }
    }
}

// A picture longer than its destination one way only, and larger whole than
// it, is held at the destination's length that way and its own the other,
// in memory and in the store: what a long thin picture costs is what it is
// drawn at, not its own length. Scaled the rest of the way as it is drawn,
// held or stored alike, it gives the samples of the whole picture scaled at
// once within one step (the held samples are rounded between the two
// passes).
TEST_F(LayerPictureCacheTest, APictureLongerOneWayOnlyIsHeldNoLongerThanItIsDrawn) {
    struct Case {
        QSize size;
        IntRect area;
        bool mayTurn;
        IntRect held;
    };
    for (Case const& c : {Case{{3000, 40}, {0, 0, 200, 120}, false, {0, 0, 200, 40}},
                          Case{{3000, 40}, {10, 5, 210, 125}, false, {10, 0, 210, 40}},
                          Case{{40, 3000}, {0, 0, 200, 120}, false, {0, 0, 40, 120}},
                          Case{{40, 3000}, {0, 0, 200, 120}, true, {0, 0, 40, 200}}}) {
        SCOPED_TRACE(testing::Message()
                     << c.size.width() << "x" << c.size.height() << " over " << c.area.Width()
                     << "x" << c.area.Height() << (c.mayTurn ? ", turning" : ""));
        LayerPictureCache::Shared().Clear();
        Save("long.png", NoisyPicture(c.size.width(), c.size.height(), QImage::Format_RGB32));
        QString const path = root.filePath("long.png");
        IntRect const destination =
            LayerPictureDestination(c.area, c.size.width(), c.size.height(), c.mayTurn);
        EXPECT_EQ(LayerPictureCache::HeldFor(LayerPictureCache::Shared().Header(path).header.shape,
                                             c.area, c.mayTurn),
                  destination);
        auto const listOf = [&] {
            MultipleLayers list;
            list.SetBaseFolder(root.path() + "/");
            SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
            layer.SetVisible(true);
            layer.SetFilename("long.png");
            layer.SetResizeMode(c.mayTurn ? SingleLayer::kUnconstrained : SingleLayer::kNoRotate);
            return list;
        };
        std::size_t const bytes = std::size_t(c.held.Width()) * std::size_t(c.held.Height()) * 3;
        MultipleLayers held = listOf();
        ReadLayerPictures({&held}, c.area);
        auto const inMemory = held.GetLayer(0)->GetPicture();
        ASSERT_TRUE(inMemory && !inMemory->IsStored());
        EXPECT_EQ(inMemory->HeldBounds(), c.held);
        EXPECT_EQ(inMemory->Bytes(), LayerPictureHeldBytes(c.held, 3));
        LayerPictureCache::Shared().Clear();
        auto const store = std::make_shared<LayerPictureStore>(root.filePath("cache"));
        LayerPictureRoom const room{store};
        MultipleLayers stored = listOf();
        velmo::test::ReadInARender({&stored}, c.area, room, velmo::test::kEveryPictureStored);
        auto const onDisc = stored.GetLayer(0)->GetPicture();
        ASSERT_TRUE(onDisc && onDisc->IsStored());
        EXPECT_EQ(store->Bytes(), qint64(bytes));

        Image<unsigned char> const whole = Whole(path);
        Image<unsigned char> expected(whole.organization, destination);
        ZkImageUtils::ScaleImage(expected, whole, whole.Bounds(), destination,
                                 ZkImageUtils::kInterpolateSinc);
        ScaledLayerPictures copies;
        Image<unsigned char> const* const fromMemory =
            copies.Get(inMemory, destination, destination);
        Image<unsigned char> const* const fromStore = copies.Get(onDisc, destination, destination);
        ASSERT_TRUE(fromMemory && fromStore);
        EXPECT_EQ(Samples(*fromStore), Samples(*fromMemory));
        std::vector<unsigned char> const drawn = Samples(*fromMemory);
        std::vector<unsigned char> const scaled = Samples(expected);
        ASSERT_EQ(drawn.size(), scaled.size());
        int most = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            most = std::max(most, std::abs(int(drawn[i]) - int(scaled[i])));
        }
        EXPECT_LE(most, 1);
    }
}

// 64 layers cycling through 13 pictures scale each picture once over an
// image, and declare the 13 copies they hold.
TEST_F(LayerPictureCacheTest, LayersCyclingThroughPicturesScaleEachOnce) {
    MultipleLayers list;
    list.SetBaseFolder(root.path() + "/");
    for (int i = 0; i < 13; ++i)
        Save(QString("p%1.png").arg(i), NoisyPicture(20 + i, 10, QImage::Format_RGB32));
    for (int i = 0; i < MultipleLayers::kMaximumLayers; ++i) {
        SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
        layer.SetVisible(true);
        layer.SetFilename(QString("p%1.png").arg(i % 13));
    }
    IntRect const area(0, 0, 200, 100);
    ReadLayerPictures({&list}, area);
    ScaledLayerPictures scaled;
    auto image = imaging_test::PatternImage<float>(imaging_test::Rgb(), IntRect(0, 0, 200, 16));
    for (int i = 0; i < list.Count(); ++i) list.GetLayer(i)->Composite(area, image, scaled);
    EXPECT_EQ(scaled.Count(), 13u);
    LayersOperation const operation(list, area, true);
    EXPECT_EQ(operation.WorkingMemory(imaging_test::Rgb()).imageBytes, 13 * 3);
    FilmOperation::Held held;
    operation.AddHeld(held);
    EXPECT_EQ(held.size(), 13u);
}

// Rows are told as they are decoded: every picture's rows, standing together
// for its pixels, and nothing for a picture the cache holds.
TEST_F(LayerPictureCacheTest, EveryDecodedRowIsTold) {
    MultipleLayers list;
    list.SetBaseFolder(root.path() + "/");
    Save("a.png", NoisyPicture(50, 40, QImage::Format_RGB32));
    Save("b.jpg", NoisyPicture(64, 48, QImage::Format_RGB32));
    for (char const* name : {"a.png", "b.jpg", "a.png"}) {
        SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
        layer.SetVisible(true);
        layer.SetFilename(name);
    }
    IntRect const area(0, 0, 30, 20);
    std::vector<std::pair<MultipleLayers*, QString>> const texts = {{&list, list.GetValueAsText()}};
    EXPECT_DOUBLE_EQ(LayerPixelsToRead(texts, area), 50.0 * 40 + 64.0 * 48);
    int rows = 0;
    double pixels = 0.0;
    ReadLayerPictures({&list}, area, [&](double told) {
        ++rows;
        pixels += told;
    });
    // The JPEG is decoded at half its size, 32 of its 48 rows... at least 20.
    EXPECT_GE(rows, 40 + 20);
    EXPECT_NEAR(pixels, 50.0 * 40 + 64.0 * 48, 1e-6);
    MultipleLayers again;
    again.SetBaseFolder(root.path() + "/");
    EXPECT_DOUBLE_EQ(LayerPixelsToRead({{&again, list.GetValueAsText()}}, area), 0.0);
}

// A picture the full check finds damaged past its header is no picture to
// a render either: it is not decoded again, and a render that would stream
// it leaves it out from the start instead of failing part way.
TEST_F(LayerPictureCacheTest, APictureTheFullCheckFoundDamagedIsNoPictureToARender) {
    QString const sound = Save("sound.jpg", NoisyPicture(300, 200, QImage::Format_RGB32));
    QFile whole(sound);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QString const path = root.path() + "/damaged.jpg";
    QFile cut(path);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.readAll().left(whole.size() / 2));
    cut.close();
    AllowChosenLayerPicture(path);
    velmo::test::CountedLayerReads const reads;
    ASSERT_TRUE(LayerPictureCache::Shared().Header(path).header.IsPicture());
    EXPECT_EQ(LayerPictureFullFaultOf(QString(), path), LayerPictureFault::kDamaged);
    EXPECT_FALSE(LayerPictureCache::Shared().Header(path).header.IsPicture());
    EXPECT_EQ(LayerPictureCache::Shared().Get(path, IntRect(0, 0, 10, 10), true), nullptr);
    EXPECT_EQ(reads.Calls(), 0);
}

// The file's clock long past every stamp while one lives: no read is racy,
// so that a test hears every read of a file itself.
struct LongAfterEveryStamp {
    LongAfterEveryStamp() {
        ReadFileClockWith([] { return std::numeric_limits<qint64>::max() / 2; });
    }
    ~LongAfterEveryStamp() { ReadFileClockWith(nullptr); }
};

// A picture measured against what its header tells (an RLE bitmap's codes
// walked) is measured once, with its header: the check before a batch and
// the render after it share what that found, and read the file again only
// to decode it. Its bytes are read four times over: its orientation's walk
// and its measure, then the two decodings. A GIF's data is read by each
// decoding alone, as far as its sub-blocks go.
TEST_F(LayerPictureCacheTest, TheCheckBeforeABatchAndTheRenderShareTheMeasureOfWhatIsDecodedWhole) {
    QString const gif = root.filePath("noisy.gif");
    ASSERT_TRUE(velmo::test::WritePicture(gif, velmo::test::PictureKind::kGif,
                                          NoisyPicture(1200, 1000, QImage::Format_RGB32)));
    AllowChosenLayerPicture(gif);
    QString const bmp = root.filePath("codes.bmp");
    {
        QFile file(bmp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(velmo::test::RleBitmap());
    }
    AllowChosenLayerPicture(bmp);
    LongAfterEveryStamp const settled;
    for (QString const& path : {gif, bmp}) {
        SCOPED_TRACE(path.toStdString());
        qint64 const size = QFileInfo(path).size();
        ASSERT_GT(size, qint64{1} << 20);
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
        velmo::test::CountedLayerReads const decodes;
        qint64 heard = 0;
        {
            platform::ReadsHeard const hearing(
                quint64(status.st_dev), quint64(status.st_ino),
                [&](qint64, char const*, qint64 count) { heard += count; });
            EXPECT_EQ(LayerPictureFullFaultOf(QString(), path), LayerPictureFault::kNone);
            EXPECT_TRUE(LayerPictureCache::Shared().Get(path, IntRect(0, 0, 100, 100), false));
        }
        // The render decoded it (the check decodes apart, keeping nothing).
        EXPECT_EQ(decodes.Calls(), 1);
        // A piece of 64 KiB more a read for the first bytes that tell its kind.
        EXPECT_LE(heard, 4 * size + 4 * (qint64{64} << 10));
    }
}

// A file larger than any texture is refused by its size, without a pixel
// decoded: a picture followed by a gigabyte of zeros is too large.
TEST_F(LayerPictureCacheTest, AFileLargerThanAnyTextureIsRefusedByItsSize) {
    QString const path = Save("padded.png", NoisyPicture(30, 20, QImage::Format_RGB32));
    ASSERT_TRUE(LayerPictureHeaderOf(path).IsPicture());
    QFile file(path);
    ASSERT_TRUE(file.resize(qint64{1} << 30));
    velmo::test::CountedLayerReads const reads;
    EXPECT_EQ(LayerPictureHeaderOf(path).verdict, LayerPictureHeader::Verdict::kTooLarge);
    EXPECT_EQ(LayerPictureCache::Shared().Get(path, IntRect(0, 0, 10, 10), true), nullptr);
    EXPECT_EQ(reads.Calls(), 0);
}

// The kept pictures together take at most the cache's bound: the least
// lately used goes first, the one just kept stays, and a picture held again
// counts as used then.
TEST_F(LayerPictureCacheTest, KeepsWithinItsBoundTheMostLatelyUsed) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    QString paths[4];
    for (int i = 0; i < 4; ++i) {
        paths[i] =
            Save(QStringLiteral("p%1.png").arg(i), NoisyPicture(40, 25, QImage::Format_RGB32, i));
    }
    // Each held as the address space it takes.
    std::size_t const one = LayerPictureHeldBytes(IntRect(0, 0, 40, 25), 3);
    cache.SetBytesAtMost(3 * one);
    IntRect const own;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Get(paths[i], own, false));
    EXPECT_EQ(cache.Bytes(), 3 * one);
    // p0 is used again: p1 is now the least lately used.
    ASSERT_TRUE(cache.Get(paths[0], own, false));
    ASSERT_TRUE(cache.Get(paths[3], own, false));
    EXPECT_EQ(cache.Bytes(), 3 * one);
    auto const stamp = [](QString const& path) { return LayerPictureCache::StampOf(path); };
    EXPECT_TRUE(cache.Held(paths[0], stamp(paths[0]), own));
    EXPECT_FALSE(cache.Held(paths[1], stamp(paths[1]), own));
    EXPECT_TRUE(cache.Held(paths[2], stamp(paths[2]), own));
    EXPECT_TRUE(cache.Held(paths[3], stamp(paths[3]), own));
    // A picture larger than the whole bound is not kept at all.
    cache.SetBytesAtMost(one / 2);
    QString const large = Save("large.png", NoisyPicture(80, 50, QImage::Format_RGB32));
    EXPECT_TRUE(cache.Get(large, own, false));
    EXPECT_LE(cache.Bytes(), one / 2);
    cache.SetBytesAtMost(LayerPictureCache::kBytesAtMost);
}

// What the cache keeps stands reserved in the process's ledger, as bytes
// held already (told to no other program), and goes with each picture it
// drops: one found damaged, the least lately used beyond its bound, all.
TEST_F(LayerPictureCacheTest, WhatItKeepsStandsReservedInTheLedgerUntilItGoes) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    MemoryLedger& ledger = MemoryLedger::OfTheProcess();
    int const someone = 0;
    auto const reserved = [&] {
        MemoryLedger::Turn const turn(ledger, &someone);
        return std::pair(turn.Others(), turn.Held());
    };
    std::size_t const one = LayerPictureHeldBytes(IntRect(0, 0, 40, 25), 3);
    auto const reservedFor = [one](std::size_t pictures) {
        return std::pair(pictures * one, pictures * one);
    };
    QString paths[3];
    for (int i = 0; i < 3; ++i) {
        paths[i] =
            Save(QStringLiteral("p%1.png").arg(i), NoisyPicture(40, 25, QImage::Format_RGB32, i));
        ASSERT_TRUE(cache.Get(paths[i], IntRect(), false));
    }
    EXPECT_EQ(reserved(), reservedFor(3));
    EXPECT_EQ(ledger.Reserved(), 0u);
    cache.Damaged(paths[1], LayerPictureCache::StampOf(paths[1]));
    EXPECT_EQ(reserved(), reservedFor(2));
    cache.SetBytesAtMost(2 * one);
    ASSERT_TRUE(cache.Get(paths[1], IntRect(), false) == nullptr);
    QString const another = Save("q.png", NoisyPicture(40, 25, QImage::Format_RGB32, 7));
    ASSERT_TRUE(cache.Get(another, IntRect(), false));
    EXPECT_EQ(reserved(), reservedFor(2));
    EXPECT_FALSE(cache.Held(paths[0], LayerPictureCache::StampOf(paths[0]), IntRect()));
    cache.SetBytesAtMost(LayerPictureCache::kBytesAtMost);
    cache.Clear();
    EXPECT_EQ(reserved(), reservedFor(0));
}

// The ledger's room bounds what the cache keeps: where the others'
// reservations leave less room than it keeps, measured as the process's
// accounts see it (the pictures kept and the one just decoded mapped), it
// keeps less, its least lately used going first; where another holds the
// ledger's turn, it keeps nothing new rather than wait.
TEST_F(LayerPictureCacheTest, KeepsLessWhereTheLedgersRoomIsShortWithoutWaiting) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    MemoryLedger& ledger = MemoryLedger::OfTheProcess();
    static std::size_t const one = LayerPictureHeldBytes(IntRect(0, 0, 40, 25), 3);
    static std::size_t const whole = 100 * one;
    struct Accounts {
        Accounts() {
            MemoryLedger::ReadRoomWith([](int) -> std::optional<std::size_t> {
                return whole - (LayerPictureCache::Shared().Bytes() + one);
            });
        }
        ~Accounts() { MemoryLedger::ReadRoomWith(nullptr); }
    } const accounts;
    QString paths[5];
    for (int i = 0; i < 5; ++i) {
        paths[i] =
            Save(QStringLiteral("p%1.png").arg(i), NoisyPicture(40, 25, QImage::Format_RGB32, i));
    }
    auto const kept = [&] {
        std::vector<int> held;
        for (int i = 0; i < 5; ++i) {
            if (cache.Held(paths[i], LayerPictureCache::StampOf(paths[i]), IntRect())) {
                held.push_back(i);
            }
        }
        return held;
    };
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(cache.Get(paths[i], IntRect(), false));
    EXPECT_EQ(kept(), (std::vector<int>{0, 1, 2}));
    int const other = 0;
    MemoryLedger::Reservation const others =
        MemoryLedger::Turn(ledger, &other).Reserve(whole - 2 * one - one / 2);
    ASSERT_TRUE(cache.Get(paths[3], IntRect(), false));
    EXPECT_EQ(kept(), (std::vector<int>{2, 3}));

    std::promise<void> taken, done;
    std::thread turnHolder([&] {
        MemoryLedger::Turn const turn(ledger, &other);
        taken.set_value();
        done.get_future().wait();
    });
    taken.get_future().wait();
    std::future<std::shared_ptr<LayerPicture const>> got =
        std::async(std::launch::async, [&] { return cache.Get(paths[4], IntRect(), false); });
    bool const returned = velmo::test::WaitUntil(
        [&] { return got.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    done.set_value();
    turnHolder.join();
    EXPECT_TRUE(returned) << "it waited for the other's turn";
    std::shared_ptr<LayerPicture const> const fifth = got.get();
    ASSERT_TRUE(fifth);
    EXPECT_EQ(kept(), (std::vector<int>{2, 3}));

    // Decoded within the other's reservation, which counts it already: kept
    // beside the others, not counted twice.
    cache.Keep(paths[4], LayerPictureCache::StampOf(paths[4]), IntRect(), fifth, &other);
    EXPECT_EQ(kept(), (std::vector<int>{2, 3, 4}));
}

// A file written since its picture was kept is read anew, header and
// pixels, whether it kept its size or not.
TEST_F(LayerPictureCacheTest, AFileWrittenSinceIsReadAnew) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    QString const path = Save("changing.png", NoisyPicture(40, 25, QImage::Format_RGB32, 1));
    auto const first = cache.Get(path, IntRect(), false);
    ASSERT_TRUE(first);
    int const decodes = cache.Decodes();
    EXPECT_EQ(cache.Get(path, IntRect(), false), first);
    EXPECT_EQ(cache.Decodes(), decodes);
    for (QImage const& picture : {NoisyPicture(40, 25, QImage::Format_RGB32, 2),
                                  NoisyPicture(30, 50, QImage::Format_RGB32, 3)}) {
        LayerPictureCache::Stamp const before = LayerPictureCache::StampOf(path);
        // A file system whose clock is coarse sees the same time: wait for
        // the stamp to move on.
        while (LayerPictureCache::StampOf(path) == before) ASSERT_TRUE(picture.save(path));
        auto const again = cache.Get(path, IntRect(), false);
        ASSERT_TRUE(again);
        EXPECT_EQ(QSize(again->width, again->height), picture.size());
        EXPECT_EQ(Samples(*again->pixels), Samples(Whole(path)));
        EXPECT_NE(Samples(*again->pixels), Samples(*first->pixels));
    }
}

QStringList decoderLog;
void LogDecoderWords(QtMsgType, QMessageLogContext const&, QString const& message) {
    decoderLog << message;
}

// A program that reads a layer picture without having installed a decoder
// is told so at once, and its log says so where a render swallows the
// throw, rather than finding no picture in any file.
TEST_F(LayerPictureCacheTest, ReadingWithoutADecoderSaysSo) {
    QString const path = Save("any.png", NoisyPicture(4, 4, QImage::Format_RGB32));
    LayerPictureDecoder const& installed = InstalledLayerPictureDecoder();
    SetLayerPictureDecoder(nullptr);
    decoderLog.clear();
    QtMessageHandler const previous = qInstallMessageHandler(LogDecoderWords);
    EXPECT_THROW(LayerPictureCache::Shared().Header(path), std::logic_error);
    EXPECT_THROW(DecodeLayerPictureRows(path, 1, 1, {}), std::logic_error);
    qInstallMessageHandler(previous);
    EXPECT_EQ(decoderLog.size(), 2);
    for (QString const& message : decoderLog)
        EXPECT_TRUE(message.contains("No layer picture decoder"));
    SetLayerPictureDecoder(&installed);
    EXPECT_TRUE(LayerPictureCache::Shared().Header(path).header.IsPicture());
}

}  // namespace

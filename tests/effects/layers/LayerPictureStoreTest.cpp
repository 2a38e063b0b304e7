// The store of the layer pictures a render does not hold in memory: what it
// draws is what the pictures held draw, however few their rows or columns and
// whether they turn; its file has no name and goes with it; and a render
// whose store (or a decoder's scratch file) cannot be written, or whose
// picture changed while it was read, ends with words that say so; memory
// short is told as such.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureDecoding.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFixture.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "imaging/budget/DiscBudget.h"
#include "platform/DiscRoom.h"
#include "platform/ScratchFile.h"
#include "support/MountedFolder.h"
#include "support/NoisyPicture.h"
#include "support/OpenedFiles.h"
#include "support/PictureKinds.h"
#include "support/ProgramsPeer.h"
#include "support/ReadInARender.h"

namespace {

using imaging_test::FloatBits;
using imaging_test::Samples;
using velmo::test::NoisyPicture;
using velmo::test::PictureKind;
using velmo::test::WritePicture;
using velmo::test::WriteTurnedJpeg;

class LayerPictureStoreTest : public LayerPictureFixture {
protected:
    // A list of layers naming the pictures, the blend modes taking turns,
    // every other layer kept from turning.
    static MultipleLayers ListOf(std::vector<QString> const& paths) {
        MultipleLayers list;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
            layer.SetVisible(true);
            layer.SetFilename(paths[i]);
            layer.SetBlendMode(int(i % 4));
            layer.SetOpacity(0.7f);
            layer.SetResizeMode(i % 2 == 0 ? SingleLayer::kUnconstrained : SingleLayer::kNoRotate);
        }
        return list;
    }

    // The list drawn over area, a band of `rows` rows at a time.
    static std::vector<std::uint32_t> Drawn(MultipleLayers const& list, IntRect const& area,
                                            int rows) {
        auto image = imaging_test::PatternImage<float>(imaging_test::Rgb(), area);
        for (int top = area.top; top < area.bottom; top += rows) {
            Image<float> band(
                image, IntRect(area.left, top, area.right, std::min(area.bottom, top + rows)));
            list.Composite(area, band);
        }
        return FloatBits(Samples(image));
    }
};

// Pictures of one and two rows or columns, drawn far larger than they are,
// turned and not, large ones drawn smaller, and long ones drawn shorter one
// way and longer the other, come out of the store as they are drawn held,
// whatever bands the image is cut in.
TEST_F(LayerPictureStoreTest, PicturesOfFewRowsOrColumnsDrawFromTheStoreAsHeld) {
    std::vector<QString> paths;
    for (QSize const size :
         {QSize(1, 1), QSize(7, 1), QSize(1, 2), QSize(9, 2), QSize(2, 9), QSize(1, 13),
          QSize(300, 170), QSize(170, 300), QSize(1000, 40), QSize(40, 1000)}) {
        paths.push_back(Save(QStringLiteral("p%1x%2.png").arg(size.width()).arg(size.height()),
                             NoisyPicture(size.width(), size.height(), QImage::Format_ARGB32,
                                          size.width() * 7 + size.height())));
    }
    IntRect const area(0, 0, 200, 120);
    MultipleLayers held = ListOf(paths);
    ReadLayerPictures({&held}, area);
    LayerPictureCache::Shared().Clear();
    auto const store = std::make_shared<LayerPictureStore>(root.filePath("cache"));
    LayerPictureRoom const room{store};
    MultipleLayers stored = ListOf(paths);
    velmo::test::ReadInARender({&stored}, area, room, velmo::test::kEveryPictureStored, 3);
    for (int i = 0; i < stored.Count(); ++i) {
        ASSERT_TRUE(stored.GetLayer(i)->IsLoaded());
        EXPECT_TRUE(stored.GetLayer(i)->GetPicture()->IsStored()) << i;
    }
    EXPECT_GT(store->Bytes(), 0);
    std::vector<std::uint32_t> const expected = Drawn(held, area, 120);
    EXPECT_EQ(Drawn(held, area, 16), expected);
    for (int rows : {1, 2, 16, 120}) EXPECT_EQ(Drawn(stored, area, rows), expected) << rows;
}

// The store's file has no name in its folder while the render holds it,
// and is closed when the render lets go of it.
TEST_F(LayerPictureStoreTest, TheStoresFileHasNoNameAndGoesWithIt) {
    QString const folder = root.filePath("cache");
    {
        LayerPictureStore store(folder);
        LayerPictureStore::Writer writer(store, IntRect(0, 0, 5, 3),
                                         PixelOrganization(kColorSpaceRGB, 3, false), false);
        unsigned char const row[15] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
        for (int y = 0; y < 3; ++y) writer.Push(row);
        LayerPictureStore::Place const place = writer.Finish();
        EXPECT_EQ(Samples(store.Read(place, IntRect(1, 2, 4, 3))),
                  (std::vector<unsigned char>{4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
        EXPECT_EQ(velmo::test::FilesOpenIn(folder), 1);
    }
    EXPECT_EQ(velmo::test::FilesOpenIn(folder), 0);
}

// A store whose folder cannot be made ends the render with words naming
// the folder.
TEST_F(LayerPictureStoreTest, AStoreThatCannotBeWrittenEndsTheRenderNamingItsFolder) {
    QString const path = Save("p.png", NoisyPicture(60, 40, QImage::Format_RGB32));
    QFile blocker(root.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    QString const folder = root.filePath("blocker/cache");
    LayerPictureRoom const room{std::make_shared<LayerPictureStore>(folder)};
    MultipleLayers list = ListOf({path});
    try {
        velmo::test::ReadInARender({&list}, IntRect(0, 0, 30, 20), room,
                                   velmo::test::kEveryPictureStored);
        FAIL() << "the render went on";
    } catch (RenderFailure const& failure) {
        EXPECT_TRUE(failure.Words().contains(folder)) << failure.Words().toStdString();
    }
}

// What a decoder holds whole and keeps aside (a progressive JPEG's blocks,
// an interlaced PNG's samples, a picture its file turns a half or a
// quarter) in a scratch file that cannot be made or written ends the render
// as the store's own failure does, with its folder and the system's reason:
// never told as memory short. The folder cannot be made for a file in its
// way or on a read-only disc, and a full disc takes no more.
TEST_F(LayerPictureStoreTest, ADecodersScratchFileThatFailsEndsTheRenderNamingItsFolder) {
    // Large enough that a progressive JPEG's blocks do not fit in the
    // decoder's window onto them, smooth so that its files stay small.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x / 7, y / 5, x ^ y));
    }
    struct Road {
        char const* what;
        QString path;
    };
    std::vector<Road> roads{
        {"progressive JPEG", root.filePath("progressive.jpg")},
        {"interlaced PNG", root.filePath("interlaced.png")},
        {"turned a half", root.filePath("half.jpg")},
        {"turned a quarter", root.filePath("quarter.jpg")},
    };
    ASSERT_TRUE(WritePicture(roads[0].path, PictureKind::kProgressiveJpeg, picture));
    ASSERT_TRUE(WritePicture(roads[1].path, PictureKind::kInterlacedPng, picture));
    ASSERT_TRUE(WriteTurnedJpeg(roads[2].path, picture, 3));
    ASSERT_TRUE(WriteTurnedJpeg(roads[3].path, picture, 6));
    struct Cause {
        char const* what;
        QString folder;
        QString reason;
    };
    QFile blocker(root.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    std::vector<Cause> causes{{"a file in the way", root.filePath("blocker/cache"),
                               "Not a directory: " + root.filePath("blocker")}};
    velmo::test::MountedFolder const readOnly(root.filePath("read-only"), true);
    if (readOnly.Mounted()) {
        causes.push_back(
            {"a read-only disc", root.filePath("read-only/cache"), "Read-only file system"});
    }
    velmo::test::MountedFolder const full(root.filePath("full"), false, 64);
    if (full.Mounted()) {
        causes.push_back({"a full disc", root.filePath("full"), "No space left on device"});
    }
    for (Road const& road : roads) {
        AllowChosenLayerPicture(road.path);
        LayerPictureHeader const header = LayerPictureHeaderOf(road.path);
        ASSERT_TRUE(header.IsPicture()) << road.what;
        ASSERT_TRUE(header.shape.HoldsAside()) << road.what;
        for (Cause const& cause : causes) {
            SCOPED_TRACE(testing::Message() << road.what << ", " << cause.what);
            try {
                platform::ScratchFile file(cause.folder);
                DecodeDrawnPicture(road.path, header.shape, IntRect(), {nullptr, false, &file}, {});
                ADD_FAILURE() << "the decode went on";
            } catch (RenderFailure const& failure) {
                EXPECT_EQ(failure.Words().toStdString(),
                          LayerPictureStoreFailedText(cause.folder, cause.reason).toStdString());
            } catch (std::bad_alloc const&) {
                ADD_FAILURE() << "told as memory short";
            }
        }
    }
}

// What a decoder keeps aside (a progressive JPEG's blocks, an interlaced
// PNG's samples, a picture its file turns a quarter) lies in the room its
// promise took on the disc at once: the disc holds it once, never the room
// and a file beside it (on a memory disc of 64 MiB, told large).
TEST_F(LayerPictureStoreTest, WhatADecoderKeepsAsideLiesInTheRoomItsPromiseTook) {
    QImage const picture = NoisyPicture(1600, 1200, QImage::Format_RGB32);
    QString const folder = root.filePath("cache");
    velmo::test::MountedFolder const disc(folder, false, 64 << 10);
    if (!disc.Mounted()) GTEST_SKIP() << "no memory disc can be mounted here";
    LayerPictureStore const store(folder, [](QString const&) {
        return std::optional(platform::DiscReading{qulonglong{4} << 30, 1});
    });
    qint64 const free = velmo::test::FreeOn(folder);
    QString const progressive = root.filePath("progressive.jpg");
    QString const interlaced = root.filePath("interlaced.png");
    QString const quarter = root.filePath("quarter.jpg");
    ASSERT_TRUE(WritePicture(progressive, PictureKind::kProgressiveJpeg, picture));
    ASSERT_TRUE(WritePicture(interlaced, PictureKind::kInterlacedPng, picture));
    ASSERT_TRUE(WriteTurnedJpeg(quarter, picture, 6));
    for (QString const& path : {progressive, interlaced, quarter}) {
        SCOPED_TRACE(path.toStdString());
        AllowChosenLayerPicture(path);
        LayerPictureShape const shape = LayerPictureHeaderOf(path).shape;
        QSize const decoded = LayerPictureDecodedSize(shape, shape.width, shape.height);
        qint64 const promised =
            qint64(shape.BytesToDecode(decoded) - shape.BytesToDecode(decoded, true));
        ASSERT_GT(promised, 0);
        std::unique_ptr<LayerPictureStore::AsideRoom> const aside = store.PromiseAside(promised);
        ASSERT_NE(aside, nullptr);
        qint64 const taken = velmo::test::FreeOn(folder);
        EXPECT_GE(free - taken, promised) << "not taken at its promise";
        qint64 least = taken;
        EXPECT_NE(DecodeDrawnPicture(
                      path, shape, IntRect(), {nullptr, false, &aside->File()},
                      [&](double) { least = std::min(least, velmo::test::FreeOn(folder)); }),
                  nullptr);
        EXPECT_EQ(least, taken) << "written beside its room";
    }
    EXPECT_EQ(velmo::test::FreeOn(folder), free);
}

// Where the environment names no cache folder (no HOME, or HOME the root
// folder, and no XDG_CACHE_HOME), the words say which variables to set,
// rather than naming an empty folder and a missing file.
TEST_F(LayerPictureStoreTest, WithoutACacheFolderTheWordsSayWhatToSet) {
    struct Case {
        std::optional<QByteArray> home;
        char const* shown;
    };
    for (Case const& c : {Case{std::nullopt, "not set"}, Case{QByteArray("/"), "\"/\""}}) {
        SCOPED_TRACE(c.shown);
        framework_test::ScopedEnvironment const cache("XDG_CACHE_HOME", std::nullopt);
        framework_test::ScopedEnvironment const home("HOME", c.home);
        LayerPictureStore store;
        try {
            LayerPictureStore::Writer writer(store, IntRect(0, 0, 5, 3),
                                             PixelOrganization(kColorSpaceRGB, 3, false), false);
            ADD_FAILURE() << "the store was written";
        } catch (RenderFailure const& failure) {
            EXPECT_EQ(failure.Words(),
                      QString("the layer pictures that do not fit in memory have no folder to be "
                              "written to: neither XDG_CACHE_HOME (not set) nor HOME (%1) names "
                              "one; set either to a folder of yours, by its full path and other "
                              "than the root folder")
                          .arg(c.shown));
        }
    }
}

// A store writes no more of its disc than the room it leaves the system and
// the user: the picture past it is refused before a row of it is written,
// and the render reading it ends with words naming the disc's folder. The
// disc is made up: the bytes it keeps free and 40000, less what the store
// wrote.
TEST_F(LayerPictureStoreTest, AStoreRefusesAPicturePastItsDiscsRoomNamingTheDisc) {
    QString const folder = root.filePath("cache");
    LayerPictureStore const* written = nullptr;
    auto const store = std::make_shared<LayerPictureStore>(folder, [&](QString const& at) {
        EXPECT_EQ(at, folder);
        qint64 const free = DiscBudget::kKeptFree + 40000 - written->Bytes();
        return std::optional(platform::DiscReading{static_cast<unsigned long long>(free), 1});
    });
    written = store.get();
    EXPECT_EQ(store->RoomOnDisc(), 40000);
    // Two pictures of 18000 bytes fit; a third does not.
    std::vector<QString> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(
            Save(QStringLiteral("p%1.png").arg(i), NoisyPicture(100, 60, QImage::Format_RGB32, i)));
    }
    LayerPictureRoom const room{store};
    MultipleLayers fits = ListOf({paths[0], paths[1]});
    velmo::test::ReadInARender({&fits}, IntRect(0, 0, 100, 60), room,
                               velmo::test::kEveryPictureStored);
    EXPECT_EQ(store->Bytes(), 36000);
    EXPECT_EQ(store->RoomOnDisc(), 4000);
    MultipleLayers past = ListOf({paths[2]});
    try {
        velmo::test::ReadInARender({&past}, IntRect(0, 0, 100, 60), room,
                                   velmo::test::kEveryPictureStored);
        ADD_FAILURE() << "the render went on";
    } catch (RenderFailure const& failure) {
        EXPECT_TRUE(failure.Words().contains(folder)) << failure.Words().toStdString();
        EXPECT_TRUE(failure.Words().contains("disc")) << failure.Words().toStdString();
    }
    EXPECT_EQ(store->Bytes(), 36000);
    EXPECT_EQ(store->RoomOnDisc(), 4000);
    // Its pictures drawn, the store writes nothing more.
    EXPECT_EQ(Drawn(fits, IntRect(0, 0, 100, 60), 16).size(), 100u * 60u * 3u);
}

// The room a store may take of its disc: at most half of what the disc would
// have free without the program's stores, never the last DiscBudget::kKeptFree
// bytes, from what statvfs tells of the folder's disc (of the nearest folder
// above it where it is not made yet); unknown where the system cannot tell.
TEST_F(LayerPictureStoreTest, TheRoomOnDiscIsAShareOfWhatTheDiscHasFree) {
    constexpr qint64 kKept = DiscBudget::kKeptFree;
    struct Case {
        qint64 available;
        qint64 room;
    };
    for (Case const c : {Case{0, 0}, Case{kKept / 2, 0}, Case{kKept, 0}, Case{kKept + 1000, 1000},
                         Case{3 * kKept, 3 * kKept / 2}, Case{200 * kKept, 100 * kKept}}) {
        EXPECT_EQ(DiscBudget::RoomWithin(c.available), c.room) << c.available;
        LayerPictureStore const store(root.filePath("cache"), [&](QString const&) {
            return std::optional(
                platform::DiscReading{static_cast<unsigned long long>(c.available / 8), 8});
        });
        EXPECT_EQ(store.RoomOnDisc(), c.room) << c.available;
    }
    EXPECT_EQ((platform::DiscReading{1000, 4096}.AvailableBytes()), 4096000);
    EXPECT_EQ((platform::DiscReading{~0ull, 4096}.AvailableBytes()),
              std::numeric_limits<qint64>::max());
    LayerPictureStore const unknown(root.filePath("cache"), [](QString const&) {
        return std::optional<platform::DiscReading>();
    });
    EXPECT_EQ(unknown.RoomOnDisc(), std::nullopt);
    // The system's reading of this disc, for a folder not made yet.
    std::optional<platform::DiscReading> const disc = platform::ReadDisc(root.path());
    ASSERT_TRUE(disc);
    ASSERT_TRUE(platform::ReadDisc(root.filePath("not/made/yet")));
    EXPECT_EQ(platform::ReadDisc(root.filePath("not/made/yet"))->blockSize, disc->blockSize);
    EXPECT_FALSE(platform::ReadDisc(QString()));
    EXPECT_FALSE(platform::ReadDisc(QStringLiteral("relative/folder")));
    std::optional<qint64> const room =
        LayerPictureStore(root.filePath("not/made/yet")).RoomOnDisc();
    ASSERT_TRUE(room);
    // Other programs write on this disc meanwhile.
    EXPECT_LE(*room, DiscBudget::RoomWithin(disc->AvailableBytes()) + (qint64{1} << 30));
}

// A file written while its picture is decoded ends that render with words
// naming it, and is not taken for damaged: the next read finds the file as
// it is now.
TEST_F(LayerPictureStoreTest, AFileChangedWhileItIsReadEndsTheRenderAndIsReadAgainNextTime) {
    static QString changing;
    changing = Save("changing.png", NoisyPicture(60, 40, QImage::Format_RGB32, 1));
    static LayerPictureDecoder const* host = &InstalledLayerPictureDecoder();
    // The host's decoder, but the file is written anew half-way through.
    static LayerPictureDecoder const rewriting{
        host->header,
        [](QString const& path, int w, int h, LayerPictureRows const& rows) {
            int given = 0;
            LayerPictureRows cut = rows;
            cut.row = [&](unsigned char const* row) {
                if (++given == 20) {
                    QFile file(path);
                    EXPECT_TRUE(file.open(QIODevice::Append));
                    file.write("later", 5);
                    throw std::runtime_error("half-way");
                }
                rows.row(row);
            };
            try {
                return host->decode(path, w, h, cut);
            } catch (std::runtime_error const&) {
                return false;
            }
        },
        host->limits};
    SetLayerPictureDecoder(&rewriting);
    LayerPictureRoom const room{std::make_shared<LayerPictureStore>(root.filePath("cache"))};
    MultipleLayers list = ListOf({changing});
    try {
        velmo::test::ReadInARender({&list}, IntRect(0, 0, 30, 20), room,
                                   velmo::test::kEveryPictureStored);
        ADD_FAILURE() << "the render went on";
    } catch (RenderFailure const& failure) {
        EXPECT_TRUE(failure.Words().contains(changing)) << failure.Words().toStdString();
        EXPECT_TRUE(failure.Words().contains("changed")) << failure.Words().toStdString();
    }
    SetLayerPictureDecoder(host);
    EXPECT_TRUE(LayerPictureCache::Shared().Header(changing).header.IsPicture());
    MultipleLayers again = ListOf({changing});
    velmo::test::ReadInARender({&again}, IntRect(0, 0, 30, 20), room,
                               velmo::test::kEveryPictureStored);
    EXPECT_TRUE(again.GetLayer(0)->IsLoaded());
}

// Memory short while a picture decodes ends the render as memory short,
// inside a render or out: never as a damaged picture, never with the
// picture left out and success told, and the next read finds it.
TEST_F(LayerPictureStoreTest, MemoryShortWhileAPictureDecodesEndsTheReadAsSuch) {
    QString const path = Save("p.png", NoisyPicture(60, 40, QImage::Format_RGB32));
    static LayerPictureDecoder const* host = &InstalledLayerPictureDecoder();
    static LayerPictureDecoder const starved{
        host->header,
        [](QString const&, int, int, LayerPictureRows const&) -> bool { throw std::bad_alloc(); },
        host->limits};
    SetLayerPictureDecoder(&starved);
    LayerPictureRoom const room{std::make_shared<LayerPictureStore>(root.filePath("cache"))};
    MultipleLayers inRender = ListOf({path});
    EXPECT_THROW(velmo::test::ReadInARender({&inRender}, IntRect(0, 0, 30, 20), room,
                                            velmo::test::kEveryPictureStored, 2),
                 std::bad_alloc);
    MultipleLayers outside = ListOf({path});
    EXPECT_THROW(outside.ReadImages(), std::bad_alloc);
    SetLayerPictureDecoder(host);
    MultipleLayers again = ListOf({path});
    velmo::test::ReadInARender({&again}, IntRect(0, 0, 30, 20), room,
                               velmo::test::kEveryPictureStored, 2);
    EXPECT_TRUE(again.GetLayer(0)->IsLoaded());
}

// A file replaced by a smaller picture between the look at its header and
// its decoding is not drawn by the size its header gave: the render ends
// with words saying it changed, whether the picture is held or stored (by
// columns, as it turns).
TEST_F(LayerPictureStoreTest, AFileReplacedByASmallerPictureBeforeItIsDecodedEndsTheRender) {
    static QString replacing;
    static QString smaller;
    static LayerPictureDecoder const* host = &InstalledLayerPictureDecoder();
    // The host's decoder, but the file is replaced first.
    static LayerPictureDecoder const replaced{
        host->header,
        [](QString const& path, int w, int h, LayerPictureRows const& rows) {
            if (path == replacing) {
                QFile::remove(path);
                EXPECT_TRUE(QFile::copy(smaller, path));
            }
            return host->decode(path, w, h, rows);
        },
        host->limits};
    // Drawn over a landscape area larger than it is: held at its own size,
    // and turned.
    IntRect const area(0, 0, 400, 300);
    for (int const stored : {velmo::test::kEveryPictureStored, 0}) {
        SCOPED_TRACE(stored == 0 ? "held" : "stored");
        LayerPictureCache::Shared().Clear();
        replacing = Save("replaced.png", NoisyPicture(200, 300, QImage::Format_RGB32, 1));
        smaller = Save("smaller.png", NoisyPicture(70, 100, QImage::Format_RGB32, 2));
        ASSERT_TRUE(LayerPictureCache::Shared().Header(replacing).header.IsPicture());
        SetLayerPictureDecoder(&replaced);
        LayerPictureRoom const room{std::make_shared<LayerPictureStore>(root.filePath("cache"))};
        MultipleLayers list = ListOf({replacing});
        try {
            velmo::test::ReadInARender({&list}, area, room, stored);
            ADD_FAILURE() << "the render went on";
            Drawn(list, area, 300);
        } catch (RenderFailure const& failure) {
            EXPECT_TRUE(failure.Words().contains(replacing)) << failure.Words().toStdString();
            EXPECT_TRUE(failure.Words().contains("changed")) << failure.Words().toStdString();
        }
        SetLayerPictureDecoder(host);
    }
}

}  // namespace

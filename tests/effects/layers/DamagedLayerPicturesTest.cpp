// A picture that cannot be drawn as it is never is: one damaged ends every
// render that names it until its file changes, unless the user went on
// without it; one written while it is read ends the render as changed, and
// one that is no picture or no file where it was one when last read, as no
// picture now; a file replaced keeping its size and times is read anew; and
// whoever drew a picture hears that its file was written since.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureChanges.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFixture.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "effects/layers/MultipleLayers.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/ReadInARender.h"
#include "support/RowHookedLayerDecoder.h"

namespace {

using imaging_test::Samples;
using velmo::test::NoisyPicture;

class DamagedLayerPictures : public LayerPictureFixture {
protected:
    void TearDown() override {
        SetLayerPictureDecoder(host);
        LayerPictureFixture::TearDown();
    }

    static MultipleLayers ListOf(QString const& path, int layers = 1) {
        MultipleLayers list;
        for (int i = 0; i < layers; ++i) {
            SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
            layer.SetVisible(true);
            layer.SetFilename(path);
        }
        return list;
    }

    // The words a render reading the list over area ends with; empty where
    // it goes on.
    static std::string EndsWith(MultipleLayers& list, IntRect const& area,
                                LayerPictureRoom const& room, int stored = 0) {
        changingFile.clear();
        try {
            velmo::test::ReadInARender({&list}, area, room, stored, 2);
        } catch (RenderFailure const& failure) {
            changingFile = failure.ChangingFile();
            return failure.Words().toStdString();
        }
        return {};
    }
    // The file whose writing the last render EndsWith ran ended for, as the
    // failure names it: one that lasts names none.
    static inline QString changingFile;

    LayerPictureRoom Room() {
        return {std::make_shared<LayerPictureStore>(root.filePath("cache"))};
    }

    QString Cut(QString const& name, QImage const& picture, double kept) {
        QString const path = Save(name, picture);
        QFile file(path);
        EXPECT_TRUE(file.resize(qint64(double(file.size()) * kept)));
        return path;
    }

    static inline LayerPictureDecoder const* host = &InstalledLayerPictureDecoder();
};

// Three renders naming a damaged picture, each at once after the first:
// every one ends naming it, whether a render holds the picture or stores it,
// and for a progressive JPEG as for a baseline one; outside a render its
// layers are left a placeholder.
TEST_F(DamagedLayerPictures, EveryRenderNamingADamagedPictureEndsNamingIt) {
    QString const progressive = root.filePath("progressive.jpg");
    QImageWriter writer(progressive);
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(NoisyPicture(400, 300, QImage::Format_RGB32, 3)));
    QFile cut(progressive);
    ASSERT_TRUE(cut.resize(cut.size() * 3 / 5));
    AllowChosenLayerPicture(progressive);
    struct Road {
        char const* name;
        QString path;
        int stored;
    };
    for (Road const& road :
         {Road{"held", Cut("cut.jpg", NoisyPicture(400, 300, QImage::Format_RGB32, 1), 0.6), 0},
          Road{"stored", Cut("cut.png", NoisyPicture(400, 300, QImage::Format_RGB32, 2), 0.6),
               velmo::test::kEveryPictureStored},
          Road{"progressive", progressive, 0}}) {
        SCOPED_TRACE(road.name);
        LayerPictureCache::Shared().Clear();
        LayerPictureRoom const room = Room();
        for (int render = 0; render < 3; ++render) {
            MultipleLayers list = ListOf(road.path, 2);
            EXPECT_EQ(EndsWith(list, IntRect(0, 0, 200, 150), room, road.stored),
                      LayerPictureDamagedText(road.path).toStdString())
                << render;
            EXPECT_EQ(changingFile, QString());
        }
        MultipleLayers outside = ListOf(road.path);
        outside.ReadImages();
        EXPECT_FALSE(outside.GetLayer(0)->IsLoaded());
        EXPECT_FALSE(outside.GetLayer(0)->IsVisible());
    }
}

// Where the user went on without a damaged picture the box before a batch
// named, the renders of the batch leave it out; once the batch is over, or
// its file has been written since, it ends a render again.
TEST_F(DamagedLayerPictures, GoingOnWithoutADamagedPictureLeavesItOutOfTheBatch) {
    QString const path = Cut("cut.jpg", NoisyPicture(400, 300, QImage::Format_RGB32), 0.6);
    LayerPictureRoom const room = Room();
    IntRect const area(0, 0, 200, 150);
    for (bool const knownDamaged : {false, true}) {
        SCOPED_TRACE(knownDamaged ? "known damaged" : "found damaged");
        LayerPictureCache::Shared().Clear();
        if (knownDamaged) {
            MultipleLayers first = ListOf(path);
            ASSERT_FALSE(EndsWith(first, area, room).empty());
        }
        {
            GoingOnWithout const leftOut({{path, LayerPictureCache::StampOf(path)}});
            for (int render = 0; render < 2; ++render) {
                MultipleLayers list = ListOf(path);
                EXPECT_EQ(EndsWith(list, area, room), "");
                EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
            }
        }
        MultipleLayers after = ListOf(path);
        EXPECT_EQ(EndsWith(after, area, room), LayerPictureDamagedText(path).toStdString());
    }
    GoingOnWithout const leftOut({{path, LayerPictureCache::StampOf(path)}});
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() - 100));
    MultipleLayers written = ListOf(path);
    EXPECT_EQ(EndsWith(written, area, room), LayerPictureDamagedText(path).toStdString());
}

// A picture rewritten in place (as `dd conv=notrunc` writes) while it is
// decoded would be drawn torn: the rows read before by the old header and
// tables, the rest from the new data. It is not drawn, whatever reads its
// kind: a render ends told it changed, a read outside one leaves its layers
// a placeholder, and the next read draws the file as it is now.
TEST_F(DamagedLayerPictures, APictureRewrittenWhileItIsDecodedIsNotDrawn) {
    using velmo::test::PictureKind;
    IntRect const area(0, 0, 300, 200);
    struct Rewritten {
        PictureKind kind;
        // An icon has at most 256 pixels a side, an XPM so many colours.
        QSize size;
    };
    for (Rewritten const& kind :
         {Rewritten{PictureKind::kJpeg, {1200, 800}}, Rewritten{PictureKind::kBmp, {1200, 800}},
          Rewritten{PictureKind::kGif, {1200, 800}},
          Rewritten{PictureKind::kInterlacedGif, {1200, 800}},
          Rewritten{PictureKind::kPgm, {1200, 800}}, Rewritten{PictureKind::kPpm, {1200, 800}},
          Rewritten{PictureKind::kXpm, {160, 120}}, Rewritten{PictureKind::kIcon, {160, 120}}}) {
        SCOPED_TRACE(velmo::test::NameOf(kind.kind));
        LayerPictureCache::Shared().Clear();
        auto const write = [&](QString const& name, unsigned seed) {
            QString const path = root.filePath(name + '.' + velmo::test::SuffixOf(kind.kind));
            EXPECT_TRUE(velmo::test::WritePicture(
                path, kind.kind,
                NoisyPicture(kind.size.width(), kind.size.height(), QImage::Format_RGB32, seed)));
            AllowChosenLayerPicture(path);
            return path;
        };
        // Another picture of the same size: the same headers and tables, the
        // data of other pixels.
        QString const other = write("other", 8);
        QFile otherFile(other);
        ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
        QByteArray const written = otherFile.readAll();
        for (bool const inRender : {true, false}) {
            SCOPED_TRACE(inRender ? "in a render" : "outside");
            QString const rewritten = write("rewritten", 7);
            MultipleLayers list = ListOf(rewritten);
            {
                velmo::test::RowHookedLayerDecoder const writing([&](QString const& path, int row) {
                    if (row != 10 || path != rewritten) return;
                    QFile file(path);
                    EXPECT_TRUE(file.open(QIODevice::ReadWrite));
                    file.write(written);
                });
                if (inRender) {
                    EXPECT_EQ(EndsWith(list, area, Room()),
                              LayerPictureChangedText(rewritten).toStdString());
                    EXPECT_EQ(changingFile, rewritten);
                } else {
                    list.ReadImages();
                    EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
                }
            }
            MultipleLayers again = ListOf(rewritten);
            EXPECT_EQ(EndsWith(again, area, Room()), "");
            ASSERT_TRUE(again.GetLayer(0)->IsLoaded());
            MultipleLayers drawnOther = ListOf(other);
            ReadLayerPictures({&drawnOther}, area);
            EXPECT_EQ(Samples(*again.GetLayer(0)->GetPicture()->pixels),
                      Samples(*drawnOther.GetLayer(0)->GetPicture()->pixels));
        }
    }
}

// A file that is no picture, or no file, where it was one when last read is
// being written (an editor's save in place, truncating it and writing over a
// second, or one that deletes it first): a render that finds it so ends told
// that, rather than leave its layers out, until the file is written again,
// and one that finds it written while its header is read ends told it
// changed meanwhile. A layer outside a render is left a placeholder, and a
// file missing from the start leaves its layers out.
TEST_F(DamagedLayerPictures, AFileThatIsNoPictureWhereItWasOneIsToldChanged) {
    IntRect const area(0, 0, 200, 150);
    LayerPictureRoom const room = Room();
    QString const path = root.filePath("saved.jpg");
    struct Undone {
        char const* name;
        std::function<bool()> undo;
    };
    for (Undone const& undone : {Undone{"cut to nothing", [&] { return QFile(path).resize(0); }},
                                 Undone{"junk written over",
                                        [&] {
                                            QFile file(path);
                                            return file.open(QIODevice::WriteOnly) &&
                                                   file.write("junk") == 4;
                                        }},
                                 Undone{"deleted", [&] { return QFile::remove(path); }}}) {
        SCOPED_TRACE(undone.name);
        Save("saved.jpg", NoisyPicture(400, 300, QImage::Format_RGB32));
        MultipleLayers first = ListOf(path);
        ASSERT_EQ(EndsWith(first, area, room), "");
        ASSERT_TRUE(undone.undo());
        // Its pixels counted first, as the set-up of a render does.
        for (int render = 0; render < 2; ++render) {
            MultipleLayers truncated = ListOf(path);
            EXPECT_EQ(LayerPixelsToRead({{&truncated, truncated.GetValueAsText()}}, area), 0.0);
            EXPECT_EQ(EndsWith(truncated, area, room), LayerPictureNoLongerText(path).toStdString())
                << render;
            EXPECT_EQ(changingFile, path);
        }
        MultipleLayers outside = ListOf(path);
        outside.ReadImages();
        EXPECT_FALSE(outside.GetLayer(0)->IsLoaded());
        Save("saved.jpg", NoisyPicture(400, 300, QImage::Format_RGB32, 2));
        MultipleLayers saved = ListOf(path);
        EXPECT_EQ(EndsWith(saved, area, room), "");
        EXPECT_TRUE(saved.GetLayer(0)->IsLoaded());
    }
    MultipleLayers missing = ListOf(root.filePath("missing.jpg"));
    EXPECT_EQ(EndsWith(missing, area, room), "");
    EXPECT_FALSE(missing.GetLayer(0)->IsLoaded());

    // Written while its header is read: never read before.
    static QString saving;
    saving = root.filePath("saving.jpg");
    static LayerPictureDecoder const writing{
        [](QString const& path) {
            if (path == saving) {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("\xff\xd8\xff", 3);
            }
            return host->header(path);
        },
        host->decode, host->limits};
    Save("saving.jpg", NoisyPicture(400, 300, QImage::Format_RGB32));
    LayerPictureCache::Shared().Clear();
    SetLayerPictureDecoder(&writing);
    MultipleLayers caught = ListOf(saving);
    EXPECT_EQ(EndsWith(caught, area, room), LayerPictureChangedText(saving).toStdString());
    EXPECT_EQ(changingFile, saving);
}

// The changes are told from the application's thread, whichever thread
// asked for them first (a pool thread, which ends).
TEST(LayerPictureChanges, LiveOnTheApplicationsThread) {
    std::unique_ptr<QThread> const pool(QThread::create([] { LayerPictureChanges::Shared(); }));
    pool->start();
    ASSERT_TRUE(pool->wait(QDeadlineTimer(60'000)));
    EXPECT_EQ(LayerPictureChanges::Shared().thread(), QCoreApplication::instance()->thread());
}

// A picture put in place of another by a rename (as cp -p, rsync -t, tar and
// unzip do) or written over in place, keeping its size and the time it was
// written, is another file: it is read anew, and whoever drew the old one
// hears of it.
TEST_F(DamagedLayerPictures, AFileReplacedKeepingItsSizeAndTimeIsReadAnew) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    QStringList told;
    QObject hearing;
    QObject::connect(&LayerPictureChanges::Shared(), &LayerPictureChanges::Changed, &hearing,
                     [&](QString const& path) { told << path; });
    // BMPs of one size have one length.
    QString const path = Save("kept.bmp", NoisyPicture(40, 25, QImage::Format_RGB32, 1));
    struct stat original {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &original), 0);
    timespec const times[2] = {original.st_atim, original.st_mtim};
    auto const keepTimes = [&](QString const& file) {
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), times, 0), 0);
    };
    auto const first = cache.Get(path, IntRect(), false);
    ASSERT_TRUE(first);
    enum class How { kRenamed, kInPlace };
    int seed = 2;
    for (How const how : {How::kRenamed, How::kInPlace}) {
        SCOPED_TRACE(how == How::kRenamed ? "renamed" : "in place");
        told.clear();
        QImage const picture = NoisyPicture(40, 25, QImage::Format_RGB32, seed++);
        if (how == How::kRenamed) {
            QString const beside = root.filePath("beside.bmp");
            ASSERT_TRUE(picture.save(beside));
            keepTimes(beside);
            ASSERT_EQ(::rename(QFile::encodeName(beside).constData(),
                               QFile::encodeName(path).constData()),
                      0);
        } else {
            ASSERT_TRUE(picture.save(path));
            keepTimes(path);
        }
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &now), 0);
        ASSERT_EQ(now.st_size, original.st_size);
        ASSERT_EQ(now.st_mtim.tv_sec, original.st_mtim.tv_sec);
        ASSERT_EQ(now.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
        auto const again = cache.Get(path, IntRect(), false);
        ASSERT_TRUE(again);
        EXPECT_NE(Samples(*again->pixels), Samples(*first->pixels));
        MultipleLayers drawn = ListOf(path);
        drawn.ReadImages();
        EXPECT_EQ(Samples(*drawn.GetLayer(0)->GetPicture()->pixels), Samples(*again->pixels));
        EXPECT_EQ(told, QStringList{path});
    }
}

}  // namespace

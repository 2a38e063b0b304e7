// A file system whose stamps hold whole seconds (ext4 of 128-byte inodes,
// FAT, many shares), or whose clock moves in ticks, keeps a file's stamp
// through a rewrite within one grain of its last change. A read begun within
// that grain is racy: what it found is drawn, kept or remembered only once
// the file, read again after the grain, holds what was read. Here the test's
// stamps stand in for such a file system: they hold still while the content
// changes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFixture.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureRace.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "platform/RegularFile.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/ReadInARender.h"

namespace {

using imaging_test::Samples;
using velmo::test::NoisyPicture;

constexpr qint64 kSecond = 1'000'000'000;

// While it lives, the file system is one whose clock stands still where the
// test sets it, and whose stamps of the files it holds stay as they were
// held: written or not since, each keeps its size, device and inode as they
// are, and the time it was written and its status changed as held. A file
// it holds may be told to lie on another device (a file system mounted over
// its folder).
class StillFileSystem {
public:
    StillFileSystem() {
        LayerPictureCache::ReadStampsWith(&Read);
        ReadFileClockWith(&Now);
    }
    ~StillFileSystem() {
        ReadFileClockWith(nullptr);
        LayerPictureCache::ReadStampsWith(nullptr);
        std::lock_guard const held(Lock());
        Held().clear();
        Remounted().clear();
    }
    StillFileSystem(StillFileSystem const&) = delete;
    StillFileSystem& operator=(StillFileSystem const&) = delete;

    // The file's stamp as held from now on: its status changed at the start
    // of an even second, as FAT's whole even seconds stamp it, which tells a
    // write only two seconds on; the clock a moment after.
    static LayerPictureCache::Stamp Hold(QString const& path) {
        {
            std::lock_guard const held(Lock());
            Held()[path] = kChanged;
        }
        clock = kChanged + 1'000'000;
        return LayerPictureCache::StampOf(path);
    }
    // The clock moves on an hour: every stamp tells a write since.
    static void MoveOn() { clock = kChanged + 3600 * kSecond; }
    // The held file lies on the next device from now on.
    static void Remount(QString const& path) {
        std::lock_guard const held(Lock());
        Remounted().insert(path);
    }
    static void SetClock(qint64 now) { clock = now; }

private:
    static constexpr qint64 kChanged = 1'700'000'000 * kSecond;
    static inline std::atomic<qint64> clock{0};

    static qint64 Now() { return clock.load(); }
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static std::map<QString, qint64>& Held() {
        static std::map<QString, qint64> held;
        return held;
    }
    static std::set<QString>& Remounted() {
        static std::set<QString> remounted;
        return remounted;
    }
    static LayerPictureCache::Stamp Read(QString const& path) {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return {};
        }
        LayerPictureCache::Stamp stamp{
            qint64(status.st_size),
            qint64(status.st_mtim.tv_sec) * kSecond + status.st_mtim.tv_nsec,
            qint64(status.st_ctim.tv_sec) * kSecond + status.st_ctim.tv_nsec,
            quint64(status.st_dev), quint64(status.st_ino)};
        std::lock_guard const held(Lock());
        if (auto const changed = Held().find(path); changed != Held().end()) {
            stamp.modified = changed->second;
            stamp.statusChanged = changed->second;
        }
        if (Remounted().count(path) > 0) ++stamp.device;
        return stamp;
    }
};

// While one lives, `written` hears the path of each layer picture whose
// header (kHeader) or rows (kRows) a decoder has read, whatever it found: a
// test writes the file between that read and any check of it.
class AfterReading {
public:
    enum Part { kHeader, kRows };
    AfterReading(Part part, std::function<void(QString const&)> written) {
        State() = {&InstalledLayerPictureDecoder(), part, std::move(written)};
        SetLayerPictureDecoder(&Hooked());
    }
    ~AfterReading() {
        SetLayerPictureDecoder(State().previous);
        State() = {};
    }
    AfterReading(AfterReading const&) = delete;
    AfterReading& operator=(AfterReading const&) = delete;

private:
    struct Installed {
        LayerPictureDecoder const* previous = nullptr;
        Part part = kRows;
        std::function<void(QString const&)> written;
    };
    static Installed& State() {
        static Installed state;
        return state;
    }
    static LayerPictureDecoder const& Hooked() {
        static LayerPictureDecoder const decoder{
            [](QString const& path) {
                LayerPictureHeader const header = State().previous->header(path);
                if (State().part == kHeader) State().written(path);
                return header;
            },
            [](QString const& path, int w, int h, LayerPictureRows const& rows) {
                bool const decoded = State().previous->decode(path, w, h, rows);
                if (State().part == kRows) State().written(path);
                return decoded;
            },
            State().previous->limits};
        return decoder;
    }
};

class LayerPictureRace : public LayerPictureFixture {
protected:
    static QByteArray Bytes(QString const& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    // Writes bytes over the file in place, as `dd conv=notrunc` does.
    static void WriteOver(QString const& path, QByteArray const& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QString SaveBytes(QString const& name, QByteArray const& bytes) {
        QString const path = root.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        AllowChosenLayerPicture(path);
        return path;
    }
    // A PNG of the same length as the sound one, whose image data is
    // damaged past its header.
    static QByteArray Damaged(QByteArray bytes) {
        for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] = 0;
        return bytes;
    }

    static MultipleLayers ListOf(QString const& path) {
        MultipleLayers list;
        SingleLayer& layer = *list.GetLayer(list.AddNewLayer());
        layer.SetVisible(true);
        layer.SetFilename(path);
        return list;
    }
    // The words a render reading the list ends with; empty where it goes on.
    std::string EndsWith(MultipleLayers& list,
                         std::function<void(double)> const& rowsDecoded = {}) {
        LayerPictureRoom const room{std::make_shared<LayerPictureStore>(root.filePath("cache"))};
        try {
            velmo::test::ReadInARender({&list}, kArea, room, 0, 2, rowsDecoded);
        } catch (RenderFailure const& failure) {
            return failure.Words().toStdString();
        }
        return {};
    }
    // The samples a render draws of the picture at path, from a file of its
    // own not held still.
    std::vector<unsigned char> DrawnSamples(QByteArray const& bytes,
                                            QString const& suffix = ".png") {
        MultipleLayers list =
            ListOf(SaveBytes("drawn-" + QString::number(++drawn) + suffix, bytes));
        EXPECT_EQ(EndsWith(list), "");
        return Samples(*list.GetLayer(0)->GetPicture()->pixels);
    }
    static inline IntRect const kArea{0, 0, 90, 60};
    int drawn = 0;
};

// How long after a file's status changed a write may keep its stamp, by
// what the stamp shows of its file system: whole seconds are FAT's two where
// the second is even, and ext4's one where it is odd; else the coarsest
// power of ten its nanoseconds are a multiple of (exFAT's 10 ms); always the
// clock's tick beside.
TEST(StampUncertainty, IsTheGrainItsStampShowsAndTheClocksTick) {
    auto const uncertainty = [](qint64 changed) {
        LayerPictureCache::Stamp stamp;
        stamp.statusChanged = changed;
        return StampUncertainty(stamp);
    };
    qint64 const tick = uncertainty(1'700'000'000 * kSecond + 123'456'789) - 1;
    EXPECT_GT(tick, 0);
    EXPECT_LE(tick, kSecond / 100);
    struct Case {
        qint64 changed;
        qint64 grain;
    };
    for (Case const& c :
         {Case{1'700'000'000 * kSecond, 2 * kSecond}, Case{1'700'000'001 * kSecond, kSecond},
          Case{1'700'000'001 * kSecond + 120'000'000, 10'000'000},
          Case{1'700'000'001 * kSecond + 500'000'000, 100'000'000},
          Case{1'700'000'001 * kSecond + 123'456'000, 1'000}}) {
        EXPECT_EQ(uncertainty(c.changed), c.grain + tick) << c.changed;
    }
}

// A file rewritten in place, keeping its stamp, after a racy decode read it
// and before anything checked it (here with a copy damaged past its header),
// the clock moved on meanwhile: a render ends told it changed and keeps
// nothing of it, its header included, and the cache's own read draws
// nothing; the next render takes the file as it is now.
TEST_F(LayerPictureRace, ASameStampRewriteAfterTheDecodeEndsTheRenderAsChanged) {
    QByteArray const sound =
        Bytes(Save("sound.png", NoisyPicture(120, 80, QImage::Format_RGB32, 1)));
    for (bool const inRender : {true, false}) {
        SCOPED_TRACE(inRender ? "render" : "cache");
        LayerPictureCache& cache = LayerPictureCache::Shared();
        cache.Clear();
        QString const path = SaveBytes(inRender ? "render.png" : "cache.png", sound);
        StillFileSystem const still;
        LayerPictureCache::Stamp const stamp = StillFileSystem::Hold(path);
        {
            AfterReading const rewriting(AfterReading::kRows, [&](QString const& decoded) {
                if (decoded != path) return;
                WriteOver(path, Damaged(sound));
                StillFileSystem::MoveOn();
            });
            if (inRender) {
                MultipleLayers list = ListOf(path);
                EXPECT_EQ(EndsWith(list), LayerPictureChangedText(path).toStdString());
                EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
            } else {
                EXPECT_EQ(cache.Get(path, kArea, true), nullptr);
            }
        }
        EXPECT_EQ(cache.Bytes(), 0u);
        EXPECT_FALSE(cache.KnownHeader(path));
        EXPECT_EQ(LayerPictureCache::StampOf(path), stamp);
        MultipleLayers again = ListOf(path);
        EXPECT_EQ(EndsWith(again), LayerPictureDamagedText(path).toStdString());
    }
}

// A picture of a kind the project's own readers read (a BMP, a GIF, a
// portable picture, an XPM, an icon) cut short after its header is read, as
// its decoding starts, is not drawn with its missing rows black on the
// strength of that header: the render ends told it changed, and the next
// finds it damaged (an icon, whose header tells where its bytes end, no
// picture now).
TEST_F(LayerPictureRace, APictureMeasuredWithItsHeaderThenCutShortIsNotDrawn) {
    // The host's decoder, each decoding of the file at `cut` first cutting
    // it to `cutTo` bytes.
    static LayerPictureDecoder const* host = nullptr;
    static QString cut;
    static qint64 cutTo = 0;
    host = &InstalledLayerPictureDecoder();
    static LayerPictureDecoder const cuttingFirst{
        host->header,
        [](QString const& path, int w, int h, LayerPictureRows const& rows) {
            if (path == cut) QFile::resize(path, cutTo);
            return host->decode(path, w, h, rows);
        },
        host->limits};
    using velmo::test::PictureKind;
    for (PictureKind const kind :
         {PictureKind::kBmp, PictureKind::kGif, PictureKind::kInterlacedGif, PictureKind::kPgm,
          PictureKind::kPpm, PictureKind::kXpm, PictureKind::kIcon}) {
        SCOPED_TRACE(velmo::test::NameOf(kind));
        LayerPictureCache::Shared().Clear();
        QString const path =
            root.filePath(QStringLiteral("cut.%1").arg(velmo::test::SuffixOf(kind)));
        ASSERT_TRUE(
            velmo::test::WritePicture(path, kind, NoisyPicture(120, 80, QImage::Format_RGB32, 5)));
        AllowChosenLayerPicture(path);
        cut = path;
        cutTo = Bytes(path).size() / 2;
        SetLayerPictureDecoder(&cuttingFirst);
        MultipleLayers list = ListOf(path);
        std::string const ended = EndsWith(list);
        SetLayerPictureDecoder(host);
        EXPECT_EQ(ended, LayerPictureChangedText(path).toStdString());
        EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
        MultipleLayers again = ListOf(path);
        EXPECT_EQ(EndsWith(again), kind == PictureKind::kIcon
                                       ? LayerPictureNoLongerText(path).toStdString()
                                       : LayerPictureDamagedText(path).toStdString());
    }
}

// A racy decode that failed, torn by a rewrite that left the file sound,
// keeping its stamp: neither a render nor the full check remembers it as
// damaged. The render ends told it changed, the check answers as it found
// it, and both take the file as it is now next time: a picture.
TEST_F(LayerPictureRace, ATornDecodeThatFailsIsNotRememberedAsDamaged) {
    QByteArray const sound =
        Bytes(Save("sound.png", NoisyPicture(120, 80, QImage::Format_RGB32, 3)));
    for (bool const inRender : {true, false}) {
        SCOPED_TRACE(inRender ? "render" : "full check");
        LayerPictureCache::Shared().Clear();
        QString const path = SaveBytes(inRender ? "render.png" : "check.png", Damaged(sound));
        StillFileSystem const still;
        StillFileSystem::Hold(path);
        {
            AfterReading const mending(AfterReading::kRows, [&](QString const& decoded) {
                if (decoded != path) return;
                WriteOver(path, sound);
                StillFileSystem::MoveOn();
            });
            if (inRender) {
                MultipleLayers list = ListOf(path);
                EXPECT_EQ(EndsWith(list), LayerPictureChangedText(path).toStdString());
            } else {
                EXPECT_EQ(LayerPictureFullFaultOf(QString(), path), LayerPictureFault::kUnreadable);
            }
        }
        EXPECT_FALSE(LayerPictureCache::Shared().Header(path).damaged);
        EXPECT_EQ(LayerPictureFullFaultOf(QString(), path), LayerPictureFault::kNone);
        MultipleLayers again = ListOf(path);
        EXPECT_EQ(EndsWith(again), "");
        ASSERT_TRUE(again.GetLayer(0)->IsLoaded());
        EXPECT_EQ(Samples(*again.GetLayer(0)->GetPicture()->pixels), DrawnSamples(sound));
    }
}

// A header read racy that tells of no picture (bytes of no picture, or a
// picture too large) is acted on only once the file, read again, holds what
// was read. Torn by a rewrite that left a sound picture of the same size,
// keeping its stamp: the full check, which the box before a batch and the
// window switching a layer off take, tells nothing against it, judging the
// file anew; a render ends told it changed, and the next draws it. Where
// nothing was written, both tell what the header told, once settled.
TEST_F(LayerPictureRace, AHeaderOfNoPictureReadRacyIsToldOnlyOnceSettledUnchanged) {
    QByteArray const sound =
        Bytes(Save("sound.jpg", NoisyPicture(120, 80, QImage::Format_RGB32, 11)));
    // The same picture claiming 60000x60000 pixels in its frame header.
    QByteArray tooLarge = sound;
    qsizetype const frame = tooLarge.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(frame, 0);
    tooLarge.replace(frame + 5, 4, QByteArray("\xEA\x60\xEA\x60", 4));
    struct Case {
        char const* name;
        QByteArray bytes;
        LayerPictureFault fault;
    };
    for (Case const& c :
         {Case{"junk", QByteArray(sound.size(), 'x'), LayerPictureFault::kUnreadable},
          Case{"too-large", tooLarge, LayerPictureFault::kTooLarge}}) {
        for (bool const rewritten : {true, false}) {
            for (bool const inRender : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + (rewritten ? " rewritten" : " unchanged") +
                             (inRender ? " render" : " full check"));
                LayerPictureCache::Shared().Clear();
                QString const path = SaveBytes(QStringLiteral("%1-%2-%3.jpg")
                                                   .arg(c.name)
                                                   .arg(rewritten ? "rewritten" : "unchanged")
                                                   .arg(inRender ? "render" : "check"),
                                               c.bytes);
                StillFileSystem const still;
                StillFileSystem::Hold(path);
                {
                    AfterReading const rewriting(AfterReading::kHeader, [&](QString const& read) {
                        if (read != path) return;
                        if (rewritten) WriteOver(path, sound);
                        StillFileSystem::MoveOn();
                    });
                    if (inRender) {
                        MultipleLayers list = ListOf(path);
                        EXPECT_EQ(EndsWith(list),
                                  rewritten ? LayerPictureChangedText(path).toStdString() : "");
                        EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
                    } else {
                        EXPECT_EQ(LayerPictureFullFaultOf(QString(), path),
                                  rewritten ? LayerPictureFault::kNone : c.fault);
                    }
                }
                EXPECT_EQ(LayerPictureNameFaultOf(QString(), path),
                          rewritten ? LayerPictureFault::kNone : c.fault);
                MultipleLayers again = ListOf(path);
                EXPECT_EQ(EndsWith(again), "");
                ASSERT_EQ(again.GetLayer(0)->IsLoaded(), rewritten);
                if (rewritten) {
                    EXPECT_EQ(Samples(*again.GetLayer(0)->GetPicture()->pixels),
                              DrawnSamples(sound, ".jpg"));
                }
            }
        }
    }
}

// A picture of the same size put in place of another by a rename, or the
// same file found on another device (a file system mounted over its folder),
// whose stamps show the times the one drawn had (a file system of coarse
// stamps within one grain, or a clock set back, as a rename of a copy that
// kept them shows its time of writing): another file, by its inode or its
// device. A render reads it anew and draws it, not the picture it kept.
TEST_F(LayerPictureRace, AnotherFileOfTheSameSizeAndTimesIsReadAnew) {
    enum class How { kRenamed, kRemounted };
    int seed = 21;
    for (How const how : {How::kRenamed, How::kRemounted}) {
        SCOPED_TRACE(how == How::kRenamed ? "renamed" : "remounted");
        LayerPictureCache::Shared().Clear();
        // BMPs of one size have one length.
        QString const path = Save(how == How::kRenamed ? "renamed.bmp" : "remounted.bmp",
                                  NoisyPicture(120, 80, QImage::Format_RGB32, seed++));
        QString const beside =
            Save("beside.bmp", NoisyPicture(120, 80, QImage::Format_RGB32, seed++));
        QByteArray const replacing = Bytes(beside);
        StillFileSystem const still;
        LayerPictureCache::Stamp const stamp = StillFileSystem::Hold(path);
        StillFileSystem::MoveOn();
        MultipleLayers first = ListOf(path);
        ASSERT_EQ(EndsWith(first), "");
        ASSERT_TRUE(first.GetLayer(0)->IsLoaded());
        if (how == How::kRenamed) {
            ASSERT_EQ(::rename(QFile::encodeName(beside).constData(),
                               QFile::encodeName(path).constData()),
                      0);
        } else {
            WriteOver(path, replacing);
            StillFileSystem::Remount(path);
        }
        LayerPictureCache::Stamp const now = LayerPictureCache::StampOf(path);
        EXPECT_EQ(now.size, stamp.size);
        EXPECT_EQ(now.modified, stamp.modified);
        EXPECT_EQ(now.statusChanged, stamp.statusChanged);
        EXPECT_TRUE(now.inode != stamp.inode || now.device != stamp.device);
        MultipleLayers again = ListOf(path);
        ASSERT_EQ(EndsWith(again), "");
        ASSERT_TRUE(again.GetLayer(0)->IsLoaded());
        std::vector<unsigned char> const drawn = Samples(*again.GetLayer(0)->GetPicture()->pixels);
        EXPECT_TRUE(drawn != Samples(*first.GetLayer(0)->GetPicture()->pixels))
            << "the picture kept of the file it replaced is drawn";
        EXPECT_TRUE(drawn == DrawnSamples(replacing, ".bmp"));
    }
}

// A racy read keeps what it compares in bounded memory however many pieces
// it reads apart (a walk over a JPEG of many tiny segments): a file that
// stood still is found as read, and one whose byte read changed anywhere,
// its stamp kept, is found changed.
TEST_F(LayerPictureRace, ARacyReadOfManyPiecesIsComparedWhole) {
    constexpr qint64 kPieces = 70'000;
    QByteArray bytes(2 * kPieces, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 251);
    for (qint64 const changedAt : {qint64{-1}, qint64{0}, kPieces, 2 * kPieces - 2}) {
        SCOPED_TRACE(changedAt);
        QString const path = SaveBytes("pieces.bin", bytes);
        StillFileSystem const still;
        LayerPictureCache::Stamp const stamp = StillFileSystem::Hold(path);
        LayerPictureRead read(path, LayerPictureCache::Known{stamp, {}});
        platform::RegularFile const file(path);
        ASSERT_TRUE(file.IsOpen());
        // Every other byte, each apart from the one before.
        for (qint64 at = 0; at < bytes.size(); at += 2) {
            char byte = 0;
            ASSERT_EQ(file.ReadAt(at, &byte, 1), 1);
        }
        if (changedAt >= 0) {
            QByteArray changed = bytes;
            changed[changedAt] = char(~changed[changedAt]);
            WriteOver(path, changed);
        }
        StillFileSystem::MoveOn();
        EXPECT_EQ(read.Settle(), changedAt >= 0 ? LayerFileNow::kChanged : LayerFileNow::kAsRead);
    }
}

// A JPEG of more segments than a racy read could keep apart, written a
// moment before the render, that nobody writes again: drawn, not told as
// changed.
TEST_F(LayerPictureRace, ARacyPictureOfManySegmentsIsDrawn) {
    QByteArray const plain =
        Bytes(Save("plain.jpg", NoisyPicture(120, 80, QImage::Format_RGB32, 13)));
    // Empty-bodied application segments of one byte each after its start.
    QByteArray segments;
    for (int i = 0; i < 100'000; ++i) segments += QByteArray("\xFF\xE2\x00\x03\x00", 5);
    QByteArray segmented = plain;
    segmented.insert(2, segments);
    QString const path = SaveBytes("segmented.jpg", segmented);
    StillFileSystem const still;
    StillFileSystem::Hold(path);
    MultipleLayers list = ListOf(path);
    EXPECT_EQ(EndsWith(list,
                       [](double pixels) {
                           if (pixels <= 0.0) StillFileSystem::MoveOn();
                       }),
              "");
    ASSERT_TRUE(list.GetLayer(0)->IsLoaded());
    EXPECT_EQ(Samples(*list.GetLayer(0)->GetPicture()->pixels), DrawnSamples(plain, ".jpg"));
}

// A racy decode of a file nobody writes waits, hearing the render, until the
// clock has moved past what its stamp can tell; then it is drawn and kept:
// header and picture, read again once to compare and never decoded again. A
// file whose stamp told already is neither summed nor read again.
TEST_F(LayerPictureRace, ARacyDecodeOfAnUnchangedFileIsDrawnAndKeptAfterTheWait) {
    for (bool const racy : {true, false}) {
        SCOPED_TRACE(racy ? "racy" : "not racy");
        LayerPictureCache& cache = LayerPictureCache::Shared();
        cache.Clear();
        QString const path =
            Save(racy ? "racy.png" : "settled.png", NoisyPicture(120, 80, QImage::Format_RGB32, 5));
        StillFileSystem const still;
        LayerPictureCache::Stamp const stamp = StillFileSystem::Hold(path);
        if (!racy) StillFileSystem::MoveOn();
        int const summed = LayerFileReads::Summed();
        int const readAgain = LayerFileReads::ReadAgain();
        int const decodes = cache.Decodes();
        int waited = 0;
        auto const rowsDecoded = [&](double pixels) {
            if (pixels > 0.0) return;
            // The wait: the render hears it as the clock moves on.
            ++waited;
            StillFileSystem::SetClock(FileClockNow() + kSecond / 10);
        };
        MultipleLayers list = ListOf(path);
        EXPECT_EQ(EndsWith(list, rowsDecoded), "");
        ASSERT_TRUE(list.GetLayer(0)->IsLoaded());
        if (racy) {
            EXPECT_GE(waited, 20);
            EXPECT_GE(FileClockNow(), LayerFileReads::SettlesAt(stamp));
            EXPECT_EQ(LayerFileReads::Summed(), summed + 2);
            EXPECT_EQ(LayerFileReads::ReadAgain(), readAgain + 1);
        } else {
            EXPECT_EQ(waited, 0);
            EXPECT_EQ(LayerFileReads::Summed(), summed);
            EXPECT_EQ(LayerFileReads::ReadAgain(), readAgain);
        }
        ASSERT_TRUE(cache.KnownHeader(path));
        EXPECT_FALSE(cache.KnownHeader(path)->unsettled);
        EXPECT_GT(cache.Bytes(), 0u);
        EXPECT_EQ(cache.Decodes(), decodes + 1);
        MultipleLayers again = ListOf(path);
        EXPECT_EQ(EndsWith(again), "");
        EXPECT_EQ(cache.Decodes(), decodes + 1);
        EXPECT_EQ(LayerFileReads::ReadAgain(), readAgain + (racy ? 1 : 0));
        EXPECT_EQ(again.GetLayer(0)->GetPicture(), list.GetLayer(0)->GetPicture());
    }
}

// A header read racy tells the window's check of a name nothing until its
// stamp tells: a file that was no picture when read, and is one now, written
// keeping its stamp (an editor's save caught half way), is read anew then,
// never switched off as unreadable.
TEST_F(LayerPictureRace, AHeaderReadRacyTellsNothingUntilItsStampTells) {
    LayerPictureCache& cache = LayerPictureCache::Shared();
    QByteArray const picture =
        Bytes(Save("picture.png", NoisyPicture(120, 80, QImage::Format_RGB32, 7)));
    QString const path = SaveBytes("saving.png", QByteArray(picture.size(), 'x'));
    StillFileSystem const still;
    StillFileSystem::Hold(path);
    EXPECT_FALSE(cache.Header(path).header.IsPicture());
    EXPECT_EQ(LayerPictureNameFaultOf(QString(), path), LayerPictureFault::kNone);
    WriteOver(path, picture);
    StillFileSystem::MoveOn();
    LayerPictureCache::Known const known = cache.Header(path);
    EXPECT_TRUE(known.header.IsPicture());
    EXPECT_FALSE(known.unsettled);
    EXPECT_EQ(LayerPictureNameFaultOf(QString(), path), LayerPictureFault::kNone);
    // Read once its stamp tells, no picture is told by the name.
    QString const junk = SaveBytes("junk.png", QByteArray(picture.size(), 'x'));
    StillFileSystem::Hold(junk);
    StillFileSystem::MoveOn();
    EXPECT_FALSE(cache.Header(junk).header.IsPicture());
    EXPECT_EQ(LayerPictureNameFaultOf(QString(), junk), LayerPictureFault::kUnreadable);
}

// The wait for a racy read's stamp to tell hears the render's cancel: a
// render cancelled while it waits ends at once, keeping nothing.
TEST_F(LayerPictureRace, TheWaitForTheStampHearsTheCancel) {
    QString const path = Save("cancelled.png", NoisyPicture(120, 80, QImage::Format_RGB32, 9));
    StillFileSystem const still;
    StillFileSystem::Hold(path);
    MultipleLayers list = ListOf(path);
    EXPECT_THROW(EndsWith(list,
                          [](double pixels) {
                              if (pixels <= 0.0) throw RenderAbortException();
                          }),
                 RenderAbortException);
    EXPECT_EQ(LayerPictureCache::Shared().Bytes(), 0u);
    std::optional<LayerPictureCache::Known> const header =
        LayerPictureCache::Shared().KnownHeader(path);
    ASSERT_TRUE(header);
    EXPECT_TRUE(header->unsettled);
}

}  // namespace

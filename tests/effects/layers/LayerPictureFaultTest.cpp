// Why a layer's picture is not drawn, and where a name may lead: a link inside
// the data folders reaches nothing outside them.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureFullCheck.h"
#include "effects/layers/MultipleLayers.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/Executor.h"
#include "imaging/ImageTestSupport.h"
#include "support/AddressSpaceMapped.h"
#include "support/RowHookedLayerDecoder.h"
#include "support/WaitUntil.h"

namespace {

// A shared data folder with the factory folder Tarnwick/Velmo and its
// Textures, a live filter object on it, and a folder beside it that no layer
// may read from.
class LayerPictureFaults : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("data/Tarnwick/Velmo/Textures"));
        ASSERT_TRUE(QDir(root.path()).mkpath("elsewhere"));
        factory = QDir(root.path()).absolutePath() + "/data/Tarnwick/Velmo";
        textures = factory + "/Textures";
        elsewhere = QDir(root.path()).absolutePath() + "/elsewhere";
    }

    static void Save(QString const& path, QColor colour) {
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(path)) << path.toStdString();
    }
    static void Write(QString const& path, QByteArray const& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static void Link(QString const& target, QString const& link) {
        ASSERT_TRUE(QFile::link(target, link)) << link.toStdString();
    }
    // The picture a list of one visible layer draws at a pixel of a gray image.
    static float RedDrawn(QString const& base, QString const& name) {
        MultipleLayers list;
        list.SetBaseFolder(base);
        list.SetValueWithText("1*^*0*^*0*^*" + name + "*^*0*^*0*^*1*^*1*^*0*^*0");
        list.ReadImages();
        IntRect const area(0, 0, 3, 3);
        Image<float> image = imaging_test::ConstantImage<float>(imaging_test::Rgb(), area, 0.5f);
        list.Composite(area, image);
        return image.At(1, 1)[0];
    }

    QTemporaryDir root;
    QString factory, textures, elsewhere;
};

TEST_F(LayerPictureFaults, EachNameIsToldWhyItsPictureIsNotDrawn) {
    framework_test::LiveFilterScope live(root.path() + "/data");
    Save(textures + "/good.png", Qt::red);
    // Large and noisy enough that half its file cuts into its pixels.
    QImage photo(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) photo.setPixel(x, y, qRgb(x * y, x * 7, y * 13));
    }
    ASSERT_TRUE(photo.save(textures + "/whole.jpg", "JPG", 90));
    QFile whole(textures + "/whole.jpg");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QByteArray const jpeg = whole.readAll();
    Write(textures + "/truncated.jpg", jpeg.left(jpeg.size() / 2));
    Write(textures + "/garbage.png", "these bytes are no picture at all");
    Write(textures + "/header.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    Write(textures + "/empty.png", QByteArray());
    // Bitmaps Qt reads, which no layer draws.
    Write(textures + "/bitmap.xbm",
          "#define b_width 8\n#define b_height 2\nstatic unsigned char b_bits[] = {0x0f, 0xf0};\n");
    Write(textures + "/bitmap.pbm", "P1\n2 2\n0 1\n1 0\n");
    ASSERT_TRUE(QDir(textures).mkdir("folder.png"));
    Save(elsewhere + "/private.png", Qt::green);
    Save(factory + "/beside.png", Qt::green);

    Write(textures + "/big.png", QByteArray());
    {
        // A picture followed by more bytes than any texture has.
        QFile good(textures + "/good.png");
        ASSERT_TRUE(good.open(QIODevice::ReadOnly));
        Write(textures + "/big.png", good.readAll());
        QFile big(textures + "/big.png");
        ASSERT_TRUE(big.resize(qint64{1} << 30));
    }

    using F = LayerPictureFault;
    struct Case {
        QString name;
        F fault;
        bool byName;  // whether the name and the file system tell it
    };
    std::vector<Case> const cases{{"good.png", F::kNone, true},
                                  {"whole.jpg", F::kNone, true},
                                  {"big.png", F::kTooLarge, false},
                                  {".", F::kUnreadable, true},
                                  {"./", F::kUnreadable, true},
                                  {textures + "/good.png", F::kNone, true},
                                  {"gone.png", F::kMissing, true},
                                  {factory + "/gone.png", F::kMissing, true},
                                  {"", F::kMissing, true},
                                  {"garbage.png", F::kUnreadable, false},
                                  {"header.png", F::kUnreadable, false},
                                  {"empty.png", F::kUnreadable, false},
                                  {"bitmap.xbm", F::kUnreadable, false},
                                  {"bitmap.pbm", F::kUnreadable, false},
                                  {"truncated.jpg", F::kDamaged, false},
                                  {"folder.png", F::kUnreadable, true},
                                  {"../beside.png", F::kRefused, true},
                                  {"../../../elsewhere/private.png", F::kRefused, true},
                                  {elsewhere + "/private.png", F::kRefused, true},
                                  {elsewhere + "/gone.png", F::kRefused, true},
                                  {"/etc/passwd", F::kRefused, true}};
    // By its name alone, which opens no file, a file that is no picture or
    // too large passes until the full check has read it.
    for (Case const& c : cases) {
        EXPECT_EQ(LayerPictureNameFaultOf(textures + "/", c.name), c.byName ? c.fault : F::kNone)
            << c.name.toStdString();
    }
    for (Case const& c : cases) {
        EXPECT_EQ(LayerPictureFullFaultOf(textures + "/", c.name), c.fault) << c.name.toStdString();
    }
    // Once checked, each file is known for what it is by its name too.
    for (Case const& c : cases) {
        EXPECT_EQ(LayerPictureNameFaultOf(textures + "/", c.name), c.fault) << c.name.toStdString();
    }
    // Without its data folder no relative name is anything.
    EXPECT_EQ(LayerPictureNameFaultOf(QString(), "good.png"), F::kMissing);
    EXPECT_EQ(LayerPictureFullFaultOf(QString(), "good.png"), F::kMissing);
}

TEST_F(LayerPictureFaults, APictureMayNotBeReadByTheUser) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    framework_test::LiveFilterScope live(root.path() + "/data");
    Save(textures + "/locked.png", Qt::red);
    ASSERT_TRUE(QFile::setPermissions(textures + "/locked.png", QFileDevice::WriteOwner));
    EXPECT_EQ(LayerPictureNameFaultOf(textures + "/", "locked.png"),
              LayerPictureFault::kUnreadable);
}

// What a file holds is remembered only while it stays the same file.
TEST_F(LayerPictureFaults, AFileThatBecomesAPictureIsOneAtOnce) {
    framework_test::LiveFilterScope live(root.path() + "/data");
    Write(textures + "/later.png", "not yet");
    EXPECT_EQ(LayerPictureFullFaultOf(textures + "/", "later.png"), LayerPictureFault::kUnreadable);
    EXPECT_EQ(LayerPictureNameFaultOf(textures + "/", "later.png"), LayerPictureFault::kUnreadable);
    Save(textures + "/later.png", Qt::red);
    EXPECT_EQ(LayerPictureNameFaultOf(textures + "/", "later.png"), LayerPictureFault::kNone);
    EXPECT_EQ(LayerPictureFullFaultOf(textures + "/", "later.png"), LayerPictureFault::kNone);
}

// A sound picture whose check ran out of memory is told so, not as damaged,
// and the next check, which may find the memory, decodes it again.
TEST_F(LayerPictureFaults, ACheckShortOfMemoryIsToldSoAndNotRemembered) {
    framework_test::LiveFilterScope live(root.path() + "/data");
    Save(textures + "/sound.png", Qt::red);
    {
        velmo::test::RowHookedLayerDecoder const shortOfMemory(
            [](QString const&, int) { throw std::bad_alloc(); });
        EXPECT_EQ(LayerPictureFullFaultOf(textures + "/", "sound.png"),
                  LayerPictureFault::kMemoryShort);
    }
    EXPECT_EQ(LayerPictureNameFaultOf(textures + "/", "sound.png"), LayerPictureFault::kNone);
    EXPECT_EQ(LayerPictureFullFaultOf(textures + "/", "sound.png"), LayerPictureFault::kNone);
    for (QString const& words :
         {LeftOutLayerLine("photo.jpg", "sound.png", LayerPictureFault::kMemoryShort, "Velmo"),
          SwitchedOffLayerText("sound.png", LayerPictureFault::kMemoryShort, "Velmo")}) {
        EXPECT_TRUE(words.contains("not enough memory")) << words.toStdString();
        EXPECT_FALSE(words.contains("cannot be read as a picture")) << words.toStdString();
    }
}

// A picture damaged past its header is told so in the words a render that
// meets it ends with, by the box before a batch and by a window that
// switches its layer off, not as a file that is no picture.
TEST_F(LayerPictureFaults, ADamagedPictureIsToldAsARenderTellsIt) {
    QString const damaged = LayerPictureDamagedText("leak.jpg");
    EXPECT_EQ(LeftOutLayerLine("photo.jpg", "leak.jpg", LayerPictureFault::kDamaged, "Velmo"),
              "'photo.jpg': " + damaged + ".");
    EXPECT_EQ(SwitchedOffLayerText("leak.jpg", LayerPictureFault::kDamaged, "Velmo"),
              "Layer file [leak.jpg] is damaged: it cannot be read to its end. Disabling this "
              "layer.");
}

// The full checks decode their pictures off the calling thread and hand the
// faults back in the order of the pictures, on the thread that asked, or wait
// for them there; a context gone first hears nothing.
TEST_F(LayerPictureFaults, FullChecksAnswerInTheOrderOfThePictures) {
    framework_test::LiveFilterScope live(root.path() + "/data");
    QImage photo(320, 240, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    ASSERT_TRUE(photo.save(textures + "/whole.jpg", "JPG", 90));
    QFile whole(textures + "/whole.jpg");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    Write(textures + "/truncated.jpg", whole.readAll().left(300));
    Save(textures + "/good.png", Qt::red);
    std::vector<NamedLayerPicture> const pictures{{textures + "/", "truncated.jpg"},
                                                  {textures + "/", "good.png"},
                                                  {QString(), textures + "/whole.jpg"},
                                                  {textures + "/", "gone.png"}};
    using F = LayerPictureFault;
    std::vector<F> const expected{F::kUnreadable, F::kNone, F::kNone, F::kMissing};

    EXPECT_EQ(LayerPictureFullFaults(pictures), expected);
    EXPECT_TRUE(LayerPictureFullFaults({}).empty());

    QObject context;
    std::optional<std::vector<F>> told;
    bool onThisThread = false;
    auto gone = std::make_unique<QObject>();
    int toldTheGone = 0;
    CheckLayerPicturesFully(gone.get(), pictures, [&](std::vector<F> const&) { ++toldTheGone; });
    gone.reset();
    CheckLayerPicturesFully(&context, pictures, [&](std::vector<F> const& faults) {
        onThisThread = QThread::currentThread() == context.thread();
        told = faults;
    });
    std::optional<F> one;
    CheckLayerPictureFully(&context, textures + "/", "truncated.jpg",
                           [&](F fault) { one = fault; });
    EXPECT_FALSE(told.has_value());
    ASSERT_TRUE(velmo::test::WaitUntil([&] { return told && one; }));
    EXPECT_EQ(*told, expected);
    EXPECT_TRUE(onThisThread);
    EXPECT_EQ(*one, F::kUnreadable);
    QCoreApplication::processEvents();
    EXPECT_EQ(toldTheGone, 0);
}

// In a process whose address space leaves no room for another thread
// (ulimit -v), the pool keeps the checks' tasks for threads it never starts:
// the thread that waits for the checks runs them, and a render refused for
// its memory is told so, rather than wait for them for ever.
[[noreturn]] void CheckWhereNoThreadStarts(QString const& picture) {
    // A wait that never ends fails the test rather than hold it.
    alarm(120);
    // No stack this size fits in what the limit leaves.
    Executor::Pool().setStackSize(256 << 20);
    rlimit const cap{.rlim_cur = test_support::AddressSpaceMapped() + (32 << 20),
                     .rlim_max = RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &cap) != 0) std::exit(2);
    std::vector<LayerPictureFault> const faults = LayerPictureFullFaults({{QString(), picture}});
    std::fprintf(stderr, "checked: %d\n", int(faults.at(0)));
    std::exit(0);
}

TEST_F(LayerPictureFaults, FullChecksWhereNoThreadStartsRunOnTheThreadThatWaits) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the checkers map their own shadows beside every mapping";
#endif
    framework_test::LiveFilterScope live(root.path() + "/data");
    Save(textures + "/good.png", Qt::red);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CheckWhereNoThreadStarts(textures + "/good.png"), testing::ExitedWithCode(0),
                "checked: 0");
}

// Where a name leads counts, not how it reads: a link inside the textures or
// the data folders to a picture outside them is refused, and nothing of that
// picture is drawn; a link that stays inside is followed.
TEST_F(LayerPictureFaults, ALinkInsideTheDataFoldersReachesNothingOutsideThem) {
    framework_test::LiveFilterScope live(root.path() + "/data");
    Save(textures + "/good.png", Qt::red);
    Save(elsewhere + "/private.png", Qt::red);
    Link(elsewhere + "/private.png", textures + "/link.png");
    Link(elsewhere, textures + "/Away");
    Link(elsewhere + "/private.png", factory + "/Mine.png");
    Link(textures + "/good.png", textures + "/inner.png");
    Link("good.png", textures + "/relative inner.png");

    struct Case {
        QString name;
        QString path;  // empty: refused
    };
    for (Case const& c :
         {Case{"link.png", {}}, Case{"Away/private.png", {}}, Case{textures + "/link.png", {}},
          Case{textures + "/Away/private.png", {}}, Case{factory + "/Mine.png", {}},
          Case{"inner.png", textures + "/good.png"},
          Case{"relative inner.png", textures + "/good.png"},
          Case{textures + "/inner.png", textures + "/good.png"}}) {
        for (QString const& base : {textures + "/", QString()}) {
            if (base.isEmpty() && QDir::isRelativePath(c.name)) continue;
            SCOPED_TRACE(c.name.toStdString() + " in " + base.toStdString());
            EXPECT_EQ(LayerPicturePath(base, c.name), c.path);
            EXPECT_EQ(LayerPictureNameFaultOf(base, c.name),
                      c.path.isEmpty() ? LayerPictureFault::kRefused : LayerPictureFault::kNone);
            EXPECT_FLOAT_EQ(RedDrawn(base, c.name), c.path.isEmpty() ? 0.5f : 1.0f);
        }
    }
}

// A data folder may itself be reached through a link (a data folder kept on
// another disk): its pictures are read, by their names through the link or
// by where they lie.
TEST_F(LayerPictureFaults, ADataFolderReachedThroughALinkStillServes) {
    Link(root.path() + "/data", root.path() + "/linked data");
    Save(textures + "/good.png", Qt::red);
    framework_test::LiveFilterScope live(root.path() + "/linked data");
    MultipleLayers list;
    list.Reset();
    QString const base = list.GetBaseFolder();
    ASSERT_EQ(base, QDir(root.path()).absolutePath() + "/linked data/Tarnwick/Velmo/Textures/");
    for (QString const& name : {QString("good.png"), base + "good.png", textures + "/good.png"}) {
        EXPECT_EQ(LayerPictureNameFaultOf(base, name), LayerPictureFault::kNone)
            << name.toStdString();
        EXPECT_FLOAT_EQ(RedDrawn(base, name), 1.0f) << name.toStdString();
    }
    // A picture missing there is missing, whichever way it is named.
    for (QString const& name : {QString("gone.png"), QString("Sub/gone.png"), base + "gone.png",
                                base + "Sub/gone.png", textures + "/gone.png"}) {
        EXPECT_EQ(LayerPictureNameFaultOf(base, name), LayerPictureFault::kMissing)
            << name.toStdString();
    }
    // A link that leads nowhere names nothing, like a missing file.
    Link(root.path() + "/elsewhere/gone.png", textures + "/dangling.png");
    EXPECT_EQ(LayerPictureNameFaultOf(base, "dangling.png"), LayerPictureFault::kMissing);
    // Links that lead round in a loop are there, and no picture, however the
    // folder is reached and the name is written.
    Link(textures + "/loop b.png", textures + "/loop a.png");
    Link(textures + "/loop a.png", textures + "/loop b.png");
    Link("self.png", textures + "/self.png");
    Link(base + "Round", textures + "/Round");
    for (QString const& name :
         {QString("loop a.png"), base + "loop a.png", textures + "/loop b.png", QString("self.png"),
          base + "self.png", QString("Round/x.png"), base + "Round/x.png"}) {
        EXPECT_EQ(LayerPictureNameFaultOf(base, name), LayerPictureFault::kUnreadable)
            << name.toStdString();
    }
}

}  // namespace

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureDecoder.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LayerPictureReading.h"
#include "effects/layers/LayerPictureStore.h"
#include "effects/layers/MultipleLayers.h"
#include "effects/layers/WatchedLayerDecoder.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/Executor.h"
#include "imaging/HostMemory.h"
#include "imaging/ImageTestSupport.h"
#include "support/CountedLayerReads.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"
#include "support/PoolThreads.h"
#include "support/ReadInARender.h"
#include "support/WaitUntil.h"

namespace {

struct PathCase {
    char const* name;
    char const* expected;  // below the base folder; null: refused
};

class LayerPicturePathRule : public testing::TestWithParam<PathCase> {};

TEST_P(LayerPicturePathRule, NamesStayInsideTheBaseFolder) {
    PathCase const& c = GetParam();
    QString const path = LayerPicturePath("/data/Velmo/Textures/", c.name);
    if (c.expected) {
        EXPECT_EQ(path.toStdString(), std::string("/data/Velmo/Textures/") + c.expected);
    } else {
        EXPECT_TRUE(path.isEmpty()) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerPicturePathRule,
    testing::Values(PathCase{"leak.png", "leak.png"},
                    PathCase{"Leaks/warm 1.jpg", "Leaks/warm 1.jpg"}, PathCase{"./a.png", "a.png"},
                    PathCase{"a/../b.png", "b.png"}, PathCase{"..b.png", "..b.png"},
                    PathCase{"a//b.png", "a/b.png"}, PathCase{"", nullptr}, PathCase{".", nullptr},
                    PathCase{"../x.png", nullptr}, PathCase{"a/../../x.png", nullptr},
                    PathCase{"..", nullptr}, PathCase{"../Textures2/a.png", nullptr}));

TEST(LayerPicturePathRule, NoBaseFolderRefusesEveryRelativeName) {
    EXPECT_TRUE(LayerPicturePath("", "leak.png").isEmpty());
}

// A layer list may come from a setting file, a photo or a host anyone may
// have written: an absolute name is read only under the two data folders or
// when the user chose that picture in the program.
TEST(LayerPicturePathRule, AbsoluteNamesOnlyUnderTheDataFoldersOrChosenByTheUser) {
    QTemporaryDir shared;
    ASSERT_TRUE(QDir(shared.path()).mkpath("Tarnwick/Velmo/Textures"));
    framework_test::LiveFilterScope live(shared.path());
    QString const factory = QDir(shared.path()).absolutePath() + "/Tarnwick/Velmo";
    // The test's home is the user's data folder.
    QString const user = QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")) + "/Tarnwick/Velmo";
    ASSERT_TRUE(QDir::isAbsolutePath(user));
    QString const chosen = QStringLiteral("/home/ann/Pictures/sky 2.jpg");
    AllowChosenLayerPicture(chosen);
    struct Case {
        QString name;
        QString expected;  // empty: refused
    };
    for (Case const& c :
         {Case{factory + "/Textures/leak.png", factory + "/Textures/leak.png"},
          Case{factory + "/Looks//x.png", factory + "/Looks/x.png"},
          Case{user + "/Mine/x.png", user + "/Mine/x.png"}, Case{chosen, chosen},
          Case{"/home/ann/Pictures/./sky 2.jpg", chosen}, Case{"/home/ann/Pictures/sky 3.jpg", {}},
          Case{"/etc/passwd", {}}, Case{factory + "/../x.png", {}},
          Case{factory + "/Textures/../../x.png", {}}, Case{factory, {}},
          Case{factory + "2/x.png", {}}, Case{user + "x/y.png", {}}, Case{"/", {}}}) {
        for (QString const& base : {factory + "/Textures/", QString()}) {
            EXPECT_EQ(LayerPicturePath(base, c.name), c.expected) << c.name.toStdString();
        }
    }
}

TEST(LayerPicturePathRule, WithoutALiveFilterOnlyChosenPicturesAreAbsolute) {
    QString const chosen = QStringLiteral("/home/ann/Pictures/chosen without a filter.jpg");
    EXPECT_TRUE(LayerPicturePath(QString(), chosen).isEmpty());
    AllowChosenLayerPicture(chosen);
    EXPECT_EQ(LayerPicturePath(QString(), chosen), chosen);
    AllowChosenLayerPicture(QStringLiteral("relative.jpg"));
    EXPECT_TRUE(LayerPicturePath(QString(), QStringLiteral("relative.jpg")).isEmpty());
}

class LayerPictures : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        ASSERT_TRUE(QDir(root_.path()).mkpath("Textures/Leaks"));
        base_ = root_.path() + "/Textures/";
        SavePicture("Leaks/red.png", QColor(255, 0, 0), 8, 4);
        SavePicture("blue.png", QColor(0, 0, 255), 4, 4);
        SavePicture("../outside.png", QColor(0, 255, 0), 4, 4);
    }
    void SavePicture(QString const& name, QColor colour, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(base_ + name));
    }
    MultipleLayers Read(QString const& text) {
        MultipleLayers list;
        list.SetBaseFolder(base_);
        list.SetValueWithText(text);
        list.ReadImages();
        return list;
    }
    static QString OneLayer(QString const& name) {
        return "1*^*0*^*0*^*" + name + "*^*0*^*0*^*1*^*1*^*0*^*0";
    }

    QTemporaryDir root_;
    QString base_;
};

TEST_F(LayerPictures, VisibleLayerReadsItsPictureAndDrawsIt) {
    MultipleLayers list = Read(OneLayer("Leaks/red.png"));
    SingleLayer const& layer = *list.GetLayer(0);
    ASSERT_TRUE(layer.IsLoaded());
    EXPECT_TRUE(layer.IsVisible());
    EXPECT_EQ(layer.GetPicture()->pixels->Bounds(), IntRect(0, 0, 8, 4));

    IntRect const area(0, 0, 6, 3);
    Image<float> image = imaging_test::ConstantImage<float>(imaging_test::Rgb(), area, 0.5f);
    list.Composite(area, image);
    EXPECT_NEAR(image.At(5, 2)[0], 1.0f, 1e-6f);
    EXPECT_NEAR(image.At(5, 2)[1], 0.0f, 1e-6f);
}

TEST_F(LayerPictures, InvisibleLayersAreNotRead) {
    MultipleLayers list = Read("1*^*0*^*0*^*Leaks/red.png*^*0*^*0*^*1*^*0*^*0*^*0");
    EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
    EXPECT_EQ(list.GetLayer(0)->GetPicture(), nullptr);
}

// Names that do not exist or are no picture, and relative names that reach
// outside the textures folder, all end the same way: a transparent
// placeholder on an invisible layer.
TEST_F(LayerPictures, UnreadableOrRefusedNamesLeaveAnInvisiblePlaceholder) {
    QFile text(root_.path() + "/notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    for (QString const& name :
         {QString("missing.png"), QString("../outside.png"), QString(""), QString("Leaks"),
          root_.path() + "/missing.png", root_.path() + "/notes.png", root_.path()}) {
        MultipleLayers list = Read(OneLayer(name));
        SingleLayer const& layer = *list.GetLayer(0);
        EXPECT_FALSE(layer.IsVisible()) << name.toStdString();
        EXPECT_FALSE(layer.IsLoaded());
        Image<unsigned char> const& picture = *layer.GetPicture()->pixels;
        ASSERT_EQ(picture.Bounds(), IntRect(0, 0, 100, 100));
        ASSERT_TRUE(picture.organization.hasAlpha);
        ASSERT_EQ(picture.buffer.rowBytes, 400);
        for (int i = 0; i < 400 * 100; ++i) ASSERT_EQ(picture.Data()[i], 0) << i;

        IntRect const area(0, 0, 3, 3);
        Image<float> image = imaging_test::ConstantImage<float>(imaging_test::Rgb(), area, 0.5f);
        list.Composite(area, image);
        EXPECT_EQ(image.At(1, 1)[0], 0.5f);
    }
}

// A double exposure the user chose names a picture anywhere on disk; the same
// name from anywhere else reads nothing.
TEST_F(LayerPictures, AnAbsoluteNameReadsThePictureWhereItIsOnlyOnceTheUserChoseIt) {
    QString const outside = root_.path() + "/outside.png";
    for (bool const chosen : {false, true}) {
        if (chosen) AllowChosenLayerPicture(outside);
        for (QString const& base : {base_, QString()}) {
            MultipleLayers list;
            list.SetBaseFolder(base);
            list.SetValueWithText(OneLayer(outside));
            list.ReadImages();
            SingleLayer const& layer = *list.GetLayer(0);
            EXPECT_EQ(layer.IsLoaded(), chosen) << base.toStdString();
            EXPECT_EQ(layer.IsVisible(), chosen);
            EXPECT_EQ(LayerPictureNameFaultOf(base, outside) == LayerPictureFault::kNone, chosen);
            EXPECT_EQ(LayerPictureFullFaultOf(base, outside) == LayerPictureFault::kNone, chosen);

            IntRect const area(0, 0, 3, 3);
            Image<float> image =
                imaging_test::ConstantImage<float>(imaging_test::Rgb(), area, 0.5f);
            list.Composite(area, image);
            EXPECT_NEAR(image.At(1, 1)[0], chosen ? 0.0f : 0.5f, 1e-6f);
            EXPECT_NEAR(image.At(1, 1)[1], chosen ? 1.0f : 0.5f, 1e-6f);
        }
    }
}

// A name that may be read can still name a named pipe (or a terminal): it is
// no picture, and neither reading it nor asking whether it can be read waits
// for a writer that never comes.
TEST_F(LayerPictures, AnAbsoluteNameOfAPipeIsNoPicture) {
    QByteArray const pipe = QFile::encodeName(root_.path() + "/pipe.png");
    ASSERT_EQ(mkfifo(pipe.constData(), 0600), 0);
    AllowChosenLayerPicture(QFile::decodeName(pipe));
    std::atomic<bool> done{false}, visible{true}, readable{true};
    std::thread reader([&] {
        readable =
            LayerPictureNameFaultOf(QString(), QFile::decodeName(pipe)) ==
                LayerPictureFault::kNone ||
            LayerPictureFullFaultOf(QString(), QFile::decodeName(pipe)) == LayerPictureFault::kNone;
        MultipleLayers const list = Read(OneLayer(QFile::decodeName(pipe)));
        visible = list.GetLayer(0)->IsVisible();
        done = true;
    });
    bool waited = false;
    velmo::test::WaitUntil([&done] { return done.load(); });
    // A reader stuck in the pipe gets a writer that closes at once, so the test ends either way.
    while (!done) {
        waited = true;
        int const fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    reader.join();
    EXPECT_FALSE(waited) << "the read waited on the pipe";
    EXPECT_FALSE(visible);
    EXPECT_FALSE(readable);
}

TEST_F(LayerPictures, NoTexturesFolderReadsNothing) {
    MultipleLayers list;
    list.SetBaseFolder(QString());
    list.SetValueWithText(OneLayer("blue.png"));
    list.ReadImages();
    EXPECT_FALSE(list.GetLayer(0)->IsVisible());
}

// A name changed and changed back takes the picture again from the cache of
// layer pictures, which decoded it once.
TEST_F(LayerPictures, PictureIsReadOncePerFileName) {
    velmo::test::CountedLayerReads const reads;
    MultipleLayers list = Read(OneLayer("blue.png"));
    auto const first = list.GetLayer(0)->GetPicture();
    list.SetValueWithText(OneLayer("blue.png"));
    list.ReadImages();
    EXPECT_EQ(list.GetLayer(0)->GetPicture(), first);

    list.SetValueWithText(OneLayer("Leaks/red.png"));
    EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
    list.SetValueWithText(OneLayer("blue.png"));
    list.ReadImages();
    EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    EXPECT_EQ(list.GetLayer(0)->GetPicture(), first);
    EXPECT_EQ(reads.Calls(), 1);
}

// A failed read leaves loaded clear, so the next read of the text tries again.
TEST_F(LayerPictures, FailedPictureIsTriedAgainOnceItExists) {
    MultipleLayers list = Read(OneLayer("later.png"));
    EXPECT_FALSE(list.GetLayer(0)->IsVisible());
    SavePicture("later.png", QColor(0, 0, 255), 2, 2);
    list.SetValueWithText(OneLayer("later.png"));
    list.ReadImages();
    EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    EXPECT_TRUE(list.GetLayer(0)->IsVisible());
}

// The text of `count` visible Normal layers, each naming one of names in turn.
QString ManyLayers(QStringList const& names, int count) {
    return velmo::test::LayerListTextOf(
        count, 0, [&](int i) { return velmo::test::LayerItems{names[i % names.size()]}; });
}

// However many layers of the three lists of a render name one picture, and
// by whatever name that leads to the same file, it is decoded once and
// shared; a render whose lists start as copies of an earlier one's decodes
// only the pictures that one had not.
TEST_F(LayerPictures, APictureNamedByManyLayersIsDecodedOnce) {
    velmo::test::CountedLayerReads const reads;
    constexpr int kMost = MultipleLayers::kMaximumLayers;
    MultipleLayers lists[3];
    QString const names[3] = {"blue.png", "./blue.png", "Leaks/../blue.png"};
    for (int i = 0; i < 3; ++i) {
        lists[i].SetBaseFolder(base_);
        lists[i].SetValueWithText(ManyLayers({names[i]}, 10000));
    }
    ReadLayerPictures({&lists[0], &lists[1], &lists[2]});
    EXPECT_EQ(reads.Calls(), 1);
    auto const picture = lists[0].GetLayer(0)->GetPicture();
    for (MultipleLayers const& list : lists) {
        ASSERT_EQ(list.Count(), kMost);
        for (int i = 0; i < kMost; ++i) {
            ASSERT_TRUE(list.GetLayer(i)->IsLoaded());
            ASSERT_EQ(list.GetLayer(i)->GetPicture(), picture);
        }
    }

    MultipleLayers later = lists[2].Copy();
    later.SetValueWithText(ManyLayers({"Leaks/red.png", "Leaks/../blue.png", "blue.png"}, kMost));
    later.ReadImages();
    EXPECT_EQ(reads.Calls(), 2);
    EXPECT_EQ(later.GetLayer(1)->GetPicture(), picture);
    EXPECT_EQ(later.GetLayer(2)->GetPicture(), picture);
    EXPECT_EQ(later.GetLayer(3)->GetPicture(), later.GetLayer(0)->GetPicture());
    EXPECT_EQ(later.GetLayer(0)->GetPicture()->pixels->Bounds(), IntRect(0, 0, 8, 4));
}

// A file that is no picture is tried once for all the layers naming it (its
// header tells, and nothing is decoded), and every one of them is switched
// off.
TEST_F(LayerPictures, AFileThatIsNoPictureIsTriedOnceForAllItsLayers) {
    QFile text(base_ + "notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    velmo::test::CountedLayerReads const reads;
    MultipleLayers const list = Read(ManyLayers({"notes.png", "blue.png"}, 40));
    EXPECT_EQ(reads.Calls(), 1);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.GetLayer(i)->IsVisible(), i % 2 == 1) << i;
        EXPECT_EQ(list.GetLayer(i)->IsLoaded(), i % 2 == 1) << i;
    }
}

// Pictures decoded side by side hold at once no more than a render gives
// their decoding: with room for two GIFs (whose reader cannot keep
// anything aside), two decode at once and never more, however many threads
// there are.
TEST_F(LayerPictures, PicturesDecodedSideBySideHoldNoMoreThanTheRenderGives) {
    constexpr int kPictures = 6;
    QStringList names;
    for (int i = 0; i < kPictures; ++i) {
        names << QStringLiteral("p%1.gif").arg(i);
        ASSERT_TRUE(velmo::test::WritePicture(
            base_ + names.last(), velmo::test::PictureKind::kGif,
            velmo::test::NoisyPicture(300, 200, QImage::Format_RGB32, i)));
    }
    velmo::test::CountedLayerReads const reads;
    velmo::test::PoolThreads const threads(kPictures);
    // Every decoding finds a thread: none is held by what ran before.
    Executor::Pool().waitForDone();
    LayerPictureShape const shape =
        LayerPictureCache::Shared().Header(base_ + names[0]).header.shape;
    ASSERT_FALSE(shape.HoldsAside());
    LayerPictureRoom const room{std::make_shared<LayerPictureStore>(root_.filePath("cache")),
                                2 * shape.BytesToDecode(QSize(shape.width, shape.height))};
    MultipleLayers list;
    list.SetBaseFolder(base_);
    list.SetValueWithText(ManyLayers(names, kPictures));
    {
        velmo::test::WatchedLayerDecoder const watched(2, kPictures);
        velmo::test::ReadInARender({&list}, IntRect(), room, 0, kPictures);
        EXPECT_FALSE(watched.waitedTooLong);
        EXPECT_EQ(watched.mostRunning, 2);
    }
    EXPECT_EQ(reads.Calls(), kPictures);
    for (int i = 0; i < kPictures; ++i) EXPECT_TRUE(list.GetLayer(i)->IsLoaded()) << i;
}

// A picture held in memory counts the address space its pixels take (a
// whole huge page for 1.5 MiB of them where large buffers are mappings of
// their own; the heap's block under the sanitizers), in the render's plan and
// once held; stored, the bytes it writes.
TEST_F(LayerPictures, APictureHeldIsCountedAtTheAddressSpaceItTakes) {
    SavePicture("wide.png", QColor(200, 40, 10), 1024, 512);
    std::size_t const pixels = std::size_t(1024) * 512 * 3;
    std::size_t const mapped = host_mapped_length(pixels);
    ASSERT_GT(mapped, pixels);
    MultipleLayers list;
    list.SetBaseFolder(base_);
    list.SetValueWithText(OneLayer("wide.png"));
    {
        LayerPictureReading reading({&list}, IntRect());
        reading.StoreLargest(0);
        EXPECT_EQ(reading.HeldBytes(), mapped);
        EXPECT_EQ(reading.StoredBytes(), 0);
        reading.StoreLargest(1);
        EXPECT_EQ(reading.HeldBytes(), 0u);
        EXPECT_EQ(reading.StoredBytes(), qint64(pixels));
    }
    list.ReadImages();
    ASSERT_TRUE(list.GetLayer(0)->IsLoaded());
    EXPECT_EQ(list.GetLayer(0)->GetPicture()->Bytes(), mapped);
}

// A layer is drawn as the layer composition control would show it: an
// opacity beyond the slider's ends at the nearer end, one that is no number
// at a new layer's 1, and a blend mode the control does not offer as Normal.
TEST_F(LayerPictures, NumbersBeyondTheControlDrawAsTheControlShowsThem) {
    auto draw = [this](QString const& blend, QString const& opacity) {
        MultipleLayers const list =
            Read("1*^*0*^*0*^*Leaks/red.png*^*" + blend + "*^*0*^*" + opacity + "*^*1*^*0*^*0");
        IntRect const area(0, 0, 6, 3);
        Image<float> image = imaging_test::ConstantImage<float>(imaging_test::Rgb(), area, 0.5f);
        list.Composite(area, image);
        return std::vector<float>(image.Data(), image.Data() + 6 * 3 * 3);
    };
    std::vector<float> const full = draw("2", "1");
    std::vector<float> const none = draw("2", "0");
    ASSERT_NE(full, none);
    for (char const* opacity :
         {"1.0", "2", "1000", "3e38", "1e39", "nan", "inf", "-inf", "lots", ""})
        EXPECT_EQ(draw("2", opacity), full) << opacity;
    for (char const* opacity : {"-0.001", "-1000", "-3e38"})
        EXPECT_EQ(draw("2", opacity), none) << opacity;
    for (char const* blend : {"4", "-1", "99", "x"})
        EXPECT_EQ(draw(blend, "0.5"), draw("0", "0.5")) << blend;
}

// The factory textures folder is the live filter object's factory settings
// folder followed by "/Textures/"; without either, relative names read nothing.
TEST_F(LayerPictures, ResetTakesTheFactoryTexturesFolderOfTheLiveFilter) {
    ASSERT_TRUE(QDir(root_.path()).mkpath("Tarnwick/Velmo/Textures"));
    ASSERT_TRUE(QFile::copy(base_ + "blue.png", root_.path() + "/Tarnwick/Velmo/Textures/b.png"));
    {
        framework_test::LiveFilterScope live(root_.path());
        MultipleLayers list;
        list.Reset();
        EXPECT_EQ(list.GetBaseFolder(),
                  QDir(root_.path()).absolutePath() + "/Tarnwick/Velmo/Textures/");
        list.SetValueWithText(OneLayer("b.png"));
        list.ReadImages();
        EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    }
    {
        framework_test::LiveFilterScope live;  // a shared data folder without the product's folders
        MultipleLayers list;
        EXPECT_TRUE(list.GetBaseFolder().isEmpty());
    }
    MultipleLayers list;  // no live filter object at all
    EXPECT_TRUE(list.GetBaseFolder().isEmpty());
    list.SetValueWithText(OneLayer("b.png"));
    list.ReadImages();
    EXPECT_FALSE(list.GetLayer(0)->IsVisible());
}

}  // namespace

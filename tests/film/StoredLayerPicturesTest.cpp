// A render whose layer pictures would take more than it holds of them keeps
// them in a store of its own, decoding each once: it gives the pictures the
// render holding them gives, for any thread count and block size, through
// the host's road and a photo handed over.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "FilmRenderSupport.h"
#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFaultWords.h"
#include "effects/layers/LayerPictureFolder.h"
#include "effects/layers/LeftOutLayerPictures.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "framework/support/LiveFilterKit.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"
#include "support/PictureKinds.h"

namespace {

using film_test::Converted;
using film_test::RunStages;
using velmo::test::LayerItems;
using velmo::test::NoisyPicture;
using velmo::test::PictureKind;

class StoredLayerPictures : public testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        photo = film_test::ReadPhoto(QStringLiteral("RainDrops.jpg"));
        if (!photo) GTEST_SKIP() << "mate-backgrounds is not installed";
        ASSERT_TRUE(folder.isValid());
        RegisterFilmFilters();
        live.emplace();
        // Baseline JPEGs in colour and gray, PNGs with alpha, gray and RGB,
        // drawn smaller and larger than they are, a progressive JPEG, and a
        // portrait picture a layer turns.
        Save("a.jpg", NoisyPicture(700, 500, QImage::Format_RGB32, 1));
        Save("b.jpg", NoisyPicture(200, 90, QImage::Format_Grayscale8, 2));
        Save("c.png", NoisyPicture(640, 260, QImage::Format_ARGB32, 3));
        Save("d.png", NoisyPicture(300, 120, QImage::Format_Grayscale8, 4));
        Save("e.png", NoisyPicture(150, 80, QImage::Format_RGB32, 5));
        Save("t.png", NoisyPicture(120, 400, QImage::Format_RGB32, 6));
        QImageWriter progressive(folder.filePath("p.jpg"));
        progressive.setProgressiveScanWrite(true);
        ASSERT_TRUE(progressive.write(NoisyPicture(700, 500, QImage::Format_RGB32, 7)));
        AllowChosenLayerPicture(folder.filePath("p.jpg"));
        LayerPictureCache::Shared().Clear();
    }
    void TearDown() override {
        LayerPictureCache::Shared().SetBytesAtMost(LayerPictureCache::kBytesAtMost);
        LayerPictureCache::Shared().Clear();
        QSettings().remove(SPEED_FAVOR_FACTOR_STR);
    }

    void Save(QString const& name, QImage const& picture) {
        QString const path = folder.filePath(name);
        ASSERT_TRUE(picture.save(path));
        AllowChosenLayerPicture(path);
    }

    QString List(std::vector<LayerItems> const& layers) const {
        return velmo::test::LayerListTextOf(int(layers.size()), 0, [&](int i) {
            LayerItems layer = layers[std::size_t(i)];
            layer.fileName = folder.filePath(layer.fileName);
            return layer;
        });
    }

    // The look with its three lists naming the pictures, some of them in
    // several layers and lists.
    FilterParameters WithLayers(FilterParameters look) const {
        look.SetParameter("MEly"_key, List({{"a.jpg", 0, "0.6"},
                                            {"c.png", 1, "0.8"},
                                            {"b.jpg", 3, "0.5"},
                                            {"a.jpg", 2, "0.4"},
                                            {"p.jpg", 0, "0.3"},
                                            {"t.png", 3, "0.7"}}));
        look.SetParameter("LLly"_key,
                          List({{"d.png", 2, "0.7"}, {"e.png", 0, "0.5"}, {"c.png", 2, "0.9"}}));
        look.SetParameter("TFly"_key,
                          List({{"e.png", 1, "0.6"}, {"a.jpg", 3, "0.5"}, {"b.jpg", 0, "0.4"}}));
        return look;
    }

    // Every effect but the resize of Color Film: a blur works the whole
    // working image, the layers after it are finished in row groups.
    FilterParameters Blurred() const {
        FilterParameters p = film_test::RegisteredDefaults();
        p.SetParameter("CFbo"_key, 60);
        p.SetParameter("CFsa"_key, 80.0);
        p.SetParameter("IRho"_key, 40);
        p.SetParameter("IMrs"_key, 0.9);
        p.SetParameter("EXva"_key, 60);
        p.SetParameter("DSst"_key, 40);
        return WithLayers(p);
    }

    static void SetBlockSide(int side) {
        QSettings().setValue(SPEED_FAVOR_FACTOR_STR, (side - 1000) / 20);
    }

    // With the cache keeping at most `bytes`, and a render holding no more:
    // 0 stores every picture, the most holds them all.
    static void Keeping(std::size_t bytes) {
        LayerPictureCache::Shared().Clear();
        LayerPictureCache::Shared().SetBytesAtMost(bytes);
    }

    template <class T>
    static int Differing(Image<T> const& a, Image<T> const& b) {
        auto const x = imaging_test::Samples(a), y = imaging_test::Samples(b);
        int differing = 0;
        for (std::size_t i = 0; i < x.size(); ++i) differing += x[i] != y[i];
        return differing;
    }

    template <class T>
    void ExpectStreamsDrawAsHeld(Image<T> const& source) {
        struct Look {
            char const* what;
            int kind;
            FilterParameters parameters;
        };
        Look const looks[] = {
            {"Color Film in row groups", 1, WithLayers(film_test::RegisteredDefaults())},
            {"Color Film blurred", 1, Blurred()},
            {"Velmo blurred", 2, Blurred()}};
        for (Look const& look : looks) {
            SCOPED_TRACE(look.what);
            std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(look.kind);
            RenderPipeline<T>& pipeline = [&]() -> RenderPipeline<T>& {
                if constexpr (sizeof(T) == 1)
                    return film->Get8BitRenderPipeline();
                else
                    return film->Get16BitRenderPipeline();
            }();
            SetBlockSide(2000);
            Keeping(SIZE_MAX);
            Image<T> const held = RunStages(pipeline, look.parameters, source, 3);
            ASSERT_GT(Differing(held, source), source.Bounds().Width() * source.Bounds().Height());
            Keeping(0);
            for (auto [side, threads] : {std::pair{2000, 3}, {1000, 1}, {1000, 8}}) {
                SetBlockSide(side);
                {
                    SCOPED_TRACE(testing::Message() << threads << " threads, blocks of " << side);
                    int const decodes = LayerPictureCache::Shared().Decodes();
                    EXPECT_EQ(
                        Differing(RunStages(pipeline, look.parameters, source, threads), held), 0);
                    // Each picture once a render at each size it is drawn
                    // at, however many blocks and passes read it: seven
                    // pictures, one of them drawn turned and unturned.
                    EXPECT_LE(LayerPictureCache::Shared().Decodes() - decodes, 8);
                }
            }
            SetBlockSide(1000);
            EXPECT_EQ(
                Differing(film_test::RenderThroughEngine(film, source, look.parameters), held), 0)
                << "host";
            EXPECT_EQ(Differing(film_test::RenderThroughEngine(film, source, look.parameters, true,
                                                               film_test::Through::kHandedOver),
                                held),
                      0)
                << "handed over";
        }
    }

    std::unique_ptr<Image<unsigned char>> photo;
    QTemporaryDir folder;
    std::optional<framework_test::LiveFilterScope> live;
};

// 1100 pixels wide: two blocks of side 1000, one of side 2000.
IntRect const kCut(0, 0, 1100, film_test::kSanitized ? 40 : 150);

TEST_F(StoredLayerPictures, DrawAsTheRenderHoldingThemDoes) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, kCut);
    {
        SCOPED_TRACE("8 bits");
        ExpectStreamsDrawAsHeld(bytes);
    }
    if (film_test::kSanitized) return;
    SCOPED_TRACE("16 bits");
    ExpectStreamsDrawAsHeld(Converted<unsigned short>(*photo, kCut));
}

// A gray photo takes a colour picture by its luminance, but a picture whose
// every pixel is gray as it stands.
TEST_F(StoredLayerPictures, DrawOnAGrayPhotoAsTheRenderHoldingThemDoes) {
    Save(
        "g.png",
        NoisyPicture(500, 300, QImage::Format_Grayscale8, 8).convertToFormat(QImage::Format_RGB32));
    Image<unsigned char> const colour = Converted<unsigned char>(*photo, kCut);
    Image<unsigned char> gray(PixelOrganization(kColorSpaceGray, 1, false), kCut);
    for (int y = kCut.top; y < kCut.bottom; ++y) {
        for (int x = kCut.left; x < kCut.right; ++x) *gray.At(x, y) = colour.At(x, y)[1];
    }
    FilterParameters look = film_test::RegisteredDefaults();
    look.SetParameter("MEly"_key, List({{"g.png", 0, "0.6"}, {"a.jpg", 2, "0.7"}}));
    std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(1);
    Keeping(SIZE_MAX);
    Image<unsigned char> const held = RunStages(film->Get8BitRenderPipeline(), look, gray, 3);
    ASSERT_GT(Differing(held, gray), 0);
    Keeping(0);
    EXPECT_EQ(Differing(RunStages(film->Get8BitRenderPipeline(), look, gray, 3), held), 0);
}

// Every kind of picture a layer meets, drawn smaller than it is, turned to
// follow the photo, and larger than it is, comes out of the store as the
// render holding it draws it.
TEST_F(StoredLayerPictures, EveryKindOfPictureDrawsFromTheStoreAsHeld) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, kCut);
    std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(1);
    struct Drawn {
        char const* name;
        int width;
        int height;
        int blendMode;
    };
    for (PictureKind const kind : velmo::test::EveryPictureKind()) {
        SCOPED_TRACE(velmo::test::NameOf(kind));
        std::vector<LayerItems> layers;
        for (Drawn const drawn : {Drawn{"wide", 1400, 300, 0}, Drawn{"tall", 300, 1400, 1},
                                  Drawn{"small", 60, 20, 2}}) {
            QString const name = QStringLiteral("%1-%2.%3")
                                     .arg(drawn.name)
                                     .arg(int(kind))
                                     .arg(velmo::test::SuffixOf(kind));
            ASSERT_TRUE(velmo::test::WritePicture(
                folder.filePath(name), kind,
                NoisyPicture(drawn.width, drawn.height, QImage::Format_ARGB32, drawn.width)));
            AllowChosenLayerPicture(folder.filePath(name));
            layers.push_back({name, drawn.blendMode, QStringLiteral("0.7")});
        }
        FilterParameters look = film_test::RegisteredDefaults();
        look.SetParameter("MEly"_key, List(layers));
        Keeping(SIZE_MAX);
        Image<unsigned char> const held = RunStages(film->Get8BitRenderPipeline(), look, bytes, 3);
        ASSERT_GT(Differing(held, bytes), 0);
        EXPECT_GT(LayerPictureCache::Shared().Bytes(), 0u);
        Keeping(0);
        EXPECT_EQ(Differing(RunStages(film->Get8BitRenderPipeline(), look, bytes, 3), held), 0);
        EXPECT_EQ(LayerPictureCache::Shared().Bytes(), 0u) << "every picture is stored";
    }
}

// A picture found damaged past its header ends the render that finds it,
// whose photo must not be written without it, and its words name it; it is
// then told unreadable, and every render after it ends so too, at once,
// whether the render holds its pictures or stores them, until the user goes
// on without it (the box before a batch), when it is left out as a layer
// naming no picture is.
TEST_F(StoredLayerPictures, ADamagedPictureEndsEveryRenderNamingItUnlessTheUserGoesOnWithout) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, kCut);
    FilterParameters const look = WithLayers(film_test::RegisteredDefaults());
    std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(1);
    QString const damaged = folder.filePath("a.jpg");
    QFile file(damaged);
    ASSERT_TRUE(file.resize(file.size() * 3 / 5));
    // The same lists naming a file that does not exist in its place.
    FilterParameters without = look;
    for (int key : {"MEly"_key, "LLly"_key, "TFly"_key}) {
        without.SetParameter(key, look.GetParameter<QString>(key).replace(damaged, damaged + "x"));
    }
    Keeping(SIZE_MAX);
    Image<unsigned char> const expected =
        RunStages(film->Get8BitRenderPipeline(), without, bytes, 3);
    for (std::size_t kept : {SIZE_MAX, std::size_t{0}}) {
        SCOPED_TRACE(kept == 0 ? "stored" : "held");
        Keeping(kept);
        ASSERT_TRUE(LayerPictureCache::Shared().Header(damaged).header.IsPicture())
            << "the header alone tells nothing";
        for (int render = 0; render < 3; ++render) {
            Image<unsigned char> result(bytes.organization, kCut);
            ZkProcess::ProcessConfiguration configuration =
                film_test::WholeImageConfiguration(film, bytes, look, true);
            configuration.input = std::make_shared<ZkImageBuffer>(bytes.buffer);
            configuration.output = std::make_shared<ZkImageBuffer>(result.buffer);
            int const decodes = LayerPictureCache::Shared().Decodes();
            EXPECT_EQ(ZkProcess::ProcessImage(configuration), kZkFailed) << render;
            EXPECT_EQ(configuration.failure.toStdString(),
                      LayerPictureDamagedText(damaged).toStdString())
                << render;
            EXPECT_EQ(LayerPictureNameFaultOf(QString(), damaged), LayerPictureFault::kDamaged);
            // Known damaged, a render ends before a picture is decoded.
            if (render > 0) {
                EXPECT_EQ(LayerPictureCache::Shared().Decodes(), decodes);
            }
        }
        GoingOnWithout const leftOut({{damaged, LayerPictureCache::StampOf(damaged)}});
        EXPECT_EQ(Differing(RunStages(film->Get8BitRenderPipeline(), look, bytes, 3), expected), 0);
    }
}

}  // namespace

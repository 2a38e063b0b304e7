#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFolder.h"
#include "framework/ParameterKey.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/BlockPlan.h"
#include "pipelines/LookBuilders.h"
#include "pipelines/SteppedLook.h"
#include "support/LayerListTexts.h"
#include "support/NoisyPicture.h"
#include "support/ReadInARender.h"

// Layer pictures a render keeps in its store rather than in memory, in a
// block cut into pieces: each piece reads them from the store again, and the
// block comes out as it does whole and as it does with the pictures held,
// its progress only growing.
namespace {

using imaging_test::NeverAbort;
using pipelines_test::LayerRecord;
using pipelines_test::NeutralLook;
using pipelines_test::RenderBlock;

struct Drawn {
    std::vector<unsigned char> samples;
    std::vector<double> progress;
    bool stored = false;
    std::size_t pieces = 0;
};

class StoredPieces : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        for (auto [name, width, height, format] :
             {std::tuple{"a.jpg", 500, 300, QImage::Format_RGB32},
              std::tuple{"c.png", 300, 200, QImage::Format_ARGB32},
              std::tuple{"d.png", 900, 700, QImage::Format_Grayscale8}}) {
            QString const path = folder.filePath(name);
            ASSERT_TRUE(velmo::test::NoisyPicture(width, height, format, width).save(path));
            AllowChosenLayerPicture(path);
        }
    }
    void TearDown() override { LayerPictureCache::Shared().Clear(); }

    QString List(std::vector<char const*> const& names) const {
        return velmo::test::LayerListTextOf(int(names.size()), 0, [&](int i) {
            return velmo::test::LayerItems{folder.filePath(names[std::size_t(i)]), i % 4,
                                           QStringLiteral("0.7")};
        });
    }

    // The block drawn with the render's `stored` largest pictures stored and
    // the others held, in pieces of at most `most` bytes (0: whole).
    Drawn Draw(FilterParameters const& parameters, int stored, std::size_t most, int threads) {
        LayerPictureCache::Shared().Clear();
        NeverAbort never;
        RenderParameters<unsigned char> params =
            LayerRecord<unsigned char>(parameters, never, layer, 5);
        params.input = std::make_shared<Image<unsigned char>>(
            imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), layer));
        params.output = std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), block);
        SharedParameters<unsigned char> lists;
        FilmLook<unsigned char> const look = ColorFilmLook(params, lists);
        std::vector<MultipleLayers*> filled;
        for (auto const& [list, text] : look.layerLists) {
            list->SetValueWithText(text);
            filled.push_back(list);
        }
        LayerPictureRoom const room{look.layerStore, SIZE_MAX};
        velmo::test::ReadInARender(filled, look.layer, room, stored);
        imaging_test::LockedRecordingSink recorder;
        RenderBlock(params, look, block, threads, most, &recorder);
        return {imaging_test::Samples(*params.output), recorder.reports,
                look.layerStore->Bytes() > 0, PlanBlock(look, params, block, most).pieces.size()};
    }

    QTemporaryDir folder;
    IntRect const layer{0, 0, 600, 400};
    IntRect const block{40, 30, 560, 330};
};

TEST_F(StoredPieces, GiveTheBlockThePicturesHeldGiveIt) {
    FilterParameters row = NeutralLook();
    row.SetParameter("MEly"_key, List({"a.jpg", "c.png", "d.png", "a.jpg"}));
    row.SetParameter("TFly"_key, List({"c.png", "d.png"}));
    FilterParameters blurred = row;
    blurred.SetParameter("CFbo"_key, 70.0);
    blurred.SetParameter("CFbr"_key, 40.0);
    FilterParameters sharpened = blurred;
    sharpened.SetParameter("CFsa"_key, 40.0);
    for (FilterParameters const* look : {&row, &blurred, &sharpened}) {
        SCOPED_TRACE(look == &row ? "row groups" : look == &blurred ? "blurred" : "sharpened");
        Drawn const held = Draw(*look, 0, 0, 3);
        ASSERT_FALSE(held.stored);
        for (auto [most, threads] :
             {std::pair{std::size_t{0}, 3}, {std::size_t{1}, 3}, {std::size_t{1}, 1}}) {
            SCOPED_TRACE(testing::Message() << "pieces of " << most << " bytes, " << threads);
            Drawn const stored = Draw(*look, velmo::test::kEveryPictureStored, most, threads);
            ASSERT_TRUE(stored.stored);
            // A look of pixel-by-pixel steps is never cut. The blur reads
            // across the layer, so every piece's working image covers it,
            // and sharpening's copy of every channel there takes the same
            // huge pages however the block is cut past two.
            if (most > 0 && look != &row) {
                EXPECT_GE(stored.pieces, look == &sharpened ? 2u : 4u);
            }
            EXPECT_EQ(stored.samples, held.samples);
            ASSERT_FALSE(stored.progress.empty());
            EXPECT_DOUBLE_EQ(stored.progress.back(), held.progress.back());
            // On one thread the reports come in the order they are made.
            if (threads == 1) {
                EXPECT_TRUE(std::is_sorted(stored.progress.begin(), stored.progress.end()));
            }
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "effects/layers/LayerPictureCache.h"
#include "effects/layers/LayerPictureFolder.h"
#include "framework/ParameterKey.h"
#include "imaging/AbortTester.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/RenderException.h"
#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/SetupRenderStage.h"

namespace {

using State = FilmRenderState<unsigned char>;
using imaging_test::NeverAbort;

// One visible layer named `file`.
QString OneLayer(QString const& file) {
    return QStringLiteral("1*^*0*^*0*^*%1*^*0*^*0*^*1*^*1*^*0*^*0").arg(file);
}

std::shared_ptr<Image<unsigned char>> Picture() {
    return std::make_shared<Image<unsigned char>>(PixelOrganization(kColorSpaceRGB, 3, false),
                                                  IntRect(0, 0, 4, 4));
}

// Each render fills lists of its own: a preview's setup refilling its lists
// while the final render's tasks read theirs changes nothing of them.
TEST(FilmRenderState, EachRenderHasListsOfItsOwn) {
    ColorFilmRenderPipeline<unsigned char> const pipeline(nullptr);
    auto const first = pipeline.NewState(nullptr);
    auto const second = pipeline.NewState(nullptr);
    auto& a = dynamic_cast<State&>(*first).pictures;
    auto& b = dynamic_cast<State&>(*second).pictures;
    a.lightLeakLayers.SetValueWithText(OneLayer(QStringLiteral("leak.png")));
    EXPECT_EQ(a.lightLeakLayers.Count(), 1);
    EXPECT_EQ(b.lightLeakLayers.Count(), 0);
    EXPECT_EQ(dynamic_cast<State&>(*pipeline.NewState(nullptr)).pictures.lightLeakLayers.Count(), 0)
        << "a render's lists start empty whatever an earlier one filled";
}

// Pictures are kept from one render to the next only in the cache of layer
// pictures: a render that follows another starts from empty lists of its
// own, and the pipeline keeps nothing of a render that ended.
TEST(FilmRenderState, ALaterRenderStartsFromListsOfItsOwnHoldingNoPicture) {
    ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
    auto const earlier = pipeline.StateForNewRender();
    auto& before = dynamic_cast<State&>(*earlier).pictures;
    before.textureAndFrameLayers.SetValueWithText(OneLayer(QStringLiteral("frame.png")));
    auto const picture = Picture();
    before.textureAndFrameLayers.GetLayer(0)->SetPicture(picture);
    pipeline.KeepState(earlier);

    std::shared_ptr<RenderContext::State> const laterStates[] = {pipeline.NewState(earlier.get()),
                                                                 pipeline.StateForNewRender()};
    for (auto const& later : laterStates) {
        auto& after = dynamic_cast<State&>(*later).pictures;
        EXPECT_EQ(after.textureAndFrameLayers.Count(), 0);
        after.textureAndFrameLayers.SetValueWithText(OneLayer(QStringLiteral("frame.png")));
        ASSERT_EQ(after.textureAndFrameLayers.Count(), 1);
        EXPECT_FALSE(after.textureAndFrameLayers.GetLayer(0)->IsLoaded());
    }
    EXPECT_EQ(before.textureAndFrameLayers.GetLayer(0)->GetPicture()->pixels, picture);
}

TEST(SetupRenderStage, OneTaskWhateverTheThreads) {
    SetupRenderStage<unsigned short> stage(nullptr);
    RenderParameters<unsigned short> params;
    for (int threads : {1, 16}) {
        auto const tasks = stage.DivideIntoTasks(threads, &params);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->parameters, &params);
        EXPECT_EQ(tasks[0]->Progress(), nullptr);
    }
}

// Progress that keeps every fraction it is told.
class Fractions : public ProgressUpdateSink {
public:
    void Update(double fraction) override { told.push_back(fraction); }
    std::vector<double> told;
};

// The set-up stage of a Color Film render over 60x40 pixels whose double
// exposure names a 300x200 picture, not yet decoded.
class SetupRenderStageTest : public testing::Test {
protected:
    void SetUp() override {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(path));
        AllowChosenLayerPicture(path);
        LayerPictureCache::Shared().Clear();
        parameters.SetParameter("MEly"_key, OneLayer(path));
        params.context = &context;
        params.parameters = &parameters;
        params.abortTester = &never;
        params.layerRect = params.documentRect = params.scaledLayerRect = IntRect(0, 0, 60, 40);
        params.output = std::make_shared<Image<unsigned char>>(
            PixelOrganization(kColorSpaceRGB, 3, false), params.scaledLayerRect);
    }
    void TearDown() override { LayerPictureCache::Shared().Clear(); }

    // Runs the stage's one task, its reports going to fractions.
    void Process() {
        auto const tasks = stage.DivideIntoTasks(1, &params);
        tasks[0]->SetProgress(fractions);
        tasks[0]->Process();
    }

    QTemporaryDir folder;
    QString const path = folder.filePath(QStringLiteral("leak.png"));
    ColorFilmRenderPipeline<unsigned char> pipeline{nullptr};
    RenderContext context{pipeline.NewState(nullptr)};
    FilterParameters parameters;
    NeverAbort never;
    RenderParameters<unsigned char> params;
    SetupRenderStage<unsigned char> stage{&pipeline};
    std::shared_ptr<Fractions> const fractions = std::make_shared<Fractions>();
};

// The set-up stage weighs what it decodes: a share of the block's progress
// while a picture is to be decoded, moving with each row decoded, and none
// once the cache holds it.
TEST_F(SetupRenderStageTest, WeighsWhatItDecodesAndMovesRowByRow) {
    double const weight = SetupRenderStage<unsigned char>::kDecodedPixelWeight;
    // Asked where the render is driven from, it reads no file: a picture
    // whose header is not known yet weighs what it is drawn over.
    EXPECT_DOUBLE_EQ(stage.StageProgress(&params), weight);
    ASSERT_FALSE(LayerPictureCache::Shared().KnownHeader(path));
    ASSERT_TRUE(LayerPictureCache::Shared().Header(path).header.IsPicture());
    EXPECT_DOUBLE_EQ(stage.StageProgress(&params), weight * 300.0 * 200.0 / (60.0 * 40.0));
    Process();
    // One report a row of the picture, then the end.
    ASSERT_EQ(fractions->told.size(), 201u);
    EXPECT_TRUE(std::is_sorted(fractions->told.begin(), fractions->told.end()));
    EXPECT_NEAR(fractions->told[99], 0.5, 1e-9);
    EXPECT_EQ(fractions->told.back(), 1.0);
    EXPECT_EQ(stage.StageProgress(&params), 0.0);
}

// Cancelled, the set-up stage stops within a row of the picture it decodes:
// a window that waits for a cancelled render of a look naming many large
// pictures does not wait for all of them.
TEST_F(SetupRenderStageTest, ACancelStopsTheDecodeWithinARow) {
    // Asked once a row: the cancel comes after ten rows.
    struct CancelAfterRows : AbortTester {
        mutable int asked = 0;
        bool Test() const override { return ++asked > 10; }
        void TestThrow() const override {
            if (Test()) throw RenderAbortException();
        }
    } cancel;
    params.abortTester = &cancel;
    EXPECT_THROW(Process(), RenderAbortException);
    EXPECT_EQ(cancel.asked, 11);
    // Nothing half decoded stays: the next render decodes it whole.
    EXPECT_GT(stage.StageProgress(&params), 0.0);
}

}  // namespace

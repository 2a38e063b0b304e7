#include <gtest/gtest.h>

#include <memory>

#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/SetupRenderStage.h"

namespace {

using State = FilmRenderState<unsigned char>;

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

}  // namespace

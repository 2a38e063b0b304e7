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

// A render that follows another through the same pipeline keeps the pictures
// it read while their names stay, and refilling its lists leaves the earlier
// render's as they were.
TEST(FilmRenderState, ALaterRenderKeepsTheEarliersPicturesNotItsLists) {
    ColorFilmRenderPipeline<unsigned char> const pipeline(nullptr);
    auto const earlier = pipeline.NewState(nullptr);
    auto& before = dynamic_cast<State&>(*earlier).pictures;
    before.textureAndFrameLayers.SetValueWithText(OneLayer(QStringLiteral("frame.png")));
    auto const picture = Picture();
    before.textureAndFrameLayers.GetLayer(0)->SetPicture(picture);

    auto const later = pipeline.NewState(earlier.get());
    auto& after = dynamic_cast<State&>(*later).pictures;
    after.textureAndFrameLayers.SetValueWithText(OneLayer(QStringLiteral("frame.png")));
    ASSERT_EQ(after.textureAndFrameLayers.Count(), 1);
    EXPECT_TRUE(after.textureAndFrameLayers.GetLayer(0)->IsLoaded());
    EXPECT_EQ(after.textureAndFrameLayers.GetLayer(0)->GetPicture(), picture);

    after.textureAndFrameLayers.SetValueWithText(OneLayer(QStringLiteral("other.png")));
    EXPECT_FALSE(after.textureAndFrameLayers.GetLayer(0)->IsLoaded());
    EXPECT_EQ(before.textureAndFrameLayers.GetLayer(0)->GetFilename(), "frame.png");
    EXPECT_EQ(before.textureAndFrameLayers.GetLayer(0)->GetPicture(), picture);
}

// Final renders and preview tiles hand their state to the pipeline when they
// end: the next render through it, whoever starts it, starts from the last
// one kept and reads none of its pictures again.
TEST(FilmRenderState, TheNextRenderStartsFromTheLastStateKept) {
    ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
    auto const first = pipeline.StateForNewRender();
    auto& lists = dynamic_cast<State&>(*first).pictures;
    lists.lightLeakLayers.SetValueWithText(OneLayer(QStringLiteral("leak.png")));
    auto const picture = Picture();
    lists.lightLeakLayers.GetLayer(0)->SetPicture(picture);
    EXPECT_EQ(dynamic_cast<State&>(*pipeline.StateForNewRender()).pictures.lightLeakLayers.Count(),
              0)
        << "a render still running hands nothing on";

    pipeline.KeepState(first);
    auto const next = pipeline.StateForNewRender();
    auto& after = dynamic_cast<State&>(*next).pictures;
    after.lightLeakLayers.SetValueWithText(OneLayer(QStringLiteral("leak.png")));
    ASSERT_EQ(after.lightLeakLayers.Count(), 1);
    EXPECT_EQ(after.lightLeakLayers.GetLayer(0)->GetPicture(), picture);
}

TEST(SetupRenderStage, OneTaskWhateverTheThreadsAndNoShareOfProgress) {
    SetupRenderStage<unsigned short> stage(nullptr);
    RenderParameters<unsigned short> params;
    for (int threads : {1, 16}) {
        auto const tasks = stage.DivideIntoTasks(threads, &params);
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->parameters, &params);
        EXPECT_EQ(tasks[0]->Progress(), nullptr);
    }
    EXPECT_EQ(stage.StageProgress(&params), 0.0);
}

}  // namespace

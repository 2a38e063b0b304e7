#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/ParameterKey.h"
#include "pipelines/BlackAndWhiteRenderPipeline.h"
#include "pipelines/FilmMainRenderStage.h"
#include "pipelines/LookBuilders.h"

namespace {

TEST(BlackAndWhiteStage, AsksForTheColorFilmMarginWithTwoInPlaceOfFourteen) {
    FilterParameters keys;
    RenderParameters<unsigned char> params;
    params.parameters = &keys;
    params.documentRect = params.scaledLayerRect = IntRect(0, 0, 4000, 3000);
    keys.SetParameter("IMrs"_key, 1.0);
    keys.SetParameter("CFsr"_key, 25.0);
    keys.SetParameter("IRhg"_key, 20.0);
    keys.SetParameter("CFbr"_key, 5.0);
    BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
    RenderStage<unsigned char>& stage = *pipeline.stages[0];
    IntRect const block(100, 200, 600, 900);
    // Each render makes its look anew.
    auto margin = [&] {
        RenderContext context(pipeline.NewState(nullptr));
        params.context = &context;
        Vector2<int> size(4000, 3000);
        IntRect input(0, 0, 0, 0);
        stage.InputAreaDesired(block, block, &params, size, input);
        EXPECT_EQ(input.left, block.left - (block.top - input.top));
        EXPECT_EQ(input.bottom - block.bottom, block.top - input.top);
        return block.left - input.left;
    };
    EXPECT_EQ(margin(), 2);  // no blur, sharpening or halation
    for (auto [key, value] :
         {std::pair{"CFsa"_key, 50.0}, {"IRho"_key, 40.0}, {"CFbo"_key, 60.0}}) {
        keys.SetParameter(key, value);
        for (double downscale : {1.0, 4.0}) {
            params.downscale = downscale;
            SharedParameters<unsigned char> lists;
            EXPECT_EQ(margin(), ColorFilmLook(params, lists).Reach() - 12);
        }
    }
    params.scaledLayerRect = IntRect(0, 0, 40, 30);  // all of a small layer is in reach
    EXPECT_EQ(margin(), 42);
}

TEST(BlackAndWhitePipeline, OneStageAndBlocksFrom1500Pixels) {
    BlackAndWhiteRenderPipeline<float> pipeline(nullptr);
    ASSERT_EQ(pipeline.stages.size(), 1u);
    EXPECT_NE(dynamic_cast<FilmMainRenderStage<float>*>(pipeline.stages[0].get()), nullptr);
    // The preference at its default: blocks of 2500.
    std::vector<IntRect> const blocks =
        pipeline.DivideIntoBlocks(IntRect(0, 0, 6000, 100), RenderContext());
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1], IntRect(2500, 0, 5000, 100));
}

}  // namespace

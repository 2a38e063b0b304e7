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
    IntRect const area(0, 0, 6000, 4000);
    FilterParameters keys;
    keys.SetParameter("IRhg"_key, 100.0);
    auto const blocks = [&](bool straightOut) {
        RenderContext context(pipeline.NewState(nullptr));
        context.blocksWriteStraightOut = straightOut;
        RenderParameters<float> record;
        record.parameters = &keys;
        record.context = &context;
        record.layerRect = record.documentRect = record.scaledLayerRect = area;
        return pipeline.DivideIntoBlocks(area, record);
    };
    // The preference at its default: blocks of 2500, whether or not they
    // write straight out, while the look reads near.
    for (bool straightOut : {false, true}) {
        std::vector<IntRect> const cut = blocks(straightOut);
        ASSERT_EQ(cut.size(), 6u);
        EXPECT_EQ(cut[1], IntRect(2500, 1500, 5000, 4000));
    }
    // A glow at its widest reads so far around every block that the blocks
    // would work it out over and over: where they write straight out, as
    // Color Film's do, one block, which its task cuts as far as that pays.
    keys.SetParameter("IRho"_key, 60);
    EXPECT_EQ(blocks(true), std::vector<IntRect>{area});
    EXPECT_EQ(blocks(false).size(), 6u);
}

}  // namespace

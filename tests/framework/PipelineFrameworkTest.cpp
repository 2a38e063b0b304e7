/*
 * Checks what the pipeline, stage and task base classes do when nothing overrides them, and how
 * tile tasks split an output image. A pipeline cuts an area into blocks, a stage divides its work
 * into tasks, and each tile task gets a view into the record's output. The records here live on
 * the stack and are passed by pointer, so they must outlive the tasks made from them.
 */
#include <gtest/gtest.h>

#include <set>

#include "InvertFilter.h"
#include "framework/RenderStageTaskProgress.h"
#include "imaging/ImageTestSupport.h"

namespace framework_test {
namespace {

// A stage and a pipeline that keep every base behaviour.
class BaseStage : public RenderStage<unsigned char> {
public:
    using RenderStage::RenderStage;
    // The one override needed to get tile tasks; the rest of the stage behaves as the base class
    // does.
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
        int threads, RenderParameters<unsigned char>* parameters) override {
        return MakeTileTasks<TileRenderStageTask<unsigned char>>(this, threads, parameters);
    }
};

TEST(RenderPipelineBase, CutsBlocksOfAThousandBottomRowFirst) {
    RenderPipeline<unsigned char> pipeline(nullptr);
    // Rectangles are left, top, right, bottom. Cutting starts at the bottom edge, so 1200 rows
    // give a full row of blocks from 200 to 1200 and leave the short one, 0 to 200, at the top;
    // 2500 columns leave a last block 500 wide.
    std::vector<IntRect> const expected = {{0, 200, 1000, 1200},    {1000, 200, 2000, 1200},
                                           {2000, 200, 2500, 1200}, {0, 0, 1000, 200},
                                           {1000, 0, 2000, 200},    {2000, 0, 2500, 200}};
    RenderContext context;
    context.speedFavor = 100;  // the base pipeline cuts as it does whatever the preference
    RenderParameters<unsigned char> record;
    record.context = &context;
    EXPECT_EQ(pipeline.DivideIntoBlocks(IntRect(0, 0, 2500, 1200), record), expected);
    EXPECT_TRUE(pipeline.DivideIntoBlocks(IntRect(), record).empty());
}

TEST(RenderStageBase, AsksForNoInputAndWeighsOne) {
    BaseStage stage(nullptr);
    RenderParameters<unsigned char> record;
    Vector2<int> size(100, 80);
    IntRect input;
    stage.InputAreaDesired(IntRect(0, 0, 10, 10), IntRect(0, 0, 100, 80), &record, size, input);
    // The rectangle stays empty and the size keeps its 100 x 80, so a stage that reads input has
    // to override InputAreaDesired.
    EXPECT_TRUE(input.IsEmpty());
    EXPECT_EQ(size, Vector2<int>(100, 80));
    EXPECT_EQ(stage.StageProgress(&record), 1.0);
}

TEST(RenderStageTaskBase, DoesNothingAndHandsBackItsSink) {
    RenderStageTask<float> task(nullptr, nullptr);
    EXPECT_FALSE(task.Progress());
    // Runs with a null stage and null parameters, so the base Process must not touch either.
    task.Process();
    auto const sink = std::make_shared<RenderStageTaskProgress>();
    task.SetProgress(sink);
    EXPECT_EQ(task.Progress(), sink);
}

TEST(TileTasks, TilesViewDisjointSquaresOfTheOutput) {
    BaseStage stage(nullptr);
    RenderParameters<unsigned char> record;
    record.output =
        std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), IntRect(10, 20, 74, 68));
    auto const tasks = stage.DivideIntoTasks(6, &record);
    ASSERT_EQ(tasks.size(), 6u);
    std::set<unsigned char*> seen;
    long area = 0;
    for (auto const& task : tasks) {
        EXPECT_EQ(task->stage, &stage);
        EXPECT_EQ(task->parameters, &record);
        auto const& tile = static_cast<TileRenderStageTask<unsigned char>&>(*task).tileImage;
        ASSERT_TRUE(tile);
        // Tiles are views: they own no memory and their first pixel is the output's own pixel at
        // the same coordinates, so writing a tile writes the output.
        EXPECT_FALSE(tile->buffer.ownsData);
        EXPECT_EQ(tile->Data(), record.output->At(tile->Bounds().left, tile->Bounds().top));
        EXPECT_TRUE(seen.insert(tile->Data()).second);
        area += long(tile->Bounds().Width()) * tile->Bounds().Height();
    }
    // Distinct start addresses alone would allow overlaps or gaps; the areas must also add up to
    // the whole output, 74 - 10 = 64 by 68 - 20 = 48.
    EXPECT_EQ(area, 64L * 48);
}

TEST(TileTasks, EmptySquaresGetNoTile) {
    BaseStage stage(nullptr);
    RenderParameters<unsigned char> record;
    record.output =
        std::make_shared<Image<unsigned char>>(imaging_test::Rgb(), IntRect(0, 0, 1, 1));
    int tiles = 0;
    // One pixel can fill only one tile. The other tasks keep a null tileImage, which code
    // processing tile tasks has to expect.
    for (auto const& task : stage.DivideIntoTasks(4, &record)) {
        tiles += static_cast<TileRenderStageTask<unsigned char>&>(*task).tileImage != nullptr;
    }
    EXPECT_EQ(tiles, 1);
}

}  // namespace
}  // namespace framework_test

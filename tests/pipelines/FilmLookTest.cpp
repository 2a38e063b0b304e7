/*
 * Tests that a look is prepared once and then shared by all blocks of a render. The first tests
 * exercise PreparedOnce alone, with racing threads and with a maker that throws. The later ones
 * put a look whose only step is a counting probe into a context's state, or count calls of the
 * look builder, then render a photo wide enough for several blocks and check the pixels and
 * counts. The state must be filled before the render starts, since whichever Get succeeds first
 * decides the look. The last test renders a block outside the source and expects it untouched.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "framework/ParameterKey.h"
#include "framework/RenderStage.h"
#include "framework/RenderStageTask.h"
#include "framework/StageRunner.h"
#include "framework/support/StageRuns.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/BlackAndWhiteLook.h"
#include "pipelines/BlackAndWhiteRenderPipeline.h"
#include "pipelines/ColorFilmRenderPipeline.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/LookBuilders.h"
#include "pipelines/PreparedOnce.h"
#include "pipelines/VelmoRenderPipeline.h"

// A look's operations are made once per render and kept in its context:
// the tasks of every block drive that one list.
namespace {

using imaging_test::NeverAbort;

// Comparing addresses as well as values shows that the eight threads share one object rather than
// equal copies.
TEST(PreparedOnce, TasksAskingAtOnceGetOneValueMadeOnce) {
    PreparedOnce<int> prepared;
    std::atomic<int> made{0};
    // Sized up front so that each thread writes an element of its own and no lock is needed; the
    // elements are read only after the joins.
    std::vector<int const*> seen(8);
    std::vector<std::thread> tasks;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference, which holds because the threads are joined before those locals
        // go.
        tasks.emplace_back([&, i] {
            seen[i] = &prepared.Get([&] {
                ++made;
                // Gives the other threads a chance to call Get while the value is still being
                // made.
                std::this_thread::yield();
                return 42;
            });
        });
    }
    for (std::thread& task : tasks) task.join();
    EXPECT_EQ(made, 1);
    for (int const* value : seen) {
        EXPECT_EQ(value, seen[0]);
        EXPECT_EQ(*value, 42);
    }
}

// A throwing maker stores nothing, so the second call makes 7. The third finds 7 kept and its
// maker, which would give 8, has no effect.
TEST(PreparedOnce, AFailedMakingLeavesItToTheNextTaskThatAsks) {
    PreparedOnce<int> prepared;
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // to return void.
    EXPECT_THROW(prepared.Get([]() -> int { throw std::runtime_error("no memory"); }),
                 std::runtime_error);
    EXPECT_EQ(prepared.Get([] { return 7; }), 7);
    EXPECT_EQ(prepared.Get([] { return 8; }), 7);
}

// Sets every colour sample it is given to one half and counts the pixels.
class Probe : public FilmOperation {
public:
    // Rows are addressed through At and pixels through pixelStep, so the walk holds for any
    // spacing of pixels. Only colour channels are written; other samples keep their value.
    void Apply(Image<float>& image, OperationRun const&) const override {
        IntRect const& b = image.Bounds();
        PixelOrganization const& layout = image.organization;
        for (int y = b.top; y < b.bottom; ++y) {
            float* p = image.At(b.left, y);
            for (int x = b.left; x < b.right; ++x, p += image.pixelStep) {
                for (int c = 0; c < layout.colorChannels; ++c) p[layout.ColorIndex(c)] = 0.5f;
            }
        }
        // The width is widened before the multiplication, so the product is computed as long.
        pixels += static_cast<long>(b.Width()) * b.Height();
    }
    bool Acts(PixelOrganization const&) const override { return true; }

    // Mutable because Apply is const, and atomic because tasks on several threads may add to the
    // one shared probe.
    mutable std::atomic<long> pixels{0};
};

// The record of a render of source through the pipeline with the given
// context, its tasks spread over three threads.
RenderParameters<unsigned char> RenderRecordFor(RenderContext& context,
                                                FilterParameters const& parameters,
                                                IntRect const& bounds, AbortTester const& abort) {
    // The record keeps plain pointers to the context, parameters and abort tester, so the caller
    // must keep all three alive until the last block is done.
    RenderParameters<unsigned char> record;
    record.context = &context;
    record.layerRect = record.selectionRect = record.documentRect = bounds;
    record.scaledLayerRect = record.scaledSelectionRect = bounds;
    record.parameters = &parameters;
    record.abortTester = &abort;
    record.threads = 3;
    return record;
}

// A render of source through the pipeline with the given context, block by
// block as the engine cuts it.
Image<unsigned char> Render(RenderPipeline<unsigned char>& pipeline, RenderContext& context,
                            FilterParameters const& parameters, Image<unsigned char> const& source,
                            int& blocks) {
    IntRect const bounds = source.Bounds();
    NeverAbort never;
    RenderParameters<unsigned char> record = RenderRecordFor(context, parameters, bounds, never);
    StageRunner<unsigned char> runner;
    Image<unsigned char> result(source.organization, bounds);
    blocks = 0;
    for (IntRect const& block : pipeline.DivideIntoBlocks(bounds, record)) {
        ++blocks;
        // Each block gets an output image with the block's own bounds, which is then copied to the
        // same place in the result.
        auto const output = std::make_shared<Image<unsigned char>>(source.organization, block);
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(framework_test::RunBlockStages(runner, pipeline, record, source, block, output),
                  kZkSuccess);
        result.buffer.CopyFrom(block, output->buffer);
    }
    return result;
}

// What the probe look renders: one half of full scale, truncated.
void ExpectProbed(Image<unsigned char> const& result, Probe const& probe, int blocks) {
    // With a single block, the test could not show that blocks share the look.
    EXPECT_GT(blocks, 1);
    IntRect const& b = result.Bounds();
    // The total equals the image area when each pixel is visited once; a skipped or doubly
    // processed block would change it.
    EXPECT_EQ(probe.pixels, static_cast<long>(b.Width()) * b.Height());
    // 0.5 of 255 is 127.5, which truncates to 127. The fatal form stops at the first wrong sample
    // instead of reporting thousands.
    for (unsigned char sample : imaging_test::Samples(result)) ASSERT_EQ(sample, 127);
}

FilterParameters FullIntensity() {
    FilterParameters parameters;
    parameters.SetParameter("Intn"_key, 100);
    return parameters;
}

// 2600 columns exceed both default block sides the block tests expect, 2000 and 2500, so either
// kind of render is cut at least once, while 90 rows keep it small.
Image<unsigned char> Photo() {
    return imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), IntRect(0, 0, 2600, 90));
}

// The record of a render of the whole photo.
RenderParameters<unsigned char> Record(FilterParameters const& parameters,
                                       Image<unsigned char> const& photo) {
    RenderParameters<unsigned char> record;
    record.parameters = &parameters;
    record.layerRect = record.documentRect = record.scaledLayerRect = photo.Bounds();
    return record;
}

TEST(FilmLook, EveryBlockOfAColorFilmRenderDrivesTheLookInItsContext) {
    ColorFilmRenderPipeline<unsigned char> pipeline(nullptr);
    RenderContext context(pipeline.NewState(nullptr));
    // Casting to a reference throws std::bad_cast if the pipeline made another type of state, so a
    // mismatch fails the test at once.
    auto& state = dynamic_cast<FilmRenderState<unsigned char>&>(*context.state);
    FilterParameters const parameters = FullIntensity();
    Image<unsigned char> const photo = Photo();
    auto const probe = std::make_shared<Probe>();
    // Filling the look before rendering means the render's tasks find this one. It is built
    // normally and only its steps are replaced, leaving its other members as the builder set them.
    state.look.Get([&] {
        FilmLook<unsigned char> look = ColorFilmLook(Record(parameters, photo), state.pictures);
        look.steps = {{probe}};
        return look;
    });
    int blocks = 0;
    Image<unsigned char> const result = Render(pipeline, context, parameters, photo, blocks);
    ExpectProbed(result, *probe, blocks);
}

TEST(FilmLook, EveryBlockOfABlackAndWhiteRenderDrivesTheLookInItsContext) {
    BlackAndWhiteRenderPipeline<unsigned char> pipeline(nullptr);
    RenderContext context(pipeline.NewState(nullptr));
    // The black-and-white pipeline has its own state type, and its builder takes no picture lists.
    auto& state = dynamic_cast<BlackAndWhiteState<unsigned char>&>(*context.state);
    FilterParameters const parameters = FullIntensity();
    Image<unsigned char> const photo = Photo();
    auto const probe = std::make_shared<Probe>();
    state.look.Get([&] {
        FilmLook<unsigned char> look = BlackAndWhiteLook(Record(parameters, photo));
        look.steps = {{probe}};
        return look;
    });
    int blocks = 0;
    Image<unsigned char> const result = Render(pipeline, context, parameters, photo, blocks);
    ExpectProbed(result, *probe, blocks);
}

// At namespace scope because the counting builder is a free function with no captures; the test
// resets it before rendering.
std::atomic<int> looksMade{0};

FilmLook<unsigned char> CountedColorFilmLook(RenderRecord<unsigned char> const& record,
                                             SharedParameters<unsigned char>& lists) {
    ++looksMade;
    return ColorFilmLook(record, lists);
}

// A render that finds no look in its context makes it while it renders, once
// for all its blocks, and keeps it there for every later block.
TEST(FilmLook, ARenderMakesItsLookOnce) {
    ColorFilmRenderPipeline<unsigned char> pipeline(nullptr, CountedColorFilmLook);
    RenderContext context(pipeline.NewState(nullptr));
    looksMade = 0;
    int blocks = 0;
    // The temporary parameters and photo live until this full expression ends, which covers the
    // whole render.
    Render(pipeline, context, FullIntensity(), Photo(), blocks);
    EXPECT_GT(blocks, 1);
    EXPECT_EQ(looksMade, 1);
    auto& state = dynamic_cast<FilmRenderState<unsigned char>&>(*context.state);
    // The maker passed here runs only if the render kept nothing, so it reports a failure instead
    // of building a look.
    FilmLook<unsigned char> const& look = state.look.Get([] {
        ADD_FAILURE() << "the render left no look";
        return FilmLook<unsigned char>();
    });
    FilterParameters const parameters = FullIntensity();
    // Separate lists keep the comparison look from touching those in the render's state.
    SharedParameters<unsigned char> lists;
    EXPECT_EQ(look.steps.size(), ColorFilmLook(Record(parameters, Photo()), lists).steps.size());
    EXPECT_TRUE(look.dust.has_value());
}

// A layer that does not start at (0, 0) has blocks that lie beside the
// source, for which the stage runner reads no input: the look has no pixels
// there to work from and leaves the block as it was, without dust or
// scratches.
TEST(FilmLook, ABlockBesideTheSourceIsLeftAsItWas) {
    std::vector<std::unique_ptr<RenderPipeline<unsigned char>>> pipelines;
    pipelines.push_back(std::make_unique<ColorFilmRenderPipeline<unsigned char>>(nullptr));
    pipelines.push_back(std::make_unique<VelmoRenderPipeline<unsigned char>>(nullptr));
    pipelines.push_back(std::make_unique<BlackAndWhiteRenderPipeline<unsigned char>>(nullptr));
    FilterParameters parameters = FullIntensity();
    parameters.SetParameter("DSst"_key, 60);
    parameters.SetParameter("DSss"_key, 60);
    Image<unsigned char> const photo = Photo();
    IntRect const& bounds = photo.Bounds();
    // Columns 2700 to 2900 for the 2600-wide photo, so the block shares no pixel with the source.
    IntRect const beside(bounds.right + 100, bounds.top, bounds.right + 300, bounds.bottom);
    for (auto const& pipeline : pipelines) {
        RenderContext context(pipeline->NewState(nullptr));
        NeverAbort never;
        RenderParameters<unsigned char> record =
            RenderRecordFor(context, parameters, bounds, never);
        StageRunner<unsigned char> runner;
        // Prefilled with 7, so any sample the render writes with another value shows up.
        auto const output = std::make_shared<Image<unsigned char>>(
            imaging_test::ConstantImage<unsigned char>(photo.organization, beside, 7));
        EXPECT_EQ(framework_test::RunBlockStages(runner, *pipeline, record, photo, beside, output),
                  kZkSuccess);
        for (unsigned char sample : imaging_test::Samples(*output)) ASSERT_EQ(sample, 7);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "InvertFilter.h"
#include "RenderSupport.h"
#include "framework/ProgressAbortDelegate.h"
#include "support/WaitUntil.h"

// How the engine hands one stage's work to the next and weighs stages and
// blocks in its progress, seen through whole renders.
namespace framework_test {
namespace {

using namespace std::chrono_literals;

constexpr unsigned char kFirstStageValue = 3;
constexpr unsigned char kSecondStageValue = 250;
// A fill stage with this value writes no pixel.
constexpr unsigned char kWritesNothing = 0;

// Writes one value over its whole tile, or over the left half of its block only.
class FillTask : public RenderStageTask<unsigned char> {
public:
    FillTask(RenderStage<unsigned char>* stage, RenderParameters<unsigned char>* record,
             unsigned char value, bool leftHalfOnly)
        : RenderStageTask(stage, record), value(value), leftHalfOnly(leftHalfOnly) {}
    void Process() override {
        if (value == kWritesNothing) return;
        Image<unsigned char> const& output = *parameters->output;
        IntRect area = output.Bounds();
        if (leftHalfOnly) area.right = area.left + area.Width() / 2;
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                for (int c = 0; c < output.pixelStep; ++c) output.At(x, y)[c] = value;
            }
        }
    }

private:
    unsigned char value;
    bool leftHalfOnly;
};

// Reads the whole block, its top half or nothing, and says what it writes.
enum class Reads { kNothing, kBlock, kTopHalf };

class FillStage : public RenderStage<unsigned char> {
public:
    FillStage(RenderPipeline<unsigned char>* pipeline, unsigned char value, Reads reads,
              bool leftHalfOnly, Writes writes = Writes::kSomePixels)
        : RenderStage(pipeline),
          value(value),
          reads(reads),
          leftHalfOnly(leftHalfOnly),
          writes(writes) {}
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
        int, RenderParameters<unsigned char>* record) override {
        return {std::make_shared<FillTask>(this, record, value, leftHalfOnly)};
    }
    void InputAreaDesired(IntRect const& block, IntRect const&,
                          RenderParameters<unsigned char> const*, Vector2<int>&,
                          IntRect& inputRect) override {
        if (reads == Reads::kNothing) return;
        inputRect = block;
        if (reads == Reads::kTopHalf) inputRect.bottom = block.top + block.Height() / 2;
    }
    Writes OutputWrites() const override { return writes; }

private:
    unsigned char value;
    Reads reads;
    bool leftHalfOnly;
    Writes writes;
};

struct StageSpec {
    unsigned char value;
    Reads reads;
    bool leftHalfOnly;
    RenderStage<unsigned char>::Writes writes = RenderStage<unsigned char>::Writes::kSomePixels;
};

// An 8-bit pipeline of fill stages, in the order given.
class StagesFilter : public Filter {
public:
    explicit StagesFilter(std::vector<StageSpec> const& specs) {
        for (StageSpec const& spec : specs) {
            pipeline8.stages.push_back(std::make_shared<FillStage>(
                &pipeline8, spec.value, spec.reads, spec.leftHalfOnly, spec.writes));
        }
    }
    char const* GetFilterUniqueString() const override { return "Stages test"; }
    void RegisterParameterTypes() override { RegisterFrameworkParameterTypes(); }
    QString GetInternalFilterName() const override { return "Stages"; }
    QString GetPreviousUserSettingPath() override { return {}; }
    RenderPipeline<unsigned char>& Get8BitRenderPipeline() override { return pipeline8; }
    RenderPipeline<unsigned short>& Get16BitRenderPipeline() override { return pipeline16; }

private:
    RenderPipeline<unsigned char> pipeline8{this};
    RenderPipeline<unsigned short> pipeline16{this};
};

// Renders an 8 x 4 pattern (one block) through the stages and checks every
// sample against want(x, y, source sample).
void ExpectStagesRender(std::vector<StageSpec> const& stages,
                        std::function<int(int x, int y, int source)> const& want) {
    IntRect const bounds(0, 0, 8, 4);
    Image<unsigned char> const source =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), bounds);
    Image<unsigned char> const result =
        imaging_test::ConstantImage<unsigned char>(imaging_test::Rgb(), bounds, 0);
    ZkProcess::ProcessConfiguration configuration{
        .filter = std::make_shared<StagesFilter>(stages),
        .multithreaded = true,
        .organization = imaging_test::Rgb(),
        .layerRect = bounds,
        .selectionRect = bounds,
        .documentRect = bounds,
        .input = std::make_shared<ZkImageBuffer>(source.buffer),
        .output = std::make_shared<ZkImageBuffer>(result.buffer)};
    ASSERT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);

    int mismatches = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            for (int c = 0; c < 3; ++c) {
                int const expected = want(x, y, source.At(x, y)[c]);
                if (result.At(x, y)[c] != expected && ++mismatches <= 3) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << c << ": "
                                  << int(result.At(x, y)[c]) << " instead of " << expected;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A stage starts from the source wherever it reads it, also where an earlier
// stage of the block has written: what it leaves alone is the source.
TEST(RenderStages, StageThatReadsTheSourceStartsFromItOverEarlierStages) {
    ExpectStagesRender(
        {{kFirstStageValue, Reads::kNothing, false}, {kSecondStageValue, Reads::kBlock, true}},
        [](int x, int, int source) { return x < 4 ? kSecondStageValue : source; });
}

// The engine copies the source before a stage only where someone could see
// it: a stage that writes nothing leaves the copy to the next one, which
// makes it itself when it reads the same pixels, or hides it when it writes
// every pixel. The result is as if every stage had got its copy.
TEST(RenderStages, TheSourceCopyIsLeftOutOnlyWhereNoOneSeesIt) {
    using Writes = RenderStage<unsigned char>::Writes;
    struct Case {
        char const* name;
        std::vector<StageSpec> stages;
        std::function<int(int, int, int)> want;
    };
    auto const source = [](int, int, int s) { return s; };
    Case const cases[] = {
        {"a lone stage that writes nothing",
         {{kWritesNothing, Reads::kBlock, false, Writes::kNothing}},
         source},
        {"the next stage reads fewer pixels",
         {{kWritesNothing, Reads::kBlock, false, Writes::kNothing},
          {kSecondStageValue, Reads::kTopHalf, true}},
         [](int x, int, int s) { return x < 4 ? kSecondStageValue : s; }},
        {"the next stage writes every pixel",
         {{kWritesNothing, Reads::kBlock, false, Writes::kNothing},
          {kSecondStageValue, Reads::kBlock, false, Writes::kEveryPixel}},
         [](int, int, int) { return kSecondStageValue; }},
        {"the next stage reads the same pixels and writes some",
         {{kWritesNothing, Reads::kBlock, false, Writes::kNothing},
          {kSecondStageValue, Reads::kBlock, true}},
         [](int x, int, int s) { return x < 4 ? kSecondStageValue : s; }},
        {"the last stage writes nothing over an earlier one's pixels",
         {{kFirstStageValue, Reads::kNothing, false},
          {kWritesNothing, Reads::kBlock, false, Writes::kNothing}},
         source},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectStagesRender(c.stages, c.want);
    }
}

// Counts the engine's progress reports, which arrive on the rendering thread,
// so that a task can wait until the engine has seen its own report.
class CountingDelegate : public ProgressAbortDelegate {
public:
    std::atomic<int> calls{0};
    std::atomic<double> last{-1.0};
    std::vector<double> progress;  // rendering thread only
    bool CheckAbort() override { return false; }
    void UpdateProgress(double fraction) override {
        progress.push_back(fraction);
        last = fraction;
        ++calls;
    }
};

// Two equal blocks; a setup stage of weight 0 and a main stage of weight 1 of
// one task. Halfway through each main stage the delegate shows 0.25, then 0.75.
TEST(RenderStages, ProgressWeighsStagesAndCountsFinishedBlocks) {
    InMemoryRender<unsigned char> render(IntRect(0, 0, 20, 10),
                                         std::make_shared<InvertFilter>(10, 1));
    CountingDelegate delegate;
    render.configuration.delegate = &delegate;
    std::atomic<int> block{-1}, rows{0};
    double halfway[2] = {-1.0, -1.0};
    RenderProbe& probe = render.filter->probe;
    probe.beforeTile = [&](int blockIndex, int, AbortTester const&) {
        block = blockIndex;
        rows = 0;
    };
    // The tile is the 10-row block: after row 5 the task has reported 0.5.
    probe.afterRow = [&] {
        if (++rows != 5) return;
        // The first report after this one may come from a pass that read
        // the task's progress before it; the second cannot.
        int const seen = delegate.calls;
        velmo::test::WaitUntil([&] { return delegate.calls >= seen + 2; });
        halfway[block] = delegate.last;
    };
    ASSERT_EQ(render.Render(), kZkSuccess);
    EXPECT_DOUBLE_EQ(halfway[0], 0.25);
    EXPECT_DOUBLE_EQ(halfway[1], 0.75);
    EXPECT_TRUE(std::is_sorted(delegate.progress.begin(), delegate.progress.end()));
}

}  // namespace
}  // namespace framework_test

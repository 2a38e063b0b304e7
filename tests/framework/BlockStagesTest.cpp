#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "framework/BlockStages.h"
#include "framework/RenderStageTask.h"

namespace {

// A stage of a given weight that asks for a given area of the source.
class AskingStage : public RenderStage<unsigned char> {
public:
    AskingStage(double weight, IntRect asked)
        : RenderStage(nullptr), weight(weight), asked(asked) {}
    std::vector<std::shared_ptr<RenderStageTask<unsigned char>>> DivideIntoTasks(
        int, RenderParameters<unsigned char>*) override {
        return {};
    }
    void InputAreaDesired(IntRect const&, IntRect const&, RenderParameters<unsigned char> const*,
                          Vector2<int>&, IntRect& inputRect) override {
        inputRect = asked;
    }
    double StageProgress(RenderParameters<unsigned char>*) const override { return weight; }

private:
    double weight;
    IntRect asked;
};

class BlockStagesTest : public testing::Test {
protected:
    BlockStagesTest() { record.scaledLayerRect = IntRect(0, 0, 40, 30); }

    void Begin(std::vector<double> const& weights, std::vector<IntRect> const& asked = {}) {
        BlockStages<unsigned char>::Stages list;
        for (std::size_t i = 0; i < weights.size(); ++i) {
            list.push_back(
                std::make_shared<AskingStage>(weights[i], i < asked.size() ? asked[i] : IntRect()));
        }
        stages.Begin(list, &record);
    }

    // Reads the area for the stages, counting the reads; the next one answers next.
    ZkResult Read(IntRect const& area) {
        return stages.ReadInput(area, [this](auto& copy, IntRect const& a) {
            ++reads;
            copy = std::make_shared<Image<unsigned char>>(PixelOrganization::SingleChannel(), a);
            return next;
        });
    }

    RenderParameters<unsigned char> record;
    BlockStages<unsigned char> stages;
    int reads = 0;
    ZkResult next = kZkSuccess;
};

// Each stage's slice of the block is its share of the weights; the slices
// follow one another from 0 to 1, and weights that add up to nothing give
// every stage an empty slice at 0 rather than a division by zero.
TEST_F(BlockStagesTest, SlicesTheProgressByWeight) {
    struct Case {
        std::vector<double> weights;
        std::vector<std::pair<double, double>> slices;
    };
    Case const cases[] = {
        {{0.0, 1.0}, {{0.0, 0.0}, {0.0, 1.0}}},
        {{1.0, 0.0, 3.0}, {{0.0, 0.25}, {0.25, 0.25}, {0.25, 1.0}}},
        {{0.0, 0.0}, {{0.0, 0.0}, {0.0, 0.0}}},
    };
    for (Case const& c : cases) {
        Begin(c.weights);
        ASSERT_EQ(stages.Count(), c.slices.size());
        for (std::size_t i = 0; i < c.slices.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(stages.Progress(i).start, c.slices[i].first);
            EXPECT_DOUBLE_EQ(stages.Progress(i).end, c.slices[i].second);
        }
        EXPECT_DOUBLE_EQ(stages.Progress(c.slices.size() - 1).At(0.5),
                         (c.slices.back().first + c.slices.back().second) / 2);
    }
}

// A stage asking for pixels beyond the source gets those within it.
TEST_F(BlockStagesTest, CutsTheAskedAreaToTheSource) {
    Begin({1.0, 1.0}, {IntRect(-5, 10, 60, 25), IntRect(50, 0, 60, 10)});
    EXPECT_EQ(stages.InputArea(0, IntRect(0, 0, 10, 10)), IntRect(0, 10, 40, 25));
    EXPECT_TRUE(stages.InputArea(1, IntRect(0, 0, 10, 10)).IsEmpty());
}

// The copy serves the next stage that asks for exactly its pixels, in the
// same block, and only when its read succeeded.
TEST_F(BlockStagesTest, ReadsTheSourceAgainOnlyWhenTheCopyCannotServe) {
    IntRect const whole(0, 0, 40, 30), part(0, 0, 20, 30);
    Begin({0.0, 1.0});
    ASSERT_EQ(Read(whole), kZkSuccess);
    auto const first = stages.Input();
    ASSERT_EQ(Read(whole), kZkSuccess);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(stages.Input(), first);

    ASSERT_EQ(Read(part), kZkSuccess);
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(stages.Input()->Bounds(), part);

    Begin({0.0, 1.0});
    ASSERT_EQ(Read(part), kZkSuccess);
    EXPECT_EQ(reads, 3) << "a new block reads its own source";

    next = kZkAborted;
    Begin({0.0, 1.0});
    EXPECT_EQ(Read(whole), kZkAborted);
    next = kZkSuccess;
    EXPECT_EQ(Read(whole), kZkSuccess);
    EXPECT_EQ(reads, 5) << "a failed read serves no later stage";
    EXPECT_EQ(Read(whole), kZkSuccess);
    EXPECT_EQ(reads, 5);

    stages.ReleaseInput();
    EXPECT_EQ(stages.Input(), nullptr);
    EXPECT_EQ(Read(whole), kZkSuccess);
    EXPECT_EQ(reads, 6);
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/RenderContext.h"
#include "framework/RenderStageTaskProgress.h"
#include "framework/StageRunner.h"
#include "framework/support/StageRuns.h"
#include "imaging/ImageTestSupport.h"
#include "pipelines/BlackAndWhiteRenderPipeline.h"
#include "pipelines/FactoryLooks.h"
#include "pipelines/FilmRenderState.h"
#include "pipelines/LookBuilders.h"
#include "pipelines/SteppedLook.h"
#include "pipelines/VelmoRenderPipeline.h"

// As a look renders, its task's progress only grows and never stands still
// for long: measured on the work done, in pixels worked, not on a clock.
namespace {

// The work a render has done, in pixels: each row of a working image made
// or written back and each row a step has worked in bands, counted as each
// call ends, and what a step that reads neighbours works, counted as it
// reports it. Each report of the progress is kept with the work done by
// then.
class WorkDone {
public:
    struct Report {
        double at;
        long worked;
    };

    void Worked(double pixels) {
        std::lock_guard lock(mutex);
        done += pixels;
    }
    void Worked(IntRect const& area) { Worked(static_cast<double>(area.Width()) * area.Height()); }
    void Reported(double at) {
        std::lock_guard lock(mutex);
        reports.push_back({at, Pixels()});
    }
    long Pixels() const { return std::lround(done); }

    // The most work done while the progress stood at one value, from 0 at
    // the start to the end of the work.
    long LongestStill() const {
        long longest = 0, since = 0;
        double standing = 0.0;
        for (Report const& report : reports) {
            if (report.at == standing) continue;
            longest = std::max(longest, report.worked - since);
            since = report.worked;
            standing = report.at;
        }
        return std::max(longest, Pixels() - since);
    }
    // The work done before the progress first left 0.
    long AtZero() const {
        for (Report const& report : reports) {
            if (report.at != 0.0) return report.worked;
        }
        return Pixels();
    }

    std::vector<Report> reports;

private:
    std::mutex mutex;
    double done = 0.0;
};

// A look's working image made and written back as another's, counting the
// pixels into `work`.
template <class T>
class CountedWorking : public FilmWorking<T> {
public:
    CountedWorking(std::shared_ptr<FilmWorking<T> const> working, WorkDone& work)
        : working(std::move(working)), work(work) {}

    PixelOrganization Layout(PixelOrganization const& block) const override {
        return working->Layout(block);
    }
    void Fill(Image<T> const& source, Image<float>& made, OperationRun const& run) const override {
        working->Fill(source, made, run);
        work.Worked(made.Bounds());
    }
    bool FillsInRange() const override { return working->FillsInRange(); }
    void Blend(Image<float> const& made, Image<T>& block, OperationRun const& run) const override {
        working->Blend(made, block, run);
        work.Worked(made.Bounds().Intersection(block.Bounds()));
    }
    bool BlendsByChannel() const override { return working->BlendsByChannel(); }
    void BlendChannel(Image<float> const& plane, int channel, Image<T>& block) const override {
        working->BlendChannel(plane, channel, block);
        work.Worked(plane.Bounds().Intersection(block.Bounds()));
    }
    bool ReturnsUnchanged() const override { return working->ReturnsUnchanged(); }
    ProgressWeights const& FillProgress() const override { return working->FillProgress(); }
    ProgressWeights const& BlendProgress() const override { return working->BlendProgress(); }

private:
    std::shared_ptr<FilmWorking<T> const> working;
    WorkDone& work;
};

// A step of a look applied as it is, its work counted into `work`.
class CountedStep : public pipelines_test::Redeclared {
public:
    CountedStep(std::shared_ptr<FilmOperation const> operation, WorkDone& work)
        : Redeclared(std::move(operation), false, false), work(work) {}

    void Apply(Image<float>& image, OperationRun const& run) const override {
        Counting(image, run,
                 [&](OperationRun const& counted) { Redeclared::Apply(image, counted); });
    }
    void ApplyChannel(Image<float>& plane, OperationRun const& run) const override {
        Counting(plane, run,
                 [&](OperationRun const& counted) { Redeclared::ApplyChannel(plane, counted); });
    }

private:
    // One part of a step's progress: the pixels of the image that its
    // weight stands for, counted as it reports them done.
    class Part : public ProgressUpdateSink {
    public:
        Part(ProgressRange reports, double pixels, WorkDone& work)
            : reports(reports), pixels(pixels), work(work) {}
        void Update(double fraction) override {
            std::lock_guard lock(mutex);
            Count(fraction);
            reports.Update(fraction);
        }
        // The rest of the part is done, reported or not.
        void End() {
            std::lock_guard lock(mutex);
            Count(1.0);
        }

    private:
        void Count(double fraction) {
            if (fraction <= done) return;
            work.Worked((fraction - done) * pixels);
            done = fraction;
        }

        ProgressRange reports;
        double const pixels;
        WorkDone& work;
        std::mutex mutex;
        double done = 0.0;
    };

    template <class Work>
    void Counting(Image<float> const& image, OperationRun const& run, Work const& apply) const {
        double const pixels = static_cast<double>(image.Bounds().Width()) * image.Bounds().Height();
        ProgressWeights const& weights = Progress();
        double total = 0.0;
        for (double weight : weights) total += weight;
        if (!ReadsNeighbours() || total <= 0.0) {
            apply(run);
            work.Worked(pixels);
            return;
        }
        std::vector<std::unique_ptr<Part>> parts;
        for (std::size_t p = 0; p < weights.size(); ++p) {
            parts.push_back(std::make_unique<Part>(run.Progress(*this, static_cast<int>(p)),
                                                   pixels * weights[p] / total, work));
        }
        apply(OperationRun(
            run.abort, [&parts](int p) { return ProgressRange(parts[p].get(), 0.0, 1.0); },
            run.threads, run.block));
        for (auto const& part : parts) part->End();
    }

    WorkDone& work;
};

// The look as it is, its work counted into `work`.
template <class T>
FilmLook<T> Counted(FilmLook<T> look, WorkDone& work) {
    look.working = std::make_shared<CountedWorking<T>>(look.working, work);
    for (FilmStep& step : look.steps) {
        step.operation = std::make_shared<CountedStep>(step.operation, work);
    }
    return look;
}

// A task's progress, each report kept with the work done by then.
class ReportedWork : public ProgressUpdateSink {
public:
    explicit ReportedWork(WorkDone& work) : work(work) {}
    void Update(double fraction) override { work.Reported(fraction); }

private:
    WorkDone& work;
};

// What "for long" is: of all the work of a render, the most done while the
// progress stands at one value. A bar that stands longer looks stuck.
constexpr double kStillAtMost = 0.2;

// The progress only grows, ends at 1 and never stands still for long.
void ExpectMovesWithTheWork(WorkDone const& work) {
    ASSERT_FALSE(work.reports.empty());
    EXPECT_TRUE(std::is_sorted(work.reports.begin(), work.reports.end(),
                               [](auto const& a, auto const& b) { return a.at < b.at; }));
    EXPECT_EQ(work.reports.back().at, 1.0);
    EXPECT_LE(work.LongestStill(), kStillAtMost * work.Pixels())
        << "of " << work.Pixels() << " pixels worked, " << work.AtZero() << " at 0";
}

// The look make(record) gives, rendered over the layer on one thread
// through the driver, in pieces of at most `most` bytes (0: as it plans).
template <class Look>
void ExpectProgressMoves(FilterParameters const& parameters, IntRect const& layer, Look const& make,
                         std::size_t most = 0) {
    imaging_test::NeverAbort never;
    RenderParameters<unsigned char> params =
        pipelines_test::PatternRecord(parameters, never, layer);
    WorkDone work;
    ReportedWork sink(work);
    pipelines_test::RenderBlock(params, Counted(make(params), work), layer, 1, most, &sink);
    ExpectMovesWithTheWork(work);
}

IntRect const kLayer(0, 0, 240, 160);
// Wide enough to be cut into pieces.
IntRect const kWideLayer(0, 0, 600, 160);

// Every ranged key of every look kind at the same end of its slider, over
// the look's parameters.
FilterParameters AtTheirEnds(FilterParameters parameters, bool maximum) {
    ParameterTypeRegistry const& registry = ParameterTypeRegistry::single;
    for (auto entry = registry.map.cbegin(); entry != registry.map.cend(); ++entry) {
        if (!entry->range || !entry->range->codes.isEmpty()) continue;
        double const end = maximum ? entry->range->maximum : entry->range->minimum;
        parameters.map.insert(entry.key(), registry.HeldValue(entry.key(), end));
    }
    return parameters;
}

// Every factory look, and each kind's Neutral look with every key at its
// minimum and at its maximum; the kind and parameters of each.
void EachLook(std::function<void(QString const&, int, FilterParameters const&)> const& look) {
    int const looks = pipelines_test::EachFactoryLook(
        [&](QString const& name, int kind, FilterParameters const& parameters) {
            look(name, kind, parameters);
            if (!name.endsWith(QStringLiteral("/Neutral"))) return;
            look(name + QStringLiteral(", every key at its minimum"), kind,
                 AtTheirEnds(parameters, false));
            look(name + QStringLiteral(", every key at its maximum"), kind,
                 AtTheirEnds(parameters, true));
        });
    EXPECT_EQ(looks, 50);
}

TEST(LookProgress, EveryLookMovesWithItsWorkAndOnlyForwards) {
    if (pipelines_test::SourceDataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    EachLook([&](QString const& name, int kind, FilterParameters const& parameters) {
        SCOPED_TRACE(name.toStdString());
        SharedParameters<unsigned char> lists;
        ExpectProgressMoves(parameters, kLayer, [&](RenderRecord<unsigned char> const& record) {
            return pipelines_test::FactoryLook(kind, record, lists);
        });
    });
}

// A task's progress that keeps, at each report, the block's progress as the
// engine reads it (the running stage's slice at the pace of its slowest
// task) with the work done by then.
class BlockProgress : public RenderStageTaskProgress {
public:
    BlockProgress(StageRunner<unsigned char> const& runner, WorkDone& work)
        : runner(runner), work(work) {}
    void Update(double value) override {
        RenderStageTaskProgress::Update(value);
        work.Reported(runner.Progress());
    }

private:
    StageRunner<unsigned char> const& runner;
    WorkDone& work;
};

// The same through a film pipeline's stages, as the engine runs a block,
// each stage's task within its share of the block's progress: the setup
// stage, whose share is what it decodes, then the main stage. What the setup
// stage decodes is not counted here: its own tests hold its progress to the
// rows it decodes.
TEST(LookProgress, EveryLookRenderedThroughItsStagesMovesWithItsWork) {
    if (pipelines_test::SourceDataFolder().isEmpty()) GTEST_SKIP() << "no source tree";
    Image<unsigned char> const source =
        imaging_test::PatternImage<unsigned char>(imaging_test::Rgb(), kLayer);
    EachLook([&](QString const& name, int kind, FilterParameters const& parameters) {
        SCOPED_TRACE(name.toStdString());
        std::unique_ptr<RenderPipeline<unsigned char>> pipeline;
        if (kind == 0) {
            pipeline = std::make_unique<BlackAndWhiteRenderPipeline<unsigned char>>(nullptr);
        } else {
            pipeline = std::make_unique<VelmoRenderPipeline<unsigned char>>(nullptr);
        }
        RenderContext context(pipeline->NewState(nullptr));
        imaging_test::NeverAbort never;
        RenderParameters<unsigned char> record =
            pipelines_test::LayerRecord<unsigned char>(parameters, never, kLayer, 3);
        record.context = &context;
        record.threads = 1;
        WorkDone work;
        auto& state = dynamic_cast<FilmLookState<unsigned char>&>(*context.state);
        state.look.Get([&] {
            auto* const velmo = dynamic_cast<FilmRenderState<unsigned char>*>(&state);
            return Counted(velmo ? VelmoLook(record, velmo->pictures) : BlackAndWhiteLook(record),
                           work);
        });
        StageRunner<unsigned char> runner;
        auto const output = std::make_shared<Image<unsigned char>>(source.organization, kLayer);
        EXPECT_EQ(framework_test::RunBlockStages(
                      runner, *pipeline, record, source, kLayer, output,
                      [&](StageRunner<unsigned char>::Tasks const& tasks) {
                          for (auto const& task : tasks) {
                              task->SetProgress(std::make_shared<BlockProgress>(runner, work));
                          }
                      }),
                  kZkSuccess);
        ExpectMovesWithTheWork(work);
    });
}

// Looks made for each stretch of a block's work done in bands of rows,
// where no step that reads neighbours reports: every step acts, and the
// blurs are worked on the whole image or a channel at a time, whole or in
// pieces. Each row group done moves the progress on.
TEST(LookProgress, WhatIsWorkedInBandsMovesBandByBand) {
    enum Step { kBlur, kPixel };
    struct BandsCase {
        char const* label;
        std::vector<Step> steps;
        bool byChannel;
        bool inPieces = false;
    };
    BandsCase const cases[] = {
        {"the pass that makes the working image", {kPixel, kPixel, kPixel, kPixel, kBlur}, false},
        {"the same in pieces", {kPixel, kPixel, kPixel, kPixel, kBlur}, false, true},
        {"a pass between two blurs", {kBlur, kPixel, kPixel, kPixel, kPixel, kBlur}, false},
        {"each channel made", {kPixel, kPixel, kPixel, kPixel, kBlur}, true},
    };
    FilterParameters parameters = pipelines_test::NeutralLook();
    parameters.SetParameter("CFbo"_key, 60);
    parameters.SetParameter("CFbr"_key, 1.0);
    for (BandsCase const& c : cases) {
        SCOPED_TRACE(c.label);
        auto const made = [&c](RenderRecord<unsigned char> const& record) {
            SharedParameters<unsigned char> lists;
            FilmLook<unsigned char> look = ColorFilmLook(record, lists);
            ColorFilmSteps const make(*record.parameters, OperationFrame::Of(record));
            look.layerLists.clear();
            look.steps.clear();
            for (Step const step : c.steps) {
                FilmStep const made = step == kBlur ? make.GlowAndBlur() : make.Vignette();
                look.steps.push_back({std::make_shared<pipelines_test::Redeclared>(
                    made.operation, step != kBlur, !c.byChannel)});
            }
            return look;
        };
        imaging_test::NeverAbort never;
        RenderParameters<unsigned char> params =
            pipelines_test::PatternRecord(parameters, never, kWideLayer);
        std::size_t const most = c.inPieces ? 1 : WorkingBytesAtMost(kWideLayer);
        BlockPlan const plan = PlanBlock(made(params), params, kWideLayer, most);
        ASSERT_EQ(plan.byChannel, c.byChannel);
        ASSERT_EQ(plan.pieces.size() > 1, c.inPieces);
        WorkDone work;
        ReportedWork sink(work);
        pipelines_test::RenderBlock(params, Counted(made(params), work), kWideLayer, 1, most,
                                    &sink);
        ExpectMovesWithTheWork(work);
    }
}

// Two blurs worked a channel at a time, whole and in pieces: each channel
// takes its share of both, so the second blur's first channel never reports
// beyond where the first blur's next channel starts.
TEST(LookProgress, TwoBlursWorkedAChannelAtATimeMoveOnlyForwards) {
    FilterParameters parameters = pipelines_test::NeutralLook();
    parameters.SetParameter("IRho"_key, 50);
    parameters.SetParameter("CFbo"_key, 60);
    parameters.SetParameter("CFbr"_key, 30.0);
    auto const twoBlurs = [](RenderRecord<unsigned char> const& record) {
        SharedParameters<unsigned char> lists;
        FilmLook<unsigned char> look = ColorFilmLook(record, lists);
        ColorFilmSteps const make(*record.parameters, OperationFrame::Of(record));
        look.layerLists.clear();
        look.steps = {make.Vignette(), make.GlowAndBlur(), make.Clamp(), make.GlowAndBlur(),
                      make.Grain()};
        return look;
    };
    // With the least memory, the small layer is one piece and the wide one
    // is cut.
    for (IntRect const& layer : {kLayer, kWideLayer}) {
        SCOPED_TRACE(layer.Width());
        imaging_test::NeverAbort never;
        RenderParameters<unsigned char> params =
            pipelines_test::PatternRecord(parameters, never, layer);
        BlockPlan const plan = PlanBlock(twoBlurs(params), params, layer, 1);
        ASSERT_TRUE(plan.byChannel);
        ASSERT_EQ(plan.pieces.size() > 1, layer == kWideLayer);
        ExpectProgressMoves(parameters, layer, twoBlurs, 1);
    }
}

}  // namespace

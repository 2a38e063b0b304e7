#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <atomic>
#include <optional>
#include <thread>

#include "FilmRenderSupport.h"
#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"
#include "film/ColorFilm.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/SettingsKeys.h"
#include "framework/ZkProcess.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/budget/MemoryLedger.h"
#include "pipelines/BlockRoom.h"
#include "support/WaitUntil.h"

namespace {

using film_test::Converted;
using film_test::ReadPhoto;
using film_test::RunStages;
using framework_test::LiveFilterScope;
using framework_test::TestHostAdapter;

// A live Color Film or Velmo filter with its registered defaults, and the
// preference that sets the block side.
class FilmRender : public testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        SetBlockSide(2000);
        RegisterFilmFilters();
        live.emplace();
        filter = GeneralFilter::CreateFilter(1);
        ASSERT_NE(filter, nullptr);
        defaults = film_test::RegisteredDefaults();
        photo = ReadPhoto(QStringLiteral("RainDrops.jpg"));
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
    }
    void TearDown() override { QSettings().remove(SPEED_FAVOR_FACTOR_STR); }

public:
    static void SetBlockSide(int side) {
        QSettings().setValue(SPEED_FAVOR_FACTOR_STR, (side - 1000) / 20);
    }

protected:
    // A render of the whole of `bytes` through the tests' `host`.
    ZkProcess::ProcessConfiguration ThroughHost(TestHostAdapter& host,
                                                Image<unsigned char> const& bytes,
                                                FilterParameters const& parameters) const {
        ZkProcess::ProcessConfiguration configuration =
            film_test::WholeImageConfiguration(filter, bytes, parameters, true);
        configuration.host = &host;
        configuration.delegate = &host;
        return configuration;
    }

    // Every effect of the Color Film look, the resize shrinking.
    FilterParameters EveryEffect(double resize = 0.9) const {
        FilterParameters p = defaults;
        p.SetParameter("CFs1"_key, true);
        p.SetParameter("CFs3"_key, true);
        p.SetParameter("CFy3"_key, 40);
        p.SetParameter("CFfd"_key, 50);
        p.SetParameter("CFwa"_key, -30);
        p.SetParameter("CSbg"_key, 40);
        p.SetParameter("CGst"_key, 40.0);
        p.SetParameter("CFbo"_key, 60);
        p.SetParameter("CFlb"_key, 30);
        p.SetParameter("BWpu"_key, 1.0);
        p.SetParameter("CFsa"_key, 80.0);
        p.SetParameter("CFsl"_key, false);
        p.SetParameter("IRho"_key, 40);
        p.SetParameter("IMrs"_key, resize);
        p.SetParameter("Intn"_key, 80);
        p.SetParameter("EXva"_key, 60);
        p.SetParameter("EXda"_key, 40);
        p.SetParameter("DSst"_key, 40);
        p.SetParameter("DSss"_key, 40);
        return p;
    }

    // A whole-image render of image through the engine and a host of the tests' own.
    template <class T>
    Image<T> Render(Image<T> const& image, FilterParameters const& parameters,
                    bool multithreaded = true, std::shared_ptr<Filter> const& with = nullptr) {
        return film_test::RenderThroughEngine(with ? with : filter, image, parameters,
                                              multithreaded);
    }

    std::optional<LiveFilterScope> live;
    std::shared_ptr<Filter> filter;
    FilterParameters defaults;
    std::unique_ptr<Image<unsigned char>> photo;
};

template <class T>
int DifferingSamples(Image<T> const& a, Image<T> const& b) {
    auto const x = imaging_test::Samples(a), y = imaging_test::Samples(b);
    int differing = 0;
    for (std::size_t i = 0; i < x.size(); ++i) differing += x[i] != y[i];
    return differing;
}

TEST_F(FilmRender, TheDefaultLookKeepsEveryPixelOfAPhotoAtBothDepths) {
    IntRect const whole = film_test::kSanitized ? IntRect(0, 0, 1200, 160) : photo->Bounds();
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, whole);
    Image<unsigned short> const words = Converted<unsigned short>(*photo, whole);
    for (int kind : {1, 2}) {
        std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(kind);
        EXPECT_EQ(DifferingSamples(Render(bytes, defaults, true, film), bytes), 0) << kind;
        EXPECT_EQ(DifferingSamples(Render(words, defaults, true, film), words), 0) << kind;
    }
}

TEST_F(FilmRender, EveryFilmKindWithStagesRendersRealPixels) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, IntRect(0, 0, 640, 400));
    for (int kind : {1, 2}) {
        std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(kind);
        FilterParameters p = EveryEffect();
        p.SetParameter("DSst"_key, 0);  // specks could land on the corner
        p.SetParameter("DSss"_key, 0);
        Image<unsigned char> const result = Render(bytes, p, true, film);
        int const changed = DifferingSamples(result, bytes);
        EXPECT_GT(changed, 640 * 400 * 3 / 2) << kind;
        // The shrunk picture sits in a black frame, blended at 80 %.
        EXPECT_EQ(result.At(0, 0)[0], static_cast<unsigned char>(bytes.At(0, 0)[0] * 0.2f + 1e-4f))
            << kind;
    }
}

template <class T>
void ExpectSame(Image<T> const& a, Image<T> const& b, char const* what) {
    EXPECT_EQ(DifferingSamples(a, b), 0) << what;
}

// 1100 pixels wide: two blocks of side 1000, one of side 2000; tall enough
// for eight tasks of many rows each. The sanitizer trees take a strip of a
// few rows.
int const kCutWidth = 1100, kCutHeight = film_test::kSanitized ? 48 : 160;

// The crop of the photo at the test's depth, placed at (0, 0) as the engine's layer.
template <class T>
Image<T> CutSource(Image<unsigned char> const& photo) {
    IntRect const crop(300, 400, 300 + kCutWidth, 400 + kCutHeight);
    Image<T> const converted = Converted<T>(photo, crop);
    Image<T> placed(converted.organization, {0, 0, kCutWidth, kCutHeight});
    placed.buffer.CopyFrom(placed.Bounds(),
                           ZkImageBuffer(converted.buffer.data, converted.buffer.rowBytes,
                                         placed.Bounds(), sizeof(T), converted.pixelStep));
    return placed;
}

// The stages' render of source is reference, bit for bit, cut into 1, 2, 3
// or 8 tasks and into blocks of side 1000 or 2000 (the sanitizer trees try
// the most uneven cuttings only).
template <class T>
void ExpectTheSameForAnyCutting(RenderPipeline<T>& pipeline, FilterParameters const& p,
                                Image<T> const& source, Image<T> const& reference) {
    for (int side : {2000, 1000}) {
        FilmRender::SetBlockSide(side);
        for (int tasks : {1, 2, 3, 8}) {
            if (film_test::kSanitized && (side == 2000 || tasks < 3)) continue;
            SCOPED_TRACE(testing::Message() << tasks << " tasks, blocks of " << side);
            ExpectSame(RunStages(pipeline, p, source, tasks), reference, "stages");
        }
    }
    FilmRender::SetBlockSide(2000);
}

TEST_F(FilmRender, ThePixelsDoNotDependOnThreadsTasksOrBlocks) {
    // Color Film at three resize factors, Velmo enlarging and shrinking. A
    // shrink widens every task's margin to most of the picture, and each look
    // once is enough for the sanitizer trees.
    for (auto [kind, resize] : {std::pair{1, 1.0}, {1, 0.9}, {1, 1.2}, {2, 1.2}, {2, 0.9}}) {
        if (film_test::kSanitized && resize != 1.2) continue;
        SCOPED_TRACE(testing::Message() << "kind " << kind << " resize " << resize);
        FilterParameters const p = EveryEffect(resize);
        if (kind != 1) filter = GeneralFilter::CreateFilter(kind);
        Image<unsigned char> const b = CutSource<unsigned char>(*photo);
        Image<unsigned short> const w = CutSource<unsigned short>(*photo);
        Image<float> const f = CutSource<float>(*photo);

        Image<unsigned char> const reference8 = Render(b, p, false);
        Image<unsigned short> const reference16 = Render(w, p, false);
        ExpectSame(Render(b, p, true), reference8, "8 tasks, 8 bits");
        ExpectSame(Render(w, p, true), reference16, "8 tasks, 16 bits");
        {
            SCOPED_TRACE("8 bits");
            ExpectTheSameForAnyCutting(filter->Get8BitRenderPipeline(), p, b, reference8);
        }
        {
            SCOPED_TRACE("16 bits");
            ExpectTheSameForAnyCutting(filter->Get16BitRenderPipeline(), p, w, reference16);
        }
        {
            SCOPED_TRACE("float");
            auto& pipeline32 = static_cast<ColorFilm&>(*filter).Get32BitRenderPipeline();
            ExpectTheSameForAnyCutting(pipeline32, p, f, RunStages(pipeline32, p, f, 1));
        }
        EXPECT_GT(DifferingSamples(reference8, b), kCutWidth * kCutHeight);
    }
}

// A batch gives its photo up to the render: a look that works pixel by pixel
// renders over it, one that blurs or resizes reads around what it writes and
// does not, and each gives the pictures of a host's render, which cuts the
// photo in blocks by the preference (the handed-over photo is one block, cut
// in pieces by the task as its memory asks).
TEST_F(FilmRender, APhotoHandedOverRendersTheSamePicturesAsAHostsBlocks) {
    SetBlockSide(1000);
    FilterParameters light = EveryEffect(1.0);
    light.SetParameter("CFbo"_key, 0);
    light.SetParameter("BWpu"_key, 0.0);
    light.SetParameter("CFsa"_key, 0.0);
    light.SetParameter("IRho"_key, 0);
    FilterParameters shrinking = light;
    shrinking.SetParameter("IMrs"_key, 0.9);
    FilterParameters const blurring = EveryEffect(1.0);
    struct Case {
        char const* what;
        int kind;
        FilterParameters const& parameters;
        bool overSource;
    };
    Case const cases[] = {{"Color Film without a blur", 1, light, true},
                          {"Velmo without a blur", 2, light, true},
                          {"Color Film blurring", 1, blurring, false},
                          {"Color Film shrinking", 1, shrinking, false}};
    Image<unsigned char> const b = CutSource<unsigned char>(*photo);
    Image<unsigned short> const w = CutSource<unsigned short>(*photo);
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<Filter> const film = GeneralFilter::CreateFilter(c.kind);
        auto const bytes = film_test::RenderHandedOver(film, b, c.parameters);
        auto const words = film_test::RenderHandedOver(film, w, c.parameters);
        EXPECT_EQ(bytes.overSource, c.overSource);
        EXPECT_EQ(words.overSource, c.overSource);
        ExpectSame(bytes.result, Render(b, c.parameters, true, film), "8 bits");
        ExpectSame(words.result, Render(w, c.parameters, true, film), "16 bits");
        EXPECT_GT(DifferingSamples(bytes.result, b), kCutWidth * kCutHeight);
    }
    SetBlockSide(2000);
}

TEST_F(FilmRender, TheFloatPipelineKeepsAPhotoWithTheDefaultLook) {
    auto& pipeline = static_cast<ColorFilm&>(*filter).Get32BitRenderPipeline();
    Image<float> const source = CutSource<float>(*photo);
    EXPECT_EQ(DifferingSamples(RunStages(pipeline, defaults, source, 8), source), 0);
}

TEST_F(FilmRender, PixelsOutsideTheSelectionKeepTheirValues) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, IntRect(0, 0, 300, 200));
    Image<unsigned char> result(bytes.organization, bytes.Bounds());
    TestHostAdapter host(bytes.organization, bytes.Bounds(), 1);
    host.source = std::make_shared<ZkImageBuffer>(bytes.buffer);
    host.result = std::make_shared<ZkImageBuffer>(result.buffer);
    host.hasMask = true;  // its mask reads as nothing selected
    ZkProcess::ProcessConfiguration configuration = ThroughHost(host, bytes, EveryEffect());
    configuration.selectionRect = IntRect(50, 40, 250, 160);
    ASSERT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);
    Image<unsigned char> const selected(result, IntRect(50, 40, 250, 160));
    Image<unsigned char> const original(bytes, IntRect(50, 40, 250, 160));
    EXPECT_EQ(imaging_test::Samples(selected), imaging_test::Samples(original));
}

// Under the machine's bound, the output a render is yet to write takes
// memory as its blocks write it: each block's room counts the whole of the
// output still to come, so that a render is refused at its first block or
// renders to its end, never refused at a later block where the first fit.
TEST_F(FilmRender, ARenderIsRefusedAtItsFirstBlockOrNever) {
    SetBlockSide(1000);
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, IntRect(0, 0, 2500, 400));
    std::size_t const total = std::size_t{2500} * 400 * 3;
    int finished = 0, refused = 0;
    for (std::size_t available = total / 2; available < 3 * total; available += total / 40) {
        SCOPED_TRACE(available);
        Image<unsigned char> result(bytes.organization, bytes.Bounds());
        TestHostAdapter host(bytes.organization, bytes.Bounds(), 1);
        host.source = std::make_shared<ZkImageBuffer>(bytes.buffer);
        host.result = std::make_shared<ZkImageBuffer>(result.buffer);
        // What the machine has left as the blocks' output is written.
        BlockRoomStandIn const machine([&](std::size_t untouched, std::size_t) {
            std::size_t written = 0;
            for (IntRect const& block : host.writtenBlocks) {
                written += std::size_t(block.Width()) * block.Height() * 3;
            }
            std::size_t const left = available - written;
            return MemoryRoom{left > untouched ? left - untouched : 0};
        });
        ZkProcess::ProcessConfiguration configuration = ThroughHost(host, bytes, defaults);
        ZkResult const rendered = ZkProcess::ProcessImage(configuration);
        if (rendered == kZkSuccess) {
            ++finished;
            EXPECT_EQ(host.writtenBlocks.size(), 3u);
        } else {
            ++refused;
            EXPECT_EQ(rendered, kZkOutOfMemory);
            EXPECT_EQ(host.writtenBlocks.size(), 0u) << "refused at a later block";
        }
    }
    EXPECT_GT(finished, 0);
    EXPECT_GT(refused, 0);
}

// Each render keeps what it prepares in a context of its own: a render
// started while another one waits on the same pipeline renders too, and
// neither changes the other's pixels.
TEST_F(FilmRender, ASecondRenderOfTheSamePipelineWhileOneRunsRendersToo) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, IntRect(0, 0, 400, 300));
    Image<unsigned char> result(bytes.organization, bytes.Bounds());
    Image<unsigned char> nestedResult(bytes.organization, bytes.Bounds());
    TestHostAdapter host(bytes.organization, bytes.Bounds(), 1);
    host.source = std::make_shared<ZkImageBuffer>(bytes.buffer);
    host.result = std::make_shared<ZkImageBuffer>(result.buffer);
    ZkProcess::ProcessConfiguration configuration = ThroughHost(host, bytes, EveryEffect());
    // An event handled while the render waits starts another one on the same filter.
    std::optional<ZkResult> nested;
    host.checkAbort = [&] {
        if (!nested) {
            TestHostAdapter second(bytes.organization, bytes.Bounds(), 1);
            second.source = host.source;
            second.result = std::make_shared<ZkImageBuffer>(nestedResult.buffer);
            ZkProcess::ProcessConfiguration again = configuration;
            again.host = &second;
            again.delegate = &second;
            nested = ZkProcess::ProcessImage(again);
        }
        return false;
    };
    EXPECT_EQ(ZkProcess::ProcessImage(configuration), kZkSuccess);
    ASSERT_TRUE(nested.has_value());
    EXPECT_EQ(*nested, kZkSuccess);
    host.checkAbort = nullptr;
    Image<unsigned char> const alone = Render(bytes, EveryEffect());
    ExpectSame(result, alone, "the first render");
    ExpectSame(nestedResult, alone, "the second render");
}

// A render measures all it takes in the process's ledger before its first
// block: while another holds the ledger's turn, the render waits there
// hearing its caller's cancel, and ends with it, nothing written.
TEST_F(FilmRender, ARenderWaitingToMeasureItsWorkEndsWithItsCancel) {
    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, IntRect(0, 0, 400, 300));
    Image<unsigned char> result(bytes.organization, bytes.Bounds());
    TestHostAdapter host(bytes.organization, bytes.Bounds(), 1);
    host.source = std::make_shared<ZkImageBuffer>(bytes.buffer);
    host.result = std::make_shared<ZkImageBuffer>(result.buffer);
    std::atomic<int> asked{0};
    std::atomic<bool> cancelled{false};
    host.checkAbort = [&] {
        ++asked;
        return cancelled.load();
    };
    ZkProcess::ProcessConfiguration configuration = ThroughHost(host, bytes, defaults);
    int const other = 0;
    std::optional<MemoryLedger::Turn> held(std::in_place, MemoryLedger::OfTheProcess(), &other);
    std::atomic<bool> done{false};
    ZkResult rendered = kZkSuccess;
    std::thread rendering([&] {
        rendered = ZkProcess::ProcessImage(configuration);
        done = true;
    });
    // Asked again and again: it waits, and hears the caller while it does.
    bool const hearing = velmo::test::WaitUntil([&] { return asked > 3; });
    EXPECT_TRUE(hearing) << "waits without asking its caller";
    cancelled = true;
    if (hearing) {
        EXPECT_TRUE(velmo::test::WaitUntil([&] { return done.load(); }));
    }
    EXPECT_TRUE(done) << "still waits for the turn, cancelled";
    held.reset();
    rendering.join();
    EXPECT_EQ(rendered, kZkAborted);
    EXPECT_TRUE(host.writtenBlocks.empty());
    EXPECT_EQ(MemoryLedger::OfTheProcess().Reserved(), 0u);
}

// The tone step of a Velmo task with the Film gate closed works on a copy of
// the set with identity curves: the live filter's set is the same after the
// render, and a render with the gate open uses the stored curve again.
TEST_F(FilmRender, AVelmoRenderLeavesTheLiveSetAsItWas) {
    LiveFilterScope velmo(QString(), 2);
    FilterParameters p = defaults;
    ToneCurve curve;
    curve.AddControlPoint(ToneCurve::kMaster, 0.0f, ToneCurveControlPoint{0.2f});
    curve.AddControlPoint(ToneCurve::kMaster, 1.0f, ToneCurveControlPoint{0.9f});
    p.SetParameter("CErg"_key, curve.Flatten().GetCurveDataAsText(ToneCurve::kMaster));
    p.SetParameter("BWpu"_key, 1.0);
    p.SetParameter("CBfi"_key, false);
    ASSERT_EQ(velmo.live->UseTheseParameters(p), 0);
    FilterParametersMap before;
    ASSERT_EQ(velmo.live->GetCurrentParameters(before), 0);

    Image<unsigned char> const bytes = Converted<unsigned char>(*photo, IntRect(0, 0, 200, 120));
    std::shared_ptr<Filter> const kind2 = GeneralFilter::CreateFilter(2);
    Image<unsigned char> const filmClosed = Render(bytes, before, false, kind2);
    FilterParametersMap after;
    ASSERT_EQ(velmo.live->GetCurrentParameters(after), 0);
    EXPECT_EQ(after.map, before.map);

    FilterParameters open = after;
    open.SetParameter("CBfi"_key, true);
    EXPECT_GT(DifferingSamples(Render(bytes, open, false, kind2), filmClosed), 200 * 120);
}

}  // namespace

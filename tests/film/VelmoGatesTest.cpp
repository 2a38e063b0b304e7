/*
 * Checks that three gate flags switch separate groups of effects in the Velmo filter. The fixture
 * scales one photo into a small source picture, and each render runs a parameter set over it
 * through a filter's 8-bit pipeline. A test starts from a set with the effects turned on, then
 * either sets the gates for Velmo or neutralises the closed groups for Color Film, and compares
 * the samples of the two pictures. A last test draws the gate states side by side into one saved
 * image.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <optional>

#include "FilmRenderSupport.h"
#include "effects/FilmRenderValues.h"
#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/ImageTestSupport.h"
#include "imaging/ScaleImage.h"
#include "support/OutputPath.h"

namespace {

using film_test::RunStages;

struct Gates {
    bool film, lens, frame;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Gates. A
// failing case then reads, for example, "film 1 lens 0 frame 1".
void PrintTo(Gates const& g, std::ostream* os) {
    *os << "film " << g.film << " lens " << g.lens << " frame " << g.frame;
}

// Places control points at 0, 0.5 and 1 and flattens the curve to the text form a parameter holds.
// With 0, 0.62 and 1 the ends stay put and the middle is lifted.
QString CurveText(ToneCurve::enChannel channel, float low, float middle, float high) {
    ToneCurve curve;
    curve.AddControlPoint(channel, 0.0f, ToneCurveControlPoint{low});
    curve.AddControlPoint(channel, 0.5f, ToneCurveControlPoint{middle});
    curve.AddControlPoint(channel, 1.0f, ToneCurveControlPoint{high});
    return curve.Flatten().GetCurveDataAsText(channel);
}

// Live Color Film and Velmo filters and a corner of a real photo.
class VelmoGates : public testing::TestWithParam<Gates> {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        RegisterFilmFilters();
        live.emplace();
        colorFilm = GeneralFilter::CreateFilter(1);
        velmo = GeneralFilter::CreateFilter(2);
        // The whole photo, small, so that the frame effects show in the picture.
        // Scaled on this thread: Qt scales on threads of its own, which the
        // race detector cannot follow.
        auto const photo = film_test::ReadPhoto(QStringLiteral("LadyBird.jpg"));
        // A fatal failure here ends SetUp and GoogleTest skips the test body, so no test
        // dereferences an empty source.
        ASSERT_NE(photo, nullptr) << "mate-backgrounds is not installed";
        IntRect const small(0, 0, 360, 240);
        source.emplace(photo->organization, small);
        ZkImageUtils::ScaleImage(*source, *photo, photo->Bounds(), small,
                                 ZkImageUtils::kInterpolateLinear);
    }

    // Every effect a gate switches, each set to change the picture.
    static FilterParameters EveryEffect(double resize, double grain) {
        // Starting from the defaults keeps every parameter not set below equal in both filters'
        // renders.
        FilterParameters p = film_test::RegisteredDefaults();
        p.SetParameter("CFs1"_key, true);
        p.SetParameter("CFs2"_key, true);
        p.SetParameter("CFs3"_key, true);
        p.SetParameter("CFg1"_key, 60);
        p.SetParameter("CFfd"_key, 60);
        p.SetParameter("CFsb"_key, 40);
        p.SetParameter("CErg"_key, CurveText(ToneCurve::kMaster, 0.0f, 0.62f, 1.0f));
        p.SetParameter("CEbl"_key, CurveText(ToneCurve::kBlue, 0.1f, 0.45f, 0.9f));
        p.SetParameter("BWpu"_key, 0.6);
        p.SetParameter("CFbo"_key, 40);
        p.SetParameter("CFsa"_key, 60.0);
        p.SetParameter("IRho"_key, 40);
        p.SetParameter("CGst"_key, grain);
        p.SetParameter("EXva"_key, 70);
        p.SetParameter("EXda"_key, 40);
        p.SetParameter("IMrs"_key, resize);
        p.SetParameter("DSst"_key, 50);
        p.SetParameter("DSss"_key, 50);
        p.SetParameter("Intn"_key, 90);
        return p;
    }

    // Takes the set by value, so one base set can serve for the expected, the gated and the closed
    // render.
    static FilterParameters WithGates(FilterParameters p, Gates g) {
        p.SetParameter("CBfi"_key, g.film);
        p.SetParameter("CBln"_key, g.lens);
        p.SetParameter("CBfr"_key, g.frame);
        return p;
    }

    // The Color Film parameters that run only the effects of the open gates.
    static FilterParameters OnlyOpenGates(FilterParameters p, Gates g) {
        if (!g.film) {
            for (int key : {"CFs1"_key, "CFs2"_key, "CFs3"_key}) p.SetParameter(key, false);
            for (int key : {"CFfd"_key, "CFsb"_key}) p.SetParameter(key, 0);
            // A curve is switched off by an identity curve for its channel, not by a zero.
            for (int c = 0; c < 4; ++c) {
                p.SetParameter(FilmRenderValues::kToneCurveKeys[c],
                               FilmRenderValues::IdentityToneCurveText(c));
            }
        }
        if (!g.lens) {
            // The zeros are split by type to match EveryEffect: int for the keys it sets with
            // ints, double for those it sets with doubles.
            for (int key : {"CFbo"_key, "IRho"_key}) p.SetParameter(key, 0);
            for (int key : {"BWpu"_key, "CFsa"_key, "CGst"_key}) p.SetParameter(key, 0.0);
        }
        if (!g.frame) {
            for (int key : {"EXva"_key, "EXda"_key, "DSst"_key, "DSss"_key}) p.SetParameter(key, 0);
            // The neutral resize is 1.0, the full size, so it cannot join the keys set to zero.
            p.SetParameter("IMrs"_key, 1.0);
        }
        return p;
    }

    Image<unsigned char> Velmo(FilterParameters const& p, int tasks = 2) {
        return RunStages(velmo->Get8BitRenderPipeline(), p, *source, tasks);
    }

    // Declared first and so destroyed last, after the filters and the source picture.
    std::optional<framework_test::LiveFilterScope> live;
    std::shared_ptr<Filter> colorFilm, velmo;
    std::optional<Image<unsigned char>> source;
};

// Each gate runs exactly its own effects: a Velmo render equals a Color Film
// render of the same set with the closed gates' effects turned off. Grain
// comes before the resize in Velmo, so it is tested at the full picture size.
TEST_P(VelmoGates, RunTheEffectsOfTheOpenGatesOnly) {
    Gates const g = GetParam();
    for (auto [resize, grain] : {std::pair{1.0, 30.0}, std::pair{0.9, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "resize " << resize << " grain " << grain);
        FilterParameters const p = EveryEffect(resize, grain);
        Image<unsigned char> const expected =
            RunStages(colorFilm->Get8BitRenderPipeline(), OnlyOpenGates(p, g), *source, 2);
        Image<unsigned char> const rendered = Velmo(WithGates(p, g));
        EXPECT_EQ(imaging_test::Samples(rendered), imaging_test::Samples(expected));
        // Equality alone would also hold if the open effects changed nothing, so an open gate must
        // differ from the closed picture. With all gates closed both renders use the same set, and
        // the check is left out.
        if (g.film || g.lens || g.frame) {
            Image<unsigned char> const closed = Velmo(WithGates(p, {false, false, false}));
            EXPECT_NE(imaging_test::Samples(rendered), imaging_test::Samples(closed));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Matrix, VelmoGates,
                         testing::Values(Gates{false, false, false}, Gates{true, false, false},
                                         Gates{false, true, false}, Gates{false, false, true},
                                         Gates{true, true, false}, Gates{true, false, true},
                                         Gates{false, true, true}, Gates{true, true, true}));

// TEST_F runs this once, outside the matrix, with no parameter set, so the body must not call
// GetParam.
TEST_F(VelmoGates, AreClosedWhenTheSetHasNoGateKeys) {
    FilterParameters p = EveryEffect(0.9, 30.0);
    // The keys are removed, not set to false, so that Velmo meets a set without them. Grain and
    // resize can be on together because both sides are Velmo renders.
    for (int key : {"CBfi"_key, "CBln"_key, "CBfr"_key}) p.map.remove(key);
    EXPECT_EQ(imaging_test::Samples(Velmo(p)),
              imaging_test::Samples(Velmo(WithGates(p, {false, false, false}))));
}

// The photo under each of the eight gate states, in a grid saved in the build
// folder for a look by eye.
TEST_F(VelmoGates, PictureOfEveryGateState) {
    int const w = source->Bounds().Width(), h = source->Bounds().Height();
    // The pixels start uninitialised; the eight tiles, four across and two down, cover them all.
    QImage grid(w * 4, h * 2, QImage::Format_RGB888);
    QPainter painter(&grid);
    for (int state = 0; state < 8; ++state) {
        // The bits of the state are the gates, film highest: state 5 is binary 101, with film and
        // frame on and lens off.
        Gates const g{(state & 4) != 0, (state & 2) != 0, (state & 1) != 0};
        Image<unsigned char> const rendered = Velmo(WithGates(EveryEffect(0.9, 30.0), g), 8);
        QImage tile(w, h, QImage::Format_RGB888);
        // Copied row by row because QImage may pad its scan lines. This needs three interleaved
        // 8-bit samples per pixel and a render at least as large as the source.
        for (int y = 0; y < h; ++y) std::copy_n(rendered.At(0, y), w * 3, tile.scanLine(y));
        // State 5 lands in column 1 of row 1, at (360, 240) for a 360 by 240 source.
        QPoint const at((state % 4) * w, (state / 4) * h);
        painter.drawImage(at, tile);
        painter.fillRect(QRect(at, QSize(w, 18)), QColor(0, 0, 0, 160));
        painter.setPen(Qt::white);
        painter.drawText(
            QRect(at + QPoint(6, 0), QSize(w, 18)), Qt::AlignVCenter,
            QStringLiteral("film %1  lens %2  frame %3")
                .arg(g.film ? "on" : "off", g.lens ? "on" : "off", g.frame ? "on" : "off"));
    }
    // Painting must end before the image is saved.
    painter.end();
    QString const path = velmo::test::OutputPath("velmo_gates.png");
    EXPECT_TRUE(grid.save(path));
}

}  // namespace

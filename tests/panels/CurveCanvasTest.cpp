/*
 * Drives a tone curve canvas with synthetic mouse events and typed values, then checks the curve
 * behind it and the signals it sent. The fixture ties one curve, one canvas on that curve and a
 * log that records the canvas's signals as words in order of arrival. Tests prepare points on the
 * curve directly, act through the canvas, and clear the log in between when only the next step
 * matters. Two pixel scales appear: drags and hit tests use a 260-pixel frame, while drawing and
 * the hover read-out use the 256 pixels from 2 to 258.
 */
#include <gtest/gtest.h>

#include <QCursor>
#include <QHelpEvent>
#include <QImage>
#include <QToolTip>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "panels/CanvasBar.h"
#include "panels/CurveCanvas.h"
#include "panels/PanelsTestSupport.h"

namespace {

using namespace panels_test;
using Points = std::vector<std::pair<float, float>>;

constexpr auto kMaster = ToneCurve::kMaster;
constexpr auto kRed = ToneCurve::kRed;

// The canvas's signals in the order they came.
struct CanvasLog {
    // The connected lambdas hold this object's address, so a log has to stay where it was
    // constructed; copying or moving it would leave the signals writing to the old object.
    explicit CanvasLog(CurveCanvas& canvas) {
        QObject::connect(&canvas, &CurveCanvas::curveChanged,
                         [this] { entries.push_back("curve"); });
        QObject::connect(&canvas, &CurveCanvas::AddUndoStep, [this] { entries.push_back("undo"); });
        QObject::connect(&canvas, &CurveCanvas::selectionChanged, [this](bool selected) {
            entries.push_back(selected ? "selected" : "unselected");
        });
        QObject::connect(&canvas, &CurveCanvas::mouseMoved,
                         [this](float x, float y, bool selected, bool readOnly) {
                             entries.push_back("moved");
                             moves.push_back({x, y, selected, readOnly});
                         });
    }
    struct Move {
        float x, y;
        bool selected, readOnly;
    };
    std::vector<std::string> entries;
    std::vector<Move> moves;
    void Clear() {
        entries.clear();
        moves.clear();
    }
};

class CurveCanvasTest : public testing::Test {
protected:
    void SetUp() override {
        // The flag is static and so shared by all canvases in the process. It is reset on both
        // sides of a test so that a flipped orientation cannot leak into the next one.
        CanvasBar::Pigment = false;
        curve.Reset(ToneCurve::kAllChannels);
    }
    void TearDown() override { CanvasBar::Pigment = false; }

    Points PointsOf(ToneCurve::enChannel channel) const {
        Points points;
        for (auto const& [x, p] : curve.GetControlPoints(channel)) points.emplace_back(x, p.y);
        return points;
    }
    // Goes straight to the curve, past the canvas, so no signal is logged and no point becomes
    // selected.
    void Add(float x, float y, ToneCurve::enChannel channel = kMaster) {
        curve.AddControlPoint(channel, x, {y});
    }

    ToneCurve curve;
    // The canvas is given the curve's address, so the curve must be declared before it, and the
    // canvas before the log that connects to it.
    CurveCanvas canvas{&curve, false};
    CanvasLog log{canvas};
};

struct MappingCase {
    bool flipped;
    float x, y;
    QPoint pixel;
};

TEST_F(CurveCanvasTest, CurvePointsMapToPixelsInBothOrientations) {
    // Unflipped, x maps to 2 + 256x and y to 258 - 256y, so (0.5, 0.25) lands on (130, 194).
    // Flipping mirrors both axes and gives (130, 66). Values outside 0 to 1 stop at the edge, even
    // 1e30, which no int could hold.
    MappingCase const cases[] = {
        {false, 0.0f, 0.0f, {2, 258}},    {false, 1.0f, 1.0f, {258, 2}},
        {false, 0.5f, 0.25f, {130, 194}}, {false, -0.5f, 1.5f, {2, 2}},
        {false, 2.0f, -1.0f, {258, 258}}, {false, 1e30f, -1e30f, {258, 258}},
        {true, 0.0f, 0.0f, {258, 2}},     {true, 1.0f, 1.0f, {2, 258}},
        {true, 0.5f, 0.25f, {130, 66}},
    };
    for (MappingCase const& c : cases) {
        CanvasBar::Pigment = c.flipped;
        EXPECT_EQ(canvas.ToWidgetSpace(c.x, c.y), c.pixel) << c.flipped << " " << c.x << " " << c.y;
    }
}

// Hit testing works in the whole 260-pixel frame: (0.5, 0.5) sits at (130, 130),
// (0.25, 0.75) at (65, 65), (0, 0) at (0, 260) and (1, 1) at (260, 0).
TEST_F(CurveCanvasTest, HitTestFindsTheNearestPointWithinTenPixels) {
    Add(0.5f, 0.5f);
    Add(0.25f, 0.75f);
    // The distance is measured along the straight line and must stay below ten. (139, 130) is 9
    // away and hits, (140, 130) is exactly 10 away and misses; (137, 137) is about 9.9 away and
    // hits, (138, 138) about 11.3 and misses. A miss is reported as -1, which is no valid input.
    struct {
        QPoint p;
        float hit;
    } const cases[] = {
        {{130, 130}, 0.5f}, {{139, 130}, 0.5f},  {{140, 130}, -1.0f}, {{130, 121}, 0.5f},
        {{137, 137}, 0.5f}, {{138, 138}, -1.0f}, {{65, 70}, 0.25f},   {{3, 255}, 0.0f},
        {{255, 4}, 1.0f},   {{98, 98}, -1.0f},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(canvas.HitTest(c.p), c.hit) << c.p.x() << "," << c.p.y();
    }
}

TEST_F(CurveCanvasTest, ClickOnEmptySpaceAddsAPointThatFollowsTheDrag) {
    // In the 260-pixel frame this is x = 65 / 260 = 0.25 and y = 1 - 130 / 260 = 0.5. The press
    // selects the new point and sends the read-out, but curveChanged waits for the drag and the
    // undo step for the release.
    Press(&canvas, {65, 130});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.25f, 0.5f}, {1, 1}}));
    EXPECT_EQ(curve.GetSelection(kMaster), 0.25f);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"selected", "moved"}));
    EXPECT_EQ(log.moves[0].x, 0.25f);
    EXPECT_NEAR(log.moves[0].y, 0.5f, 1e-6f);
    EXPECT_TRUE(log.moves[0].selected);
    EXPECT_FALSE(log.moves[0].readOnly);

    log.Clear();
    Drag(&canvas, {78, 104});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.3f, 0.6f}, {1, 1}}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"moved", "curve", "selected"}));
    EXPECT_EQ(log.moves[0].x, 0.3f);

    log.Clear();
    Release(&canvas, {78, 104});
    EXPECT_EQ(log.entries, (std::vector<std::string>{"undo", "selected"}));
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.3f, 0.6f}, {1, 1}}));
}

// The point keeps its distance to the pointer from the moment it was grabbed.
TEST_F(CurveCanvasTest, AGrabbedPointKeepsItsOffsetToThePointer) {
    Add(0.5f, 0.5f);
    Press(&canvas, {133, 128});
    EXPECT_EQ(curve.GetSelection(kMaster), 0.5f);
    Drag(&canvas, {143, 128});
    // The point sits at (130, 130) and is grabbed at (133, 128), an offset of (-3, 2). With the
    // pointer at (143, 128) it therefore belongs at (140, 130), and its output stays 0.5.
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {float(140.0 / 260.0), 0.5f}, {1, 1}}));
}

TEST_F(CurveCanvasTest, AnInnerPointDraggedOutIsRemovedAndComesBackInside) {
    Add(0.5f, 0.5f);
    Press(&canvas, {130, 130});
    log.Clear();
    // x = 300 is beyond the 260-pixel frame, so the point leaves the curve while the button is
    // still down. The drag remembers it, and the next move inside puts it back at the pointer and
    // selects it again.
    Drag(&canvas, {300, 130});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"unselected", "curve", "moved"}));
    EXPECT_FALSE(log.moves.back().selected);

    Drag(&canvas, {130, 100});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.5f, float(160.0 / 260.0)}, {1, 1}}));
    EXPECT_EQ(curve.GetSelection(kMaster), 0.5f);

    Drag(&canvas, {-20, 100});
    log.Clear();
    Release(&canvas, {-20, 100});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {1, 1}}));
    // The removal was already announced by the drag, so the release adds just the undo step.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"undo"}));
}

TEST_F(CurveCanvasTest, ReleasingOutsideWithoutAMoveRemovesTheInnerPointQuietly) {
    Add(0.5f, 0.5f);
    Press(&canvas, {130, 130});
    log.Clear();
    Release(&canvas, {300, 130});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {1, 1}}));
    // Here the release itself removes the point. It reports the undo step and the lost selection,
    // without a curveChanged.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"undo", "unselected"}));
}

TEST_F(CurveCanvasTest, AnEndPointDraggedOutStaysOnTheCurve) {
    Add(0.5f, 0.5f);
    Press(&canvas, {3, 257});
    ASSERT_EQ(curve.GetSelection(kMaster), 0.0f);
    // The end point is held at its corner instead of being removed, and it keeps its selection
    // through the release.
    Drag(&canvas, {-30, 290});
    Release(&canvas, {-30, 290});
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.5f, 0.5f}, {1, 1}}));
    EXPECT_EQ(curve.GetSelection(kMaster), 0.0f);
}

TEST_F(CurveCanvasTest, AFullChannelTakesNoNewPointButItsPointsStillDrag) {
    // 23 inner points and the two end points make 25, the number at which the channel is full. The
    // points lie 260 / 24, about 10.8 pixels, apart in each direction, and i = 12 gives the one at
    // 0.5 that is dragged below.
    for (int i = 1; i <= 23; ++i) Add(i / 24.0f, i / 24.0f);
    ASSERT_EQ(curve.GetControlPoints(kMaster).size(), 25u);
    Press(&canvas, {130, 20});
    EXPECT_EQ(curve.GetControlPoints(kMaster).size(), 25u);
    EXPECT_EQ(curve.GetSelection(kMaster), -1.0f);
    Release(&canvas, {130, 20});
    EXPECT_EQ(log.entries, (std::vector<std::string>{}));

    Press(&canvas, {130, 130});
    ASSERT_EQ(curve.GetSelection(kMaster), 0.5f);
    Drag(&canvas, {130, 120});
    EXPECT_EQ(curve.GetControlPoints(kMaster).at(0.5f).y, float(140.0 / 260.0));
}

// A drag onto another point's input holds the point back and nudges the
// cursor one pixel on in the direction it was moving.
TEST_F(CurveCanvasTest, APointStopsAtAnotherPointsInputAndTheCursorIsNudged) {
    Add(0.5f, 0.5f);
    canvas.show();
    Press(&canvas, {100, 150});
    // One pixel short of the other point, whose input 0.5 is pixel 130; the dragged point now has
    // the input 129 / 260. The next move would give both points the same input, so it leaves the
    // curve unchanged and logs nothing.
    Drag(&canvas, {129, 150});
    QPoint const stop = canvas.mapToGlobal(QPoint(130, 150));
    QCursor::setPos(stop);
    if (QCursor::pos() != stop) GTEST_SKIP() << "this platform cannot place the cursor";
    log.Clear();
    Drag(&canvas, {130, 150});
    float const dragged = float(129.0 / 260.0);
    EXPECT_EQ(PointsOf(kMaster),
              (Points{{0, 0}, {dragged, float(110.0 / 260.0)}, {0.5f, 0.5f}, {1, 1}}));
    EXPECT_EQ(curve.GetSelection(kMaster), dragged);
    EXPECT_EQ(QCursor::pos(), stop + QPoint(1, 0));
    EXPECT_EQ(log.entries, (std::vector<std::string>{}));
}

struct InputCase {
    char const* name;
    Points extra;
    float selected;
    // In percent: 40 stands for the input 0.4.
    double typed;
    float landed;   // where the selected point ends
    bool reported;  // a mouseMoved puts the box right
    // Whether curveChanged is expected; a point that stays where it was must not report a change.
    bool changed;
};

TEST_F(CurveCanvasTest, TypedInputsMoveTheSelectedPointToAFreeInput) {
    // The typed value is first limited to 0 to 100 percent. If another point holds that input, the
    // place 0.01 above is tried, then 0.01 below, and if both are taken the point stays. So 150
    // becomes 1.0, which the end point holds; 1.01 is out of range, and the point lands on 0.99.
    // Whenever the landing place differs from the typed number, a report follows.
    InputCase const cases[] = {
        {"free", {{0.3f, 0.3f}}, 0.3f, 40, 0.4f, false, true},
        {"takenGoesAbove", {{0.3f, 0.3f}, {0.5f, 0.5f}}, 0.3f, 50, 0.51f, true, true},
        {"takenGoesBelow",
         {{0.3f, 0.3f}, {0.5f, 0.5f}, {0.51f, 0.6f}},
         0.3f,
         50,
         0.49f,
         true,
         true},
        {"allTakenStays",
         {{0.3f, 0.3f}, {0.49f, 0.4f}, {0.5f, 0.5f}, {0.51f, 0.6f}},
         0.3f,
         50,
         0.3f,
         true,
         false},
        {"aboveRangeClamps", {{0.3f, 0.3f}}, 0.3f, 150, 0.99f, true, true},
        {"belowRangeClamps", {{0.3f, 0.3f}}, 0.3f, -5, 0.01f, true, true},
        {"clampedOutOfRangeFree", {{0.3f, 0.3f}, {0.7f, 0.7f}}, 0.7f, 130, 0.99f, true, true},
        {"sameInputOutOfRange", {}, 1.0f, 120, 1.0f, true, false},
        {"sameInputInRange", {{0.3f, 0.3f}}, 0.3f, 30, 0.3f, false, false},
    };
    for (InputCase const& c : cases) {
        curve.Reset(kMaster);
        for (auto [x, y] : c.extra) Add(x, y);
        curve.SelectControlPoint(kMaster, c.selected);
        std::size_t const before = curve.GetControlPoints(kMaster).size();
        log.Clear();
        canvas.changeInput(c.typed);
        EXPECT_EQ(curve.GetSelection(kMaster), c.landed) << c.name;
        EXPECT_TRUE(curve.GetControlPoints(kMaster).contains(c.landed)) << c.name;
        // The moved point must not replace one it meets: the number of points stays the same.
        EXPECT_EQ(curve.GetControlPoints(kMaster).size(), before) << c.name;
        EXPECT_EQ(!log.moves.empty(), c.reported) << c.name;
        if (!log.moves.empty()) {
            EXPECT_EQ(log.moves.back().x, c.landed) << c.name;
        }
        bool const changed =
            std::find(log.entries.begin(), log.entries.end(), "curve") != log.entries.end();
        EXPECT_EQ(changed, c.changed) << c.name;
    }
}

TEST_F(CurveCanvasTest, TypedInputsWithoutASelectionChangeNothing) {
    canvas.changeInput(40);
    canvas.changeOutput(40);
    canvas.deleteSelectedPoint();
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {1, 1}}));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(CurveCanvasTest, TypedOutputsAreClampedAndCorrected) {
    Add(0.5f, 0.5f);
    curve.SelectControlPoint(kMaster, 0.5f);
    canvas.changeOutput(70);
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.5f, 0.7f}, {1, 1}}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"curve"}));
    log.Clear();
    // -10 is limited to 0. The typed number is then wrong, so a mouseMoved corrects it before the
    // change is reported; the 70 above needed no correction.
    canvas.changeOutput(-10);
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {0.5f, 0.0f}, {1, 1}}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"moved", "curve"}));
    EXPECT_EQ(curve.GetSelection(kMaster), 0.5f);
}

TEST_F(CurveCanvasTest, DeleteKeepsTwoPointsButStillReports) {
    // Two points are the least a curve keeps, so the end point survives here, yet the selection is
    // dropped and the same three signals are sent as for a real removal.
    curve.SelectControlPoint(kMaster, 1.0f);
    canvas.deleteSelectedPoint();
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(log.entries, (std::vector<std::string>{"unselected", "curve", "undo"}));

    Add(0.5f, 0.2f);
    curve.SelectControlPoint(kMaster, 0.5f);
    log.Clear();
    canvas.deleteSelectedPoint();
    EXPECT_EQ(PointsOf(kMaster), (Points{{0, 0}, {1, 1}}));
    EXPECT_EQ(curve.GetSelection(kMaster), -1.0f);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"unselected", "curve", "undo"}));
}

TEST_F(CurveCanvasTest, TheReadOutFollowsThePointerWhenNothingIsSelected) {
    // The read-out uses the 256-pixel scale of the drawing: (130 - 2) / 256 = 0.5 and (258 - 66) /
    // 256 = 0.75. Under the 260-pixel scale of a drag, y would be about 0.746.
    Hover(&canvas, {130, 66});
    ASSERT_EQ(log.moves.size(), 1u);
    EXPECT_EQ(log.moves[0].x, 0.5f);
    EXPECT_EQ(log.moves[0].y, 0.75f);
    EXPECT_TRUE(log.moves[0].selected);
    EXPECT_TRUE(log.moves[0].readOnly);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&canvas, &leave);
    ASSERT_EQ(log.moves.size(), 2u);
    // An x of -1 with selected false tells the receiver that there is nothing to read out.
    EXPECT_EQ(log.moves[1].x, -1.0f);
    EXPECT_FALSE(log.moves[1].selected);
}

TEST_F(CurveCanvasTest, AFlippedCanvasMirrorsPointerHandling) {
    Add(0.25f, 0.75f);
    CanvasBar::Pigment = true;
    Press(&canvas, {194, 194});
    EXPECT_EQ(curve.GetSelection(kMaster), 0.25f);
    Release(&canvas, {194, 194});
    // The read-out follows the pointer while nothing is selected, so the selection made by the
    // press has to go first.
    curve.SelectControlPoint(kMaster, -1.0f);
    log.Clear();
    Hover(&canvas, {10, 10});
    ASSERT_EQ(log.moves.size(), 1u);
    // Pixel 10 mirrors to 259 - 10 = 249 on both axes. That gives (249 - 2) / 256 = 247 / 256 for
    // x and (258 - 249) / 256 = 9 / 256 for y. In the same way the press at (194, 194) mirrors to
    // (65, 65), the place of the point.
    EXPECT_EQ(log.moves[0].x, 247 / 256.0f);
    EXPECT_EQ(log.moves[0].y, 9 / 256.0f);
}

TEST_F(CurveCanvasTest, TooltipsTellPointsFromEmptySpace) {
    Add(0.5f, 0.5f);
    canvas.show();
    auto tip = [&](QPoint at) {
        QHelpEvent help(QEvent::ToolTip, at, canvas.mapToGlobal(at));
        QCoreApplication::sendEvent(&canvas, &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tip({130, 130}), "Drag this point to reposition it or to remove it from the curve");
    EXPECT_EQ(tip({30, 60}), "Add or remove control points to shape the custom curve");
    // The tool tip belongs to the application, not to the canvas, so it is taken down before the
    // next test.
    QToolTip::hideText();
}

// The bounds leave room for blended line edges, yet no colour passes both tests, and the gray
// background of 205 passes neither.
bool IsRed(QRgb c) {
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}
bool IsBlack(QRgb c) {
    return qRed(c) < 80 && qGreen(c) < 80 && qBlue(c) < 80;
}
// Whether a pixel of the column inside the frame passes.
template <class Test>
bool ColumnHas(QImage const& image, int x, Test test) {
    // Rows near the edge are left out because the frame there is black and would count as a curve.
    for (int y = 3; y < 257; ++y) {
        if (test(image.pixel(x, y))) return true;
    }
    return false;
}

// With the master channel current a changed red channel shows as a thin red
// line under it; with the red channel current only the red curve shows.
TEST_F(CurveCanvasTest, PaintingShowsTheChannelsThatMatter) {
    Add(0.5f, 0.2f);
    // The two curves bend to opposite sides, so that in column 100, well left of the points at
    // pixel 130, neither line hides the other.
    Add(0.5f, 0.8f, kRed);
    curve.SetMidtones(kMaster, 0.5f);  // a dotted adjusted curve
    curve.SelectControlPoint(kMaster, 0.5f);
    QImage const master = canvas.grab().toImage();
    master.save(OutputPath("curve_canvas.png"));
    EXPECT_TRUE(ColumnHas(master, 100, IsRed));
    EXPECT_TRUE(ColumnHas(master, 100, IsBlack));
    EXPECT_TRUE(IsBlack(master.pixel(0, 0)));
    EXPECT_EQ(master.pixel(2, 2), qRgb(205, 205, 205));

    canvas.SetChannel(kRed);
    QImage const red = canvas.grab().toImage();
    red.save(OutputPath("curve_canvas_red.png"));
    EXPECT_TRUE(ColumnHas(red, 100, IsRed));
    EXPECT_FALSE(ColumnHas(red, 100, IsBlack));

    CanvasBar::Pigment = true;
    canvas.grab().save(OutputPath("curve_canvas_red_flipped.png"));
}

TEST_F(CurveCanvasTest, GrayModeDrawsTheMasterAlone) {
    // A second canvas on the same curve, built for gray mode; the changed red channel must not
    // show although the curve holds it.
    CurveCanvas gray(&curve, true);
    Add(0.5f, 0.8f, kRed);
    QImage const image = gray.grab().toImage();
    EXPECT_FALSE(ColumnHas(image, 100, IsRed));
    EXPECT_TRUE(ColumnHas(image, 100, IsBlack));
}

}  // namespace

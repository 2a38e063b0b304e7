#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <memory>

#include "effects/layers/MultipleLayers.h"
#include "support/LayerListTexts.h"

namespace {

std::string Text(MultipleLayers const& list) {
    return list.GetValueAsText().toStdString();
}

MultipleLayers Read(QString const& text) {
    MultipleLayers list;
    list.SetValueWithText(text);
    return list;
}

TEST(LayerListText, WriterForms) {
    MultipleLayers list;
    list.Reset();
    EXPECT_EQ(Text(list), "0");
    EXPECT_EQ(list.AddNewLayer(), 0);
    EXPECT_EQ(Text(list), "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0");

    SingleLayer& layer = *list.GetLayer(0);
    layer.SetFilename("leaks/a b.png");
    layer.SetBlendMode(SingleLayer::kOverlay);
    layer.SetResizeMode(SingleLayer::kNoRotate);
    layer.SetOpacity(1.0f / 3.0f);
    layer.SetVisible(true);
    layer.SetFurtherNumber(0, 0.0000001f);
    layer.SetFurtherNumber(1, -2.5f);
    EXPECT_EQ(Text(list), "1*^*0*^*0*^*leaks/a b.png*^*3*^*1*^*0.333333*^*1*^*1e-07*^*-2.5");
}

TEST(LayerListText, NewLayerIsInvisibleNormalAndFull) {
    MultipleLayers list;
    list.AddNewLayer();
    EXPECT_EQ(list.AddNewLayer(), 1);
    EXPECT_EQ(list.GetCurrentIndex(), 1);
    SingleLayer const& layer = *list.GetLayer(1);
    EXPECT_FALSE(layer.IsVisible());
    EXPECT_TRUE(layer.GetFilename().isEmpty());
    EXPECT_EQ(layer.GetOpacity(), 1.0f);
    EXPECT_EQ(layer.GetBlendMode(), SingleLayer::kNormal);
    EXPECT_EQ(layer.GetResizeMode(), SingleLayer::kUnconstrained);
    EXPECT_FALSE(layer.IsLoaded());
    EXPECT_EQ(layer.GetPicture(), nullptr);
}

class LayerListRoundTrip : public testing::TestWithParam<char const*> {};

TEST_P(LayerListRoundTrip, ReadsBackAsWritten) {
    EXPECT_EQ(Text(Read(GetParam())), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerListRoundTrip,
    testing::Values("0", "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0",
                    "1*^*0*^*0*^*/pics/leak.png*^*2*^*0*^*0.5*^*1*^*0*^*0",
                    "2*^*1*^*0*^*a.png*^*1*^*1*^*0.25*^*1*^*0.1*^*0.2*^*0*^*b c.jpg*^*3*^*0*^*1*^*"
                    "0*^*1e-05*^*123457",
                    "3*^*2*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*x*^*3*^*1*^*0*^*1*^*-7*^*0*^*0*^*"
                    "y*^*1*^*0*^*0.75*^*0*^*0*^*1e+30"));

TEST(LayerListText, ReadsTheExampleLayer) {
    MultipleLayers const list = Read("1*^*0*^*0*^*/pics/leak.png*^*2*^*0*^*0.5*^*1*^*0*^*0");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    SingleLayer const& layer = *list.GetLayer(0);
    EXPECT_EQ(layer.GetFilename(), "/pics/leak.png");
    EXPECT_EQ(layer.GetBlendMode(), SingleLayer::kScreen);
    EXPECT_EQ(layer.GetOpacity(), 0.5f);
    EXPECT_TRUE(layer.IsVisible());
}

TEST(LayerListText, FloatsComeBackWithSixDigits) {
    MultipleLayers list;
    list.AddNewLayer();
    list.GetLayer(0)->SetOpacity(0.1234567f);
    MultipleLayers const back = Read(list.GetValueAsText());
    EXPECT_EQ(back.GetLayer(0)->GetOpacity(), 0.123457f);
}

// Texts that cannot be read as a list with a valid current index leave an
// empty list: no layers and current index -1.
class LayerListRefused : public testing::TestWithParam<char const*> {};

TEST_P(LayerListRefused, LeavesAnEmptyList) {
    MultipleLayers list;
    list.AddNewLayer();
    list.AddNewLayer();
    list.SetValueWithText(GetParam());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(Text(list), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerListRefused,
    testing::Values("", "0", "-2*^*0", "abc*^*0*^*0*^*a*^*0*^*0*^*1*^*1*^*0*^*0",
                    "99999999999*^*0*^*0*^*a*^*0*^*0*^*1*^*1*^*0*^*0",
                    // current index out of range, or negative with layers present
                    "1*^*1*^*0*^*a*^*0*^*0*^*1*^*1*^*0*^*0",
                    "1*^*-1*^*0*^*a*^*0*^*0*^*1*^*1*^*0*^*0",
                    // no current index after the count
                    "2",
                    // a marker no writer produces
                    "2*^*0*^*0*^*a*^*0*^*0*^*1*^*1*^*0*^*0*^*5*^*b*^*0*^*0*^*1*^*1*^*0*^*0",
                    // the delimiter's characters alone, or another delimiter
                    "*^*", "1*^0*^0*^a"));

TEST(LayerListText, LayersWithoutValidIndexAreWrittenAndReadBackEmpty) {
    MultipleLayers list;
    list.AddNewLayer();
    list.SetCurrentIndex(-1);
    EXPECT_EQ(Text(list), "1*^*-1*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0");
    EXPECT_EQ(Read(list.GetValueAsText()).Count(), 0);
}

TEST(LayerListText, ShorterCountKeepsLowerLayerObjectsAndReleasesTheRest) {
    MultipleLayers list;
    for (int i = 0; i < 5; ++i) list.AddNewLayer();
    std::shared_ptr<SingleLayer> const first = list.GetLayer(0);
    std::weak_ptr<SingleLayer> const fourth = list.GetLayer(3);
    list.SetValueWithText(
        "3*^*2*^*0*^*a*^*1*^*0*^*1*^*1*^*0*^*0*^*0*^*b*^*2*^*0*^*1*^*1*^*0*^*0*^*0*^*c*^*3*^*0*^*"
        "1*^*0*^*0*^*0");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_EQ(list.GetLayer(0), first);
    EXPECT_EQ(first->GetFilename(), "a");
    EXPECT_EQ(list.GetLayer(2)->GetBlendMode(), SingleLayer::kOverlay);
    EXPECT_TRUE(fourth.expired());
}

TEST(LayerListText, TextEndingEarlyKeepsWhatItDoesNotSay) {
    MultipleLayers list;
    list.SetValueWithText("2*^*0*^*0*^*a*^*1*^*0*^*0.5*^*1*^*0*^*0*^*0*^*b*^*2");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetLayer(0)->GetFilename(), "a");
    // The second layer's items are cut short: it stays as a new layer.
    EXPECT_TRUE(list.GetLayer(1)->GetFilename().isEmpty());
    EXPECT_EQ(list.GetLayer(1)->GetOpacity(), 1.0f);

    // An existing layer keeps its values when its items are missing.
    list.GetLayer(1)->SetFilename("kept.png");
    list.SetValueWithText("2*^*1*^*0*^*a*^*1*^*0*^*0.5*^*1*^*0*^*0");
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetLayer(1)->GetFilename(), "kept.png");
}

// Each number of a layer is held to what the layer composition control
// offers; what is no number takes the value of a new layer.
struct HeldLayerNumber {
    int item;  // of the layer's seven: 1 blend, 2 resize, 3 opacity, 4 visible, 5 and 6 further
    char const* text;
    double expected;
};

double LayerNumber(SingleLayer const& layer, int item) {
    switch (item) {
        case 1:
            return layer.GetBlendMode();
        case 2:
            return layer.GetResizeMode();
        case 3:
            return layer.GetOpacity();
        case 4:
            return layer.IsVisible() ? 1.0 : 0.0;
        default:
            return layer.GetFurtherNumber(item - 5);
    }
}

class LayerNumbers : public testing::TestWithParam<HeldLayerNumber> {};

TEST_P(LayerNumbers, AreHeldToTheControlsChoicesOrTakeANewLayersValue) {
    HeldLayerNumber const& c = GetParam();
    QStringList items = {"1", "0", "0", "a.png", "2", "1", "0.5", "1", "0", "0"};
    items[3 + c.item] = c.text;
    MultipleLayers const list = Read(items.join("*^*"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(LayerNumber(*list.GetLayer(0), c.item), static_cast<float>(c.expected))
        << "item " << c.item << " " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerNumbers,
    testing::Values(
        // Blend mode: Normal, Multiply, Screen, Overlay; anything else Normal.
        HeldLayerNumber{1, "3", 3}, HeldLayerNumber{1, "4", 0}, HeldLayerNumber{1, "-1", 0},
        HeldLayerNumber{1, "2.5", 0}, HeldLayerNumber{1, "x", 0}, HeldLayerNumber{1, "", 0},
        HeldLayerNumber{1, "99999999999", 0},
        // Resize mode: Unconstrained or No Rotate; anything else Unconstrained.
        HeldLayerNumber{2, "0", 0}, HeldLayerNumber{2, "7", 0}, HeldLayerNumber{2, "-3", 0},
        HeldLayerNumber{2, "nan", 0},
        // Opacity: 0 to 1, beyond at the nearer end; what is no number 1.
        HeldLayerNumber{3, "0.25", 0.25}, HeldLayerNumber{3, "0", 0}, HeldLayerNumber{3, "1", 1},
        HeldLayerNumber{3, "2", 1}, HeldLayerNumber{3, "1000", 1}, HeldLayerNumber{3, "3e38", 1},
        HeldLayerNumber{3, "1e39", 1}, HeldLayerNumber{3, "-0.5", 0},
        HeldLayerNumber{3, "-1e300", 0}, HeldLayerNumber{3, "nan", 1}, HeldLayerNumber{3, "inf", 1},
        HeldLayerNumber{3, "-inf", 1}, HeldLayerNumber{3, "lots", 1}, HeldLayerNumber{3, "", 1},
        // Visible: a check box; what is no number is off, as a new layer is.
        HeldLayerNumber{4, "0", 0}, HeldLayerNumber{4, "yes", 0}, HeldLayerNumber{4, "nan", 0},
        // The further numbers no render reads lose only what is no number.
        HeldLayerNumber{5, "-2.5", -2.5}, HeldLayerNumber{5, "1e+30", 1e30},
        HeldLayerNumber{5, "inf", 0}, HeldLayerNumber{6, "nan", 0}, HeldLayerNumber{6, "-", 0}));

// The text of a list of `count` visible layers named p0.png, p1.png, ...
QString NumberedLayers(int count, int current) {
    return velmo::test::LayerListTextOf(count, current, [](int i) {
        return velmo::test::LayerItems{QString("p%1.png").arg(i), 2, "0.5"};
    });
}

struct LongListCase {
    int count;
    int current;
    int expectedCurrent;  // -1: the list is refused
};

class LayerListLimit : public testing::TestWithParam<LongListCase> {};

// A list longer than a list may be keeps its first layers, as they were.
TEST_P(LayerListLimit, ALongerListKeepsItsFirstLayers) {
    LongListCase const& c = GetParam();
    constexpr int kMost = MultipleLayers::kMaximumLayers;
    MultipleLayers list;
    list.SetValueWithText(NumberedLayers(c.count, c.current));
    EXPECT_EQ(list.GetCurrentIndex(), c.expectedCurrent) << c.count << " " << c.current;
    if (c.expectedCurrent < 0) {
        EXPECT_EQ(list.Count(), 0);
        return;
    }
    ASSERT_EQ(list.Count(), std::min(c.count, kMost));
    for (int i = 0; i < list.Count(); ++i) {
        ASSERT_EQ(list.GetLayer(i)->GetFilename(), QString("p%1.png").arg(i));
        ASSERT_EQ(list.GetLayer(i)->GetBlendMode(), SingleLayer::kScreen);
    }
    // Written and read again, it stays as it is.
    EXPECT_EQ(Text(Read(list.GetValueAsText())), Text(list));
    EXPECT_EQ(Text(list), NumberedLayers(list.Count(), c.expectedCurrent).toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerListLimit,
    testing::Values(LongListCase{1, 0, 0}, LongListCase{63, 62, 62}, LongListCase{64, 63, 63},
                    LongListCase{65, 0, 0}, LongListCase{65, 63, 63},
                    // A current layer left out: the last one kept becomes current.
                    LongListCase{65, 64, 63}, LongListCase{10000, 9999, 63},
                    LongListCase{10000, 5000, 63}, LongListCase{10000, 17, 17},
                    // A current index no layer ever had is refused as before.
                    LongListCase{10000, 10000, -1}, LongListCase{10000, -1, -1}));

// However many layers the text holds, a list is read from its first layers'
// items only: the same list, and a list that held more is cut.
TEST(LayerListLimit, AListReadOverALongerOneIsCutToo) {
    MultipleLayers list;
    for (int i = 0; i < 10; ++i) list.AddNewLayer();
    list.SetValueWithText(NumberedLayers(45000, 0));
    EXPECT_EQ(list.Count(), MultipleLayers::kMaximumLayers);
    EXPECT_EQ(Text(list), Text(Read(NumberedLayers(MultipleLayers::kMaximumLayers, 0))));
}

TEST(LayerListLimit, AFullListTakesNoNewLayer) {
    MultipleLayers list;
    for (int i = 0; i < MultipleLayers::kMaximumLayers; ++i) {
        EXPECT_FALSE(list.IsFull());
        ASSERT_EQ(list.AddNewLayer(), i);
    }
    EXPECT_TRUE(list.IsFull());
    list.SetCurrentIndex(3);
    EXPECT_EQ(list.AddNewLayer(), -1);
    EXPECT_EQ(list.Count(), MultipleLayers::kMaximumLayers);
    EXPECT_EQ(list.GetCurrentIndex(), 3);
}

TEST(LayerListText, DelimiterInsideAFileNameDoesNotSurvive) {
    MultipleLayers list;
    list.AddNewLayer();
    list.GetLayer(0)->SetFilename("a*^*b.png");
    MultipleLayers const back = Read(list.GetValueAsText());
    EXPECT_NE(back.Count() == 1 ? back.GetLayer(0)->GetFilename() : QString(), "a*^*b.png");
}

TEST(LayerListText, FileNameChangeClearsLoadedOnlyWhenDifferent) {
    SingleLayer layer;
    layer.SetFilename("a.png");
    layer.SetPicture(
        std::make_shared<Image<unsigned char> >(PixelOrganization(), IntRect(0, 0, 1, 1)));
    layer.SetFilename("a.png");
    EXPECT_TRUE(layer.IsLoaded());
    layer.SetFilename("A.png");
    EXPECT_FALSE(layer.IsLoaded());
    EXPECT_EQ(layer.GetFilename(), "A.png");
    // The old picture stays until a read replaces it.
    EXPECT_NE(layer.GetPicture(), nullptr);

    MultipleLayers list;
    list.SetValueWithText("1*^*0*^*0*^*b.png*^*0*^*0*^*1*^*1*^*0*^*0");
    list.GetLayer(0)->SetPicture(
        std::make_shared<Image<unsigned char> >(PixelOrganization(), IntRect(0, 0, 1, 1)));
    list.SetValueWithText("1*^*0*^*0*^*b.png*^*2*^*0*^*1*^*1*^*0*^*0");
    EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    list.SetValueWithText("1*^*0*^*0*^*b2.png*^*2*^*0*^*1*^*1*^*0*^*0");
    EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
}

TEST(LayerListSanitize, OutOfRangeIndexEmptiesTheList) {
    MultipleLayers list;
    list.AddNewLayer();
    list.AddNewLayer();
    list.SetCurrentIndex(3);
    list.Sanitize();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    list.Sanitize();
    EXPECT_EQ(list.GetCurrentIndex(), -1);
}

}  // namespace

/*
 * Pins down the text form of a layer list: what the writer produces, what the reader accepts, and
 * how a text updates a list that already has layers. A text holds the layer count and the current
 * index, then for each layer a 0 marker, file name, blend mode, resize mode, opacity, visibility
 * and two further numbers, joined by *^*. Reading reuses existing layer objects, which matters
 * because a layer also carries its loaded picture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "effects/MultipleLayers.h"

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

    // The reference stays valid only while the list owns the layer.
    SingleLayer& layer = *list.GetLayer(0);
    layer.SetFilename("leaks/a b.png");
    layer.SetBlendMode(SingleLayer::kOverlay);
    layer.SetResizeMode(SingleLayer::kNoRotate);
    layer.SetOpacity(1.0f / 3.0f);
    layer.SetVisible(true);
    layer.SetFurtherNumber(0, 0.0000001f);
    layer.SetFurtherNumber(1, -2.5f);
    // Modes are written as their enum values, here 3 and 1, so renumbering an enum would change
    // the meaning of stored texts. Floats get six significant digits, hence 0.333333 and 1e-07.
    EXPECT_EQ(Text(list), "1*^*0*^*0*^*leaks/a b.png*^*3*^*1*^*0.333333*^*1*^*1e-07*^*-2.5");
}

TEST(LayerListText, NewLayerIsInvisibleNormalAndFull) {
    MultipleLayers list;
    list.AddNewLayer();
    // Adding a layer returns its index and makes it the current one.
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

// Strings match exactly only because their floats already fit six digits. The last case also shows
// that the reader does not limit values: modes 7 and -3 and opacities -0.5 and 1.5 come back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerListRoundTrip,
    testing::Values(
        "0", "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0",
        "1*^*0*^*0*^*/pics/leak.png*^*2*^*0*^*0.5*^*1*^*0*^*0",
        "2*^*1*^*0*^*a.png*^*1*^*1*^*0.25*^*1*^*0.1*^*0.2*^*0*^*b c.jpg*^*3*^*0*^*1*^*"
        "0*^*1e-05*^*123457",
        "3*^*2*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0*^*0*^*x*^*7*^*-3*^*-0.5*^*1*^*0*^*0*^*0*^*"
        "y*^*1*^*0*^*1.5*^*0*^*0*^*0"));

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
    // 0.1234567 is written as 0.123457, so a value can change once on its first save and then
    // stays put.
    EXPECT_EQ(back.GetLayer(0)->GetOpacity(), 0.123457f);
}

// Texts that cannot be read as a list with a valid current index leave an
// empty list: no layers and current index -1.
class LayerListRefused : public testing::TestWithParam<char const*> {};

TEST_P(LayerListRefused, LeavesAnEmptyList) {
    MultipleLayers list;
    // The list starts with two layers, so an empty result proves that a refused text clears what
    // was there.
    list.AddNewLayer();
    list.AddNewLayer();
    list.SetValueWithText(GetParam());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    EXPECT_EQ(Text(list), "0");
}

// One bad marker refuses the whole text, even when the layer before it reads well. The count
// 99999999999 does not fit an int and is refused too.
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
    // SetCurrentIndex takes the value unchecked and the writer stores it, but the reader refuses
    // such a text, so the layer is lost on reading.
    list.SetCurrentIndex(-1);
    EXPECT_EQ(Text(list), "1*^*-1*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0");
    EXPECT_EQ(Read(list.GetValueAsText()).Count(), 0);
}

TEST(LayerListText, ShorterCountKeepsLowerLayerObjectsAndReleasesTheRest) {
    MultipleLayers list;
    for (int i = 0; i < 5; ++i) list.AddNewLayer();
    std::shared_ptr<SingleLayer> const first = list.GetLayer(0);
    // A weak pointer, because a shared one would itself keep the dropped layer alive.
    std::weak_ptr<SingleLayer> const fourth = list.GetLayer(3);
    list.SetValueWithText(
        "3*^*2*^*0*^*a*^*1*^*0*^*1*^*1*^*0*^*0*^*0*^*b*^*2*^*0*^*1*^*1*^*0*^*0*^*0*^*c*^*3*^*0*^*"
        "1*^*0*^*0*^*0");
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    // The same object, not an equal one: holders of a layer see the new values after the text is
    // read.
    EXPECT_EQ(list.GetLayer(0), first);
    EXPECT_EQ(first->GetFilename(), "a");
    EXPECT_EQ(list.GetLayer(2)->GetBlendMode(), SingleLayer::kOverlay);
    EXPECT_TRUE(fourth.expired());
}

TEST(LayerListText, TextEndingEarlyKeepsWhatItDoesNotSay) {
    MultipleLayers list;
    // The second layer has a name and blend mode but no more. A layer is taken over only when its
    // items are complete, so not even the name b is used, while the count of 2 still holds.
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

TEST(LayerListText, UnreadableNumbersReadAsZero) {
    // Unlike a bad count or index, a bad layer number does not refuse the text. Note that an
    // unreadable opacity becomes 0 and not a new layer's 1, and that 1.5 is no valid integer mode.
    MultipleLayers const list = Read("1*^*0*^*0*^*a*^*x*^*1.5*^*nan*^*yes*^*inf*^*-");
    ASSERT_EQ(list.Count(), 1);
    SingleLayer const& layer = *list.GetLayer(0);
    EXPECT_EQ(layer.GetBlendMode(), 0);
    EXPECT_EQ(layer.GetResizeMode(), 0);
    EXPECT_EQ(layer.GetOpacity(), 0.0f);
    EXPECT_FALSE(layer.IsVisible());
    EXPECT_EQ(layer.GetFurtherNumber(0), 0.0f);
    EXPECT_EQ(layer.GetFurtherNumber(1), 0.0f);
}

TEST(LayerListText, DelimiterInsideAFileNameDoesNotSurvive) {
    MultipleLayers list;
    list.AddNewLayer();
    list.GetLayer(0)->SetFilename("a*^*b.png");
    MultipleLayers const back = Read(list.GetValueAsText());
    // The name splits into two items and shifts the ones after it. The check accepts either
    // outcome, a refused list or a different name.
    EXPECT_NE(back.Count() == 1 ? back.GetLayer(0)->GetFilename() : QString(), "a*^*b.png");
}

TEST(LayerListText, FileNameChangeClearsLoadedOnlyWhenDifferent) {
    SingleLayer layer;
    layer.SetFilename("a.png");
    layer.SetPicture(
        std::make_shared<Image<unsigned char> >(PixelOrganization(), IntRect(0, 0, 1, 1)));
    layer.SetFilename("a.png");
    EXPECT_TRUE(layer.IsLoaded());
    // Names compare by case, so a change of case alone counts as another file.
    layer.SetFilename("A.png");
    EXPECT_FALSE(layer.IsLoaded());
    EXPECT_EQ(layer.GetFilename(), "A.png");
    // The old picture stays until a read replaces it.
    EXPECT_NE(layer.GetPicture(), nullptr);

    MultipleLayers list;
    list.SetValueWithText("1*^*0*^*0*^*b.png*^*0*^*0*^*1*^*1*^*0*^*0");
    list.GetLayer(0)->SetPicture(
        std::make_shared<Image<unsigned char> >(PixelOrganization(), IntRect(0, 0, 1, 1)));
    // Reading a text follows the same rule: changing only the blend mode keeps the picture loaded,
    // while a new name asks for another read.
    list.SetValueWithText("1*^*0*^*0*^*b.png*^*2*^*0*^*1*^*1*^*0*^*0");
    EXPECT_TRUE(list.GetLayer(0)->IsLoaded());
    list.SetValueWithText("1*^*0*^*0*^*b2.png*^*2*^*0*^*1*^*1*^*0*^*0");
    EXPECT_FALSE(list.GetLayer(0)->IsLoaded());
}

TEST(LayerListSanitize, OutOfRangeIndexEmptiesTheList) {
    MultipleLayers list;
    list.AddNewLayer();
    list.AddNewLayer();
    // Valid indices are 0 and 1 here. Sanitize drops the layers instead of moving the index into
    // range, and running it again on the empty list changes nothing.
    list.SetCurrentIndex(3);
    list.Sanitize();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetCurrentIndex(), -1);
    list.Sanitize();
    EXPECT_EQ(list.GetCurrentIndex(), -1);
}

}  // namespace

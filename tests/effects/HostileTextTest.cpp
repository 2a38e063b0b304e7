/*
 * Feeds damaged setting texts to the tone curve and layer list readers and checks that whatever
 * they accept is still usable. MangledTexts derives the texts from valid seeds in a repeatable
 * way. Each test then drives the loaded object through its normal use, sampling and flattening a
 * curve or reading, compositing and rewriting a list, and checks its invariants.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "effects/FlattenedToneCurve.h"
#include "effects/ToneCurve.h"
#include "effects/layers/MultipleLayers.h"
#include "imaging/ImageTestSupport.h"

namespace {

// Texts cut, spliced and stuffed with odd items from valid ones, the way a
// damaged or hand-edited setting file would hold them.
std::vector<QString> MangledTexts(QStringList const& seeds, QString const& separator) {
    QStringList const odd = {"",     "-1",   "2147483647", "-2147483648", "99999999999", "nan",
                             "-inf", "1e39", "0x10",       "*^",          " ",           "..",
                             "/",    "25",   "26",         "0.5",         "RGBCurve:",   "*^*"};
    // The fixed seed and the plain remainders give the same texts on every platform and run, so a
    // failing text can be reproduced. Library distributions would not promise that.
    std::mt19937 random(20261212);
    std::vector<QString> texts;
    for (QString const& seed : seeds) {
        QStringList const items = seed.split(separator);
        for (int round = 0; round < 400; ++round) {
            QStringList mangled = items;
            int const edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                // The position may be one past the end. Inserting there appends, replacing does
                // nothing, and cutting keeps the whole text; cutting at 0 leaves an empty one.
                int const at = static_cast<int>(random() % (mangled.size() + 1));
                QString const item = odd[random() % odd.size()];
                switch (random() % 3) {
                    case 0:
                        mangled.insert(at, item);
                        break;
                    case 1:
                        if (at < mangled.size()) mangled[at] = item;
                        break;
                    default:
                        mangled = mangled.mid(0, at);
                        break;
                }
            }
            texts.push_back(mangled.join(separator));
        }
    }
    return texts;
}

// End points give their outputs as stored, so only finiteness is promised.
TEST(HostileText, ToneCurveTextsGiveCurvesThatSampleFinitely) {
    QStringList const seeds = {"RGBCurve: 3 0.1 0.2 0.3 0.4 0 0 0.5 0.7 1 1",
                               "RGBCurve: 2 0 0 0 0 0 0 1 1"};
    for (QString const& text : MangledTexts(seeds, " ")) {
        // A valid curve text here is a point count, four numbers, then that many x y pairs. A
        // count the text does not back up must still end in a curve of 2 to 25 points, which the
        // odd items 25 and 26 probe from both sides.
        FlattenedToneCurve flat;
        flat.SetCurveDataFromText(0, text);
        ToneCurve curve;
        curve.Unflatten(flat, ToneCurve::kAllChannels);
        for (float x : {-0.5f, 0.0f, 0.3f, 0.5f, 0.9f, 1.0f, 2.0f}) {
            float const v = curve.Sample(ToneCurve::kMaster, x);
            ASSERT_TRUE(std::isfinite(v)) << text.toStdString() << " at " << x;
        }
        FlattenedToneCurve const stored = curve.Flatten();
        ASSERT_GE(stored.counts[0], 2);
        ASSERT_LE(stored.counts[0], 25);
    }
}

TEST(HostileText, LayerListTextsKeepTheListSound) {
    QStringList const seeds = {
        "2*^*1*^*0*^*a.png*^*1*^*1*^*0.25*^*1*^*0.1*^*0.2*^*0*^*../b.jpg*^*3*^*0*^*1*^*0*^*0*^*0",
        "1*^*0*^*0*^**^*0*^*0*^*1*^*0*^*0*^*0"};
    // One list takes all the texts in turn, so each is read over the layers its predecessor left
    // behind.
    MultipleLayers list;
    list.SetBaseFolder("/nonexistent/Textures/");
    for (int i = 0; i < 3; ++i) list.AddNewLayer();
    for (QString const& text : MangledTexts(seeds, "*^*")) {
        list.SetValueWithText(text);
        // An empty list has a negative current index; any other list has one that names an
        // existing layer.
        ASSERT_TRUE(list.Count() == 0
                        ? list.GetCurrentIndex() < 0
                        : list.GetCurrentIndex() >= 0 && list.GetCurrentIndex() < list.Count())
            << text.toStdString();
        for (int i = 0; i < list.Count(); ++i) ASSERT_NE(list.GetLayer(i), nullptr);
        list.ReadImages();
        IntRect const area(0, 0, 4, 3);
        Image<float> image = imaging_test::ConstantImage<float>(imaging_test::Rgb(), area, 0.5f);
        list.Composite(area, image);
        MultipleLayers again;
        // What the list writes must be readable again, or saving would lose the layers.
        again.SetValueWithText(list.GetValueAsText());
        ASSERT_EQ(again.Count(), list.Count()) << text.toStdString();
    }
}

}  // namespace

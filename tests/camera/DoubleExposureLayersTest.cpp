#include <gtest/gtest.h>

#include "camera/DoubleExposureLayers.h"
#include "effects/layers/MultipleLayers.h"

// Whatever a caller offers, the list takes the first pictures it can hold,
// each its own layer in order, as the window lays them over a photo.
TEST(DoubleExposureLayers, AListTakesTheFirstPicturesItCanHold) {
    for (int const offered :
         {1, MultipleLayers::kMaximumLayers, MultipleLayers::kMaximumLayers + 1}) {
        QStringList pictures;
        for (int i = 0; i < offered; ++i) pictures << QStringLiteral("/pictures/%1.jpg").arg(i);
        MultipleLayers layers;
        layers.SetValueWithText(DoubleExposureLayers(pictures));
        ASSERT_EQ(layers.Count(), std::min(offered, MultipleLayers::kMaximumLayers)) << offered;
        for (int i = 0; i < layers.Count(); ++i) {
            SingleLayer const& layer = *layers.GetLayer(i);
            EXPECT_EQ(layer.GetFilename(), pictures[i]);
            EXPECT_EQ(layer.GetBlendMode(), SingleLayer::kNormal);
            EXPECT_EQ(layer.GetResizeMode(), SingleLayer::kNoRotate);
            EXPECT_FLOAT_EQ(layer.GetOpacity(), 0.25f);
            EXPECT_TRUE(layer.IsVisible());
        }
    }
}

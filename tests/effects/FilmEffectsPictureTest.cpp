// The vignette and the dust and scratches on a real photo, saved as a PNG in
// the build folder for a look by eye.
#include <gtest/gtest.h>

#include <QImage>

#include "effects/DustAndScratches.h"
#include "effects/EffectRender.h"
#include "effects/Vignette.h"
#include "support/OutputPath.h"

namespace {

// Runs the vignette on float samples, then the dust and scratches on the bytes made from its
// result. It asserts only that the photo loads and the PNG is saved, so the look itself is left to
// the viewer.
TEST(FilmEffectsPicture, PhotoWithVignetteDustAndScratches) {
    QImage photo("/usr/share/backgrounds/mate/nature/GreenMeadow.jpg");
    ASSERT_FALSE(photo.isNull()) << "mate-backgrounds is not installed";
    // RGB888 gives three bytes a pixel, which the loops over right * 3 samples rely on.
    photo =
        photo.scaledToWidth(900, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    IntRect const bounds(0, 0, photo.width(), photo.height());
    // Rendered at downscale 4 from a photo four times the size.
    IntRect const layer(0, 0, bounds.right * 4, bounds.bottom * 4);

    Image<float> working(PixelOrganization(kColorSpaceRGB, 3, false), bounds);
    for (int y = 0; y < bounds.bottom; ++y) {
        for (int i = 0; i < bounds.right * 3; ++i)
            working.At(0, y)[i] = photo.scanLine(y)[i] / 255.0f;
    }
    // Both operations are prepared from this one render, so every parameter has to be set before
    // the first is applied.
    EffectRender<unsigned char> r(layer, 4.0);
    r.Set("EXva"_key, 70).Set("EXvs"_key, -5).Set("EXvf"_key, 35).Set("EXrn"_key, 35);
    r.Set("EXda"_key, 60).Set("EXds"_key, 8).Set("RndS"_key, 3);
    r.Set("DSst"_key, 60).Set("DSsi"_key, 33).Set("DSss"_key, 60).Set("DSsl"_key, 59);
    imaging_test::RecordingSink sink;
    Prepared<VignetteOperation>(r).Apply(working, OneRun(r.tester, sink));

    Image<unsigned char> tile(working.organization, bounds);
    for (int y = 0; y < bounds.bottom; ++y) {
        for (int i = 0; i < bounds.right * 3; ++i) {
            // Clamping comes first because converting a float outside the byte's range is
            // undefined. The cast truncates, so 0.5 becomes 127.
            tile.At(0, y)[i] =
                static_cast<unsigned char>(std::clamp(working.At(0, y)[i], 0.0f, 1.0f) * 255.0f);
        }
    }
    Prepared<DustAndScratchesOperation>(r).Apply(tile, OneRun(r.tester, sink));
    for (int y = 0; y < bounds.bottom; ++y) {
        // Rows are copied one at a time because QImage may pad its scan lines.
        std::copy(tile.At(0, y), tile.At(0, y) + bounds.right * 3, photo.scanLine(y));
    }
    QString const path = velmo::test::OutputPath("FilmEffects.png");
    EXPECT_TRUE(photo.save(path));
}

}  // namespace

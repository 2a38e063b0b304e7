/*
 * Renders an installed photo through the engine with the host supplying the input and taking the
 * output. The photo is queued and made current, its areas and layout are copied from the host into
 * a process configuration, and an inverting filter runs at full size and then at a quarter. Each
 * result is compared with the same inversion done directly on the photo or on a scaled copy of it.
 */
#include <QDir>

#include "framework/InvertFilter.h"
#include "framework/ZkProcess.h"
#include "host/HostFixture.h"
#include "imaging/ScaleImage.h"

namespace velmo::test {
namespace {

using HostRenderTest = HostTest;

// QDir::Size puts the largest file first, so Reversed makes first() the smallest. A missing folder
// or one without matches gives an empty string, which fails the test.
QString SmallestRealPhoto() {
    QDir const folder(QStringLiteral("/usr/share/backgrounds/mate/nature"));
    QStringList const photos =
        folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Size | QDir::Reversed);
    return photos.isEmpty() ? QString() : folder.filePath(photos.first());
}

// Configured from the host as the live filter object configures a render.
ZkProcess::ProcessConfiguration FromHost(StandaloneHostAdapter& host,
                                         std::shared_ptr<Filter> filter, double scale) {
    // Call this only once a photo is current, as the areas come from it. They stay at full size;
    // scale alone carries the reduction. The host is held by address as both host and delegate, so
    // it must outlive the configuration.
    ZkProcess::ProcessConfiguration c;
    c.seed = host.GetRandomSeed(host.GetCurrentFile());
    c.documentRect = host.GetDocumentArea();
    c.selectionRect = host.GetSelectionBoundingBox();
    c.layerRect = host.GetLayerArea();
    c.organization = host.GetInputOrganization(nullptr);
    c.autoSelecting = host.AutoSelecting();
    c.applyingInNewLayer = host.ApplyingInNewLayer();
    c.standalone = host.isStandAlone();
    c.host = &host;
    c.delegate = &host;
    c.filter = std::move(filter);
    c.scale = scale;
    return c;
}

// A real photo through the engine, its stage inputs read from the host at
// full and at reduced size; the pixels equal the filter applied to the photo.
TEST_F(HostRenderTest, ARealPhotoRendersThroughTheHost) {
    QString const path = SmallestRealPhoto();
    ASSERT_FALSE(path.isEmpty()) << "mate-backgrounds is not installed";
    QList<int> const ids = Queue({path});
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    IntRect const photo = host.GetLayerArea();
    Image<unsigned char> const source(PixelOrganization(), *host.currentBuffer);

    auto filter = std::make_shared<framework_test::InvertFilter>(700);
    ZkProcess::ProcessConfiguration whole = FromHost(host, filter, 1.0);
    ASSERT_EQ(ZkProcess::ProcessImage(whole), kZkSuccess);
    Image<unsigned char> const result(PixelOrganization(),
                                      *host.currentImageIO->GetoutputZkImageBuffer());
    Image<unsigned char> const expected = framework_test::ExpectedInversion(source);
    // Compares one row in seven. Using right and bottom as width and height relies on the photo
    // starting at (0, 0), with 3 bytes a pixel.
    for (int y = 0; y < photo.bottom; y += 7) {
        ASSERT_EQ(std::memcmp(result.At(0, y), expected.At(0, y), photo.right * 3), 0) << y;
    }

    // At a quarter, the host scales the photo in tiles for every stage input.
    IntRect const quarter = photo.ScaledWithRounding(0.25);
    ZkProcess::ProcessConfiguration reduced = FromHost(host, filter, 0.25);
    ASSERT_EQ(ZkProcess::ProcessImage(reduced), kZkSuccess);
    Image<unsigned char> scaled(PixelOrganization(), quarter);
    ZkImageUtils::ScaleImage<unsigned char>(scaled, source, photo, quarter,
                                            ZkImageUtils::kInterpolateLinear);
    Image<unsigned char> const expectedReduced = framework_test::ExpectedInversion(scaled);
    for (int y = 0; y < quarter.bottom; ++y) {
        // The result image is not rebuilt after the second render, so this relies on it viewing
        // the host's output buffer. Only the quarter's area at the top left is compared.
        ASSERT_EQ(std::memcmp(result.At(0, y), expectedReduced.At(0, y), quarter.right * 3), 0)
            << y;
    }
    // TearDown calls this again, so a second call must do no harm.
    host.DestroyImagePyramid();
}

}  // namespace
}  // namespace velmo::test

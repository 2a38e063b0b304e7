/*
 * Checks the pixels that pass between the engine and the host: unscaled and scaled reads, writes
 * into the photo's result, masks, and display reads from the image pyramid. The fixture makes a
 * 256 x 192 photo current, and the tests then fill a destination with a known value, call the host
 * and compare bytes. Scaled reads are held against ZkImageUtils::ScaleImage run over the whole
 * source, so a block must match the same part of one complete resampling. Constant answers and the
 * byte swap used on QImages are checked at the end.
 */
#include <QSignalSpy>
#include <cstring>

#include "host/HostFixture.h"
#include "imaging/ScaleImage.h"

namespace velmo::test {
namespace {

class HostPixelsTest : public HostTest {
protected:
    // The photo is made current with false here; the pyramid test sets it again with true and
    // waits for the levels.
    void SetUp() override {
        HostTest::SetUp();
        ids = Queue({Jpeg("a.jpg", 256, 192)});
        ASSERT_TRUE(host.SetCurrentImage(ids[0], false));
    }
    // Needs a current photo, as currentBuffer is dereferenced unchecked. It follows the host's
    // present buffer, so it must be called after any change of photo.
    Image<unsigned char> Photo() const {
        return Image<unsigned char>(PixelOrganization(), *host.currentBuffer);
    }
    static Image<unsigned char> Filled(IntRect const& bounds, unsigned char value,
                                       PixelOrganization layout = PixelOrganization()) {
        // Fills rowBytes for each row, so padding after the pixels gets the value too.
        Image<unsigned char> image(layout, bounds);
        std::memset(image.buffer.data, value,
                    static_cast<std::size_t>(image.buffer.rowBytes) * bounds.Height());
        return image;
    }
    // Compares only the pixel bytes of each row, since padding may differ between equal images.
    // The bounds are compared first, which keeps b.At within b; a's pixelStep serves both, so the
    // layouts must agree.
    static bool SamePixels(Image<unsigned char> const& a, Image<unsigned char> const& b) {
        IntRect const& r = a.Bounds();
        if (!(r == b.Bounds())) return false;
        for (int y = r.top; y < r.bottom; ++y) {
            if (std::memcmp(a.At(r.left, y), b.At(r.left, y),
                            static_cast<std::size_t>(r.Width()) * a.pixelStep) != 0) {
                return false;
            }
        }
        return true;
    }

    QList<int> ids;
};

TEST_F(HostPixelsTest, UnscaledReadsCopyOnlyWhatLiesInsideThePhoto) {
    // The block runs to (260, 195) but the photo ends at (256, 192), leaving 6 x 7 pixels to copy.
    // The 7s at x = 256 and at y = 192, the first column and row outside, must survive.
    Image<unsigned char> destination = Filled(IntRect(250, 185, 260, 195), 7);
    EXPECT_EQ(host.ReadInputPixels(destination.buffer), kZkSuccess);
    Image<unsigned char> const photo = Photo();
    EXPECT_EQ(std::memcmp(destination.At(250, 185), photo.At(250, 185), 6 * 3), 0);
    EXPECT_EQ(destination.At(256, 185)[0], 7);
    EXPECT_EQ(destination.At(250, 192)[2], 7);

    // A scaled read at the layer's own size is the unscaled read.
    Image<unsigned char> scaled = Filled(IntRect(10, 5, 30, 25), 0);
    Image<unsigned char> plain = Filled(IntRect(10, 5, 30, 25), 0);
    EXPECT_EQ(host.ReadScaledInputPixels(scaled.buffer, Vector2<int>(256, 192),
                                         IHostAdapter::kHostInterpolateDefault),
              kZkSuccess);
    host.ReadInputPixels(plain.buffer);
    EXPECT_TRUE(SamePixels(scaled, plain));
}

// The engine's scaled reads give the pixels of one resampling of the photo.
TEST_F(HostPixelsTest, ScaledReadsEqualOneWholeResampling) {
    // Blocks are given in the coordinates of the scaled photo. The second starts at (5, 3), so it
    // would differ from the whole resampling if the host scaled it as a picture of its own.
    for (IntRect const block : {IntRect(0, 0, 128, 96), IntRect(5, 3, 17, 20)}) {
        Image<unsigned char> read = Filled(block, 0);
        ASSERT_EQ(host.ReadScaledInputPixels(read.buffer, Vector2<int>(128, 96),
                                             IHostAdapter::kHostInterpolateDefault),
                  kZkSuccess);
        Image<unsigned char> expected = Filled(block, 0);
        ZkImageUtils::ScaleImage<unsigned char>(expected, Photo(), IntRect(0, 0, 256, 192),
                                                IntRect(0, 0, 128, 96),
                                                ZkImageUtils::kInterpolateLinear);
        EXPECT_TRUE(SamePixels(read, expected));
    }
}

TEST_F(HostPixelsTest, Scaled16BitReadsEqualOneWholeResampling) {
    TiffSpec spec;
    spec.width = 40;
    spec.height = 30;
    spec.bitsPerSample = 16;
    QList<int> const wide = Queue({Put("wide.tif", MakeTiff(spec))});
    // Replaces the fixture's 8-bit photo, so currentBuffer below holds 16-bit samples. The read
    // enlarges 40 x 30 by 2.5 to 100 x 75.
    ASSERT_TRUE(host.SetCurrentImage(wide[0], false));
    Image<unsigned short> read(PixelOrganization(), IntRect(0, 0, 100, 75));
    ASSERT_EQ(host.ReadScaledInputPixels(read.buffer, Vector2<int>(100, 75),
                                         IHostAdapter::kHostInterpolateDefault),
              kZkSuccess);
    Image<unsigned short> expected(PixelOrganization(), IntRect(0, 0, 100, 75));
    ZkImageUtils::ScaleImage<unsigned short>(
        expected, Image<unsigned short>(PixelOrganization(), *host.currentBuffer),
        IntRect(0, 0, 40, 30), IntRect(0, 0, 100, 75), ZkImageUtils::kInterpolateLinear);
    for (int y = 0; y < 75; ++y) {
        // 100 pixels of 3 channels at 2 bytes each: 600 bytes a row.
        ASSERT_EQ(std::memcmp(read.At(0, y), expected.At(0, y), 100 * 3 * 2), 0) << y;
    }
}

TEST_F(HostPixelsTest, BlocksAccumulateInThePhotosResult) {
    // Reaches past the photo's right and bottom edges, so only x 250 to 255 and y 180 to 191 can
    // land; (255, 191) is the last of them.
    Image<unsigned char> const block = Filled(IntRect(250, 180, 280, 200), 200);
    EXPECT_EQ(host.WriteOutputPixels(block.buffer), kZkSuccess);
    Image<unsigned char> const second = Filled(IntRect(0, 0, 10, 10), 100);
    EXPECT_EQ(host.WriteOutputPixels(second.buffer), kZkSuccess);
    // Read after both writes: the first block's 200s must still be there beside the second's 100s,
    // in an output as large as the photo.
    ZkImageBuffer const& output = *host.currentImageIO->GetoutputZkImageBuffer();
    EXPECT_EQ(output.bounds, IntRect(0, 0, 256, 192));
    EXPECT_EQ(output.PixelAddress(255, 191)[2], 200);
    EXPECT_EQ(output.PixelAddress(250, 180)[0], 200);
    EXPECT_EQ(output.PixelAddress(9, 9)[1], 100);

    // Without a current photo the two directions fail with different codes.
    StandaloneHostAdapter empty;
    EXPECT_EQ(empty.WriteOutputPixels(block.buffer), kZkOutOfMemory);
    EXPECT_EQ(empty.ReadInputPixels(const_cast<ZkImageBuffer&>(block.buffer)), kZkFailed);
}

TEST_F(HostPixelsTest, MasksAreFullEverywhere) {
    EXPECT_FALSE(host.MaskExists());
    EXPECT_FALSE(host.SelectionExists());
    ZkImageBuffer byteMask(IntRect(3, 4, 10, 9), 1, 1);
    // The empty rectangle does not limit the fill: the mask buffer's own bounds decide what is
    // written.
    EXPECT_EQ(host.ReadMaskPixels(IntRect(), byteMask), kZkSuccess);
    ZkImageBuffer wideMask(IntRect(0, 0, 5, 3), 2, 1);
    EXPECT_EQ(host.ReadMaskPixels(IntRect(), wideMask), kZkSuccess);
    for (int y = 4; y < 9; ++y) {
        for (int x = 3; x < 10; ++x) EXPECT_EQ(*byteMask.PixelAddress(x, y), 255);
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Full in 16 bits is 32768, not 65535.
            EXPECT_EQ(*reinterpret_cast<std::uint16_t*>(wideMask.PixelAddress(x, y)), 32768);
        }
    }
    // Samples of 4 bytes are refused, and the 1s set beforehand show that the buffer is left
    // alone.
    ZkImageBuffer floatMask(IntRect(0, 0, 2, 2), 4, 1);
    std::memset(floatMask.data, 1, static_cast<std::size_t>(floatMask.rowBytes) * 2);
    EXPECT_EQ(host.ReadMaskPixels(IntRect(), floatMask), kZkFailed);
    EXPECT_EQ(floatMask.data[0], 1);
    SingleChannelImage<unsigned char> scaled(IntRect(0, 0, 2, 2));
    EXPECT_EQ(host.ReadScaledMaskPixels(scaled, Vector2<int>(2, 2)), kZkSuccess);
}

TEST_F(HostPixelsTest, DisplayReadsComeFromThePyramidLevel) {
    // The spy must be connected before the photo is set, or an early signal would be lost.
    QSignalSpy completed(&host.pyramid, &ImagePyramid::PyramidCompleted);
    ASSERT_TRUE(host.SetCurrentImage(ids[0], true));
    // The signal may already have come during SetCurrentImage. Since wait() looks for a further
    // one, the count is tested first to avoid a pointless ten-second timeout.
    ASSERT_TRUE(completed.count() == 1 || completed.wait(10000));
    Image<unsigned char> empty(PixelOrganization{}, IntRect{});
    EXPECT_EQ(host.ReadScaledInputPixels(empty, Vector2<int>(16, 12),
                                         IHostAdapter::kHostInterpolatePreview),
              kZkSuccess);
    // At default quality this overload reports success yet writes nothing, so the 9s remain.
    Image<unsigned char> untouched = Filled(IntRect(0, 0, 16, 12), 9);
    EXPECT_EQ(host.ReadScaledInputPixels(untouched, Vector2<int>(16, 12),
                                         IHostAdapter::kHostInterpolateDefault),
              kZkSuccess);
    EXPECT_TRUE(SamePixels(untouched, Filled(IntRect(0, 0, 16, 12), 9)));

    // 16 x 12 from a 256 x 192 photo: the smallest level, 64 x 48.
    std::shared_ptr<Image<unsigned char>> const level =
        host.pyramid.getImage(IntRect(0, 0, 16, 12));
    ASSERT_EQ(level->Bounds(), IntRect(0, 0, 64, 48));
    struct Case {
        IHostAdapter::Interpolation quality;
        ZkImageUtils::Interpolation kernel;
    };
    // The quality chooses the kernel: linear for preview, sinc for quality. Both scale the 64 x 48
    // level down by 4, not the photo, and the block starting at (2, 1) must again match its part
    // of the whole.
    for (Case const c :
         {Case{IHostAdapter::kHostInterpolatePreview, ZkImageUtils::kInterpolateLinear},
          Case{IHostAdapter::kHostInterpolateQuality, ZkImageUtils::kInterpolateSinc}}) {
        Image<unsigned char> read = Filled(IntRect(2, 1, 16, 12), 0);
        EXPECT_EQ(host.ReadScaledInputPixels(read, Vector2<int>(16, 12), c.quality), kZkSuccess);
        Image<unsigned char> expected = Filled(IntRect(2, 1, 16, 12), 0);
        ZkImageUtils::ScaleImage<unsigned char>(expected, *level, level->Bounds(),
                                                IntRect(0, 0, 16, 12), c.kernel);
        EXPECT_TRUE(SamePixels(read, expected)) << c.quality;
    }
}

TEST_F(HostPixelsTest, ConstantAnswers) {
    EXPECT_FALSE(host.OutputOnNewLayerAvailable());
    EXPECT_FALSE(host.AutoSelecting());
    EXPECT_FALSE(host.ApplyingInNewLayer());
    EXPECT_FALSE(host.Scripted());
    EXPECT_TRUE(host.isStandAlone());
    // No memory block is given even for 100 bytes, and the null that comes back may be passed to
    // FreeMemoryBlock.
    EXPECT_EQ(host.AllocateMemoryBlock(100), nullptr);
    host.FreeMemoryBlock(nullptr);
    EXPECT_EQ(host.GetHostWindow(), nullptr);
    EXPECT_EQ(host.GetHostWindowID(), WId(0));
    EXPECT_FALSE(host.CheckAbort());
    EXPECT_EQ(host.GetAsQObject(), &host);
    EXPECT_EQ(host.GetGeneralFilterDir(), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(host.GetSupportFilesDir().isEmpty());
}

TEST(SwapBytes, FirstAndThirdByteOfEveryPixelChange) {
    QImage image(3, 2, QImage::Format_ARGB32);
    // Four different values make any wrong exchange visible: (10, 20, 30, 40) must become (30, 20,
    // 10, 40). The pixel looked at, (2, 1), is the last of the 3 x 2 image.
    image.fill(QColor(10, 20, 30, 40));
    QRgb const before = image.pixel(2, 1);
    StandaloneHostAdapter::SwapBytes0and2(image);
    QRgb const after = image.pixel(2, 1);
    EXPECT_EQ(qRed(after), qBlue(before));
    EXPECT_EQ(qBlue(after), qRed(before));
    EXPECT_EQ(qGreen(after), qGreen(before));
    EXPECT_EQ(qAlpha(after), qAlpha(before));
}

}  // namespace
}  // namespace velmo::test

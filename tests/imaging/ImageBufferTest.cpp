/*
 * Tests the memory layout and ownership of ZkImageBuffer and of the Image and SingleChannelImage
 * types built on it. Geometry cases fix row padding and steps, and copy cases fix how CopyFrom
 * clips. The ownership tests create views, moves and deep copies, end the lifetime of the source
 * or change it, and then read the pixels again. Mark and Marked support the buffer tests by
 * writing and recognising a byte pattern that depends on position. Part of the checking is left to
 * the sanitizers, which notice double frees and leaks that no expectation here can see.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "imaging/Image.h"
#include "imaging/ZkImageBuffer.h"

#if defined(__SANITIZE_ADDRESS__)
// The allocation failure tests need an exhausted malloc to return null, as
// the plain one does, instead of stopping the program.
extern "C" const char* __asan_default_options() {
    // AddressSanitizer's runtime looks this function up by name at startup, so the option holds
    // for the whole test program and not just for this file.
    return "allocator_may_return_null=1";
}
#endif

namespace {

// The first two results are in bytes, the three steps in samples. Five pixels of three 2-byte
// channels take 30 bytes, padded to 32; that is a rowStep of 16 samples, and one pixel further
// along makes the diagonalStep 19.
struct GeometryCase {
    IntRect bounds;
    int channelBytes;
    int channels;
    int pixelBytes, rowBytes, pixelStep, rowStep, diagonalStep;
};

class BufferGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(BufferGeometry, RowsArePaddedToFourBytesAndStepsFollow) {
    GeometryCase const& c = GetParam();
    ZkImageBuffer buffer(c.bounds, c.channelBytes, c.channels);
    EXPECT_TRUE(buffer.ownsData);
    EXPECT_EQ(buffer.pixelBytes, c.pixelBytes);
    EXPECT_EQ(buffer.rowBytes, c.rowBytes);
    EXPECT_EQ(buffer.pixelStep, c.pixelStep);
    EXPECT_EQ(buffer.rowStep, c.rowStep);
    EXPECT_EQ(buffer.diagonalStep, c.diagonalStep);
}

// The one-pixel case still pads its single byte to 4. The last case has no width, so its rows take
// 0 bytes, yet pixelStep stays 3 and diagonalStep equals it.
INSTANTIATE_TEST_SUITE_P(Examples, BufferGeometry,
                         testing::Values(GeometryCase{{0, 0, 3, 2}, 1, 3, 3, 12, 3, 12, 15},
                                         GeometryCase{{0, 0, 5, 1}, 2, 3, 6, 32, 3, 16, 19},
                                         GeometryCase{{0, 0, 3, 1}, 4, 4, 16, 48, 4, 12, 16},
                                         GeometryCase{{-7, 2, -6, 3}, 1, 1, 1, 4, 1, 4, 5},
                                         GeometryCase{{4, 4, 9, 6}, 8, 1, 8, 40, 1, 5, 6},
                                         GeometryCase{{0, 0, 0, 5}, 2, 3, 6, 0, 3, 0, 3}));

// Coordinates are absolute, not relative to the bounds. The last pixel (109, 59) therefore lies 9
// pixels and 9 rows past the first sample.
TEST(ImageAddressing, FirstSampleIsTheBoundsTopLeft) {
    Image<unsigned char> image(PixelOrganization(kColorSpaceRGB, 3, false), {100, 50, 110, 60});
    EXPECT_EQ(image.At(100, 50), image.Data());
    EXPECT_EQ(image.At(109, 59), image.Data() + 9 * image.pixelStep + 9 * image.rowStep);
}

// Fills every pixel byte of a buffer with a value that tells where it is.
void Mark(ZkImageBuffer& buffer, std::uint8_t salt) {
    // Values wrap modulo 256. Two salts mark the same byte differently unless they differ by a
    // multiple of 256; the copy test uses 1 and 100.
    IntRect const& b = buffer.bounds;
    for (int y = b.top; y < b.bottom; ++y) {
        for (int x = b.left; x < b.right; ++x) {
            for (int i = 0; i < buffer.pixelBytes; ++i) {
                buffer.PixelAddress(x, y)[i] = static_cast<std::uint8_t>(x * 7 + y * 13 + i + salt);
            }
        }
    }
}

// Checks a single pixel against the formula in Mark. The cast is needed because the sum is
// computed as int and may be negative or above 255, which no stored byte could equal.
bool Marked(ZkImageBuffer const& buffer, int x, int y, std::uint8_t salt) {
    for (int i = 0; i < buffer.pixelBytes; ++i) {
        if (buffer.PixelAddress(x, y)[i] != static_cast<std::uint8_t>(x * 7 + y * 13 + i + salt)) {
            return false;
        }
    }
    return true;
}

// The sanitizers catch a view that frees, an owner that frees twice or not
// at all, and any read of released pixels.
TEST(BufferOwnership, ViewsShareThePixelsAndNeverReleaseThem) {
    // Held by pointer so that the owner can be destroyed partway through the test while another
    // buffer lives on.
    auto owner = std::make_unique<ZkImageBuffer>(IntRect{10, 20, 15, 24}, 2, 3);
    Mark(*owner, 1);
    {
        ZkImageBuffer const copy(*owner);
        EXPECT_FALSE(copy.ownsData);
        EXPECT_EQ(copy.data, owner->data);
        EXPECT_EQ(copy.bounds, owner->bounds);
        EXPECT_EQ(copy.rowStep, owner->rowStep);
        EXPECT_EQ(copy.diagonalStep, owner->diagonalStep);

        // The requested rectangle is cut to the owner's bounds, so 30, 30 becomes 15, 24. Pixels
        // keep their coordinates in the part, and a rectangle that misses the owner gives an empty
        // view.
        ZkImageBuffer const part(*owner, {12, 22, 30, 30});
        EXPECT_FALSE(part.ownsData);
        EXPECT_EQ(part.bounds, IntRect(12, 22, 15, 24));
        EXPECT_EQ(part.PixelAddress(13, 23), owner->PixelAddress(13, 23));
        EXPECT_EQ(ZkImageBuffer(*owner, {0, 0, 5, 5}).bounds, IntRect());
    }
    // Both views have been destroyed by now, and the owner's pixels must have outlived them.
    EXPECT_TRUE(Marked(*owner, 14, 23, 1));

    // The move hands over the duty to release the pixels. Destroying the emptied source afterwards
    // must leave them readable through the new owner.
    ZkImageBuffer moved(std::move(*owner));
    EXPECT_TRUE(moved.ownsData);
    EXPECT_FALSE(owner->ownsData);
    owner.reset();
    EXPECT_TRUE(Marked(moved, 10, 20, 1));
    EXPECT_TRUE(Marked(moved, 14, 23, 1));
}

// Three pixels of 3 bytes fill 9 of the 10 bytes in a row. The row size given is used as it is,
// without padding to a multiple of four, so pixel (7, 6) channel 2 lands at 10 + 6 + 2 = 18.
TEST(BufferOwnership, ForeignMemoryViewAddressesItWithItsOwnRowBytes) {
    std::vector<std::uint8_t> memory(3 * 10, 0);
    {
        ZkImageBuffer view(memory.data(), 10, {5, 5, 8, 8}, 1, 3);
        EXPECT_FALSE(view.ownsData);
        EXPECT_EQ(view.rowStep, 10);
        EXPECT_EQ(view.pixelStep, 3);
        view.PixelAddress(7, 6)[2] = 42;
    }
    EXPECT_EQ(memory[1 * 10 + 2 * 3 + 2], 42);
}

// A view is taken by name, so that none can stand in for a copy unseen.
static_assert(!std::is_copy_constructible_v<Image<float>>);
static_assert(!std::is_copy_constructible_v<SingleChannelImage<double>>);

TEST(ImageOwnership, ViewsShareThePixelsAndTheOwnerReleasesOnce) {
    PixelOrganization const rgba(kColorSpaceRGB, 3, true);
    auto owner = std::make_unique<Image<float>>(rgba, IntRect{-2, -2, 3, 1});
    *owner->At(2, 0) = 0.25f;
    {
        Image<float> const view = owner->View();
        EXPECT_FALSE(view.buffer.ownsData);
        EXPECT_EQ(view.At(2, 0), owner->At(2, 0));
        EXPECT_EQ(view.diagonalStep, owner->diagonalStep);
        Image<float> const part(*owner, {0, -1, 3, 1});
        EXPECT_EQ(part.Bounds(), IntRect(0, -1, 3, 1));
        EXPECT_EQ(part.At(2, 0), owner->At(2, 0));
        // A partial view's first sample is its own top left corner, not the owner's.
        EXPECT_EQ(part.Data(), owner->At(0, -1));
    }
    EXPECT_EQ(*owner->At(2, 0), 0.25f);
    Image<float> moved(std::move(*owner));
    owner.reset();
    EXPECT_TRUE(moved.buffer.ownsData);
    EXPECT_EQ(*moved.At(2, 0), 0.25f);

    SingleChannelImage<double> mask({0, 0, 4, 4});
    EXPECT_EQ(mask.outsideValue, 0);
    EXPECT_EQ(mask.pixelStep, 1);
    EXPECT_EQ(mask.organization.colorSpace, kColorSpaceAny);
    mask.outsideValue = 0.5;
    *mask.At(3, 3) = 2;
    // A view takes over outsideValue along with the pixels, so the changed 0.5 must arrive and not
    // the default 0.
    SingleChannelImage<double> const maskView = mask.View();
    EXPECT_FALSE(maskView.buffer.ownsData);
    EXPECT_EQ(maskView.outsideValue, 0.5);
    EXPECT_EQ(maskView.At(3, 3), mask.At(3, 3));
}

TEST(ImageOwnership, CopiesOwnTheSamePixelsApart) {
    PixelOrganization const rgba(kColorSpaceRGB, 3, true);
    Image<unsigned short> source(rgba, IntRect{-2, -2, 3, 1});
    // Some products are negative and wrap in unsigned short. That does no harm, because the same
    // stored values are compared on both sides.
    for (int y = -2; y < 1; ++y) {
        for (int x = -2; x < 3; ++x) {
            for (int c = 0; c < 4; ++c) source.At(x, y)[c] = static_cast<unsigned short>(x * y + c);
        }
    }
    Image<unsigned short> const copy = source.Copy();
    EXPECT_TRUE(copy.buffer.ownsData);
    EXPECT_EQ(copy.Bounds(), source.Bounds());
    EXPECT_EQ(copy.organization.hasAlpha, true);
    EXPECT_EQ(copy.rowStep, source.rowStep);
    for (int y = -2; y < 1; ++y) {
        for (int x = -2; x < 3; ++x) {
            // Different addresses show that the copy has memory of its own, where a view would
            // give the same ones.
            EXPECT_NE(copy.At(x, y), source.At(x, y));
            for (int c = 0; c < 4; ++c) EXPECT_EQ(copy.At(x, y)[c], source.At(x, y)[c]);
        }
    }
    // A later write to the source must not reach the copy, which still holds x * y + c = -1 + 2 =
    // 1.
    source.At(1, -1)[2] = 999;
    EXPECT_EQ(copy.At(1, -1)[2], -1 * 1 + 2);

    SingleChannelImage<double> mask({0, 0, 4, 4});
    mask.outsideValue = 0.5;
    *mask.At(3, 3) = 2;
    SingleChannelImage<double> const maskCopy = mask.Copy();
    EXPECT_TRUE(maskCopy.buffer.ownsData);
    EXPECT_EQ(maskCopy.outsideValue, 0.5);
    EXPECT_EQ(*maskCopy.At(3, 3), 2);
    *mask.At(3, 3) = 3;
    EXPECT_EQ(*maskCopy.At(3, 3), 2);
}

// Bounds are half open, so an empty copied rectangle means that no target pixel may change.
struct CopyCase {
    IntRect rect;
    IntRect copied;  // what must come from the source
};

class BufferCopy : public testing::TestWithParam<CopyCase> {};

// The source covers 0, 0 to 6, 5 and the target 3, 2 to 10, 9, so at most 3, 2 to 6, 5 can be
// copied. Every target pixel is checked, which also catches writes outside that area.
TEST_P(BufferCopy, CopiesOnlyWhatLiesInsideBothBuffers) {
    ZkImageBuffer source({0, 0, 6, 5}, 1, 3);
    ZkImageBuffer target({3, 2, 10, 9}, 1, 3);
    Mark(source, 1);
    Mark(target, 100);
    target.CopyFrom(GetParam().rect, source);
    IntRect const& copied = GetParam().copied;
    for (int y = 2; y < 9; ++y) {
        for (int x = 3; x < 10; ++x) {
            bool const inside =
                x >= copied.left && x < copied.right && y >= copied.top && y < copied.bottom;
            EXPECT_TRUE(Marked(target, x, y, inside ? 1 : 100)) << x << "," << y;
        }
    }
}

// The empty results come from a rectangle starting at the source's right edge, one ending at the
// target's left edge, and one without width.
INSTANTIATE_TEST_SUITE_P(Clipping, BufferCopy,
                         testing::Values(CopyCase{{-5, -5, 50, 50}, {3, 2, 6, 5}},
                                         CopyCase{{4, 3, 5, 4}, {4, 3, 5, 4}},
                                         CopyCase{{4, 0, 20, 4}, {4, 2, 6, 4}},
                                         CopyCase{{6, 0, 9, 9}, {}}, CopyCase{{0, 0, 3, 9}, {}},
                                         CopyCase{{4, 3, 4, 9}, {}}));

// Sizes no machine can allocate: the constructors throw and leave nothing
// allocated behind (the leak checker of the sanitizer tree watches).
TEST(FailedAllocation, ThrowsBadAllocAndLeaksNothing) {
    // At 8 bytes a pixel, a row of this width just fits an int, and only the total is out of
    // reach. The second case has a single row of almost 64 GiB, whose byte count no longer fits an
    // int. Both must end in bad_alloc rather than in a smaller buffer with a wrapped size.
    IntRect const huge(0, 0, INT_MAX / 8, INT_MAX);
    EXPECT_THROW(ZkImageBuffer(huge, 4, 2), std::bad_alloc);
    EXPECT_THROW(ZkImageBuffer(IntRect(0, 0, INT_MAX, 1), 8, 4), std::bad_alloc);
    EXPECT_THROW(Image<float>(PixelOrganization(kColorSpaceRGB, 3, true), huge), std::bad_alloc);
    EXPECT_THROW(SingleChannelImage<double>{huge}, std::bad_alloc);
}

}  // namespace

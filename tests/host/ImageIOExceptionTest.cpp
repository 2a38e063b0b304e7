/*
 * Checks how an exception's type number and detail text become its message. The typed constructor
 * picks a fixed sentence by number, while the constructor that takes only text uses that text as
 * the whole message.
 */
#include <gtest/gtest.h>

#include "host/ImageIOException.h"

namespace {

TEST(ImageIOExceptionTest, TypesSelectTheirMessages) {
    struct Case {
        int type;
        char const* message;
    } const cases[] = {
        {0, "Unsupported image format."},
        {1, "Error reading image. Another process may be working on the image."},
        {2, "Image IO Error."},
        {3, "The image may be corrupt."},
        {4, "Only 3 channel RGB images are supported."},
        {5, "Unsupported bit depth."},
        {6,
         "Image Compression not supported on this version of Windows. Please update WIC "
         "library"},
        {7,
         "Unable to write image. Please make sure it is not open in another application. "
         "Disk full."},
        {8, "General ImageIO error."},
        {-1, "General ImageIO error."},
    };
    // The same detail goes to each type, but only type 7 shows it, after its own sentence. The
    // number -1 gives the same general text as 8, so a value outside the list still has a message.
    for (Case const& c : cases) {
        ImageIOException const e(static_cast<ImageIOException::ImageIOExceptionType>(c.type),
                                 QStringLiteral("Disk full."));
        EXPECT_EQ(e.message, QString::fromUtf8(c.message)) << "type " << c.type;
    }
}

TEST(ImageIOExceptionTest, TextIsTheMessage) {
    EXPECT_EQ(ImageIOException(QStringLiteral("Error reading image properties.")).message,
              QStringLiteral("Error reading image properties."));
}

}  // namespace

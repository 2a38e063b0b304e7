/*
 * Runs preview pixels row by row through an lcms transform from the photo's profile to the
 * display's. Correct takes the lock, gets the transform from TransformFor and holds the lock until
 * the last row is done, as another call may delete that transform. The transform is kept until a
 * call asks for another profile or intent, or the object goes.
 */
#include "host/DisplayCorrection.h"

#include <lcms2.h>

#include <vector>

#include "platform/DisplayProfile.h"

namespace {

// Hands back an open handle the caller must close, or null for bytes that are empty, unreadable or
// not RGB.
cmsHPROFILE OpenRgbProfile(QByteArray const& bytes) {
    if (bytes.isEmpty()) return nullptr;
    cmsHPROFILE const profile =
        cmsOpenProfileFromMem(bytes.constData(), static_cast<cmsUInt32Number>(bytes.size()));
    if (profile && cmsGetColorSpace(profile) != cmsSigRgbData) {
        cmsCloseProfile(profile);
        return nullptr;
    }
    return profile;
}

}  // namespace

DisplayCorrection::~DisplayCorrection() {
    Drop();
}

// The key is cleared with the transform, so after a failed rebuild nothing stale can be matched.
void DisplayCorrection::Drop() {
    if (transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform));
    transform = nullptr;
    keptProfile.clear();
    keptIntent = -1;
}

void* DisplayCorrection::TransformFor(QByteArray const& photoProfile, int intent) {
    if (transform && intent == keptIntent && photoProfile == keptProfile) return transform;
    Drop();
    cmsHPROFILE const source = OpenRgbProfile(photoProfile);
    if (!source) return nullptr;
    cmsHPROFILE display = OpenRgbProfile(platform::DisplayColorProfile());
    if (!display) display = cmsCreate_sRGBProfile();
    if (display) {
        // Intents 0 to 3 are ICC's own; another value, such as -1, falls back to perceptual. The
        // intent as asked is what is kept, so the same odd value finds the transform again.
        cmsUInt32Number const lcmsIntent =
            intent >= 0 && intent <= 3 ? static_cast<cmsUInt32Number>(intent) : INTENT_PERCEPTUAL;
        transform = cmsCreateTransform(source, TYPE_RGB_8, display, TYPE_RGB_8, lcmsIntent, 0);
        // A finished lcms transform no longer needs the profiles it was made from.
        cmsCloseProfile(display);
    }
    cmsCloseProfile(source);
    if (transform) {
        keptProfile = photoProfile;
        keptIntent = intent;
    }
    return transform;
}

bool DisplayCorrection::Correct(Image<unsigned char>& image, QByteArray const& photoProfile,
                                int intent, unsigned char* destination) {
    PixelOrganization const& layout = image.organization;
    if (layout.colorSpace != kColorSpaceRGB || layout.colorChannels != 3) return false;
    std::lock_guard lock(mutex);
    auto const converter = static_cast<cmsHTRANSFORM>(TransformFor(photoProfile, intent));
    if (!converter) return false;
    IntRect const& bounds = image.Bounds();
    int const width = bounds.Width();
    if (width <= 0 || bounds.Height() <= 0) return true;
    // lcms gets tightly packed triples, so the colour bytes are gathered here whatever pixel step
    // and channel offset the image has.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    std::vector<unsigned char> converted(row.size());
    int const first = layout.ColorIndex(0);
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        unsigned char* pixel = image.At(bounds.left, y);
        for (int x = 0; x < width; ++x, pixel += image.pixelStep) {
            for (int c = 0; c < 3; ++c) row[3 * x + c] = pixel[first + c];
        }
        cmsDoTransform(converter, row.data(), converted.data(),
                       static_cast<cmsUInt32Number>(width));
        if (destination) {
            // Destination rows follow each other without padding: at width 100, the third row
            // starts at byte 2 * 100 * 4 = 800.
            unsigned char* out =
                destination + static_cast<std::ptrdiff_t>(y - bounds.top) * width * 4;
            for (int x = 0; x < width; ++x, out += 4) {
                out[0] = 255;
                for (int c = 0; c < 3; ++c) out[1 + c] = converted[3 * x + c];
            }
        } else {
            pixel = image.At(bounds.left, y);
            for (int x = 0; x < width; ++x, pixel += image.pixelStep) {
                for (int c = 0; c < 3; ++c) pixel[first + c] = converted[3 * x + c];
            }
        }
    }
    return true;
}

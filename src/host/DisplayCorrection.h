#pragma once

#include <QByteArray>
#include <mutex>

#include "imaging/Image.h"

// Converts 8-bit RGB preview pixels from a photo's colour profile to the
// display's (the platform's display profile, sRGB when it offers none). The
// conversion for the last photo profile is kept, since the preview asks for
// every tile it shows.
class DisplayCorrection {
public:
    DisplayCorrection() = default;
    ~DisplayCorrection();
    DisplayCorrection(DisplayCorrection const&) = delete;
    DisplayCorrection& operator=(DisplayCorrection const&) = delete;

    // With a destination of width x height x 4 bytes: per pixel 255 and the
    // three converted colour bytes, the image unchanged; without one the
    // image's colour bytes in place. False, with nothing written, when the
    // image is not RGB or a profile cannot be used.
    bool Correct(Image<unsigned char>& image, QByteArray const& photoProfile, int intent,
                 unsigned char* destination);

private:
    // The conversion from photoProfile, made when it differs from the kept one.
    void* TransformFor(QByteArray const& photoProfile, int intent);
    void Drop();

    std::mutex mutex;
    QByteArray keptProfile;
    int keptIntent = -1;
    void* transform = nullptr;
};

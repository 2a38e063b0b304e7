/*
 * Brings working samples into 0..1 in place, row by row, either in every colour channel or in the
 * gray of an image with alpha. Neither loop writes alpha.
 */
#include "effects/ClampOperations.h"

void ColourClampOperation::Apply(Image<float>& working, OperationRun const&) const {
    PixelOrganization const& layout = working.organization;
    IntRect const& b = working.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        float* p = working.At(b.left, y);
        for (int x = b.left; x < b.right; ++x, p += working.pixelStep) {
            for (int i = 0; i < layout.colorChannels; ++i) {
                float& v = p[layout.ColorIndex(i)];
                // A NaN fails both comparisons and is not written.
                if (v < 0.0f) {
                    v = 0.0f;
                } else if (v > 1.0f) {
                    v = 1.0f;
                }
            }
        }
    }
}

void GrayClampOperation::Apply(Image<float>& work, OperationRun const&) const {
    if (!work.organization.hasAlpha) return;
    IntRect const& b = work.Bounds();
    int const gray = work.organization.ColorIndex(0);
    for (int y = b.top; y < b.bottom; ++y) {
        float* p = work.At(b.left, y) + gray;
        // Here a NaN fails both tests and ends as 1, unlike in the colour clamp.
        for (int x = b.left; x < b.right; ++x, p += work.pixelStep) {
            *p = *p < 0.0f ? 0.0f : (*p < 1.0f ? *p : 1.0f);
        }
    }
}

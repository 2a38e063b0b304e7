// Light leaks: soft glows of stray light that reached the film through a
// loose back or a worn seal, brightest at the edge where the light came in.
#include <algorithm>
#include <cmath>
#include <vector>

#include "PictureNoise.h"
#include "PicturePainters.h"

namespace picture_painters {

namespace {

constexpr int kLeakWidth = 600;
constexpr int kLeakHeight = 400;

// One elliptic glow: centre and spread as fractions of the picture, colour
// and strength.
struct Glow {
    float cx, cy, sx, sy;
    float r, g, b;
    float strength;
};

QImage PaintLeak(std::vector<Glow> const& glows, int seed) {
    QImage picture(kLeakWidth, kLeakHeight, QImage::Format_RGB32);
    for (int y = 0; y < kLeakHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kLeakWidth; ++x) {
            float const u = float(x) / kLeakWidth, v = float(y) / kLeakHeight;
            // Stray light is never even: a slow ripple over the whole glow.
            float const ripple = 0.7f + 0.6f * picture_noise::Fractal(u * 5.0f, v * 5.0f, 3, seed);
            float r = 0.0f, g = 0.0f, b = 0.0f;
            for (Glow const& glow : glows) {
                float const dx = (u - glow.cx) / glow.sx, dy = (v - glow.cy) / glow.sy;
                float const w = glow.strength * std::exp(-0.5f * (dx * dx + dy * dy)) * ripple;
                r += glow.r * w;
                g += glow.g * w;
                b += glow.b * w;
            }
            auto byte = [](float c) {
                return static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f);
            };
            line[x] = qRgb(byte(r), byte(g), byte(b));
        }
    }
    return picture;
}

}  // namespace

QImage AmberLeak() {
    return PaintLeak({{-0.02f, 0.4f, 0.16f, 0.42f, 1.0f, 0.45f, 0.08f, 1.1f},
                      {0.04f, 0.8f, 0.09f, 0.18f, 1.0f, 0.78f, 0.3f, 0.8f},
                      {0.14f, 0.45f, 0.025f, 0.55f, 1.0f, 0.9f, 0.65f, 0.45f}},
                     11);
}

QImage SunburnLeak() {
    return PaintLeak({{1.02f, -0.05f, 0.45f, 0.6f, 1.0f, 0.28f, 0.1f, 1.2f},
                      {0.78f, 0.22f, 0.22f, 0.25f, 1.0f, 0.68f, 0.22f, 0.7f},
                      {1.0f, 0.95f, 0.16f, 0.22f, 0.9f, 0.15f, 0.38f, 0.8f}},
                     23);
}

QImage EdgeLeak() {
    return PaintLeak({{1.01f, 0.5f, 0.07f, 0.45f, 0.95f, 0.16f, 0.25f, 1.2f},
                      {0.99f, 0.28f, 0.04f, 0.14f, 1.0f, 0.62f, 0.25f, 0.9f}},
                     37);
}

}  // namespace picture_painters

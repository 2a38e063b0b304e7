// Surfaces laid over the whole photo: a stained print, a worn and dirty one,
// creased paper.
#include <algorithm>
#include <cmath>

#include "PictureNoise.h"
#include "PicturePainters.h"
#include "PictureShapes.h"

namespace picture_painters {

using picture_noise::Fractal;
using picture_noise::Hash;
using picture_shapes::EdgeDistance;
using picture_shapes::SmoothStep;

namespace {

// A stain left by the foot of a cup: a dark rim, a pale inside, broken where
// the cup was lifted unevenly.
struct Ring {
    // The centre is a fraction of the picture's width and height, the radius is in pixels: 0.78
    // and 0.3 put the first ring at (702, 180).
    float cx, cy, radius;
    // A span wider than a full turn, such as -3.2 to 3.2, leaves no gap at all.
    float from, to;  // the rim's unbroken part, as angles
};

}  // namespace

// Sums a stain depth over all rings for each pixel, adds drips, then tints the paper colour by
// that depth.
QImage CoffeeStains() {
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    Ring const rings[] = {{0.78f, 0.3f, 100.0f, -3.2f, 3.2f},
                          {0.2f, 0.76f, 80.0f, -1.2f, 2.6f},
                          {0.62f, 0.84f, 52.0f, 0.4f, 5.2f}};
    float const stain[3] = {0.74f, 0.55f,
                            0.36f};  // what the coffee lets through of red, green, blue
    for (int y = 0; y < kPictureHeight; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kPictureWidth; ++x) {
            float depth = 0.0f;
            for (Ring const& ring : rings) {
                float const dx = x - ring.cx * kPictureWidth, dy = y - ring.cy * kPictureHeight;
                float const r = std::sqrt(dx * dx + dy * dy);
                float const angle = std::atan2(dy, dx);
                // Around the rim without a seam where the angle wraps.
                float const cx = std::cos(angle), cy = std::sin(angle);
                // Shifts the rim by at most 3.5 pixels inwards or outwards.
                float const wobble =
                    7.0f * (Fractal(cx * 1.5f + 5.0f, cy * 1.5f + 5.0f, 2, 61) - 0.5f);
                // The angle from the start of the unbroken part, brought up to 0 or more so that
                // it can be compared with the part's span.
                float turn = angle - ring.from;
                while (turn < 0.0f) turn += 6.2832f;
                float const beyond = std::max(0.0f, turn - (ring.to - ring.from));
                float const toStart = 6.2832f - turn;
                // The distance to the nearer end of the unbroken part, 0 inside it. For the ring
                // from -1.2 to 2.6, an angle of -1.5 gives turn 5.98, beyond 2.18 and toStart
                // 0.30, so gap is 0.30.
                float const gap = std::min(beyond, toStart < beyond ? toStart : beyond);
                // The rim fades over 0.7 radians past either end but keeps a fifth of its
                // strength.
                float const arc = 1.0f - 0.8f * SmoothStep(0.0f, 0.7f, gap);
                float const rim = std::exp(-std::pow((r - ring.radius - wobble) / 5.0f, 2.0f));
                // Uses the same wobble as the rim, so the pale fill ends under the rim all the way
                // round.
                float const inside =
                    0.16f * (1.0f - SmoothStep(ring.radius - 4.0f, ring.radius + 4.0f, r - wobble));
                depth += rim * 0.9f * arc + inside;
            }
            float const drip = SmoothStep(0.78f, 0.86f, Fractal(x / 40.0f, y / 40.0f, 3, 67));
            // Overlapping rings and drips can add up past 1; the cap keeps the tint from going
            // beyond the full stain colour.
            depth = std::min(1.0f, depth + drip * 0.35f);
            float const paper = 0.975f + 0.04f * (Fractal(x / 6.0f, y / 6.0f, 3, 63) - 0.5f);
            int rgb[3];
            float const base[3] = {1.0f, 0.97f, 0.92f};
            for (int c = 0; c < 3; ++c) {
                // Depth 0 leaves the paper colour, depth 1 multiplies it by stain[c], so blue
                // falls to 0.36 of its value and red only to 0.74.
                float const v = paper * base[c] * (1.0f - depth * (1.0f - stain[c]));
                rgb[c] = static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f);
            }
            line[x] = qRgb(rgb[0], rgb[1], rgb[2]);
        }
    }
    return picture;
}

QImage GrungeEdges() {
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_Grayscale8);
    // 132 pixels, measured inwards from each edge.
    float const reach = 0.22f * kPictureHeight;
    for (int y = 0; y < kPictureHeight; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < kPictureWidth; ++x) {
            float const toEdge =
                1.0f - SmoothStep(0.0f, reach, EdgeDistance(x, y, kPictureWidth, kPictureHeight));
            float const blotch = Fractal(x / 35.0f, y / 35.0f, 5, 71);
            float const grit = Fractal(x / 2.0f, y / 2.0f, 2, 73);
            // Blotches only where the edge reaches; the middle keeps a faint mottle.
            float dark =
                SmoothStep(0.45f, 0.8f, blotch * 0.5f + toEdge * 0.75f) * (0.55f + 0.45f * grit) +
                0.08f * blotch;
            // Scuffs across the print.
            float const scuff = std::abs(std::sin((x * 0.8f + y * 0.35f) / 9.0f +
                                                  6.0f * Fractal(x / 120.0f, y / 120.0f, 2, 79)));
            // Integer division gives every 60-pixel cell a single hash, so scuffs appear or vanish
            // by whole cells, in roughly four of ten. Taking the maximum keeps a scuff from
            // lightening a darker spot.
            if (scuff < 0.03f && Hash(x / 60, y / 60, 83) < 0.4f) dark = std::max(dark, 0.45f);
            // A dark of 0.45 gives 1 - 0.3825 = 0.6175, grey level 157.
            line[x] = static_cast<uchar>(std::clamp(1.0f - dark * 0.85f, 0.0f, 1.0f) * 255.0f);
        }
    }
    return picture;
}

// Draws all folds from fixed hashes first, then sums their light and shade at each pixel around
// mid grey.
QImage CrumpledPaper() {
    QImage picture(kPictureWidth, kPictureHeight, QImage::Format_Grayscale8);
    // Each crease is a short stretch of fold, lit on one side and fading out
    // towards its ends.
    struct Fold {
        float px, py, nx, ny, strength, width, length;
    };
    constexpr int kFolds = 60;
    Fold folds[kFolds];
    for (int i = 0; i < kFolds; ++i) {
        // Half a turn covers every fold direction. The normal then points sideways or down the
        // picture, so the lit side is the lower one for every slanted fold.
        float const angle = Hash(i, 0, 89) * 3.1416f;
        // The second argument gives each property its own hash; reusing one would tie two
        // properties together.
        folds[i].px = Hash(i, 1, 89) * kPictureWidth;
        folds[i].py = Hash(i, 2, 89) * kPictureHeight;
        folds[i].nx = std::cos(angle);
        folds[i].ny = std::sin(angle);
        folds[i].strength = 0.2f + 0.3f * Hash(i, 3, 89);
        folds[i].width = 3.0f + 14.0f * Hash(i, 4, 89);
        folds[i].length = 80.0f + 260.0f * Hash(i, 5, 89);
    }
    for (int y = 0; y < kPictureHeight; ++y) {
        uchar* line = picture.scanLine(y);
        for (int x = 0; x < kPictureWidth; ++x) {
            float shade = 0.0f;
            for (Fold const& fold : folds) {
                // Signed distance across the fold, while along runs parallel to it. With the
                // normal (1, 0) they are x - px and y - py.
                float const s = (x - fold.px) * fold.nx + (y - fold.py) * fold.ny;
                float const along = (x - fold.px) * -fold.ny + (y - fold.py) * fold.nx;
                // Full strength up to half of length, nothing from length on, in both directions
                // from the fold's point, so a fold spans up to twice its length.
                float const reach =
                    1.0f - SmoothStep(0.5f * fold.length, fold.length, std::abs(along));
                // Skips the exponential for folds that end before this pixel, which matters with
                // 60 folds tested per pixel.
                if (reach <= 0.0f) continue;
                float const side = s < 0.0f ? -1.0f : 1.0f;
                // The sign flips at the fold line, so shade jumps from dark to light there and
                // fades with distance on both sides.
                shade += fold.strength * reach * side * std::exp(-std::abs(s) / fold.width);
            }
            shade += 0.25f * (Fractal(x / 18.0f, y / 18.0f, 4, 97) - 0.5f);
            // Shade 0 becomes level 127, mid grey. Where folds overlap the sum can leave -1 to 1,
            // so it is clamped before the cast.
            line[x] = static_cast<uchar>(std::clamp(0.5f + 0.5f * shade, 0.0f, 1.0f) * 255.0f);
        }
    }
    return picture;
}

}  // namespace picture_painters

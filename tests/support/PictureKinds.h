#pragma once

#include <QImage>
#include <QString>
#include <vector>

// Picture files of every kind a layer meets, written by the tests themselves
// (libpng for the PNGs Qt cannot write, a GIF by hand), so that the readers
// meet files they did not write.
namespace velmo::test {

// A PNG as libpng writes it: any colour type and depth, interlaced or not,
// with a palette, palette alphas or a transparent gray or colour, its
// samples noise of a seed or a smooth pattern.
struct PngSpec {
    char const* what = "";
    int type = 2;
    int depth = 8;
    bool interlaced = false;
    int paletteSize = 0;
    int paletteAlphas = 0;
    // The palette's entry i is (i, i, i), the gray palette Qt knows.
    bool grayPalette = false;
    int transparent = -1;
    bool gamma = false;
    // A smooth pattern, quick to write, in place of noise.
    bool smooth = false;
};
bool WritePng(QString const& path, PngSpec const& spec, int width, int height, unsigned seed);

// The kinds of file a layer picture comes in.
enum class PictureKind {
    kJpeg,
    kGrayJpeg,
    // Stored turned a quarter with an Exif orientation that turns it back,
    // as phones store portrait photos.
    kTaggedJpeg,
    kProgressiveJpeg,
    kPng,
    kTransparentPng,
    kGrayPng,
    kInterlacedPng,
    kPalettePng,
    kDeepPng,
    kGif,
    // Held whole as it is decoded, in memory alone.
    kInterlacedGif,
    kBmp,
    // Kinds read by the project's own readers that EveryPictureKind leaves
    // out, as not every picture can be one: a gray and a colour portable
    // picture, an XPM (of at most 65,536 colours) and an icon (at most 256
    // pixels a side), all written by Qt.
    kPgm,
    kPpm,
    kXpm,
    kIcon,
};
std::vector<PictureKind> const& EveryPictureKind();
char const* NameOf(PictureKind kind);
// The suffix its files take.
char const* SuffixOf(PictureKind kind);

// A JPEG of the picture stored turned, with an Exif orientation (3, 6 or
// 8) that turns it upright again.
bool WriteTurnedJpeg(QString const& path, QImage const& picture, int orientation);

// Writes picture, as it stands upright, as a file of the kind (a palette
// kind takes its colours as near as 256 allow); false where it cannot.
bool WritePicture(QString const& path, PictureKind kind, QImage const& picture);

}  // namespace velmo::test

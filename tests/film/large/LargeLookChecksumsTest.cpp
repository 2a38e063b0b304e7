#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/BlurAndSharpen.h"
#include "film/FilmRenderSupport.h"
#include "film/LookChecksumRun.h"
#include "framework/ParameterKey.h"

// The looks that blur, glow or sharpen, on photos whose shape and size the
// small crops of the look table cannot have: a thin, wide photo cut into a
// row of blocks, and a big 16-bit one cut into blocks both ways. Where a blur
// runs over a block's working image, a change of how far it reaches moves a
// few samples by one step on such photos only.
//
// The same looks handed over, as one block that their main task cuts by its
// memory, give pictures within one bound at both depths: the recursive
// blur's double-precision sums, started at the edges of working images cut
// elsewhere, may round apart in the last bits of a float, and where a float
// lies that close to a step a sample moves by one. At 16 bits a few do; at 8
// bits none does in these pictures, but one may in a large photo (one did in
// 24 million at a glow at its widest).
namespace {

using look_checksums::Checksum;
using look_checksums::Look;
using look_checksums::LookChecksumRun;

constexpr IntRect kThinWide(0, 0, 8001, 301);
constexpr IntRect kBig(0, 0, 6000, 4000);

// The index of x in 0 .. size - 1, the photo mirrored at its edges.
int Mirrored(int x, int size) {
    int const period = 2 * size - 2;
    int const m = x % period;
    return m < size ? m : period - m;
}

// A band of rows across the middle of the photo, mirrored side by side to
// the rect's width.
Image<unsigned char> ThinWide(Image<unsigned char> const& photo, IntRect const& rect) {
    Image<unsigned char> wide(photo.organization, rect);
    int const top = (photo.Bounds().Height() - rect.Height()) / 2;
    int const width = photo.Bounds().Width();
    int const step = photo.pixelStep;
    for (int y = 0; y < rect.Height(); ++y) {
        unsigned char const* in = photo.At(0, top + y);
        unsigned char* out = wide.At(0, y);
        for (int x = 0; x < rect.Width(); ++x) {
            std::copy_n(in + Mirrored(x, width) * step, step, out + x * step);
        }
    }
    return wide;
}

// Where the centre of pixel x of `to` pixels falls in `from` pixels, in 1/256
// of a pixel, held inside the first and the last pixel.
int SourceAt(int x, int to, int from) {
    std::int64_t const at = ((2 * std::int64_t(x) + 1) * from - to) * 256 / (2 * to);
    return static_cast<int>(std::clamp<std::int64_t>(at, 0, (from - 1) * 256));
}

// The photo enlarged to the rect by bilinear interpolation in 16-bit steps
// (1.0 is 32768), so that the levels between the 8-bit ones are in use;
// integer arithmetic only.
Image<unsigned short> Enlarged(Image<unsigned char> const& photo, IntRect const& rect) {
    Image<unsigned short> big(photo.organization, rect);
    int const width = photo.Bounds().Width(), height = photo.Bounds().Height();
    int const step = photo.pixelStep;
    std::vector<int> columns(rect.Width());
    for (int x = 0; x < rect.Width(); ++x) columns[x] = SourceAt(x, rect.Width(), width);
    for (int y = 0; y < rect.Height(); ++y) {
        int const sy = SourceAt(y, rect.Height(), height);
        int const y0 = sy >> 8, y1 = std::min(y0 + 1, height - 1), fy = sy & 255;
        unsigned char const* row0 = photo.At(0, y0);
        unsigned char const* row1 = photo.At(0, y1);
        unsigned short* out = big.At(0, y);
        for (int x = 0; x < rect.Width(); ++x) {
            int const x0 = columns[x] >> 8, x1 = std::min(x0 + 1, width - 1);
            int const fx = columns[x] & 255;
            for (int c = 0; c < step; ++c) {
                std::int64_t const top =
                    row0[x0 * step + c] * (256 - fx) + row0[x1 * step + c] * fx;
                std::int64_t const bottom =
                    row1[x0 * step + c] * (256 - fx) + row1[x1 * step + c] * fx;
                std::int64_t const sum = top * (256 - fy) + bottom * fy;  // 255 * 65536 at most
                out[x * step + c] =
                    static_cast<unsigned short>((sum * 32768 + 255 * 32768) / (255 * 65536));
            }
        }
    }
    return big;
}

// The samples of a picture cut elsewhere against those of the picture in
// the host's blocks, at either depth: none moved by more than one step, and
// no more than one in a million (or one, in a smaller picture).
template <class T>
void ExpectCutElsewhereAgrees(Image<T> const& cut, Image<T> const& inBlocks, QString const& name) {
    std::vector<T> const a = imaging_test::Samples(cut), b = imaging_test::Samples(inBlocks);
    ASSERT_EQ(a.size(), b.size());
    std::size_t moved = 0;
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int const step = std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        moved += step != 0;
        most = std::max(most, step);
    }
    EXPECT_LE(most, 1) << name.toStdString();
    EXPECT_LE(moved, std::max<std::size_t>(1, a.size() / 1000000)) << name.toStdString();
}

// The factory looks whose focus step reads neighbours (a glow, a blur or
// sharpening), in the order of the table's rows; each is rendered by a test
// of its own at each photo, so that none runs for long.
constexpr char const* kBlurredLooks[] = {
    "ColorFilm/Mood__Cheap Lens",      "ColorFilm/Mood__Crisp",
    "ColorFilm/Mood__Crunchy",         "ColorFilm/Mood__Dreamy",
    "ColorFilm/Mood__Enlargement",     "ColorFilm/Mood__Fine Grain",
    "ColorFilm/Mood__Glamour",         "ColorFilm/Mood__Gritty",
    "ColorFilm/Mood__Plastic Lens",    "ColorFilm/Mood__Pushed",
    "ColorFilm/Mood__Sunburn",         "BlackAndWhite/Classic__Infrared",
    "BlackAndWhite/Classic__Push 3200"};
// Of them, those that glow.
constexpr char const* kGlowingLooks[] = {
    "ColorFilm/Mood__Cheap Lens",   "ColorFilm/Mood__Dreamy",  "ColorFilm/Mood__Glamour",
    "ColorFilm/Mood__Plastic Lens", "ColorFilm/Mood__Sunburn", "BlackAndWhite/Classic__Infrared"};

bool Blurs(Look const& look, IntRect const& bounds) {
    OperationFrame const frame{bounds, bounds, bounds, bounds};
    bool const color = look.kind != 0;
    return GlowAndBlurOperation(look.parameters, frame, color).ReadsNeighbours() ||
           SharpenOperation(look.parameters, frame, color).ReadsNeighbours();
}

bool Glows(Look const& look) {
    return look.parameters.GetParameter<int>("IRho"_key) > 0;
}

// The look's name as a test's: letters, digits and underscores.
std::string TestName(testing::TestParamInfo<char const*> const& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class LargeLookChecksums : public LookChecksumRun {
protected:
    // The names of the looks `wanted` takes.
    QStringList Names(std::function<bool(Look const&)> const& wanted) {
        QStringList names;
        ForEachLook([&](std::shared_ptr<Filter> const&, Look const& look) { names << look.name; },
                    wanted);
        return names;
    }
};

// Every look that blurs at either photo's size, and every one of them that
// glows, has its tests: none is left out as looks come and go.
TEST_F(LargeLookChecksums, EveryLookThatBlursOrGlowsHasTestsOfItsOwn) {
    QStringList blurred, glowing;
    for (char const* name : kBlurredLooks) blurred << QString::fromUtf8(name);
    for (char const* name : kGlowingLooks) glowing << QString::fromUtf8(name);
    EXPECT_EQ(Names([](Look const& look) { return Blurs(look, kThinWide); }), blurred);
    EXPECT_EQ(Names([](Look const& look) { return Blurs(look, kBig); }), blurred);
    EXPECT_EQ(Names(Glows), glowing);
    for (char const* name : {"Mood__Sunburn", "Mood__Plastic Lens", "Mood__Dreamy"}) {
        EXPECT_TRUE(blurred.contains(QStringLiteral("ColorFilm/") + QLatin1String(name))) << name;
    }
}

class BlurredLook : public LargeLookChecksums, public testing::WithParamInterface<char const*> {
protected:
    // Renders the look through the engine and holds it to its row, and to
    // the picture it gives handed over.
    template <class T>
    void RendersTodaysPicture(QString const& what, Image<T> const& image) {
        QString const name = QString::fromUtf8(GetParam());
        int rendered = 0;
        EachLook(
            what,
            [&](std::shared_ptr<Filter> const& filter, Look const& look) {
                ++rendered;
                EXPECT_TRUE(Blurs(look, image.Bounds()));
                auto const result = film_test::RenderThroughEngine(filter, image, look.parameters);
                ExpectCutElsewhereAgrees(
                    film_test::RenderThroughEngine(filter, image, look.parameters, true,
                                                   film_test::Through::kHandedOver),
                    result, look.name);
                return QString::number(Checksum(result), 16);
            },
            CompareExactly, [&name](Look const& look) { return look.name == name; });
        EXPECT_EQ(rendered, 1);
    }
};

TEST_P(BlurredLook, RendersTodaysPictureOfAThinWidePhoto) {
    RendersTodaysPicture(QStringLiteral("8-bit 8001x301"), ThinWide(*photo, kThinWide));
}

TEST_P(BlurredLook, RendersTodaysPictureOfABigSixteenBitPhoto) {
    RendersTodaysPicture(QStringLiteral("16-bit 6000x4000"), Enlarged(*photo, kBig));
}

INSTANTIATE_TEST_SUITE_P(Factory, BlurredLook, testing::ValuesIn(kBlurredLooks), TestName);

class GlowingLook : public LargeLookChecksums, public testing::WithParamInterface<char const*> {};

// A look that glows, with the glow at its widest, on the thin photo at 8
// bits: the glow reads farther than a block around every pixel, so the
// host's blocks and the handed-over block cut the working images of every
// pixel elsewhere. Held to the same bound.
TEST_P(GlowingLook, AgreesOnEveryRoadWithinTheBoundWithItsGlowAtItsWidest) {
    Image<unsigned char> const thin = ThinWide(*photo, kThinWide);
    QString const name = QString::fromUtf8(GetParam());
    int glowing = 0;
    ForEachLook(
        [&](std::shared_ptr<Filter> const& filter, Look const& look) {
            ++glowing;
            EXPECT_TRUE(Glows(look));
            FilterParameters parameters = look.parameters;
            parameters.SetParameter("IRhg"_key, 100.0);
            ExpectCutElsewhereAgrees(
                film_test::RenderThroughEngine(filter, thin, parameters, true,
                                               film_test::Through::kHandedOver),
                film_test::RenderThroughEngine(filter, thin, parameters), look.name);
        },
        [&name](Look const& look) { return look.name == name; });
    EXPECT_EQ(glowing, 1);
}

INSTANTIATE_TEST_SUITE_P(Factory, GlowingLook, testing::ValuesIn(kGlowingLooks), TestName);

}  // namespace

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "FilmRenderSupport.h"
#include "LookChecksumRun.h"
#include "film/BlackAndWhite.h"
#include "film/ColorFilm.h"

// Every factory look renders today's pictures: each look's output on small
// photos at each depth is compared with a committed table taken from the
// code before any change of the render path. The photos are small, so a
// table of exact checksums stands for "identical" at 8 and 16 bits; float
// renders are compared band by band within 1e-6.
namespace {

using film_test::Converted;
using look_checksums::Checksum;
using look_checksums::Look;
using look_checksums::LookChecksumRun;

// A crop with sky, highlights and shadows; small enough for the sanitizer trees.
constexpr IntRect kLookPhotoCrop(180, 120, 420, 280);
constexpr int kBands = 8;

// The mean of every channel in each of kBands bands of rows.
std::vector<double> BandMeans(Image<float> const& image) {
    IntRect const& b = image.Bounds();
    std::vector<double> means;
    for (int band = 0; band < kBands; ++band) {
        int const top = b.top + b.Height() * band / kBands;
        int const bottom = b.top + b.Height() * (band + 1) / kBands;
        std::vector<double> sums(image.pixelStep, 0.0);
        for (int y = top; y < bottom; ++y) {
            float const* p = image.At(b.left, y);
            for (int x = 0; x < b.Width(); ++x, p += image.pixelStep) {
                for (int c = 0; c < image.pixelStep; ++c) sums[c] += p[c];
            }
        }
        for (double const sum : sums) means.push_back(sum / (double(bottom - top) * b.Width()));
    }
    return means;
}

// A 16-bit picture with every level in use: 2 x 2 pixels of the photo
// averaged at 16-bit precision.
Image<unsigned short> HalvedWords(Image<unsigned char> const& photo, IntRect const& rect) {
    IntRect const half(0, 0, rect.Width() / 2, rect.Height() / 2);
    Image<unsigned short> words(photo.organization, half);
    for (int y = 0; y < half.bottom; ++y) {
        unsigned short* out = words.At(0, y);
        for (int x = 0; x < half.right; ++x) {
            for (int c = 0; c < photo.pixelStep; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        sum += photo.At(rect.left + 2 * x + dx, rect.top + 2 * y + dy)[c];
                    }
                }
                out[x * words.pixelStep + c] =
                    static_cast<unsigned short>((sum * 32768 + 510) / 1020);
            }
        }
    }
    return words;
}

// image placed at (0, 0), as the engine's layer.
template <class T>
Image<T> AtOrigin(Image<T> const& image) {
    IntRect const origin = image.Bounds().OffsetToOrigin();
    Image<T> placed(image.organization, origin);
    placed.buffer.CopyFrom(origin, ZkImageBuffer(image.buffer.data, image.buffer.rowBytes, origin,
                                                 sizeof(T), image.pixelStep));
    return placed;
}

class LookChecksums : public LookChecksumRun {
protected:
    void SetUp() override {
        LookChecksumRun::SetUp();
        if (IsSkipped()) return;
        bytes.emplace(AtOrigin(Converted<unsigned char>(*photo, kLookPhotoCrop)));
        words.emplace(HalvedWords(*photo, kLookPhotoCrop));
        floats.emplace(AtOrigin(Converted<float>(*photo, kLookPhotoCrop)));
        ASSERT_EQ(looks.size(), 50u);
    }

    std::optional<Image<unsigned char>> bytes;
    std::optional<Image<unsigned short>> words;
    std::optional<Image<float>> floats;
};

TEST_F(LookChecksums, EveryLookRendersTodaysPicturesOfAnEightBitPhoto) {
    EachLook(
        QStringLiteral("8-bit"),
        [&](std::shared_ptr<Filter> const& filter, Look const& look) {
            auto const image = film_test::RenderThroughEngine(filter, *bytes, look.parameters);
            return QString::number(Checksum(image), 16);
        },
        CompareExactly);
}

// A batch's engine reads the photo in place: the same pictures, and the photo
// stays as it was.
TEST_F(LookChecksums, EveryLookRendersTheSamePicturesReadingThePhotoInPlace) {
    std::uint64_t const photo = Checksum(*bytes);
    EachLook(
        QStringLiteral("8-bit"),
        [&](std::shared_ptr<Filter> const& filter, Look const& look) {
            auto const image = film_test::RenderThroughEngine(filter, *bytes, look.parameters, true,
                                                              film_test::Through::kNoHost);
            EXPECT_EQ(Checksum(*bytes), photo) << "a render wrote into the photo it read";
            return QString::number(Checksum(image), 16);
        },
        CompareExactly);
}

// A batch gives its photo up to the render, which writes a look that works
// pixel by pixel over it: the same pictures either way, and the caller's
// photo stays as it was.
TEST_F(LookChecksums, EveryLookRendersTheSamePicturesOfAPhotoHandedOver) {
    int overSource = 0;
    auto const handedOver = [&](auto const& image) {
        std::uint64_t const photo = Checksum(image);
        return [&, photo](std::shared_ptr<Filter> const& filter, Look const& look) {
            auto const rendered = film_test::RenderHandedOver(filter, image, look.parameters);
            overSource += rendered.overSource;
            EXPECT_EQ(Checksum(image), photo) << "a render wrote into the caller's photo";
            return QString::number(Checksum(rendered.result), 16);
        };
    };
    EachLook(QStringLiteral("8-bit"), handedOver(*bytes), CompareExactly);
    EachLook(QStringLiteral("16-bit"), handedOver(*words), CompareExactly);
    // The looks without a blur or a resize, Neutral among them, render over it.
    EXPECT_GE(overSource, 20);
}

TEST_F(LookChecksums, EveryLookRendersTodaysPicturesOfASixteenBitPhoto) {
    EachLook(
        QStringLiteral("16-bit"),
        [&](std::shared_ptr<Filter> const& filter, Look const& look) {
            auto const image = film_test::RenderThroughEngine(filter, *words, look.parameters);
            return QString::number(Checksum(image), 16);
        },
        CompareExactly);
}

TEST_F(LookChecksums, EveryLookRendersTodaysPicturesOfAFloatPhoto) {
    EachLook(
        QStringLiteral("float"),
        [&](std::shared_ptr<Filter> const& filter, Look const& look) {
            RenderPipeline<float>& pipeline =
                look.kind == 0 ? static_cast<BlackAndWhite&>(*filter).Get32BitRenderPipeline()
                               : static_cast<ColorFilm&>(*filter).Get32BitRenderPipeline();
            QStringList means;
            for (double const mean :
                 BandMeans(film_test::RunStages(pipeline, look.parameters, *floats, 8))) {
                means.append(QString::number(mean, 'g', 12));
            }
            return means.join(QLatin1Char(' '));
        },
        [](QString const& key, QString const& expected, QString const& actual) {
            QStringList const e = expected.split(QLatin1Char(' '));
            QStringList const a = actual.split(QLatin1Char(' '));
            ASSERT_EQ(a.size(), e.size()) << key.toStdString();
            double worst = 0.0;
            for (int i = 0; i < e.size(); ++i) {
                worst = std::max(worst, std::fabs(a[i].toDouble() - e[i].toDouble()));
            }
            EXPECT_LE(worst, 1e-6) << key.toStdString();
        });
}

}  // namespace

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>

#include "FilmRenderSupport.h"
#include "film/BlackAndWhite.h"
#include "film/ColorFilm.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"
#include "framework/support/LiveFilterKit.h"
#include "settings/XMLSettingReader.h"

// Every factory look renders today's pictures: each look's output on small
// photos at each depth is compared with a committed table taken from the
// code before any change of the render path. The photos are small, so a
// table of exact checksums stands for "identical" at 8 and 16 bits; float
// renders are compared band by band within 1e-6.
//
// VELMO_WRITE_LOOK_CHECKSUMS=<file> writes the table instead of comparing.
namespace {

using film_test::Converted;

constexpr char kTableName[] = "/tests/film/LookChecksums.txt";
// A crop with sky, highlights and shadows; small enough for the sanitizer trees.
constexpr IntRect kLookPhotoCrop(180, 120, 420, 280);
constexpr int kBands = 8;

QString SourceFolder() {
    return QString::fromLocal8Bit(qgetenv("VELMO_SOURCE_DIR"));
}

// FNV-1a over the samples' bytes.
template <class T>
std::uint64_t Checksum(Image<T> const& image) {
    std::uint64_t hash = 14695981039346656037ull;
    IntRect const& b = image.Bounds();
    for (int y = b.top; y < b.bottom; ++y) {
        auto const* bytes = reinterpret_cast<unsigned char const*>(image.At(b.left, y));
        for (std::size_t i = 0; i < b.Width() * image.pixelStep * sizeof(T); ++i) {
            hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
    }
    return hash;
}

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

struct Look {
    QString name;  // "<folder>/<file name without .f1s>"
    QString path;
    int kind;
    // The live filter's defaults, the stored setting over them.
    FilterParameters parameters;
};

class LookChecksums : public testing::Test {
protected:
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        QSettings().remove(SPEED_FAVOR_FACTOR_STR);
        if (SourceFolder().isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
        auto const photo = film_test::ReadPhoto(QStringLiteral("Storm.jpg"));
        if (!photo) GTEST_SKIP() << "mate-backgrounds is not installed";
        RegisterFilmFilters();
        bytes.emplace(AtOrigin(Converted<unsigned char>(*photo, kLookPhotoCrop)));
        words.emplace(HalvedWords(*photo, kLookPhotoCrop));
        floats.emplace(AtOrigin(Converted<float>(*photo, kLookPhotoCrop)));
        looks = FactoryLooks();
        ASSERT_EQ(looks.size(), 50u);
        ReadTable();
    }

    static std::vector<Look> FactoryLooks() {
        std::vector<Look> all;
        QString const factory = SourceFolder() + QStringLiteral("/data/Tarnwick/Velmo/");
        for (auto [folder, kind] : {std::pair{QStringLiteral("ColorFilm"), 2},
                                    std::pair{QStringLiteral("BlackAndWhite"), 0}}) {
            QDir const dir(factory + folder);
            for (QString const& file : dir.entryList({QStringLiteral("*.f1s")}, QDir::Files)) {
                all.push_back({folder + QLatin1Char('/') + QFileInfo(file).completeBaseName(),
                               dir.filePath(file), kind, FilterParameters()});
            }
        }
        return all;
    }

    void ReadTable() {
        QFile file(SourceFolder() + QLatin1String(kTableName));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
        QTextStream in(&file);
        while (!in.atEnd()) {
            QString const line = in.readLine();
            int const tab = line.indexOf(QLatin1Char('\t'));
            if (tab > 0) table[line.left(tab)] = line.mid(tab + 1);
        }
    }

    // Renders every look at one depth and compares, or records, each result.
    template <class Render, class Compare>
    void EachLook(QString const& depth, Render render, Compare compare) {
        QByteArray const writing = qgetenv("VELMO_WRITE_LOOK_CHECKSUMS");
        QFile out(QString::fromLocal8Bit(writing));
        if (!writing.isEmpty()) {
            ASSERT_TRUE(out.open(QIODevice::Append | QIODevice::Text));
        }
        for (Look& look : looks) {
            // The live filter names the factory folder the frames' pictures
            // come from, registers the keys' types the setting is read with,
            // and gives the defaults it is read over.
            framework_test::LiveFilterScope live(SourceFolder() + QStringLiteral("/data"),
                                                 look.kind);
            FilterParametersMap current, stored;
            ASSERT_EQ(live.live->GetCurrentParameters(current), 0);
            ASSERT_TRUE(XMLSettingReader().ReadSettingsFromFile(look.path, stored))
                << look.path.toStdString();
            for (auto entry = stored.map.cbegin(); entry != stored.map.cend(); ++entry) {
                current.map.insert(entry.key(), *entry);
            }
            look.parameters = FilterParameters(current);
            std::shared_ptr<Filter> const filter = GeneralFilter::CreateFilter(look.kind);
            QString const key = depth + QLatin1Char(' ') + look.name;
            QString const actual = render(filter, look);
            if (!writing.isEmpty()) {
                out.write((key + QLatin1Char('\t') + actual + QLatin1Char('\n')).toUtf8());
                continue;
            }
            auto const expected = table.find(key);
            if (expected == table.end()) {
                ADD_FAILURE() << "no checksum recorded for " << key.toStdString();
                continue;
            }
            compare(key, expected->second, actual);
        }
    }

    static void CompareExactly(QString const& key, QString const& expected, QString const& actual) {
        EXPECT_EQ(actual.toStdString(), expected.toStdString()) << key.toStdString();
    }

    std::vector<Look> looks;
    std::map<QString, QString> table;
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

#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextStream>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "film/FilmFilters.h"
#include "film/FilmRenderSupport.h"
#include "framework/FilterParameters.h"
#include "framework/GeneralFilter.h"
#include "framework/SettingsKeys.h"
#include "framework/support/LiveFilterKit.h"
#include "imaging/Image.h"
#include "settings/XMLSettingReader.h"

// Every factory look rendered and held to a committed table of its pictures'
// checksums, one row per depth, photo and look.
//
// VELMO_WRITE_LOOK_CHECKSUMS=<file> appends the rows to that file instead of
// comparing.
namespace look_checksums {

inline constexpr char kTableName[] = "/tests/film/LookChecksums.txt";

inline QString SourceFolder() {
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

struct Look {
    QString name;  // "<folder>/<file name without .f1s>"
    QString path;
    int kind;
    // The live filter's defaults, the stored setting over them.
    FilterParameters parameters;
};

class LookChecksumRun : public testing::Test {
protected:
    // Reads the photo the fixtures make their pictures of, the factory looks
    // and the table; skips without a source tree or the photo.
    void SetUp() override {
        QCoreApplication::setOrganizationName(QStringLiteral("Tarnwick"));
        QCoreApplication::setApplicationName(QStringLiteral("Velmo"));
        QSettings().remove(SPEED_FAVOR_FACTOR_STR);
        if (SourceFolder().isEmpty()) GTEST_SKIP() << "VELMO_SOURCE_DIR names no source tree";
        photo = film_test::ReadPhoto(QStringLiteral("Storm.jpg"));
        if (!photo) GTEST_SKIP() << "mate-backgrounds is not installed";
        RegisterFilmFilters();
        looks = FactoryLooks();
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

    // Calls each(filter, look) for every look that `wanted` takes, given its
    // parameters: the live filter's defaults with the stored setting over
    // them. The live filter names the factory folder the frames' pictures
    // come from and registers the keys' types the setting is read with.
    template <class Each>
    void ForEachLook(Each each, std::function<bool(Look const&)> const& wanted = {}) {
        for (Look& look : looks) {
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
            if (wanted && !wanted(look)) continue;
            each(GeneralFilter::CreateFilter(look.kind), look);
        }
    }

    // Renders every look (that `wanted` takes, given its parameters) and
    // compares, or records, each result under "<what> <look name>".
    template <class Render, class Compare>
    void EachLook(QString const& what, Render render, Compare compare,
                  std::function<bool(Look const&)> const& wanted = {}) {
        QByteArray const writing = qgetenv("VELMO_WRITE_LOOK_CHECKSUMS");
        QFile out(QString::fromLocal8Bit(writing));
        if (!writing.isEmpty()) {
            ASSERT_TRUE(out.open(QIODevice::Append | QIODevice::Text));
        }
        ForEachLook(
            [&](std::shared_ptr<Filter> const& filter, Look const& look) {
                QString const key = what + QLatin1Char(' ') + look.name;
                QString const actual = render(filter, look);
                if (!writing.isEmpty()) {
                    out.write((key + QLatin1Char('\t') + actual + QLatin1Char('\n')).toUtf8());
                    return;
                }
                auto const expected = table.find(key);
                if (expected == table.end()) {
                    ADD_FAILURE() << "no checksum recorded for " << key.toStdString();
                    return;
                }
                compare(key, expected->second, actual);
            },
            wanted);
    }

    static void CompareExactly(QString const& key, QString const& expected, QString const& actual) {
        EXPECT_EQ(actual.toStdString(), expected.toStdString()) << key.toStdString();
    }

    std::unique_ptr<Image<unsigned char>> photo;
    std::vector<Look> looks;
    std::map<QString, QString> table;
};

}  // namespace look_checksums

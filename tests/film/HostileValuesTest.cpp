// Number values a dropped setting file or a host may hold, for every number
// key of every look kind: each reaches a render only held to its key's range,
// and a small photo renders with it as fast and as small as the controls
// allow.
#include <gtest/gtest.h>

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "FilmRenderSupport.h"
#include "film/FilmFilters.h"
#include "framework/GeneralFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"
#include "framework/support/LiveFilterKit.h"
#include "host/StandaloneHostAdapter.h"
#include "imaging/ScaleImage.h"
#include "settings/XMLSettingReader.h"
#include "settings/XMLSettingWriter.h"

namespace {

using framework_test::LiveFilterScope;

// The whole photo, small.
constexpr IntRect kSmallPhoto(0, 0, 48, 32);

// The renders run on one thread: the thread checker has nothing to see in
// them, and its tree only checks the values.
#if defined(__SANITIZE_THREAD__)
constexpr bool kRenders = false;
#else
constexpr bool kRenders = true;
#endif

enum class Kind { kZero, kNegative, kHuge, kNotANumber };

struct Hostile {
    char const* name;
    QString text;    // as a setting file holds it
    QVariant value;  // as a host hands it over
    Kind kind;
};

std::vector<Hostile> TheHostileValues() {
    double const inf = std::numeric_limits<double>::infinity();
    return {
        {"zero", "0", 0, Kind::kZero},
        {"negative", "-35000000", -35000000, Kind::kNegative},
        {"huge", "1e9", 1e300, Kind::kHuge},
        {"beyond int", "1e10", 1e10, Kind::kHuge},
        {"NaN", "nan", std::numeric_limits<double>::quiet_NaN(), Kind::kNotANumber},
        {"infinity", "inf", inf, Kind::kNotANumber},
        {"minus infinity", "-inf", -inf, Kind::kNotANumber},
        {"a string", "lots", QStringLiteral("lots"), Kind::kNotANumber},
        {"empty", "", QString(), Kind::kNotANumber},
    };
}

std::string Name(int key) {
    return QByteArray::fromHex(QByteArray::number(uint(key), 16)).toStdString();
}

// The set's values as one text, to tell sets apart.
QString Values(FilterParameters const& set) {
    QStringList values;
    for (auto entry = set.map.cbegin(); entry != set.map.cend(); ++entry) {
        values << QString::number(entry.key()) + QLatin1Char('=') + entry->toString();
    }
    return values.join(QLatin1Char(' '));
}

// Every effect at work, so that each key's value is used by its render.
FilterParametersMap EveryEffectOn(int key) {
    FilterParametersMap set;
    set.map = {{"CFsa"_key, 60.0},  {"CFbo"_key, 60},   {"IRho"_key, 60},
               {"CGst"_key, 120.0}, {"EXva"_key, 60},   {"EXda"_key, 60},
               {"DSst"_key, 60},    {"DSss"_key, 60},   {"BW1s"_key, 60},
               {"BW2s"_key, 60},    {"IRco"_key, 60},   {"CFfd"_key, 60},
               {"CFwa"_key, 40},    {"CFsb"_key, 30},   {"CFs1"_key, true},
               {"CFs2"_key, true},  {"CFs3"_key, true}, {"BWpu"_key, 1.5},
               {"IMrs"_key, 0.8},   {"Intn"_key, 80},   {"CGau"_key, key != "CGsa"_key}};
    return set;
}

// What the hostile value becomes: a number beyond the range its nearer end,
// anything else that is no number, and any value that is not one of a key's
// codes, the default.
QVariant Expected(ParameterTypeRegistry::ParameterData const& data, Kind kind) {
    ParameterRange const& range = *data.range;
    if (kind == Kind::kNotANumber || !range.codes.isEmpty()) return data.defaultValue;
    double const held = kind == Kind::kHuge       ? range.maximum
                        : kind == Kind::kNegative ? range.minimum
                                                  : std::clamp(0.0, range.minimum, range.maximum);
    return data.type == QMetaType::Int ? QVariant(int(held)) : QVariant(held);
}

// A value of the key's range other than the one expected, as an earlier look
// may have left it in the live set.
QVariant EarlierValue(ParameterTypeRegistry::ParameterData const& data, double expected) {
    ParameterRange const& range = *data.range;
    QList<double> candidates{range.maximum, range.minimum};
    for (int const code : range.codes) candidates.prepend(code);
    double const earlier = *std::find_if(candidates.cbegin(), candidates.cend(),
                                         [expected](double value) { return value != expected; });
    return data.type == QMetaType::Int ? QVariant(int(earlier)) : QVariant(earlier);
}

// The two roads a stored value takes: a setting file chosen as a setting (made
// by the program's own writer, read back and handed to the live filter), and
// a host's set, kept by the queue as the photo's (which a batch renders as it
// is) and taken by the live filter. Each gives the set it ends in.
class Roads {
public:
    Roads() { host.addFiles({QStringLiteral("photo.jpg")}); }

    FilterParameters SettingFile(GeneralFilter& live, int key, Hostile const& hostile) {
        FilterParametersMap stored = EveryEffectOn(key);
        stored.map.insert("SEls"_key, QVariantMap{{"en_US", "Hostile"}});
        stored.map.insert(key, hostile.text);
        QFile file(folder.filePath("Hostile.f1s"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            XMLSettingWriter::SettingFileBytes(stored, live.filter->GetInternalFilterName()));
        file.close();
        FilterParametersMap read;
        EXPECT_TRUE(XMLSettingReader().ReadSettingsFromFile(file.fileName(), read));
        EXPECT_EQ(live.UseTheseParameters(read), 0);
        return live.currentParameters;
    }

    FilterParameters Host(GeneralFilter& live, int key, Hostile const& hostile) {
        FilterParametersMap handed = live.currentParameters;
        FilterParametersMap const on = EveryEffectOn(key);
        for (auto entry = on.map.cbegin(); entry != on.map.cend(); ++entry) {
            handed.map.insert(entry.key(), *entry);
        }
        handed.map.insert(key, hostile.value);
        int const id = host.GetAllIDs().value(0);
        host.SetParametersMap(id, handed);
        EXPECT_EQ(live.SetParameters(handed), 0);
        return host.GetParametersMap(id);
    }

private:
    QTemporaryDir folder;
    StandaloneHostAdapter host;
};

class HostileValues : public testing::Test {
protected:
    void SetUp() override {
        photo = film_test::ReadPhoto(QStringLiteral("Storm.jpg"));
        if (!photo) GTEST_SKIP() << "mate-backgrounds is not installed";
        small.emplace(photo->organization, kSmallPhoto);
        ZkImageUtils::ScaleImage<unsigned char>(*small, *photo, photo->Bounds(), kSmallPhoto,
                                                ZkImageUtils::kInterpolateLinear);
        RegisterFilmFilters();
    }

    void TearDown() override {
        // Each kind narrowed the registry to its own vocabulary.
        LiveFilterScope const scope(QString(), 1);
        for (int kind : {0, 1, 2}) GeneralFilter::CreateFilter(kind);
    }

    std::unique_ptr<Image<unsigned char>> photo;
    std::optional<Image<unsigned char>> small;
};

// Every number key of every kind, every hostile value, both roads: the value
// ends held as expected in the live look and in the photo's kept set, and the
// set renders; a held set is rendered once. A setting file is read into a
// live look that holds another value, which must not stay.
TEST_F(HostileValues, AreHeldToTheirKeysRangesBeforeAnythingRenders) {
    Roads roads;
    for (int const kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        ParameterTypeRegistry::single.map.clear();
        LiveFilterScope scope(QString(), kind);
        GeneralFilter& live = *scope.live;
        FilterParameters defaults;
        live.filter->InitializeParameters(defaults);
        QSet<QString> rendered;
        for (auto entry = ParameterTypeRegistry::single.map.cbegin();
             entry != ParameterTypeRegistry::single.map.cend(); ++entry) {
            if (entry->type != QMetaType::Int && entry->type != QMetaType::Double) continue;
            int const key = entry.key();
            ASSERT_TRUE(entry->range) << Name(key) << " has no range";
            for (Hostile const& hostile : TheHostileValues()) {
                SCOPED_TRACE(Name(key) + " " + hostile.name);
                double const expected = Expected(*entry, hostile.kind).toDouble();
                live.currentParameters = defaults;
                live.currentParameters.SetParameter(key, EarlierValue(*entry, expected));
                ASSERT_EQ(roads.SettingFile(live, key, hostile).GetParameter<double>(key),
                          expected);
                live.currentParameters = defaults;
                FilterParameters const kept = roads.Host(live, key, hostile);
                ASSERT_EQ(kept.GetParameter<double>(key), expected);
                ASSERT_EQ(live.currentParameters.GetParameter<double>(key), expected);
                QString const values = Values(kept);
                if (!kRenders || rendered.contains(values)) continue;
                rendered.insert(values);
                film_test::RenderThroughEngine(live.filter, *small, kept, false);
            }
        }
    }
}

}  // namespace

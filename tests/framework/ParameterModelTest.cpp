/*
 * Pins down how filter settings are keyed, stored and held to limits. Four-character literals
 * become integer keys, parameter sets map those keys to QVariant values, and a registry maps the
 * same keys to a type, default, description and optional range. Values enter a set with
 * SetParameter and are converted when GetParameter reads them, while the registry's HoldToRanges
 * rewrites a set's values in place. Sets share their data until one is written, so several tests
 * check that reading or checking a set makes no copy.
 */
#include <gtest/gtest.h>

#include <QVariantMap>
#include <cmath>
#include <limits>

#include "framework/FilterParameters.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"

namespace {

// Each character fills one byte, the first one the highest: S, E, n, a are 0x53, 0x45, 0x6E, 0x61,
// which gives 0x53456E61, or 1397059169 in decimal.
TEST(ParameterKey, PacksFirstCharacterMostSignificant) {
    // The static_assert also requires the literal to be a constant expression, not just to give
    // the right number at run time.
    static_assert("SEna"_key == 0x53456E61);
    EXPECT_EQ("SEna"_key, 1397059169);
    EXPECT_EQ("NLnl"_key, 1313631852);
    EXPECT_EQ("CFbr"_key, 0x43466272);
    EXPECT_EQ("EXva"_key, 0x45587661);
}

TEST(ParameterKey, SetsWalkKeysInAscendingOrder) {
    FilterParameters set;
    for (int key : {"SEus"_key, "NLnl"_key, "SEna"_key, "Intn"_key, "SEmo"_key, "SEca"_key}) {
        set.SetParameter(key, 1);
    }
    // Nine keys come back although six were set: SElc, SEld and SEls are there from construction.
    // Because the first character weighs most, numeric order is also the byte order of the text,
    // so Intn comes before NLnl and SEca before SElc.
    QList<int> const expected = {"Intn"_key, "NLnl"_key, "SEca"_key, "SElc"_key, "SEld"_key,
                                 "SEls"_key, "SEmo"_key, "SEna"_key, "SEus"_key};
    EXPECT_EQ(set.map.keys(), expected);
}

TEST(FilterParameters, FreshSetsHoldOnlyTheEmptyLocaleMaps) {
    FilterParametersMap map;
    FilterParameters set;
    for (auto const* held : {&map.map, &set.map}) {
        ASSERT_EQ(held->size(), 3);
        for (int key : {"SEls"_key, "SElc"_key, "SEld"_key}) {
            ASSERT_TRUE(held->contains(key));
            EXPECT_EQ(held->value(key).metaType(), QMetaType::fromType<QVariantMap>());
            EXPECT_TRUE(held->value(key).toMap().isEmpty());
        }
    }
    // Clear removes the three locale maps too, so a cleared set is not the same as a fresh one.
    set.Clear();
    EXPECT_TRUE(set.map.isEmpty());
}

TEST(FilterParameters, MissingKeysReadAsEmptyValues) {
    FilterParameters const set;
    EXPECT_EQ(set.GetParameter<int>("XXxx"_key), 0);
    EXPECT_FALSE(set.GetParameter<bool>("XXxx"_key));
    EXPECT_EQ(set.GetParameter<double>("XXxx"_key), 0.0);
    EXPECT_TRUE(set.GetParameter<QString>("XXxx"_key).isEmpty());
}

// Conversion happens on reading and never fails loudly: text "12" reads as 12, "abc" as 0, and the
// locale map under SEls as an empty string or 0. A caller can't tell such a 0 from a stored one.
TEST(FilterParameters, StoredValuesConvertToTheRequestedType) {
    FilterParameters set;
    int const text = "TEXT"_key, word = "WORD"_key, number = "NUMB"_key, real = "REAL"_key,
              flag = "FLAG"_key;
    set.SetParameter(text, QString("12"));
    set.SetParameter(word, QString("abc"));
    set.SetParameter(number, 42);
    set.SetParameter(real, 2.5);
    set.SetParameter(flag, true);

    EXPECT_EQ(set.GetParameter<int>(text), 12);
    EXPECT_EQ(set.GetParameter<double>(text), 12.0);
    EXPECT_EQ(set.GetParameter<int>(word), 0);
    EXPECT_EQ(set.GetParameter<QString>(number), "42");
    EXPECT_EQ(set.GetParameter<double>(number), 42.0);
    EXPECT_TRUE(set.GetParameter<bool>(number));
    EXPECT_EQ(set.GetParameter<double>(real), 2.5);
    EXPECT_EQ(set.GetParameter<int>(flag), 1);
    EXPECT_TRUE(set.GetParameter<QString>("SEls"_key).isEmpty());
    EXPECT_EQ(set.GetParameter<int>("SEls"_key), 0);

    // Replacing a value changes its type; reading converts it again.
    set.SetParameter(number, QString("7"));
    EXPECT_EQ(set.map.value(number).metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(set.GetParameter<int>(number), 7);
}

// A set converts to FilterParametersMap and back without losing values, and writing 20 into the
// last copy must leave 10 in both the original and the map between them.
TEST(FilterParameters, CopiesAreIndependentValues) {
    FilterParameters original;
    original.SetParameter("CFbr"_key, 10);
    FilterParametersMap const asMap = original;
    FilterParameters copy = asMap;
    copy.SetParameter("CFbr"_key, 20);
    EXPECT_EQ(original.GetParameter<int>("CFbr"_key), 10);
    EXPECT_EQ(FilterParameters(asMap).GetParameter<int>("CFbr"_key), 10);
    EXPECT_EQ(copy.GetParameter<int>("CFbr"_key), 20);
    // The three locale maps plus CFbr; a conversion that added or dropped entries would change the
    // count.
    EXPECT_EQ(copy.map.size(), 4);
}

TEST(FilterParameters, ReadingDoesNotDetachASharedSet) {
    FilterParameters original;
    original.SetParameter("CFbr"_key, 10);
    FilterParameters const reader = original;
    EXPECT_EQ(reader.GetParameter<int>("CFbr"_key), 10);
    EXPECT_EQ(reader.GetParameter<int>("none"_key), 0);
    // The original stays undetached only while the reader still shares its data. Had either read,
    // including the one for the missing key, caused a copy, the original would be sole owner and
    // isDetached would be true.
    EXPECT_FALSE(original.map.isDetached());
}

TEST(ParameterTypeRegistry, LaterRegistrationReplacesEverything) {
    ParameterTypeRegistry registry;
    registry.AddParameter("CFbr"_key, QMetaType::Int, 5, "first", {0, 10});
    registry.AddParameter("CFbr"_key, QMetaType::Double, 1.5, "second");
    ASSERT_EQ(registry.map.size(), 1);
    // The second registration names no range, so the 0 to 10 of the first must be gone and not
    // linger beside the new type.
    EXPECT_FALSE(registry.GetRangeForKey("CFbr"_key));
    EXPECT_EQ(registry.GetTypeForKey("CFbr"_key), QMetaType::Double);
    EXPECT_EQ(registry.GetDescriptionForKey("CFbr"_key), "second");
    EXPECT_EQ(registry.map.value("CFbr"_key).defaultValue, QVariant(1.5));
}

TEST(ParameterTypeRegistry, LookupsOfUnknownKeysAddNothing) {
    ParameterTypeRegistry registry;
    registry.AddParameter("CFbr"_key, QMetaType::Int, 5, "brightness");
    EXPECT_EQ(registry.GetTypeForKey("none"_key), QMetaType::UnknownType);
    EXPECT_TRUE(registry.GetDescriptionForKey("none"_key).isEmpty());
    // A lookup that inserted a default entry for the unknown key would raise this to 2.
    EXPECT_EQ(registry.map.size(), 1);
    EXPECT_TRUE(registry.excludedKeys.isEmpty());
}

// A stored value reaches a render only within its key's range: numbers
// within it stand, numbers beyond it go to the nearer end in the key's type,
// and whatever is no finite number, or no code of a key of codes, takes the
// key's default.
TEST(ParameterTypeRegistry, HoldsValuesToTheirKeysRanges) {
    ParameterTypeRegistry registry;
    int const size = "Size"_key, resize = "Rsiz"_key, format = "Form"_key, free = "Free"_key;
    registry.AddParameter(size, QMetaType::Int, 33, "size", {1, 100});
    registry.AddParameter(resize, QMetaType::Double, 1.0, "resize", {0.5, 1.5});
    // OneOf lists separate codes, not two ends: 8 lies between 7 and 9 but is no code, so it
    // becomes the default 7 and not the nearest code.
    registry.AddParameter(format, QMetaType::Int, 7, "format", ParameterRange::OneOf({7, 9}));
    registry.AddParameter(free, QMetaType::Int, 0, "free");
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    // The third member is the expected result, type included. A number within a range keeps its
    // own type, so 50.5 stands under an Int key, while a clamped one takes the key's type, so
    // 1e300 becomes the integer 100. Text is converted even when in range ("12.5" gives 12), and
    // infinities take the default 33 rather than an end. Keys without a range, registered or not,
    // pass values through.
    struct Case {
        int key;
        QVariant value;
        QVariant held;
    } const cases[] = {
        {size, 50, 50},
        {size, 50.5, 50.5},
        {size, 100, 100},
        {size, 0, 1},
        {size, -1e300, 1},
        {size, 1e300, 100},
        {size, QStringLiteral("12.5"), 12},
        {size, QStringLiteral("1e9"), 100},
        {size, true, 1},
        {size, nan, 33},
        {size, inf, 33},
        {size, -inf, 33},
        {size, QStringLiteral("lots"), 33},
        {size, QVariantMap{{"en_US", "x"}}, 33},
        {resize, 1, 1},
        {resize, 2, 1.5},
        {resize, 0.25, 0.5},
        {resize, QStringLiteral("0.75"), 0.75},
        {format, 9, 9},
        {format, 9.0, 9},
        {format, 8, 7},
        {format, 9.5, 7},
        {format, QStringLiteral("lots"), 7},
        {free, 1e9, 1e9},
        {"none"_key, nan, nan},
    };
    for (Case const& c : cases) {
        QVariant const held = registry.HeldValue(c.key, c.value);
        // QVariant treats numbers of different types as equal when their values match, so the type
        // needs its own check; 9.0 under the key of codes must come back as an integer.
        EXPECT_EQ(held.typeId(), c.held.typeId()) << c.value.toString().toStdString();
        // Only NaN differs from itself, so this sends the NaN row to the isnan check, where an
        // equality test could not succeed.
        if (c.held.toDouble() == c.held.toDouble()) {
            EXPECT_EQ(held, c.held) << c.value.toString().toStdString();
        } else {
            EXPECT_TRUE(std::isnan(held.toDouble()));
        }
    }
}

TEST(ParameterTypeRegistry, ASetWhoseValuesAllStandIsNotTouched) {
    ParameterTypeRegistry registry;
    registry.AddParameter("Size"_key, QMetaType::Int, 33, "size", {1, 100});
    FilterParametersMap set;
    set.map.insert("Size"_key, 40);
    set.map.insert("Text"_key, QStringLiteral("x"));
    FilterParametersMap held = set;
    registry.HoldToRanges(held);
    // HoldToRanges must write only when a value changes; an unconditional write would detach the
    // map and end the sharing.
    EXPECT_TRUE(held.map.isSharedWith(set.map));
    // This insert detaches held from set. The 400 is then brought down to 100, while the text
    // under an unregistered key stays as it is.
    held.map.insert("Size"_key, 400);
    registry.HoldToRanges(held);
    EXPECT_EQ(held.map.value("Size"_key), QVariant(100));
    EXPECT_EQ(held.map.value("Text"_key), QVariant(QStringLiteral("x")));
}

}  // namespace

#include <gtest/gtest.h>

#include <QVariantMap>

#include "framework/FilterParameters.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"

namespace {

TEST(ParameterKey, PacksFirstCharacterMostSignificant) {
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

TEST(FilterParameters, CopiesAreIndependentValues) {
    FilterParameters original;
    original.SetParameter("CFbr"_key, 10);
    FilterParametersMap const asMap = original;
    FilterParameters copy = asMap;
    copy.SetParameter("CFbr"_key, 20);
    EXPECT_EQ(original.GetParameter<int>("CFbr"_key), 10);
    EXPECT_EQ(FilterParameters(asMap).GetParameter<int>("CFbr"_key), 10);
    EXPECT_EQ(copy.GetParameter<int>("CFbr"_key), 20);
    EXPECT_EQ(copy.map.size(), 4);
}

TEST(FilterParameters, ReadingDoesNotDetachASharedSet) {
    FilterParameters original;
    original.SetParameter("CFbr"_key, 10);
    FilterParameters const reader = original;
    EXPECT_EQ(reader.GetParameter<int>("CFbr"_key), 10);
    EXPECT_EQ(reader.GetParameter<int>("none"_key), 0);
    EXPECT_FALSE(original.map.isDetached());
}

TEST(ParameterTypeRegistry, LaterRegistrationReplacesEverything) {
    ParameterTypeRegistry registry;
    registry.AddParameter("CFbr"_key, QMetaType::Int, 5, "first");
    registry.AddParameter("CFbr"_key, QMetaType::Double, 1.5, "second");
    ASSERT_EQ(registry.map.size(), 1);
    EXPECT_EQ(registry.GetTypeForKey("CFbr"_key), QMetaType::Double);
    EXPECT_EQ(registry.GetDescriptionForKey("CFbr"_key), "second");
    EXPECT_EQ(registry.map.value("CFbr"_key).defaultValue, QVariant(1.5));
}

TEST(ParameterTypeRegistry, LookupsOfUnknownKeysAddNothing) {
    ParameterTypeRegistry registry;
    registry.AddParameter("CFbr"_key, QMetaType::Int, 5, "brightness");
    EXPECT_EQ(registry.GetTypeForKey("none"_key), QMetaType::UnknownType);
    EXPECT_TRUE(registry.GetDescriptionForKey("none"_key).isEmpty());
    EXPECT_EQ(registry.map.size(), 1);
    EXPECT_TRUE(registry.excludedKeys.isEmpty());
}

}  // namespace

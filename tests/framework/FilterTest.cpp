/*
 * Checks what a filter contributes to the framework: the parameter types it registers, the
 * defaults it fills in, and the answers of its base class. RegisterParameterTypes writes into the
 * process-wide ParameterTypeRegistry::single, and InitializeParameters then copies the registered
 * defaults into a parameter set, so registration has to come first. CapabilityFilter varies the
 * two answers on which the optional keys depend.
 */
#include <gtest/gtest.h>

#include <QVariantMap>

#include "InvertFilter.h"
#include "framework/ParameterKey.h"
#include "framework/ParameterTypeRegistry.h"

namespace framework_test {
namespace {

// A filter with the two capabilities that decide which framework keys exist.
class CapabilityFilter : public InvertFilter {
public:
    CapabilityFilter(int layerSupport, bool intensity)
        : layerSupport(layerSupport), intensity(intensity) {}
    int GetOutputLayerSupport() const override { return layerSupport; }
    bool OutputIntensityEnabled() const override { return intensity; }

private:
    int layerSupport;
    bool intensity;
};

// The registry is process-wide: every test starts it empty.
class FilterRegistration : public testing::Test {
protected:
    void SetUp() override { ParameterTypeRegistry::single.map.clear(); }
    void TearDown() override { ParameterTypeRegistry::single.map.clear(); }
};

TEST_F(FilterRegistration, OutputKeysFollowTheFilterCapabilities) {
    struct Case {
        int layerSupport;
        bool intensity;
        bool newLayerKey;
        bool intensityKey;
    };
    // The new-layer key needs layer support, and the intensity key needs both capabilities:
    // intensity with a layer support of 0 registers neither.
    Case const cases[] = {{0, true, false, false},
                          {0, false, false, false},
                          {4, false, true, false},
                          {4, true, true, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layerSupport << " " << c.intensity);
        // Without this the optional keys of an earlier case could still be there and count for the
        // next one.
        ParameterTypeRegistry::single.map.clear();
        CapabilityFilter(c.layerSupport, c.intensity).RegisterParameterTypes();
        auto const& registry = ParameterTypeRegistry::single;
        EXPECT_EQ(registry.map.contains("NLnl"_key), c.newLayerKey);
        EXPECT_EQ(registry.map.contains("Intn"_key), c.intensityKey);
        // Seven SE keys are registered whatever the capabilities. The last case adds both optional
        // ones and comes to 9.
        EXPECT_EQ(registry.map.size(), 7 + int(c.newLayerKey) + int(c.intensityKey));
    }
}

TEST_F(FilterRegistration, InitializeParametersFillsEveryRegisteredDefault) {
    CapabilityFilter filter(4, true);
    filter.RegisterParameterTypes();
    ParameterTypeRegistry::single.AddParameter("CFbr"_key, QMetaType::Int, 12, "Brightness");
    FilterParameters set;
    // One key unknown to the registry and one registered key with an old value: the first must
    // survive, the second must be reset to its default.
    set.SetParameter("XXun"_key, QString("kept"));
    set.SetParameter("SEna"_key, QString("Old name"));
    filter.InitializeParameters(set);

    EXPECT_TRUE(set.GetParameter<bool>("NLnl"_key));
    EXPECT_EQ(set.GetParameter<int>("Intn"_key), 100);
    EXPECT_TRUE(set.GetParameter<QString>("SEna"_key).isEmpty());
    EXPECT_TRUE(set.GetParameter<QString>("SEca"_key).isEmpty());
    EXPECT_FALSE(set.GetParameter<bool>("SEus"_key));
    EXPECT_FALSE(set.GetParameter<bool>("SEmo"_key));
    for (int key : {"SEls"_key, "SElc"_key, "SEld"_key}) {
        // The type is compared as well as the key's presence, because these defaults must be
        // stored as maps and not as invalid variants.
        EXPECT_EQ(set.map.value(key).metaType(), QMetaType::fromType<QVariantMap>());
    }
    EXPECT_EQ(set.GetParameter<int>("CFbr"_key), 12);
    EXPECT_EQ(set.GetParameter<QString>("XXun"_key), "kept");
    // The 7 fixed keys, the 2 optional ones, CFbr and the unregistered XXun make 11.
    EXPECT_EQ(set.map.size(), 11);
}

TEST_F(FilterRegistration, FrameworkKeysCarryTheirTypesAndDescriptions) {
    CapabilityFilter(4, true).RegisterParameterTypes();
    auto const& registry = ParameterTypeRegistry::single;
    EXPECT_EQ(registry.GetTypeForKey("NLnl"_key), QMetaType::Bool);
    EXPECT_EQ(registry.GetTypeForKey("Intn"_key), QMetaType::Int);
    EXPECT_EQ(registry.GetTypeForKey("SEna"_key), QMetaType::QString);
    EXPECT_EQ(registry.GetTypeForKey("SEld"_key), QMetaType::QVariantMap);
    EXPECT_EQ(registry.GetDescriptionForKey("SEna"_key), "Setting Name");
    EXPECT_EQ(registry.GetDescriptionForKey("NLnl"_key), "Create New Layer");
    EXPECT_EQ(registry.GetDescriptionForKey("SEmo"_key), "Setting has been modified");
}

// Uses no fixture, since nothing here touches the registry.
TEST(FilterBase, DefaultCapabilitiesAndOutputArea) {
    InvertFilter filter;
    EXPECT_EQ(filter.GetPreviewStartHint(), 3);
    EXPECT_EQ(filter.GetOutputLayerSupport(), 0);
    EXPECT_FALSE(filter.OutputIntensityEnabled());
    EXPECT_TRUE(filter.Requires_Shape());
    EXPECT_EQ(filter.GetMinimumSelectionSize(), Vector2<int>(0, 0));
    FilterParameters const parameters;
    for (IntRect const requested : {IntRect(3, 4, 50, 60), IntRect()}) {
        // Starts out different from both requested areas, so equality proves that the call wrote
        // it, for the empty area too.
        IntRect output(1, 1, 2, 2);
        filter.OutputAreaDesired(requested, parameters, output);
        EXPECT_EQ(output, requested);
    }
}

}  // namespace
}  // namespace framework_test

/*
 * Checks that the live filter's parameters survive the way to text and back, and that a bare
 * reference to a stored setting loads its values.
 */
#include <gtest/gtest.h>

#include "framework/GeneralFilter.h"
#include "framework/SettingsXml.h"
#include "settings/SettingsStore.h"
#include "settings/SettingsTestKit.h"

namespace settings_test {
namespace {

// The live filter object reads and writes setting XML through the store.
class LiveFilterSettings : public SettingsTest {
protected:
    LiveFilterSettings() { RegisterSettingsStore(); }
    // The registration is global, so it is taken back for the tests that follow.
    ~LiveFilterSettings() override { SetSettingsXml(nullptr); }
};

TEST_F(LiveFilterSettings, ParametersTravelAsSettingTextAndStoredSettings) {
    Live().SetParameter(kDensity, 17);
    // The name goes in as a map of locales and comes back as plain text under another key.
    Live().SetParameter("SEls"_key, QVariantMap{{"en_US", "Mine"}});
    QString text;
    scope->live->GetCurrentParametersAsString(text);
    FilterParametersMap back;
    scope->live->GetParametersFromString(back, text);
    EXPECT_EQ(back.map.value(kDensity), QVariant(17));
    EXPECT_EQ(back.map.value("SEna"_key), QVariant("Mine"));

    WriteSetting(UserFolder(), "Film__Warm.f1s", [] {
        FilterParametersMap set = NamedSet("Warm", "Film");
        set.map.insert(kDensity, 42);
        return set;
    }());
    FilterParametersMap reference;
    // The reference holds no density, so the 42 expected below can only come from the stored file.
    reference.map = {
        {"SEca"_key, "Film"}, {"SEna"_key, "Warm"}, {"SEus"_key, true}, {"SEmo"_key, false}};
    EXPECT_EQ(scope->live->UseTheseParameters(reference), 0);
    EXPECT_EQ(Live().GetParameter<int>(kDensity), 42);
    EXPECT_TRUE(Live().GetParameter<bool>("SEus"_key));
}

}  // namespace
}  // namespace settings_test

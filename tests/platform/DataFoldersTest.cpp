#include <gtest/gtest.h>

#include <QDir>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "platform/DataFolders.h"

namespace {

// Sets or clears one environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(char const* name, std::optional<std::string> const& value) : name(name) {
        if (char const* old = std::getenv(name)) saved = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (saved) {
            setenv(name, saved->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

private:
    char const* name;
    std::optional<std::string> saved;
};

struct UserFolderCase {
    char const* label;
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    char const* expected;
};

void PrintTo(UserFolderCase const& c, std::ostream* os) {
    *os << c.label;
}

class UserFolder : public testing::TestWithParam<UserFolderCase> {};

TEST_P(UserFolder, FollowsTheXdgRulesAndNeverFallsBackToTheCurrentOrRootFolder) {
    UserFolderCase const& c = GetParam();
    ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(platform::UserApplicationDataPath(), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UserFolder,
    testing::Values(
        UserFolderCase{"DataHome", "/tmp/u/data/", "/tmp/u", "/tmp/u/data"},
        UserFolderCase{"HomeWithoutDataHome", std::nullopt, "/tmp/u", "/tmp/u/.local/share"},
        UserFolderCase{"EmptyDataHome", "", "/tmp/u", "/tmp/u/.local/share"},
        UserFolderCase{"RelativeDataHomeIgnored", "data", "/tmp/u", "/tmp/u/.local/share"},
        UserFolderCase{"NoHome", std::nullopt, std::nullopt, ""},
        UserFolderCase{"RelativeHome", std::nullopt, "home/u", ""},
        UserFolderCase{"RootHome", std::nullopt, "/", ""},
        UserFolderCase{"RootDataHome", "/", std::nullopt, ""}),
    [](auto const& info) { return std::string(info.param.label); });

TEST(SharedFolder, TheEnvironmentOverridesTheInstalledFolder) {
    {
        ScopedVariable unset(platform::kSharedDataFolderVariable, std::nullopt);
        QString const installed = platform::SharedApplicationDataPath();
        EXPECT_TRUE(QDir::isAbsolutePath(installed)) << installed.toStdString();
    }
    {
        ScopedVariable absolute(platform::kSharedDataFolderVariable, "/opt/velmo-data/");
        EXPECT_EQ(platform::SharedApplicationDataPath(), QStringLiteral("/opt/velmo-data"));
    }
    {
        ScopedVariable relative(platform::kSharedDataFolderVariable, "data");
        EXPECT_EQ(platform::SharedApplicationDataPath(), QDir::current().filePath("data"));
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

// The cache folder takes its variable and HOME by the same rules.
TEST(UserCacheFolder, FollowsTheXdgRulesAsTheDataFolderDoes) {
    struct Case {
        std::optional<std::string> cacheHome;
        std::optional<std::string> home;
        char const* expected;
    };
    for (Case const& c :
         {Case{"/tmp/u/cache/", "/tmp/u", "/tmp/u/cache"},
          Case{std::nullopt, "/tmp/u", "/tmp/u/.cache"}, Case{"cache", "/tmp/u", "/tmp/u/.cache"},
          Case{std::nullopt, "/", ""}, Case{"/", std::nullopt, ""}}) {
        ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome);
        ScopedVariable home("HOME", c.home);
        EXPECT_EQ(platform::UserCachePath(), QString::fromUtf8(c.expected))
            << c.cacheHome.value_or("(none)") << " " << c.home.value_or("(none)");
    }
}

// The shared data folder and the README are found beside the program,
// wherever its installation was put: <program folder>/../share. Only where
// nothing lies there is the built-for prefix's folder taken, which is where
// the installer puts the data of a program it places elsewhere.
TEST(SharedFolder, IsFoundBesideTheProgramWhereverItWasInstalled) {
    ScopedVariable unset(platform::kSharedDataFolderVariable, std::nullopt);
    QTemporaryDir root;
    QString const prefix = root.filePath("opt/x");
    QString const program = prefix + "/bin";
    QString const data = prefix + "/share";
    QStringList const candidates = platform::SharedDataFolderCandidates(program);
    ASSERT_EQ(candidates.size(), 2);
    EXPECT_EQ(candidates[0], data);
    QString const builtFor = candidates[1];
    EXPECT_TRUE(QDir::isAbsolutePath(builtFor)) << builtFor.toStdString();

    // Nothing installed yet: the built-for prefix's folder, and the README
    // where the install step would put it beside the program.
    EXPECT_EQ(platform::SharedApplicationDataPath(program), builtFor);
    QString const readme = data + "/doc/velmo/README.md";
    EXPECT_EQ(platform::InstalledReadmePath(program), readme);

    ASSERT_TRUE(QDir().mkpath(data + "/" + platform::ProductDataSubfolder()));
    ASSERT_TRUE(QDir().mkpath(data + "/doc/velmo"));
    QFile file(readme);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(platform::SharedApplicationDataPath(program), data);
    EXPECT_EQ(platform::InstalledReadmePath(program), readme);
    EXPECT_EQ(platform::SharedApplicationDataPath(root.filePath("elsewhere/bin")), builtFor);

    // Without an application object there is no program folder to go by.
    EXPECT_EQ(platform::ProgramFolder(), QString());
    EXPECT_EQ(platform::SharedDataFolderCandidates(QString()), QStringList{builtFor});
}

TEST(SharedFolder, TheEnvironmentComesFirstAndAlone) {
    QTemporaryDir root;
    QString const program = root.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(root.filePath("share/") + platform::ProductDataSubfolder()));
    {
        ScopedVariable absolute(platform::kSharedDataFolderVariable, "/opt/velmo-data/");
        EXPECT_EQ(platform::SharedDataFolderCandidates(program), QStringList{"/opt/velmo-data"});
        EXPECT_EQ(platform::SharedApplicationDataPath(program), QStringLiteral("/opt/velmo-data"));
    }
    {
        ScopedVariable relative(platform::kSharedDataFolderVariable, "data");
        EXPECT_EQ(platform::SharedApplicationDataPath(program), QDir::current().filePath("data"));
    }
    ScopedVariable empty(platform::kSharedDataFolderVariable, "");
    EXPECT_EQ(platform::SharedApplicationDataPath(program), root.filePath("share"));
}

}  // namespace

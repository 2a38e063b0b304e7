/*
 * Checks where a live filter looks for its settings folders and when it may create them. The
 * factory folder under the shared data folder is only looked up, while the user folder under the
 * data home is made on demand. Each test points the environment at temporary folders before it
 * asks for a path, and an empty string means that there is no such folder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "framework/GeneralFilter.h"
#include "framework/support/LiveFilterKit.h"

namespace {

using framework_test::LiveFilterScope;
using framework_test::ScopedEnvironment;

TEST(SettingsFolders, TheFactoryFolderIsReportedOnlyWhenItExistsAndNeverCreated) {
    QTemporaryDir shared;
    LiveFilterScope scope(shared.path());
    QDir const root(shared.path());
    EXPECT_EQ(scope.live->GetProductSubpath(), QStringLiteral("Tarnwick/Velmo"));
    // The path is built up one level at a time. With only Tarnwick present the answer is still
    // empty, and the check after it shows that asking did not create the missing Velmo.
    EXPECT_EQ(scope.live->GetFactorySettingsFolderPath(), QString());
    ASSERT_TRUE(root.mkdir(QStringLiteral("Tarnwick")));
    EXPECT_EQ(scope.live->GetFactorySettingsFolderPath(), QString());
    EXPECT_FALSE(root.exists(QStringLiteral("Tarnwick/Velmo")));
    ASSERT_TRUE(root.mkdir(QStringLiteral("Tarnwick/Velmo")));
    EXPECT_EQ(scope.live->GetFactorySettingsFolderPath(),
              QDir(root.filePath(QStringLiteral("Tarnwick/Velmo"))).absolutePath());
}

TEST(SettingsFolders, TheUserFolderIsCreatedUnderTheDataHome) {
    QTemporaryDir dataHome;
    ScopedEnvironment variable("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    LiveFilterScope scope;
    QString const expected = dataHome.filePath(QStringLiteral("Tarnwick/Velmo"));
    EXPECT_EQ(scope.live->GetUserSettingsFolderPath(), expected);
    EXPECT_TRUE(QDir(expected).exists());
    EXPECT_EQ(scope.live->GetUserSettingsFolderPath(), expected) << "and found once it exists";
}

TEST(SettingsFolders, WithoutAUserDataFolderNothingIsCreatedAnywhere) {
    QTemporaryDir workingFolder;
    QString const previous = QDir::currentPath();
    // The working folder becomes an empty temporary one, so a path wrongly built from an empty
    // base would show up there as a new entry.
    ASSERT_TRUE(QDir::setCurrent(workingFolder.path()));
    {
        ScopedEnvironment noDataHome("XDG_DATA_HOME", std::nullopt);
        ScopedEnvironment noHome("HOME", std::nullopt);
        LiveFilterScope scope;
        EXPECT_EQ(scope.live->GetUserSettingsFolderPath(), QString());
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QDir(workingFolder.path()).isEmpty());
    // Covers the other wrong result, an empty base joined with a slash, which would land in the
    // root folder.
    EXPECT_FALSE(QDir(QStringLiteral("/Tarnwick")).exists());
}

}  // namespace

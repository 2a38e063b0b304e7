// One install run: stages, version and date rules, folders, ownership.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "InstallerHarness.h"
#include "installer/BundleUserDefaults.h"
#include "installer/HostModels.h"
#include "installer/InstallFilesController.h"
#include "installer/InstallRules.h"

namespace installer::test {
namespace {

using Status = ToolRun::Status;

// Either write bit is enough, so 0775 and 0757 give true and 0755 gives false. A path that isn't
// there has no bits and gives false too, which is why the caller checks isDir() beside it.
bool GroupOrOthersCanWrite(QString const& path) {
    return QFileInfo(path).permissions() & (QFile::WriteGroup | QFile::WriteOther);
}

// The first payload folder decides the target and drops out of the path:
// Settings/ColorFilm/Film/Slide.f1s arrives as ColorFilm/Film/Slide.f1s below the data root's
// Tarnwick/Velmo, and Standalone/Velmo lands in the applications folder.
TEST(InstallStages, AFirstInstallMakesTheFoldersAndCopiesEveryItem) {
    InstallerFixture fixture;
    fixture.MakeStandardPayload();
    QDir().mkpath(fixture.Payload("SettingsRouter"));  // empty: makes no folder
    fixture.AgreeAndInstall();
    ASSERT_TRUE(fixture.Controller().successfulInstall());

    EXPECT_TRUE(QFileInfo(fixture.Installed("ColorFilm/Film/Slide.f1s")).isFile());
    EXPECT_TRUE(QFileInfo(fixture.Installed("BlackAndWhite/Neutral.f1s")).isFile());
    EXPECT_TRUE(QFileInfo(fixture.Installed("Product Manual.pdf")).isFile());
    EXPECT_TRUE(QFileInfo(fixture.Apps("Velmo/velmo")).isExecutable());
    EXPECT_FALSE(QFileInfo::exists(fixture.Apps("Tarnwick")));
    for (QString const& folder : {fixture.Data("Tarnwick"), fixture.Installed()}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_FALSE(GroupOrOthersCanWrite(folder)) << folder.toStdString();
    }
    // Where plain rights suffice, no administrator rights are asked for.
    EXPECT_TRUE(fixture.runner.calls.isEmpty());
}

TEST(InstallStages, TheBundleRuleComparesVersionsWithoutTheirStops) {
    struct Case {
        char const* installed;
        char const* offered;
        bool replaced;
    };
    for (Case const& c : {Case{"1.2.10", "1.3", false}, Case{"1.2.10", "1.2.10", true},
                          Case{"1.2.9", "1.2.10", true}, Case{"2.0", "nonsense", false},
                          Case{"nonsense", "0.1", true}}) {
        // A fresh fixture for each row gives it empty folders and a controller of its own, so no
        // row sees what the one before installed.
        InstallerFixture fixture;
        fixture.MakeBundle(fixture.Payload("Standalone/Velmo"), QString::fromLatin1(c.offered));
        fixture.MakeBundle(fixture.Apps("Velmo"), QString::fromLatin1(c.installed));
        fixture.AgreeAndInstall();
        EXPECT_TRUE(fixture.Controller().successfulInstall());
        EXPECT_EQ(fixture.BundleVersion(fixture.Apps("Velmo")),
                  QString::fromLatin1(c.replaced ? c.offered : c.installed))
            << c.installed << " against " << c.offered;
    }
    // Without an Info.ini a folder is no bundle. The rule takes the offered path first and the
    // installed one second: a plain folder may not replace a bundle, but a bundle may replace a
    // plain folder. The last check swaps the two paths to show that direction.
    InstallerFixture plain;
    QDir().mkpath(plain.Payload("Standalone/Velmo"));
    EXPECT_FALSE(InstallRules::IsBundle(plain.Payload("Standalone/Velmo")));
    plain.MakeBundle(plain.Apps("Velmo"), QStringLiteral("1.0"));
    EXPECT_FALSE(InstallRules::IsFileOkToInstallByBundleVersion(plain.Payload("Standalone/Velmo"),
                                                                plain.Apps("Velmo")));
    EXPECT_TRUE(InstallRules::IsFileOkToInstallByBundleVersion(plain.Apps("Velmo"),
                                                               plain.Payload("Standalone/Velmo")));
}

// The rule is tried on two folders of one payload: ColorFilm is installed with a date one day
// newer than the offered one and must stay, while BlackAndWhite is not installed and must arrive
// in the same run.
TEST(InstallStages, TheDateRuleKeepsANewerInstalledFolderAndStillCopiesNewOnes) {
    InstallerFixture fixture;
    QDateTime const older = QDateTime::currentDateTime().addDays(-2);
    QDateTime const newer = QDateTime::currentDateTime().addDays(-1);
    fixture.WriteFile(fixture.Payload("Settings/ColorFilm/Look.f1s"), "offered", older);
    fixture.WriteFile(fixture.Payload("Settings/BlackAndWhite/Look.f1s"), "offered", older);
    fixture.WriteFile(fixture.Installed("ColorFilm/Look.f1s"), "installed", newer);
    // Folder dates are set after the files are written, since making a file in a folder renews the
    // folder's own date. Set earlier, they would all read as now and the rule would have nothing
    // to tell apart.
    fixture.SetModified(fixture.Installed("ColorFilm"), newer);
    fixture.SetModified(fixture.Payload("Settings/ColorFilm"), older);
    fixture.SetModified(fixture.Payload("Settings/BlackAndWhite"), older);
    fixture.AgreeAndInstall();
    EXPECT_TRUE(fixture.Controller().successfulInstall());

    QFile kept(fixture.Installed("ColorFilm/Look.f1s"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "installed");
    EXPECT_TRUE(QFileInfo(fixture.Installed("BlackAndWhite/Look.f1s")).isFile());
    // A copy keeps its date, so the same payload counts as equal next time.
    EXPECT_EQ(QFileInfo(fixture.Installed("BlackAndWhite/Look.f1s")).lastModified(),
              QFileInfo(fixture.Payload("Settings/BlackAndWhite/Look.f1s")).lastModified());
}

// Both settings folders hold a Look.f1s, and its content tells which one was taken. Case does not
// matter, as "JA" shows, but the whole tag has to match: "ja-JP" gets the plain settings.
TEST(InstallStages, AJapaneseFirstLanguageTakesTheJapaneseSettings) {
    for (auto const& [language, expected] :
         {std::pair{"ja", "japanese"}, std::pair{"JA", "japanese"}, std::pair{"ja-JP", "plain"},
          std::pair{"en", "plain"}}) {
        InstallerFixture fixture;
        // The language has to be set before the first Controller() call, which hands the settings
        // to the controller.
        fixture.settings.preferredLanguages = {QString::fromLatin1(language)};
        fixture.WriteFile(fixture.Payload("Settings/Look.f1s"), "plain");
        fixture.WriteFile(fixture.Payload("Settings.japanese/Look.f1s"), "japanese");
        fixture.AgreeAndInstall();
        QFile installed(fixture.Installed("Look.f1s"));
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        EXPECT_EQ(installed.readAll(), QByteArray(expected)) << language;
    }
}

// The payload offers both a plug-in and a help folder, so only the lack of a host can keep them
// out. The run must still count as a success, and the tool runner must not be called.
TEST(InstallStages, WithoutAHostThePlugInAndHelpStagesAreSkipped) {
    InstallerFixture fixture;
    fixture.WriteFile(fixture.Payload("PlugIn/Effect.plugin/Info.ini"), "[General]\n");
    fixture.WriteFile(fixture.Payload("Help/errors.html"), "<html/>");
    SetupController& controller = fixture.Controller();
    EXPECT_EQ(controller.chosenHost(), nullptr);
    controller.forwardButton()->click();
    EXPECT_TRUE(controller.successfulInstall());
    EXPECT_TRUE(fixture.runner.calls.isEmpty());
}

TEST(InstallStages, ARememberedPlugInFolderBecomesTheHost) {
    InstallerFixture fixture;
    {
        // The path is stored after the fixture is made, whose constructor clears remembered
        // folders, and before Controller() first builds the controller. The inner block ends the
        // life of this defaults object before that happens.
        BundleUserDefaults defaults(QString::fromLatin1(BundleUserDefaults::kInstallerDomain));
        defaults.setObject(fixture.Outside("plugins"), QStringLiteral("customPath"));
        ASSERT_TRUE(defaults.synchronize());
    }
    fixture.WriteFile(fixture.Payload("PlugIn/Effect.plugin/Info.ini"),
                      "[General]\nBundleVersion=1\n");
    fixture.WriteFile(fixture.Payload("Help/errors.html"), "<html/>");
    QDir().mkpath(fixture.Outside("plugins"));
    SetupController& controller = fixture.Controller();
    ASSERT_NE(controller.chosenHost(), nullptr);
    EXPECT_EQ(controller.chosenHost()->plugInPath(), fixture.Outside("plugins"));
    // With a host chosen, step 1 shows its folder instead of the step's own text;
    // NoRememberedFolderShowsTheStepsOwnText covers the other case.
    EXPECT_EQ(controller.getModelForStep(1)->informativeText(), fixture.Outside("plugins"));

    fixture.AgreeAndInstall();
    EXPECT_TRUE(controller.successfulInstall());
    EXPECT_TRUE(QFileInfo(fixture.Outside("plugins/Tarnwick/Velmo/Effect.plugin")).isDir());
    EXPECT_TRUE(QFileInfo(fixture.Outside("plugins/Tarnwick/Velmo/Help/errors.html")).isFile());
    // The remembered folder lies outside the target roots: nothing there is
    // ever changed with administrator rights.
    for (auto const& call : fixture.runner.calls) {
        // Outside() without an argument is the folder itself, so a path anywhere below it would
        // match. Joining the arguments lets one search cover the whole call.
        EXPECT_FALSE(call.arguments.join(' ').contains(fixture.Outside()));
    }
}

// The flag alone is enough for a host, but it carries no path. Code that uses chosenHost() must
// therefore allow for an empty plugInPath() as well as for a null host.
TEST(InstallStages, OnlyTheSixtyFourBitKeyGivesAHostWithNoFolder) {
    InstallerFixture fixture;
    {
        BundleUserDefaults defaults(QString::fromLatin1(BundleUserDefaults::kInstallerDomain));
        defaults.setObject(true, QStringLiteral("customPath64"));
        defaults.synchronize();
    }
    ASSERT_NE(fixture.Controller().chosenHost(), nullptr);
    EXPECT_TRUE(fixture.Controller().chosenHost()->plugInPath().isEmpty());
}

TEST(InstallStages, NoRememberedFolderShowsTheStepsOwnText) {
    InstallerFixture fixture;
    EXPECT_EQ(fixture.Controller().chosenHost(), nullptr);
    EXPECT_EQ(fixture.Controller().getModelForStep(1)->informativeText(),
              QStringLiteral("The program, its factory looks and its manual are being copied to "
                             "your computer."));
}

// The host folder exists and the payload holds nothing but Help, so a Tarnwick folder there could
// come only from the help stage. Its absence shows that the stage stopped before making folders,
// not just before copying.
TEST(InstallStages, AHelpFolderWithoutItsErrorsPageIsNotInstalled) {
    InstallerFixture fixture;
    {
        BundleUserDefaults defaults(QString::fromLatin1(BundleUserDefaults::kInstallerDomain));
        defaults.setObject(fixture.Outside("plugins"), QStringLiteral("customPath"));
        defaults.synchronize();
    }
    QDir().mkpath(fixture.Outside("plugins"));
    fixture.WriteFile(fixture.Payload("Help/index.html"), "<html/>");
    fixture.AgreeAndInstall();
    EXPECT_FALSE(QFileInfo::exists(fixture.Outside("plugins/Tarnwick")));
}

}  // namespace
}  // namespace installer::test

// What administrator rights may do: installed modes and owners, refused and
// failed steps, folders others can change, links swapped in mid-run. These
// run the real helper through a pkexec of the tests' own, with real modes.
#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <functional>

#include "InstallerHarness.h"
#include "installer/InstallFilesController.h"

namespace installer::test {
namespace {

class SafeInstall : public ::testing::Test {
protected:
    SafeInstall() : pkexec(fixture.folder.path()) {
        fixture.MakeStandardPayload();
        // The target roots act as root's own: plain operations fail there.
        fixture.files.lockedFolders = {fixture.Data(), fixture.Apps()};
        fixture.runner.delegate = &pkexec.Runner();
    }

    bool Failed() {
        SetupController& controller = fixture.Controller();
        return controller.currentStep() == 2 && !controller.successfulInstall() &&
               controller.informativeLabel()->text() ==
                   controller.Strings().Text(QStringLiteral("install_failed"));
    }

    InstallerFixture fixture;
    FakePkexec pkexec;
};

// Every entry below the installed folders, as the installer left it.
QMap<QString, mode_t> InstalledModes(InstallerFixture const& fixture) {
    QMap<QString, mode_t> modes;
    for (QString const& top : {fixture.Data(), fixture.Apps()}) {
        QDirIterator entries(top,
                             QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            QString const path = entries.next();
            modes.insert(path, LinkStatus(path).st_mode);
        }
    }
    return modes;
}

// A payload as hostile as a package can be while every account may still
// read it (with root's rights nothing else is installed): another user's
// set-user-id program, a world-writable file, a set-group-id sticky folder
// anyone may write to, a set-group-id file inside it and a file its group
// may write to.
TEST_F(SafeInstall, InstalledEntriesCarryOnlyPlainModesWhateverThePayloadHolds) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a payload file to another user needs root";
    QString const program = fixture.Payload("Standalone/Velmo/velmo");
    ASSERT_EQ(chown(QFile::encodeName(program).constData(), kStranger, kStranger), 0);
    Mode(program, 04755);
    Mode(fixture.Payload("Settings/Styles.txt"), 0777);
    Mode(fixture.Payload("Settings/ColorFilm"), 03777);
    Mode(fixture.Payload("Settings/ColorFilm/Film/Slide.f1s"), 02644);
    Mode(fixture.Payload("Manual/Product Manual.pdf"), 0464);

    // Once through administrator rights, once with plain rights where the
    // folders are the installer's own to write.
    for (bool const privileged : {true, false}) {
        InstallerFixture plainFixture;
        InstallerFixture& run = privileged ? fixture : plainFixture;
        if (!privileged) {
            ASSERT_TRUE(QDir().rename(fixture.Payload(), plainFixture.folder.path() + "/p"));
            QDir().rmdir(plainFixture.Payload());
            ASSERT_TRUE(QDir().rename(plainFixture.folder.path() + "/p", plainFixture.Payload()));
        }
        run.AgreeAndInstall();
        ASSERT_TRUE(run.Controller().successfulInstall())
            << run.prompts.errorMessages.join('\n').toStdString();
        QMap<QString, mode_t> const modes = InstalledModes(run);
        ASSERT_GE(modes.size(), 10);
        for (auto entry = modes.begin(); entry != modes.end(); ++entry) {
            mode_t const mode = entry.value();
            bool const program = entry.key() == run.Apps("Velmo/velmo");
            bool const styles = entry.key() == run.Installed("Styles.txt");
            mode_t const expected = S_ISDIR(mode)         ? S_IFDIR | 0755
                                    : (program || styles) ? S_IFREG | 0755
                                                          : S_IFREG | 0644;
            EXPECT_EQ(mode, expected) << entry.key().toStdString() << " privileged " << privileged
                                      << std::oct << " mode " << mode;
            struct stat const status = LinkStatus(entry.key());
            EXPECT_EQ(status.st_uid, geteuid()) << entry.key().toStdString();
            EXPECT_EQ(status.st_gid, getegid()) << entry.key().toStdString();
        }
        // The copies keep their dates, so the next run sees them as equal.
        EXPECT_EQ(QFileInfo(run.Installed("ColorFilm/Film/Slide.f1s")).lastModified(),
                  QFileInfo(run.Payload("Settings/ColorFilm/Film/Slide.f1s")).lastModified());
    }
}

// Whichever prompt the user dismisses, or whichever step fails, the run ends
// with the error panel and the failure text, never with the thanks.
TEST_F(SafeInstall, EveryDismissedPromptFailsTheInstallWithThePanel) {
    fixture.AgreeAndInstall();
    ASSERT_TRUE(fixture.Controller().successfulInstall());
    int const prompts = pkexec.Runs();
    ASSERT_GE(prompts, 5);
    for (int dismissed = 1; dismissed <= prompts; ++dismissed) {
        InstallerFixture run;
        run.MakeStandardPayload();
        run.files.lockedFolders = {run.Data(), run.Apps()};
        FakePkexec dismissing(run.folder.path());
        run.runner.delegate = &dismissing.Runner(dismissed);
        run.AgreeAndInstall();
        SetupController& controller = run.Controller();
        EXPECT_FALSE(controller.successfulInstall()) << "dismissed prompt " << dismissed;
        EXPECT_EQ(controller.currentStep(), 2);
        EXPECT_EQ(controller.informativeLabel()->text().toStdString(),
                  controller.Strings().Text(QStringLiteral("install_failed")).toStdString())
            << "dismissed prompt " << dismissed;
        EXPECT_FALSE(run.prompts.errorMessages.isEmpty()) << "dismissed prompt " << dismissed;
    }
}

// Until an administrator owns every folder from the target root up, whoever
// else can write to one of them could swap an entry under the installer.
TEST(SafeInstallRoots, FoldersOthersCanChangeAreRefusedBeforeAnyPrompt) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    struct Case {
        char const* what;
        bool above;  // the fixture's folder, which holds the root, else the root
        std::function<int(QByteArray const&)> change;
        bool refused;
    };
    for (Case const& c :
         {Case{"root owned by someone else", false,
               [](QByteArray const& path) { return chown(path.constData(), kStranger, 0); }, true},
          Case{"root writable by its group", false,
               [](QByteArray const& path) { return chmod(path.constData(), 0775); }, true},
          Case{"folder above writable by all", true,
               [](QByteArray const& path) { return chmod(path.constData(), 0757); }, true},
          Case{"root writable by all but sticky", false,
               [](QByteArray const& path) { return chmod(path.constData(), 01777); }, true},
          Case{"folder above writable by all but sticky", true,
               [](QByteArray const& path) { return chmod(path.constData(), 01777); }, false}}) {
        InstallerFixture run;
        run.MakeStandardPayload();
        run.files.lockedFolders = {run.Data(), run.Apps()};
        FakePkexec pkexec(run.folder.path());
        run.runner.delegate = &pkexec.Runner();
        QString const changed = c.above ? run.folder.path() : run.Data();
        ASSERT_EQ(c.change(QFile::encodeName(changed)), 0) << c.what;
        run.AgreeAndInstall();
        SetupController& controller = run.Controller();
        EXPECT_EQ(controller.successfulInstall(), !c.refused) << c.what;
        if (!c.refused) continue;
        EXPECT_EQ(pkexec.Runs(), 0) << c.what;
        ASSERT_EQ(run.prompts.errorMessages.size(), 1) << c.what;
        EXPECT_TRUE(run.prompts.errorMessages[0].contains(changed + ' '))
            << c.what << ": " << run.prompts.errorMessages[0].toStdString();
        EXPECT_EQ(controller.informativeLabel()->text().toStdString(),
                  controller.Strings().Text(QStringLiteral("install_failed")).toStdString());
    }
}

// The installer as root starts it: with the fixture's folders, but the
// default rights.
void StartAsRoot(InstallerFixture& run) {
    InstallerSettings const chosen = run.settings;
    run.settings = InstallerSettings::Defaults();
    run.settings.payloadFolder = chosen.payloadFolder;
    run.settings.dataRoot = chosen.dataRoot;
    run.settings.applicationsFolder = chosen.applicationsFolder;
    run.settings.preferredLanguages = chosen.preferredLanguages;
    run.settings.privilegedHelper = chosen.privilegedHelper;
}

// Started with root's own rights, the installer has no plain rights to try
// first: every change is one made with administrator rights, through the
// same checks and the helper, so a folder others can change is refused here
// too. A data root that is not there yet is the helper's to make.
TEST(SafeInstallRoots, AnInstallerStartedAsRootMakesEveryChangeThroughTheHelper) {
    if (geteuid() != 0) GTEST_SKIP() << "an installer started as root needs root";
    for (bool const othersCanWrite : {false, true}) {
        InstallerFixture run;
        run.MakeStandardPayload();
        StartAsRoot(run);
        ASSERT_TRUE(QDir().rmdir(run.Data()));
        if (othersCanWrite) Mode(run.folder.path(), 0757);
        run.AgreeAndInstall();
        SetupController& controller = run.Controller();
        EXPECT_EQ(controller.successfulInstall(), !othersCanWrite)
            << run.prompts.errorMessages.join('\n').toStdString();
        EXPECT_EQ(run.runner.CallsFor(QStringLiteral("copy")).size(), othersCanWrite ? 0 : 5);
        EXPECT_EQ(QFileInfo::exists(run.Installed()), !othersCanWrite);
        if (!othersCanWrite) {
            EXPECT_EQ(LinkStatus(run.Data()).st_mode, S_IFDIR | 0755u);
            continue;
        }
        EXPECT_FALSE(QFileInfo::exists(run.Data()));
        ASSERT_EQ(run.prompts.errorMessages.size(), 1);
        EXPECT_TRUE(run.prompts.errorMessages[0].contains(run.folder.path() + ' '))
            << run.prompts.errorMessages[0].toStdString();
    }
}

// Started by root, the installer reads the payload with rights that read
// anything: a payload file only its owner may read is refused with the
// panel, never installed for all to read, and the rest goes in.
TEST(SafeInstallRoots, AnInstallerStartedAsRootRefusesWhatNotEveryAccountMayRead) {
    if (geteuid() != 0) GTEST_SKIP() << "an installer started as root needs root";
    InstallerFixture run;
    run.MakeStandardPayload();
    StartAsRoot(run);
    Mode(run.Payload("Settings/Styles.txt"), 0600);
    run.AgreeAndInstall();
    EXPECT_FALSE(run.Controller().successfulInstall());
    EXPECT_FALSE(QFileInfo::exists(run.Installed("Styles.txt")));
    ASSERT_EQ(run.prompts.errorMessages.size(), 1);
    EXPECT_TRUE(run.prompts.errorMessages[0].contains(
        QStringLiteral("Styles.txt is not readable by every account")))
        << run.prompts.errorMessages[0].toStdString();
    EXPECT_TRUE(QFileInfo(run.Installed("ColorFilm/Film/Slide.f1s")).isFile());
    EXPECT_TRUE(QFileInfo(run.Apps("Velmo/velmo")).isFile());
}

// Someone who can rename entries in the installed folder puts a link to a
// private file in place of an item just before each privileged run names it.
TEST_F(SafeInstall, ALinkSwappedInMidRunIsNeverFollowed) {
    QString const secret = fixture.Outside("secret.txt");
    fixture.WriteFile(secret, "secret");
    Mode(secret, 0600);
    QString const target = fixture.Installed("Styles.txt");
    fixture.runner.onRun = [&] {
        if (fixture.runner.calls.last().arguments.last() != target || QFileInfo(target).isSymLink())
            return;
        QFile::remove(target);
        QFile::link(secret, target);
    };
    fixture.AgreeAndInstall();
    EXPECT_TRUE(Failed());
    EXPECT_EQ(LinkStatus(secret).st_mode & 07777, 0600u);
    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "secret");
    ASSERT_EQ(fixture.prompts.errorMessages.size(), 1);
    EXPECT_TRUE(fixture.prompts.errorMessages[0].contains(target));
    // Everything else went in.
    EXPECT_TRUE(QFileInfo(fixture.Apps("Velmo/velmo")).isFile());
}

// Inside an item only plain files and folders are copied: a link or a pipe
// fails its item, which leaves nothing half-copied behind.
TEST_F(SafeInstall, LinksAndPipesInsideAnItemFailItWhole) {
    fixture.WriteFile(fixture.Outside("secret.txt"), "secret");
    ASSERT_TRUE(QFile::link(fixture.Outside("secret.txt"),
                            fixture.Payload("Settings/BlackAndWhite/secret.txt")));
    ASSERT_EQ(
        mkfifo(QFile::encodeName(fixture.Payload("Settings/ColorFilm/pipe")).constData(), 0644), 0);
    fixture.AgreeAndInstall();
    EXPECT_TRUE(Failed());
    EXPECT_EQ(fixture.prompts.errorMessages.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(fixture.Installed("BlackAndWhite")));
    EXPECT_FALSE(QFileInfo::exists(fixture.Installed("ColorFilm")));
    EXPECT_TRUE(QFileInfo(fixture.Installed("Styles.txt")).isFile());
}

// A copy with administrator rights reads the payload with the rights of the
// one who asked for it: what that account cannot read, through a link, a
// closed folder or a file's own mode, is never installed readable by all.
TEST_F(SafeInstallHelper, CopiesReadThePayloadWithTheAskingAccountsRights) {
    if (geteuid() != 0) GTEST_SKIP() << "reading as another account needs root";
    passwd const* const nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    uid_t const stranger = nobody->pw_uid;
    QString const root = Folder("root");
    QString const payload = Folder("payload");
    Folder("payload/closed");
    InstallerFixture::WriteFile(payload + "/open.txt", "open");
    InstallerFixture::WriteFile(payload + "/private.txt", "private");
    Mode(payload + "/private.txt", 0600);
    InstallerFixture::WriteFile(payload + "/closed/inside.txt", "inside");
    Mode(payload + "/closed", 0700);
    ASSERT_TRUE(QFile::link(payload + "/closed", payload + "/through"));

    EXPECT_EQ(RunHelperFor(stranger, {"copy", root, payload + "/open.txt", root + "/open.txt"}), 0);
    EXPECT_TRUE(QFileInfo(root + "/open.txt").isFile());
    for (QString const& source :
         {payload + "/private.txt", payload + "/closed", payload + "/through/inside.txt"}) {
        QString const copy = root + "/" + QFileInfo(source).fileName();
        QString error;
        EXPECT_NE(RunHelperFor(stranger, {"copy", root, source, copy}, &error), 0)
            << source.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("Permission denied"))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    }
    // The account's own rights are enough, and root still owns the copy.
    ASSERT_EQ(
        chown(QFile::encodeName(payload + "/private.txt").constData(), stranger, nobody->pw_gid),
        0);
    EXPECT_EQ(
        RunHelperFor(stranger, {"copy", root, payload + "/private.txt", root + "/private.txt"}), 0);
    EXPECT_EQ(LinkStatus(root + "/private.txt").st_uid, 0u);
}

// Root's own rights read anything, so with them (the installer started by
// root, or root asking) only what every account may read is installed: a
// private file, an item with a closed folder inside or one in a folder others
// cannot enter is refused, never installed readable by all.
TEST_F(SafeInstallHelper, WithRootsOwnRightsOnlyWhatEveryAccountMayReadIsInstalled) {
    if (geteuid() != 0) GTEST_SKIP() << "root's own rights need root";
    QString const root = Folder("root");
    QString const payload = Folder("payload");
    InstallerFixture::WriteFile(payload + "/open.txt", "open");
    InstallerFixture::WriteFile(payload + "/private.txt", "private");
    Mode(payload + "/private.txt", 0600);
    InstallerFixture::WriteFile(payload + "/item/closed/inside.txt", "inside");
    Mode(payload + "/item/closed", 0700);
    InstallerFixture::WriteFile(payload + "/hidden/inside.txt", "inside");
    Mode(payload + "/hidden", 0700);
    for (std::optional<uid_t> const asking : {std::optional<uid_t>(), std::optional<uid_t>(0)}) {
        std::string const who = asking ? "root asking" : "no one asking";
        for (QString const& source :
             {payload + "/private.txt", payload + "/item", payload + "/hidden/inside.txt"}) {
            QString const copy = root + "/" + QFileInfo(source).fileName();
            QString error;
            EXPECT_NE(RunHelperFor(asking, {"copy", root, source, copy}, &error), 0)
                << who << " " << source.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("not readable by every account")))
                << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(copy)) << who << " " << copy.toStdString();
        }
        QString const open = root + "/open.txt";
        EXPECT_EQ(RunHelperFor(asking, {"copy", root, payload + "/open.txt", open}), 0) << who;
        EXPECT_EQ(LinkStatus(open).st_mode, S_IFREG | 0644u) << who;
        QFile::remove(open);
    }
}

// Gives the entry the access control list written out in text; false where
// its file system keeps none.
bool SetAccessList(QString const& path, char const* text) {
    acl_t const list = acl_from_text(text);
    EXPECT_NE(list, nullptr) << text;
    if (!list) return false;
    int const set = acl_set_file(QFile::encodeName(path).constData(), ACL_TYPE_ACCESS, list);
    int const failure = errno;
    acl_free(list);
    EXPECT_TRUE(set == 0 || failure == ENOTSUP || failure == EOPNOTSUPP) << std::strerror(failure);
    return set == 0;
}

// Mode 0644 is not all there is: an access control list that shuts out an
// account or a group, or group bits that shut out the file's group, hide an
// entry or the folder that holds it from some accounts, and a copy with
// root's own rights must not hand it to all. A list that shuts no one out
// hides nothing.
TEST_F(SafeInstallHelper, WithRootsOwnRightsWhatAListOrGroupBitsHideIsNotInstalled) {
    if (geteuid() != 0) GTEST_SKIP() << "root's own rights need root";
    QString const root = Folder("root");
    QString const payload = Folder("payload");
    auto const file = [&](QString const& name, mode_t mode) {
        InstallerFixture::WriteFile(payload + "/" + name, "content");
        Mode(payload + "/" + name, mode);
        return payload + "/" + name;
    };
    QString const shared = file("shared.txt", 0644);
    if (!SetAccessList(shared, "u::rw-,u:nobody:r--,g::r--,g:nogroup:r--,m::r--,o::r--")) {
        GTEST_SKIP() << "the temporary folder's file system keeps no access control lists";
    }
    QString const userHidden = file("user-hidden.txt", 0644);
    ASSERT_TRUE(SetAccessList(userHidden, "u::rw-,u:nobody:---,g::r--,m::r--,o::r--"));
    QString const groupHidden = file("group-hidden.txt", 0644);
    ASSERT_TRUE(SetAccessList(groupHidden, "u::rw-,g::r--,g:nogroup:---,m::r--,o::r--"));
    QString const groupBits = file("group-bits.txt", 0604);
    QString const ownerBits = file("owner-bits.txt", 0244);
    Folder("payload/group-closed");
    QString const inGroupClosed = file("group-closed/inside.txt", 0644);
    Mode(payload + "/group-closed", 0705);
    Folder("payload/list-closed");
    QString const inListClosed = file("list-closed/inside.txt", 0644);
    ASSERT_TRUE(
        SetAccessList(payload + "/list-closed", "u::rwx,u:nobody:---,g::r-x,m::r-x,o::r-x"));
    Folder("payload/item/sub");
    file("item/sub/inside.txt", 0644);
    ASSERT_TRUE(SetAccessList(payload + "/item/sub", "u::rwx,g::r-x,g:nogroup:--x,m::r-x,o::r-x"));

    for (QString const& source : {userHidden, groupHidden, groupBits, ownerBits, inGroupClosed,
                                  inListClosed, payload + "/item"}) {
        QString const copy = root + "/" + QFileInfo(source).fileName();
        QString error;
        EXPECT_NE(RunHelperFor(std::nullopt, {"copy", root, source, copy}, &error), 0)
            << source.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("not readable by every account")))
            << source.toStdString() << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    }
    QString error;
    EXPECT_EQ(RunHelperFor(std::nullopt, {"copy", root, shared, root + "/shared.txt"}, &error), 0)
        << error.toStdString();
    EXPECT_EQ(LinkStatus(root + "/shared.txt").st_mode, S_IFREG | 0644u);
}

// A link on the way to the root is as safe as its owner: in a folder anyone
// may write to (sticky or not), whoever owns the link can point it elsewhere
// between the check and the change.
TEST_F(SafeInstallHelper, ALinkOthersOwnOnTheWayToTheRootIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
    QString const shared = Folder("shared");
    QString const real = Folder("real");
    Mode(shared, 01777);
    QString const root = shared + "/link";
    ASSERT_TRUE(QFile::link(real, root));
    for (uid_t const owner : {uid_t{0}, kStranger}) {
        ASSERT_EQ(lchown(QFile::encodeName(root).constData(), owner, 0), 0);
        QString error;
        int const code = RunHelperFor(0, {"mkdir", root, root + "/Tarnwick"}, &error);
        QFileInfo const made(real + "/Tarnwick");
        if (owner == 0) {
            EXPECT_EQ(code, 0) << error.toStdString();
            EXPECT_TRUE(made.isDir());
            QDir().rmdir(made.filePath());
            continue;
        }
        EXPECT_NE(code, 0);
        EXPECT_TRUE(error.contains(root)) << error.toStdString();
        EXPECT_FALSE(made.exists());
    }
}

// The helper's arguments are the installer's, but nothing stops another
// caller: roots and paths that are not plain absolute paths are refused.
TEST_F(SafeInstallHelper, RefusesRootsAndPathsThatAreNotPlainAndAbsolute) {
    QString const root = Folder("root");
    // The relative root names the real one from here.
    QString const current = QDir::currentPath();
    QDir::setCurrent(folder.path());
    for (QStringList const& arguments :
         {QStringList{"mkdir", "root", "root/made"}, QStringList{"mkdir", "", "/made"},
          QStringList{"mkdir", root, root + "/../made"}, QStringList{"mkdir", root, root},
          QStringList{"remove", root + "/..", root + "/../root"}}) {
        QString error;
        EXPECT_NE(RunHelperFor(geteuid(), arguments, &error), 0)
            << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QDir::setCurrent(current);
    EXPECT_TRUE(QDir(root).isEmpty());
    EXPECT_TRUE(QFileInfo(root).isDir());
}

}  // namespace
}  // namespace installer::test

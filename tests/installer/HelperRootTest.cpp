// How the helper reaches a target root: from "/" one folder at a time,
// making what is missing, never through a link another account could change,
// even while one is being swapped in where the root will be.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "InstallerHarness.h"

namespace installer::test {
namespace {

// Another account that puts a link to victim at place and takes it away
// again, as fast as it can, until it is dropped or has done enough.
class LinkSwapper {
public:
    LinkSwapper(QString const& victim, QString const& place) {
        QByteArray const target = QFile::encodeName(victim);
        QByteArray const link = QFile::encodeName(place);
        pid = fork();
        if (pid != 0) return;
        // Only system calls from here on: this is a child of a process with threads.
        if (setgroups(0, nullptr) != 0 || setresgid(kStranger, kStranger, kStranger) != 0 ||
            setresuid(kStranger, kStranger, kStranger) != 0) {
            _exit(2);
        }
        timespec start{};
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (long swaps = 0; swaps < 100'000'000; ++swaps) {
            timespec now{};
            if (swaps % 1024 == 0 && clock_gettime(CLOCK_MONOTONIC, &now) == 0 &&
                now.tv_sec - start.tv_sec > 120) {
                break;
            }
            symlink(target.constData(), link.constData());
            unlink(link.constData());
        }
        _exit(0);
    }
    LinkSwapper(LinkSwapper const&) = delete;
    LinkSwapper& operator=(LinkSwapper const&) = delete;
    ~LinkSwapper() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    bool Started() const { return pid > 0; }

private:
    pid_t pid = -1;
};

QStringList Entries(QString const& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// A root below a sticky folder anyone may write to, not there yet: the
// helper copies into it, removes from it and makes it while another account
// swaps in a link to a victim folder where it will be. The victim folder
// keeps exactly what it held (a folder a removal would take), and a root the
// helper made is its own folder.
TEST_F(SafeInstallHelper, ALinkRacedInWhereTheRootWillBeNeverTakesTheHelperOutsideIt) {
    if (geteuid() != 0) GTEST_SKIP() << "an account racing the helper needs root";
    QString const shared = Folder("shared");
    Mode(shared, 01777);
    QString const victim = Folder("victim");
    Folder("victim/Bait");
    QString const file = folder.path() + "/file.txt";
    InstallerFixture::WriteFile(file, "file");
    QString const root = shared + "/data";
    QByteArray const rootName = QFile::encodeName(root);
    LinkSwapper const swapper(victim, root);
    ASSERT_TRUE(swapper.Started());
    QElapsedTimer clock;
    clock.start();
    // The swapper is at work, as the other account, once its link shows.
    bool seen = false;
    for (long look = 0; !seen && look < 100'000'000 && clock.elapsed() < 30000; ++look) {
        struct stat status {};
        seen = lstat(rootName.constData(), &status) == 0 && S_ISLNK(status.st_mode) &&
               status.st_uid == kStranger;
    }
    ASSERT_TRUE(seen);
    clock.restart();
    int made = 0;
    for (int attempt = 0; attempt < 100 && clock.elapsed() < 45000; ++attempt) {
        // Only the helper's own root goes; the swapper takes its links away itself.
        struct stat status {};
        if (lstat(rootName.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
            status.st_uid == 0) {
            ASSERT_TRUE(QDir(root).removeRecursively());
        }
        RunHelperFor(std::nullopt, {"copy", root, file, root + "/file.txt"});
        RunHelperFor(std::nullopt, {"remove", root, root + "/Bait"});
        bool const making = RunHelperFor(std::nullopt, {"mkdir", root, root + "/Made"}) == 0;
        ASSERT_EQ(Entries(victim).join(" ").toStdString(), "Bait") << "attempt " << attempt;
        ASSERT_TRUE(Entries(victim + "/Bait").isEmpty()) << "attempt " << attempt;
        if (!making) continue;
        ++made;
        struct stat const rootStatus = LinkStatus(root);
        EXPECT_EQ(rootStatus.st_mode, S_IFDIR | 0755u) << "attempt " << attempt;
        EXPECT_EQ(rootStatus.st_uid, 0u) << "attempt " << attempt;
        EXPECT_EQ(Entries(root).join(" ").toStdString(), "Made") << "attempt " << attempt;
    }
    EXPECT_GT(made, 0);
}

// Only mkdir makes a missing root, and then every missing folder above it
// too, each the helper's own with the plain folder mode. A link on the way
// is followed when root owns it, relative and through ".." as well; a folder
// another account owns where the root is stops the walk.
TEST_F(SafeInstallHelper, MakesAMissingRootFromTheTopAndFollowsOnlyLinksRootOwns) {
    if (geteuid() != 0) GTEST_SKIP() << "folders of root and another account need root";
    QString const file = folder.path() + "/file.txt";
    InstallerFixture::WriteFile(file, "file");
    QString const missing = folder.path() + "/missing/data";
    QString error;
    EXPECT_NE(RunHelperFor(std::nullopt, {"copy", missing, file, missing + "/file.txt"}), 0);
    EXPECT_NE(RunHelperFor(std::nullopt, {"remove", missing, missing + "/old"}), 0);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/missing"));
    EXPECT_EQ(RunHelperFor(std::nullopt, {"mkdir", missing, missing + "/Tarnwick"}, &error), 0)
        << error.toStdString();
    for (QString const& made : {folder.path() + "/missing", missing, missing + "/Tarnwick"}) {
        struct stat const status = LinkStatus(made);
        EXPECT_EQ(status.st_mode, S_IFDIR | 0755u) << made.toStdString();
        EXPECT_EQ(status.st_uid, 0u) << made.toStdString();
    }

    QString const shared = Folder("shared");
    Mode(shared, 01777);
    QString const real = Folder("real");
    QString const relative = shared + "/relative";
    ASSERT_EQ(symlink("../real/.", QFile::encodeName(relative).constData()), 0);
    EXPECT_EQ(RunHelperFor(std::nullopt, {"mkdir", relative, relative + "/Tarnwick"}, &error), 0)
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(real + "/Tarnwick").isDir());

    QString const theirs = Folder("shared/theirs");
    ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), kStranger, kStranger), 0);
    EXPECT_NE(RunHelperFor(std::nullopt, {"mkdir", theirs, theirs + "/Tarnwick"}, &error), 0);
    EXPECT_TRUE(error.contains(theirs)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(theirs + "/Tarnwick"));
}

// A root anyone may write to, sticky or not, is refused: another account
// could make the folder the helper is about to fill and, owning it, replace
// the installed program afterwards.
TEST_F(SafeInstallHelper, ARootOthersMayWriteToIsRefusedEvenWhenSticky) {
    if (geteuid() != 0) GTEST_SKIP() << "a folder of another account needs root";
    QString const file = folder.path() + "/velmo";
    InstallerFixture::WriteFile(file, "program");
    for (mode_t const mode : {mode_t{01777}, mode_t{0777}, mode_t{01775}}) {
        QString const root = Folder(QStringLiteral("shared%1").arg(mode, 0, 8));
        Mode(root, mode);
        QString const planted = root + "/Velmo";
        ASSERT_TRUE(QDir().mkdir(planted));
        ASSERT_EQ(chown(QFile::encodeName(planted).constData(), kStranger, kStranger), 0);
        Mode(planted, 0777);
        for (QStringList const& arguments : {QStringList{"mkdir", root, planted},
                                             QStringList{"copy", root, file, planted + "/velmo"},
                                             QStringList{"remove", root, planted + "/velmo"}}) {
            QString error;
            EXPECT_NE(RunHelperFor(std::nullopt, arguments, &error), 0)
                << arguments.join(' ').toStdString();
            EXPECT_TRUE(error.contains(root)) << error.toStdString();
        }
        EXPECT_TRUE(Entries(planted).isEmpty()) << std::oct << mode;
    }
    // A root only root may write to takes the copy.
    QString const root = Folder("closed");
    EXPECT_EQ(RunHelperFor(std::nullopt, {"copy", root, file, root + "/velmo"}), 0);
    EXPECT_TRUE(QFileInfo(root + "/velmo").isFile());
}

}  // namespace
}  // namespace installer::test

// Administrator rights: the fallback to the privileged runner, its codes,
// pkexec's exit codes, and the refusal of planted symbolic links.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "InstallerHarness.h"
#include "installer/InstallFilesController.h"
#include "installer/PrivilegedTargets.h"

namespace installer::test {
namespace {

using Status = ToolRun::Status;

// Checks what an install does when its plain file operations fail and the work passes to a
// privileged runner. The tests on this fixture script the recording runner's answers or plant
// files, run the install once through AgreeAndInstall, and then look at the recorded argument
// lists, the files on disk and the error messages. Answers and planted files must therefore be in
// place before that call. The path rules are tested on PrivilegedTargets directly, and the exit
// codes on a real ProcessToolRunner that starts a small shell script as its launcher.
class PrivilegedRun : public ::testing::Test {
protected:
    PrivilegedRun() {
        fixture.MakeStandardPayload();
        // The data root and the applications folder act as root's own.
        fixture.files.lockedFolders = {fixture.Data(), fixture.Apps()};
    }

    // Each test gets a fresh fixture, so recorded calls, answers and locked folders do not carry
    // over.
    InstallerFixture fixture;
};

TEST_F(PrivilegedRun, FailedPlainOperationsFallBackToTheHelperWithArgumentLists) {
    // With an older bundle in place the run has to remove it before copying; this is what the
    // single remove call below comes from.
    fixture.MakeBundle(fixture.Apps("Velmo"), QStringLiteral("0.9"));
    fixture.AgreeAndInstall();
    EXPECT_TRUE(fixture.Controller().successfulInstall());
    EXPECT_TRUE(fixture.prompts.errorMessages.isEmpty())
        << fixture.prompts.errorMessages.join('\n').toStdString();

    for (auto const& call : fixture.runner.calls) {
        EXPECT_EQ(call.tool, QStringLiteral(VELMO_INSTALL_HELPER));
    }
    // One run per missing level: Tarnwick first, then Velmo inside it. The argument after the
    // operation is the root that the path must lie in, and it stays the data root for both levels.
    auto const mkdirs = fixture.runner.CallsFor(QStringLiteral("mkdir"));
    ASSERT_EQ(mkdirs.size(), 2);
    EXPECT_EQ(mkdirs[0].arguments,
              (QStringList{"mkdir", fixture.Data(), fixture.Data("Tarnwick")}));
    EXPECT_EQ(mkdirs[1].arguments, (QStringList{"mkdir", fixture.Data(), fixture.Installed()}));

    auto const copies = fixture.runner.CallsFor(QStringLiteral("copy"));
    // The manual comes first and the program last; the three between them are the two settings
    // folders and the style sheet. A folder is copied whole by one run, so its files add no calls.
    ASSERT_EQ(copies.size(), 5);
    EXPECT_EQ(copies[0].arguments,
              (QStringList{"copy", fixture.Data(), fixture.Payload("Manual/Product Manual.pdf"),
                           fixture.Installed("Product Manual.pdf")}));
    EXPECT_EQ(copies[4].arguments,
              (QStringList{"copy", fixture.Apps(), fixture.Payload("Standalone/Velmo"),
                           fixture.Apps("Velmo")}));
    // Together with two mkdir and five copy runs, this one removal makes up the total of eight
    // checked below.
    auto const removals = fixture.runner.CallsFor(QStringLiteral("remove"));
    ASSERT_EQ(removals.size(), 1);
    EXPECT_EQ(removals[0].arguments,
              (QStringList{"remove", fixture.Apps(), fixture.Apps("Velmo")}));
    // The copy sets owner and modes itself: no other run follows.
    EXPECT_EQ(fixture.runner.calls.size(), 8);
    // The recorder also carries out what it lets through, so the bundle on disk must have gone
    // from 0.9 to 1.0.0.
    EXPECT_EQ(fixture.BundleVersion(fixture.Apps("Velmo")), QStringLiteral("1.0.0"));
    EXPECT_TRUE(QFileInfo(fixture.Installed("ColorFilm/Film/Slide.f1s")).isFile());
}

TEST_F(PrivilegedRun, ADismissedPromptStopsTheGroupAndFailsTheRun) {
    // This item sorts after ColorFilm, so it is still waiting when the prompt is dismissed and
    // shows whether the group really stops.
    fixture.WriteFile(fixture.Payload("Settings/Zebra.f1s"), "z");
    int copies = 0;
    fixture.runner.answer = [&](RecordingToolRunner::Call const& call) {
        // The operation is compared first, so the counter moves on copy runs only: the manual is
        // 1, BlackAndWhite 2 and ColorFilm 3, which is denied.
        if (call.arguments.value(0) == "copy" && ++copies == 3) return Status::Denied;
        return Status::Succeeded;
    };
    fixture.AgreeAndInstall();
    SetupController& controller = fixture.Controller();
    EXPECT_FALSE(controller.successfulInstall());
    EXPECT_TRUE(controller.installStepController()->authorizationDenied());
    EXPECT_EQ(controller.currentStep(), 2);
    // The manual and the first settings item went in; the group stopped at
    // the second, and every later group only made sure its folder exists.
    EXPECT_TRUE(QFileInfo::exists(fixture.Installed("Product Manual.pdf")));
    EXPECT_TRUE(QFileInfo::exists(fixture.Installed("BlackAndWhite")));
    EXPECT_FALSE(QFileInfo::exists(fixture.Installed("ColorFilm")));
    EXPECT_FALSE(QFileInfo::exists(fixture.Installed("Zebra.f1s")));
    EXPECT_FALSE(QFileInfo::exists(fixture.Apps("Velmo")));
    // Still 3 at the end: after the denial no copy was even asked for, neither for Zebra.f1s nor
    // for the program.
    EXPECT_EQ(copies, 3);
    // Items skipped because of the denial get no message of their own; only the denied one is
    // reported.
    ASSERT_EQ(fixture.prompts.errorMessages.size(), 1);
    EXPECT_TRUE(fixture.prompts.errorMessages[0].contains(fixture.Installed("ColorFilm")));
}

TEST_F(PrivilegedRun, AFailingToolIsReportedAndTheRunGoesOn) {
    fixture.runner.answer = [](RecordingToolRunner::Call const& call) {
        // The last argument of a copy is its destination. Checking the operation as well lets any
        // other run on that path succeed.
        return call.arguments.last().endsWith(QStringLiteral("ColorFilm")) &&
                       call.arguments.value(0) == "copy"
                   ? Status::Failed
                   : Status::Succeeded;
    };
    fixture.AgreeAndInstall();
    SetupController& controller = fixture.Controller();
    EXPECT_FALSE(controller.successfulInstall());
    // A failed tool must not be taken for a dismissed prompt, since a denial would stop the rest
    // of the group.
    EXPECT_FALSE(controller.installStepController()->authorizationDenied());
    ASSERT_EQ(fixture.prompts.errorMessages.size(), 1);
    EXPECT_TRUE(fixture.prompts.errorMessages[0].contains(fixture.Installed("ColorFilm")));
    EXPECT_TRUE(fixture.prompts.errorMessages[0].contains(QStringLiteral("stand-in refused")));
    // Styles.txt comes after ColorFilm in the same group and the program in a later one, so the
    // two files show that both went on.
    EXPECT_TRUE(QFileInfo::exists(fixture.Installed("Styles.txt")));
    EXPECT_TRUE(QFileInfo::exists(fixture.Apps("Velmo/velmo")));
}

TEST_F(PrivilegedRun, ACopyThatNeverShowsUpIsReported) {
    // The runner now reports success without changing anything, so the install has to notice for
    // itself that the files are missing.
    fixture.runner.perform = false;
    fixture.AgreeAndInstall();
    EXPECT_FALSE(fixture.Controller().successfulInstall());
    EXPECT_GE(fixture.prompts.errorMessages.size(), 1);
}

TEST_F(PrivilegedRun, APlantedLinkIsNeverFollowedWithAdministratorRights) {
    // A file the installer must never touch, and links to it planted where
    // the installer will replace an item.
    fixture.WriteFile(fixture.Outside("precious.txt"), "keep me",
                      QDateTime::currentDateTime().addYears(-5));
    fixture.WriteFile(fixture.Outside("folder/inside.txt"), "keep me too");
    // Made directly on disk, past the locked file operations, so that a link can be planted inside
    // before the run.
    QDir().mkpath(fixture.Installed());
    ASSERT_TRUE(QFile::link(fixture.Outside("precious.txt"), fixture.Installed("Styles.txt")));
    ASSERT_TRUE(QFile::link(fixture.Outside("folder"), fixture.Apps("Velmo")));

    fixture.AgreeAndInstall();
    EXPECT_FALSE(fixture.Controller().successfulInstall());
    // The last argument is the path a run would change. Neither link may be named there, not even
    // to be removed.
    for (auto const& call : fixture.runner.calls) {
        EXPECT_NE(call.arguments.last(), fixture.Installed("Styles.txt"));
        EXPECT_NE(call.arguments.last(), fixture.Apps("Velmo"));
    }
    // One message for each planted link.
    EXPECT_EQ(fixture.prompts.errorMessages.size(), 2);
    // The link is still a link, so it was neither followed nor replaced by a copy.
    EXPECT_TRUE(QFileInfo(fixture.Installed("Styles.txt")).isSymLink());
    QFile precious(fixture.Outside("precious.txt"));
    ASSERT_TRUE(precious.open(QIODevice::ReadOnly));
    EXPECT_EQ(precious.readAll(), "keep me");
    EXPECT_TRUE(QFileInfo(fixture.Outside("folder/inside.txt")).isFile());
    // The program would have landed here if the link to the folder had been followed.
    EXPECT_FALSE(QFileInfo::exists(fixture.Outside("folder/velmo")));
}

TEST_F(PrivilegedRun, ALinkedFolderOnTheWayIsRefusedToo) {
    // Velmo already exists behind the link, so the installed path resolves to a real folder and a
    // check for existence alone would pass.
    QDir().mkpath(fixture.Outside("elsewhere/Velmo"));
    ASSERT_TRUE(QFile::link(fixture.Outside("elsewhere"), fixture.Data("Tarnwick")));
    fixture.AgreeAndInstall();
    EXPECT_FALSE(fixture.Controller().successfulInstall());
    EXPECT_TRUE(QDir(fixture.Outside("elsewhere/Velmo")).isEmpty());
    for (auto const& call : fixture.runner.calls) {
        // Only paths through the link are ruled out; runs for the applications folder may still
        // appear.
        EXPECT_FALSE(call.arguments.last().startsWith(fixture.Data("Tarnwick")));
    }
}

TEST(PrivilegedTargets, AllowOnlyPlacesStrictlyInsideTheRootsWithoutLinks) {
    QTemporaryDir folder;
    QString const root = folder.path() + "/root";
    QDir().mkpath(root + "/real/deeper");
    QDir().mkpath(folder.path() + "/outside");
    ASSERT_TRUE(QFile::link(folder.path() + "/outside", root + "/link"));
    // The relative root and "/" are dropped. If "/" were kept, every absolute path would count as
    // inside a root.
    PrivilegedTargets const targets({root, QStringLiteral("relative"), QStringLiteral("/")});
    EXPECT_EQ(targets.Roots(), QStringList{root});
    EXPECT_EQ(targets.RootOf(root + "/real/deeper"), root);
    EXPECT_TRUE(targets.RootOf(root).isEmpty());
    EXPECT_TRUE(targets.RootOf("/etc/passwd").isEmpty());
    struct Case {
        QString path;
        bool allowed;
    };
    // The path must be below a root by whole components: "rootx/file" shares the letters of "root"
    // but is refused. Spellings with "..", "." or a double slash are refused even where they lead
    // back inside, as "/./real" does. A link is refused both as the last component and on the way,
    // while components that do not exist yet are allowed.
    for (Case const& c :
         {Case{root + "/real", true}, Case{root + "/real/deeper/new", true},
          Case{root + "/missing/new", true}, Case{root, false}, Case{root + "/", false},
          Case{root + "x/file", false}, Case{root + "/real/../../outside", false},
          Case{root + "/./real", false}, Case{root + "//real", false}, Case{root + "/link", false},
          Case{root + "/link/file", false}, Case{"real", false}, Case{"/etc/passwd", false}}) {
        EXPECT_EQ(targets.Allows(c.path), c.allowed) << c.path.toStdString();
    }
}

// A stand-in for pkexec: records its arguments one per line, writes the
// message given in the environment to standard error and exits with the code
// given there.
class PkexecStandIn : public ::testing::Test {
protected:
    PkexecStandIn() {
        launcher = folder.path() + "/pkexec";
        record = folder.path() + "/arguments";
        // Each run overwrites the record, so it holds the latest arguments only. The message is
        // printed through '%s', which leaves percent signs in it alone.
        InstallerFixture::WriteFile(
            launcher,
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8() +
                "\"\necho out\nprintf '%s' \"$STAND_IN_ERROR\" >&2\nexit \"$STAND_IN_EXIT\"\n");
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    ToolRun RunWithExit(int code, QStringList const& arguments = {},
                        QByteArray const& error = QByteArray()) {
        // The script inherits both variables from the test process. Both are set on every call, so
        // nothing from an earlier case lingers.
        qputenv("STAND_IN_EXIT", QByteArray::number(code));
        qputenv("STAND_IN_ERROR", error);
        return ProcessToolRunner(launcher).Run(QStringLiteral("/bin/rm"), arguments);
    }

    QTemporaryDir folder;
    QString launcher;
    QString record;
};

TEST_F(PkexecStandIn, ExitCodesMapToSuccessDenialAndFailure) {
    struct Case {
        int code;
        Status status;
    };
    for (Case const& c : {Case{0, Status::Succeeded}, Case{126, Status::Denied},
                          Case{127, Status::Failed}, Case{1, Status::Failed}}) {
        ToolRun const run = RunWithExit(c.code);
        EXPECT_EQ(run.status, c.status) << c.code;
        // The script wrote no message here, so the runner has to supply an error text of its own
        // whenever the run did not succeed.
        EXPECT_EQ(run.error.isEmpty(), c.status == Status::Succeeded) << c.code;
    }
    EXPECT_TRUE(RunWithExit(127).error.contains(QStringLiteral("not found")));
    // A refused password ends with the code of a missing tool; pkexec's own
    // message makes it a denial, and a missing tool stays a failure.
    EXPECT_EQ(RunWithExit(127, {},
                          "Error executing command as another user: Not authorized\n\n"
                          "This incident has been reported.\n")
                  .status,
              Status::Denied);
    EXPECT_EQ(
        RunWithExit(127, {}, "Cannot run program /bin/rm: No such file or directory\n").status,
        Status::Failed);
    EXPECT_EQ(RunWithExit(0).output, QStringLiteral("out\n"));
}

TEST_F(PkexecStandIn, ArgumentsTravelAsAListNeverThroughAShell) {
    // A shell would split, expand or execute these. None contains a line break, so one line per
    // argument in the record is unambiguous.
    QStringList const arguments{"-R", "a file; rm -rf /", "$(touch pwned)", "`x`", "*"};
    ASSERT_TRUE(RunWithExit(0, arguments).Succeeded());
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    // The launcher receives the tool first and then its arguments, unchanged and in order.
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()),
              (QStringList{"/bin/rm"} + arguments).join('\n') + '\n');
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
}

TEST_F(PkexecStandIn, AMissingLauncherIsUnavailableAndReportedAsAFailure) {
    ProcessToolRunner missing(folder.path() + "/no-such-pkexec");
    EXPECT_FALSE(missing.IsAvailable());
    // Run is called although IsAvailable said no: it must come back with a failure and a message.
    ToolRun const run = missing.Run(QStringLiteral("/bin/true"), {});
    EXPECT_EQ(run.status, Status::Failed);
    EXPECT_FALSE(run.error.isEmpty());
}

TEST(DirectToolRunner, ACodeOf126FromTheToolItselfIsAFailureNotADenial) {
    // With no launcher given, the tool is started directly and the exit code is the tool's own.
    ProcessToolRunner direct{QString()};
    EXPECT_TRUE(direct.IsAvailable());
    EXPECT_TRUE(direct.Run(QStringLiteral("/bin/true"), {}).Succeeded());
    // Through a launcher 126 means a dismissed prompt; here there was no prompt, and the shell
    // itself ends with that code.
    ToolRun const run =
        direct.Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 126")});
    EXPECT_EQ(run.status, Status::Failed);
}

}  // namespace
}  // namespace installer::test

#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "installer/FileOperations.h"
#include "installer/InstallerPrompts.h"
#include "installer/InstallerSettings.h"
#include "installer/SetupController.h"
#include "installer/ToolRunner.h"
#include "support/OutputPath.h"

namespace installer::test {

// Stands between the installer and pkexec: records every argument list,
// answers what a test asks for, and carries out what it lets through, itself
// or through the delegate, so that files copied "with administrator rights"
// do land.
class RecordingToolRunner : public PrivilegedToolRunner {
public:
    struct Call {
        QString tool;
        QStringList arguments;
    };

    bool IsAvailable() const override { return available; }
    ToolRun Run(QString const& tool, QStringList const& arguments) override;

    QList<Call> calls;
    bool available = true;
    bool perform = true;
    // When set, runs what the answer lets through in place of performing it.
    PrivilegedToolRunner* delegate = nullptr;
    // Answers a call; an unset answer means success.
    std::function<ToolRun::Status(Call const&)> answer;
    // Called on every run, before the answer, for pictures taken mid-run.
    std::function<void()> onRun;

    // The runs of one helper operation ("mkdir", "remove", "copy").
    QList<Call> CallsFor(QString const& operation) const;
};

// A pkexec of the tests' own: counts its runs, dismisses the prompt of the
// run numbered `dismiss` (from 1; 0 dismisses none) and runs every other tool
// with the test's own rights.
class FakePkexec {
public:
    explicit FakePkexec(QString const& folder);
    ProcessToolRunner& Runner(int dismiss = 0);
    int Runs() const;

private:
    QString launcher;
    QString counter;
    ProcessToolRunner runner;
};

// Plain file operations that fail below the given folders, as they would in
// folders belonging to root.
class LockedFileOperations : public FileOperations {
public:
    bool MakeFolder(QString const& path) override;
    bool Remove(QString const& path) override;
    bool Copy(QString const& source, QString const& destination) override;

    QStringList lockedFolders;

private:
    bool Locked(QString const& path) const;
};

// Answers the agreement question from a list and records panels and launches.
class ScriptedPrompts : public InstallerPrompts {
public:
    bool AskAgreement(StringTables const& strings) override;
    void ShowInstallError(QString const& title, QString const& message,
                          QString const& button) override;
    void Launch(QString const& program) override;

    QList<bool> agreementAnswers;  // taken from the front; empty answers "agree"
    int agreementQuestions = 0;
    QStringList errorMessages;
    QStringList launches;
};

// Temporary payload and target roots and a controller over them.
class InstallerFixture {
public:
    InstallerFixture();

    QString Payload(QString const& relative = QString()) const;
    QString Data(QString const& relative = QString()) const;
    QString Apps(QString const& relative = QString()) const;
    QString Outside(QString const& relative = QString()) const;
    // The installed shared data folder, <data root>/Tarnwick/Velmo.
    QString Installed(QString const& relative = QString()) const;

    static void WriteFile(QString const& path, QByteArray const& content,
                          QDateTime const& modified = QDateTime());
    // Sets the modification date of a file or folder (links are followed).
    static void SetModified(QString const& path, QDateTime const& modified);
    static void MakeBundle(QString const& path, QString const& version);
    static QString BundleVersion(QString const& path);
    // A payload with the program, two settings folders, a style sheet and the manual.
    void MakeStandardPayload();

    SetupController& Controller();
    // Presses forward on step 0, agreeing, which installs and shows step 2.
    void AgreeAndInstall();

    QTemporaryDir folder;
    InstallerSettings settings;
    RecordingToolRunner runner;
    LockedFileOperations files;
    ScriptedPrompts prompts;

private:
    std::unique_ptr<SetupController> controller;
};

using velmo::test::OutputPath;

// An account that exists nowhere but in the tests.
constexpr uid_t kStranger = 4321;

// The entry's own status, a link's included.
struct stat LinkStatus(QString const& path);
void Mode(QString const& path, mode_t mode);

// Runs the helper as pkexec starts it: with root's rights and the asking
// account, if any, in PKEXEC_UID. Answers its exit code.
int RunHelperFor(std::optional<uid_t> user, QStringList const& arguments, QString* error = nullptr);

// A folder every account may enter, to run the helper in: in the test's
// temporary folder where every account may pass through to it, else in the
// machine's (a private temporary folder, as pam_tmpdir makes one, is closed
// to the other accounts the tests act as). Where there is none, the tests
// are skipped.
class SafeInstallHelper : public ::testing::Test {
protected:
    SafeInstallHelper();
    void SetUp() override;

    // A new folder of that name inside it.
    QString Folder(QString const& name) const;

    // Where the folder is made; empty where no folder every account may
    // enter was found.
    QString const enterable;
    QTemporaryDir folder;
};

}  // namespace installer::test

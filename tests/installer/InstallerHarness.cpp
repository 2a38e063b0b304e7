#include "InstallerHarness.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSettings>

namespace installer::test {

// The call is recorded first, so a refused one counts too and onRun already finds it in the list.
// After that a refusal ends the matter, then a delegate takes over completely, and perform matters
// only without a delegate. With none of them set, nothing is run and success is reported.
ToolRun RecordingToolRunner::Run(QString const& tool, QStringList const& arguments) {
    Call const call{tool, arguments};
    calls.append(call);
    // Runs before the answer is sought, so a test can change files or the answer itself at the
    // very moment the tool would start.
    if (onRun) onRun();
    ToolRun run;
    run.status = answer ? answer(call) : ToolRun::Status::Succeeded;
    if (run.status != ToolRun::Status::Succeeded) {
        run.error = QStringLiteral("stand-in refused %1").arg(tool);
        return run;
    }
    if (delegate) return delegate->Run(tool, arguments);
    if (perform) {
        QProcess process;
        process.start(tool, arguments);
        process.waitForFinished(-1);
        if (process.exitCode() != 0) {
            run.status = ToolRun::Status::Failed;
            run.error = QString::fromUtf8(process.readAllStandardError());
        }
    }
    return run;
}

// The operation is the first argument, as in {"mkdir", root, path}. value(0) gives an empty string
// for a call without arguments, where direct indexing would be out of range. The calls keep the
// order they were made in.
QList<RecordingToolRunner::Call> RecordingToolRunner::CallsFor(QString const& operation) const {
    QList<Call> found;
    for (Call const& call : calls) {
        if (call.arguments.value(0) == operation) found.append(call);
    }
    return found;
}

// Only paths are set here; the script does not exist until Runner() writes it. The runner is built
// from launcher, so launcher must stay declared before it in the class.
FakePkexec::FakePkexec(QString const& folder)
    : launcher(folder + "/pkexec"), counter(folder + "/pkexec-runs"), runner(launcher) {}

// Writes a script that counts its runs and turns away the one numbered `dismiss`. With 2, the
// first run stores 1 and passes its arguments on; the second stores 2 and leaves with 126,
// pkexec's status for a dismissed dialog. Counting starts at 1, so 0 dismisses none.
ProcessToolRunner& FakePkexec::Runner(int dismiss) {
    // With the old count gone, the script's cat fails and it starts again from 0.
    QFile::remove(counter);
    // The quotes keep spaces and dollar signs in the path from the shell. The path itself must
    // hold no single quote.
    QByteArray const count = "'" + QFile::encodeName(counter) + "'";
    InstallerFixture::WriteFile(launcher,
                                "#!/bin/sh\n"
                                "n=$(( $(cat " +
                                    count +
                                    " 2>/dev/null || echo 0) + 1 ))\n"
                                    "echo $n > " +
                                    count +
                                    "\n"
                                    "[ $n -eq " +
                                    QByteArray::number(dismiss) +
                                    " ] && exit 126\n"
                                    // As pkexec, it names the asking account.
                                    "export PKEXEC_UID=$(id -u)\n"
                                    "exec \"$@\"\n");
    // WriteFile leaves a new file without the right to execute, and the launcher could not be
    // started.
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runner;
}

// The script stores its count before it decides to leave, so a dismissed run is included. No
// counter file means no run yet, hence 0.
int FakePkexec::Runs() const {
    QFile file(counter);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

// A locked folder covers itself and what lies below it. The added slash keeps a lock on /x/data
// from catching /x/database. Paths are compared as text, so links and ".." are not resolved.
bool LockedFileOperations::Locked(QString const& path) const {
    for (QString const& folder : lockedFolders) {
        if (path == folder || path.startsWith(folder + QLatin1Char('/'))) return true;
    }
    return false;
}

// Here and in the two methods below, a locked path returns false before the real operation is
// reached, so the disk stays untouched.
bool LockedFileOperations::MakeFolder(QString const& path) {
    return !Locked(path) && FileOperations::MakeFolder(path);
}

bool LockedFileOperations::Remove(QString const& path) {
    return !Locked(path) && FileOperations::Remove(path);
}

// Only the destination is checked: copying out of a locked folder still works, as reading would.
bool LockedFileOperations::Copy(QString const& source, QString const& destination) {
    return !Locked(destination) && FileOperations::Copy(source, destination);
}

// An empty list means yes, so only tests about refusal need to queue answers. Each answer is used
// once, and the question is counted either way.
bool ScriptedPrompts::AskAgreement(StringTables const&) {
    ++agreementQuestions;
    return agreementAnswers.isEmpty() ? true : agreementAnswers.takeFirst();
}

void ScriptedPrompts::ShowInstallError(QString const&, QString const& message, QString const&) {
    errorMessages.append(message);
}

// The program is only noted, not started.
void ScriptedPrompts::Launch(QString const& program) {
    launches.append(program);
}

// The outside folder is made beside the others but entered in no setting, which gives tests a
// place that lies beyond the target roots.
InstallerFixture::InstallerFixture() {
    for (QString const& name : {QStringLiteral("payload"), QStringLiteral("data"),
                                QStringLiteral("apps"), QStringLiteral("outside")}) {
        QDir(folder.path()).mkpath(name);
    }
    settings.payloadFolder = Payload();
    settings.dataRoot = Data();
    settings.applicationsFolder = Apps();
    settings.programFileName = QStringLiteral("velmo");
    settings.preferredLanguages = {QStringLiteral("en")};
    settings.privilegedHelper = QStringLiteral(VELMO_INSTALL_HELPER);
    // The temporary roots belong to whoever runs the tests.
    settings.trustedOwners = {0, static_cast<uint>(geteuid())};
    // No remembered plug-in folder from an earlier test.
    QSettings(QSettings::NativeFormat, QSettings::UserScope,
              QStringLiteral("com.tarnwick.velmo-installer"))
        .clear();
}

namespace {
// An empty relative path gives the base without a trailing slash, so Payload() can serve as a root
// and as a prefix to search for.
QString Under(QString const& base, QString const& relative) {
    return relative.isEmpty() ? base : base + QLatin1Char('/') + relative;
}
}  // namespace

QString InstallerFixture::Payload(QString const& r) const {
    return Under(folder.path() + "/payload", r);
}
QString InstallerFixture::Data(QString const& r) const {
    return Under(folder.path() + "/data", r);
}
QString InstallerFixture::Apps(QString const& r) const {
    return Under(folder.path() + "/apps", r);
}
QString InstallerFixture::Outside(QString const& r) const {
    return Under(folder.path() + "/outside", r);
}
QString InstallerFixture::Installed(QString const& r) const {
    return Under(Data("Tarnwick/Velmo"), r);
}

// The date is set after the file is closed, as a later flush would renew it. A failed open marks
// the test as failed but leaves only this function; the caller carries on.
void InstallerFixture::WriteFile(QString const& path, QByteArray const& content,
                                 QDateTime const& modified) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (modified.isValid()) SetModified(path, modified);
}

// Sets access and modification time alike, cut to whole seconds, for folders as well as files.
// Times less than a second apart can therefore come out equal.
void InstallerFixture::SetModified(QString const& path, QDateTime const& modified) {
    timespec const when{static_cast<time_t>(modified.toSecsSinceEpoch()), 0};
    timespec const times[2] = {when, when};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

void InstallerFixture::MakeBundle(QString const& path, QString const& version) {
    WriteFile(path + "/Info.ini", "[General]\nBundleVersion=" + version.toUtf8() + "\n");
    WriteFile(path + "/velmo", "#!/bin/sh\nexit 0\n");
    // This is mode 0755, spelled out because WriteFile gives no execute right.
    QFile::setPermissions(path + "/velmo", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther);
}

// QSettings reads keys of the [General] section without a prefix, so this finds what MakeBundle
// wrote. A missing file or key gives an empty string.
QString InstallerFixture::BundleVersion(QString const& path) {
    return QSettings(path + "/Info.ini", QSettings::IniFormat)
        .value(QStringLiteral("BundleVersion"))
        .toString();
}

void InstallerFixture::MakeStandardPayload() {
    MakeBundle(Payload("Standalone/Velmo"), QStringLiteral("1.0.0"));
    WriteFile(Payload("Settings/ColorFilm/Film/Slide.f1s"), "slide");
    WriteFile(Payload("Settings/BlackAndWhite/Neutral.f1s"), "neutral");
    WriteFile(Payload("Settings/Styles.txt"), "QWidget {}");
    WriteFile(Payload("Manual/Product Manual.pdf"), "%PDF-1.4 manual");
}

// Made on first use and then kept, so later calls return the same controller.
SetupController& InstallerFixture::Controller() {
    if (!controller) {
        controller = std::make_unique<SetupController>(settings, runner, files, prompts);
    }
    return *controller;
}

// The click is all it takes, because ScriptedPrompts agrees when no answer is queued.
void InstallerFixture::AgreeAndInstall() {
    Controller().forwardButton()->click();
}

// Uses lstat, so a link is described itself and not what it points to. If the call fails, the test
// is marked as failed and a zeroed status is returned.
struct stat LinkStatus(QString const& path) {
    struct stat status {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// chmod ignores the umask, unlike the making of a folder, so bits such as 01777 arrive exactly as
// given.
void Mode(QString const& path, mode_t mode) {
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString();
}

// Runs the helper directly, without pkexec. An inherited PKEXEC_UID is removed first, so with no
// user given the helper finds none. Returns the exit code, or -1 if the helper crashed or had to
// be killed, so that is not taken for success.
int RunHelperFor(std::optional<uid_t> user, QStringList const& arguments, QString* error) {
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("PKEXEC_UID"));
    if (user) environment.insert(QStringLiteral("PKEXEC_UID"), QString::number(*user));
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(VELMO_INSTALL_HELPER), arguments);
    // A generous limit: a helper that never ends fails the test, not the run.
    if (!helper.waitForFinished(120000)) {
        ADD_FAILURE() << "the helper did not end";
        helper.kill();
        helper.waitForFinished(-1);
    }
    if (error) *error = QString::fromLocal8Bit(helper.readAllStandardError());
    return helper.exitStatus() == QProcess::NormalExit ? helper.exitCode() : -1;
}

namespace {

// Whether every account may pass through each folder from the root down to
// `path`, and into it.
bool EveryAccountMayEnter(QString const& path) {
    // Links are resolved first, so the folders checked are the real ones. For /var/tmp, if no
    // links are involved, that is /var/tmp, /var and then "/", each of which needs the execute bit
    // for others.
    QString at = QFileInfo(path).canonicalFilePath();
    if (at.isEmpty()) return false;
    for (;;) {
        struct stat status {};
        if (stat(QFile::encodeName(at).constData(), &status) != 0 || !S_ISDIR(status.st_mode) ||
            !(status.st_mode & S_IXOTH)) {
            return false;
        }
        if (at == QLatin1String("/")) return true;
        at = QFileInfo(at).path();
    }
}

// The test's own temporary folder comes first, then the usual ones. An empty result makes SetUp()
// skip the test.
QString EnterableTemporaryFolder() {
    for (QString const& folder :
         {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        if (EveryAccountMayEnter(folder)) return folder;
    }
    return {};
}

}  // namespace

// The folder's path is built from enterable, which must therefore stay declared before it.
// QTemporaryDir makes its folder for the owner alone, so 0755 is needed to let other accounts in.
SafeInstallHelper::SafeInstallHelper()
    : enterable(EnterableTemporaryFolder()),
      folder((enterable.isEmpty() ? QDir::tempPath() : enterable) +
             QStringLiteral("/velmo-helper-XXXXXX")) {
    if (folder.isValid()) Mode(folder.path(), 0755);
}

// These checks stand here because a skip or fatal failure in SetUp() keeps the test body from
// running.
void SafeInstallHelper::SetUp() {
    if (enterable.isEmpty()) {
        GTEST_SKIP() << "no temporary folder every account may enter: the test's and the "
                        "machine's are closed to other accounts";
    }
    ASSERT_TRUE(folder.isValid()) << folder.errorString().toStdString();
}

// mkpath also succeeds for a folder that exists, so "shared" and later "shared/theirs" can both be
// asked for.
QString SafeInstallHelper::Folder(QString const& name) const {
    QString const path = folder.path() + '/' + name;
    EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
    return path;
}

}  // namespace installer::test

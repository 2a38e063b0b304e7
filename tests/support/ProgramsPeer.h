#pragma once

#include <signal.h>
#include <sys/statvfs.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstddef>

#include "support/WaitUntil.h"

namespace velmo::test {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// Another program beside the test's own (peer/ProgramsPeer.cpp, its path
// given the test program as PROGRAMS_PEER), holding what its arguments say
// from "ready" on.
class Peer {
public:
    explicit Peer(QStringList const& arguments) {
        process.start(QStringLiteral(PROGRAMS_PEER), arguments);
    }
    ~Peer() {
        Continue();
        process.closeWriteChannel();
        if (!process.waitForFinished(kPatience)) process.kill();
        process.waitForFinished(kPatience);
    }
    Peer(Peer const&) = delete;
    Peer& operator=(Peer const&) = delete;

    // Whether it said `words` (or ended first).
    bool Said(char const* words) {
        WaitUntil([&] {
            told += process.readAllStandardOutput();
            return told.contains(words) || process.state() == QProcess::NotRunning;
        });
        told += process.readAllStandardOutput();
        return told.contains(words);
    }
    bool Ready() { return Said("ready\n"); }
    bool Release() {
        process.write("release\n");
        return Said("released\n");
    }
    void Kill() {
        process.kill();
        process.waitForFinished(kPatience);
    }
    // Stops it as Ctrl-Z or a debugger would, and lets it go on.
    void Stop() { ::kill(pid_t(Pid()), SIGSTOP); }
    void Continue() {
        if (Pid() > 0) ::kill(pid_t(Pid()), SIGCONT);
    }
    qint64 Pid() const { return process.processId(); }
    QByteArray const& Told() const { return told; }

private:
    QProcess process;
    QByteArray told;
};

// The bytes a disc has free to the user, as another program reads them.
inline qint64 FreeOn(QString const& folder) {
    struct statvfs disc {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disc) != 0) return -1;
    return qint64(disc.f_bavail) * qint64(disc.f_frsize);
}

}  // namespace velmo::test

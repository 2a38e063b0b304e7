#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "support/WaitUntil.h"

namespace velmo::test {

inline constexpr std::size_t kMiB = std::size_t{1} << 20;

// A program the test starts, its input and output through pipes. Forked
// and run rather than started through QProcess, which on Linux starts it
// sharing the test's memory until it runs (vfork): the thread checker's
// state of the starting thread is then the child's too, and what the child
// does before it runs leaves that thread's locks unseen from then on.
class Spawned {
public:
    explicit Spawned(std::vector<std::string> arguments) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;
        for (std::string& each : arguments) argv.push_back(each.data());
        argv.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        input = in[1];
        output = out[0];
        ::fcntl(output, F_SETFL, O_NONBLOCK);
        if (pid < 0) Close();
    }
    ~Spawned() {
        Continue();
        if (input >= 0) ::close(input);
        input = -1;
        if (!WaitUntil([&] { return Ended(); })) Kill();
        Close();
    }
    Spawned(Spawned const&) = delete;
    Spawned& operator=(Spawned const&) = delete;

    // Whether it said `words` (or ended first).
    bool Said(char const* words) {
        WaitUntil([&] {
            Read();
            return told.contains(words) || Ended();
        });
        Read();
        return told.contains(words);
    }
    bool Tell(char const* line) {
        std::size_t const length = std::strlen(line);
        return input >= 0 && ::write(input, line, length) == ssize_t(length);
    }
    void Kill() {
        if (pid <= 0 || reaped) return;
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        reaped = true;
    }
    // Stops it as Ctrl-Z or a debugger would, and lets it go on.
    void Stop() {
        if (pid > 0 && !reaped) ::kill(pid, SIGSTOP);
    }
    void Continue() {
        if (pid > 0 && !reaped) ::kill(pid, SIGCONT);
    }
    qint64 Pid() const { return pid; }
    QByteArray const& Told() const { return told; }

private:
    bool Ended() {
        if (pid <= 0 || reaped) return true;
        int status = 0;
        reaped = ::waitpid(pid, &status, WNOHANG) == pid;
        return reaped;
    }
    void Read() {
        char buffer[4096];
        ssize_t got = 0;
        while (output >= 0 && (got = ::read(output, buffer, sizeof buffer)) > 0)
            told.append(buffer, got);
    }
    void Close() {
        if (input >= 0) ::close(input);
        if (output >= 0) ::close(output);
        input = output = -1;
    }

    pid_t pid = -1;
    bool reaped = false;
    int input = -1;
    int output = -1;
    QByteArray told;
};

// Another program beside the test's own (peer/ProgramsPeer.cpp, its path
// given the test program as PROGRAMS_PEER), holding what its arguments say
// from "ready" on.
class Peer {
public:
    explicit Peer(QStringList const& arguments) : process(Arguments(arguments)) {}

    // Whether it said `words` (or ended first).
    bool Said(char const* words) { return process.Said(words); }
    bool Ready() { return Said("ready\n"); }
    bool Release() { return process.Tell("release\n") && Said("released\n"); }
    void Kill() { process.Kill(); }
    // Stops it as Ctrl-Z or a debugger would, and lets it go on.
    void Stop() { process.Stop(); }
    void Continue() { process.Continue(); }
    qint64 Pid() const { return process.Pid(); }
    QByteArray const& Told() const { return process.Told(); }

private:
    static std::vector<std::string> Arguments(QStringList const& arguments) {
        std::vector<std::string> all{PROGRAMS_PEER};
        for (QString const& each : arguments) all.push_back(each.toStdString());
        return all;
    }

    Spawned process;
};

// The bytes a disc has free to the user, as another program reads them.
inline qint64 FreeOn(QString const& folder) {
    struct statvfs disc {};
    if (::statvfs(QFile::encodeName(folder).constData(), &disc) != 0) return -1;
    return qint64(disc.f_bavail) * qint64(disc.f_frsize);
}

}  // namespace velmo::test

#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "imaging/Executor.h"

namespace velmo::test {

// The files of a folder opened since the last look, by name, whoever opened
// them (this process too); folders opened (listed) are not counted.
class OpenedFiles {
public:
    explicit OpenedFiles(QString const& folder) : watch(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (watch >= 0) inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~OpenedFiles() {
        if (watch >= 0) close(watch);
    }
    OpenedFiles(OpenedFiles const&) = delete;
    OpenedFiles& operator=(OpenedFiles const&) = delete;

    bool Watching() const { return watch >= 0; }

    // Read without waiting: what was opened before the call is there.
    QStringList Since() {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
            for (char const* at = buffer; at < buffer + got;) {
                auto const* event = reinterpret_cast<inotify_event const*>(at);
                if (event->len > 0 && !(event->mask & IN_ISDIR)) {
                    names << QFile::decodeName(event->name);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int watch;
};

// The files this process holds open in folder, whether they have a name
// there or not.
inline int FilesOpenIn(QString const& folder) {
    int open = 0;
    std::error_code error;
    for (auto const& link : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::string const target = std::filesystem::read_symlink(link.path(), error).string();
        open += QString::fromStdString(target).startsWith(folder + "/");
    }
    return open;
}

// Every thread of the executor's pool held until Release (or the guard goes),
// so that jobs started meanwhile wait: what the calling thread does alone is
// seen apart from what they do.
class HeldPool {
public:
    HeldPool() {
        int const threads = Executor::Pool().maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            Executor::Pool().start([this] {
                std::unique_lock held(lock);
                ++holding;
                changed.notify_all();
                changed.wait(held, [this] { return released; });
                --holding;
                changed.notify_all();
            });
        }
        std::unique_lock held(lock);
        changed.wait(held, [&] { return holding == threads; });
    }
    ~HeldPool() {
        Release();
        std::unique_lock held(lock);
        changed.wait(held, [this] { return holding == 0; });
    }
    HeldPool(HeldPool const&) = delete;
    HeldPool& operator=(HeldPool const&) = delete;

    void Release() {
        std::lock_guard const held(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int holding = 0;
    bool released = false;
};

}  // namespace velmo::test

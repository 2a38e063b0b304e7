#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>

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

}  // namespace velmo::test

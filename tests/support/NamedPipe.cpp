#include "support/NamedPipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace velmo::test {

namespace {

// How often, and how many times, a waiting reader is offered a writer.
constexpr std::chrono::milliseconds kReleaseInterval(100);
constexpr int kReleaseTries = 600;

}  // namespace

NamedPipe::NamedPipe(QString const& name) : path(folder.filePath(name)) {
    made = folder.isValid() && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool NamedPipe::ReturnsUnaided(std::function<void()> const& call, int milliseconds) const {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool released = false;
    QByteArray const name = QFile::encodeName(path);
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (finished.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return done; }))
            return;
        released = true;
        // A writer that comes and goes wakes a reader waiting in open, which
        // then reads the end of the file; it fails to open while no reader waits.
        for (int i = 0; i < kReleaseTries && !done; ++i) {
            lock.unlock();
            int const writer = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
            lock.lock();
            finished.wait_for(lock, kReleaseInterval, [&] { return done; });
        }
    });
    auto const finish = [&] {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        watchdog.join();
    };
    try {
        call();
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return !released;
}

}  // namespace velmo::test

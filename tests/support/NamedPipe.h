#pragma once

#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "support/WaitUntil.h"

namespace velmo::test {

// A named pipe that nobody writes to, in a temporary folder of its own:
// opening it for reading, and reading it, wait for ever.
class NamedPipe {
public:
    explicit NamedPipe(QString const& name = QStringLiteral("pipe"));

    bool IsValid() const { return made; }
    QString const& Path() const { return path; }
    // A path in the pipe's folder, for links to it.
    QString FilePath(QString const& name) const { return folder.filePath(name); }

    // Runs call on this thread. Should it still be waiting after milliseconds,
    // the pipe is opened for writing and closed again, which lets a reader
    // waiting on it go on, so that such a reader fails its test instead of
    // hanging it. True when the call returned in time by itself.
    bool ReturnsUnaided(std::function<void()> const& call, int milliseconds = kPatience) const;

private:
    QTemporaryDir folder;
    QString path;
    bool made = false;
};

}  // namespace velmo::test

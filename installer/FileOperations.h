#pragma once

#include <QString>

namespace installer {

// The installer's file operations with the user's own rights. Each answers
// whether it worked; a failure makes the installer try again with
// administrator rights. Virtual so that tests can make them fail.
class FileOperations {
public:
    virtual ~FileOperations() = default;
    // Makes one folder (its parent must exist) readable by all, writable by
    // its owner only.
    virtual bool MakeFolder(QString const& path);
    // Removes a file, link or folder tree; links are removed, never followed.
    virtual bool Remove(QString const& path);
    // Copies a file or folder tree to a destination that does not exist,
    // keeping modification dates; the copies get plain modes (folders and
    // programs 0755, other files 0644) whatever the source's are. Symbolic
    // links in the source are not copied: the copy fails instead.
    virtual bool Copy(QString const& source, QString const& destination);
};

}  // namespace installer

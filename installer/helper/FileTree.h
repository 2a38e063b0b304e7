#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Making, removing and copying installed entries without ever following a
// symbolic link, shared by the installer (with the user's rights) and its
// helper (with administrator rights). What is made belongs to the account
// that runs the code and carries only the plain modes below, whatever the
// payload holds. Each operation answers an empty text on success, else what
// went wrong.
namespace installer::tree {

// Folders 0755; files 0755 when the source has an execute bit, else 0644.
// Never set-user-id, set-group-id, sticky, nor writable by group or others.
mode_t InstalledMode(mode_t sourceMode);

// An open file or folder, closed when dropped.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : fd(other.Release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(Descriptor const&) = delete;
    Descriptor& operator=(Descriptor const&) = delete;
    ~Descriptor();

    int Fd() const { return fd; }
    bool IsOpen() const { return fd >= 0; }
    int Release();

private:
    int fd = -1;
};

// Whether path is absolute, not "/" and has no empty, "." or ".." step.
bool IsPlainAbsolute(std::string const& path);

// Opens the folder that holds path, as the path names it, and answers the
// last component in name.
std::string OpenParent(std::string const& path, Descriptor& parent, std::string& name);

// Opens the folder that holds path, which must lie strictly inside root:
// root is opened as named, every step below it without following a link.
std::string OpenParentBelow(std::string const& root, std::string const& path, Descriptor& parent,
                            std::string& name);

// Makes one folder; an existing folder (not a link) is left as it is.
std::string MakeFolderAt(Descriptor const& parent, std::string const& name);

// Removes a file, link or folder tree; links are removed, never followed. A
// missing entry counts as removed.
std::string RemoveAt(Descriptor const& parent, std::string const& name);

// The account whose rights a copy reads its source with.
struct Reader {
    uid_t uid;
    gid_t gid;
};

// Copies a file or folder tree to a name that must not exist yet, keeping
// modification dates. A link or any other special entry in the source fails
// the copy, and a failed copy leaves nothing behind. With a reader, the
// source is read with that account's rights (its groups are the process's),
// and only the copy is made with the process's own.
std::string CopyTo(std::string const& source, Descriptor const& parent, std::string const& name,
                   Reader const* reader = nullptr);

// The first folder, from root up to "/" (as named and as resolved), that an
// account outside owners owns or that group or others may write to without
// its sticky bit, or the first link on the way that such an account owns;
// empty when there is none. Missing folders are passed over.
std::string UnsafeFolderAbove(std::string const& root, std::vector<uid_t> const& owners);

}  // namespace installer::tree

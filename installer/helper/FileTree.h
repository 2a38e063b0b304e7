#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Reaching target roots, and making, removing and copying installed entries
// below them without ever following a symbolic link, shared by the installer (with the user's
// rights) and its helper (with administrator rights). What is made belongs to the account that runs
// the code and carries only the plain modes below, whatever the payload holds. Each operation
// answers an empty text on success, else what went wrong.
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

// A target root as WalkToRoot reached it.
struct RootWalk {
    Descriptor folder;   // the root, open, when it was reached
    std::string unsafe;  // the entry on the way others could change, if that stopped the walk
    std::string error;   // why the root was not reached; empty when it was
};

// Opens root, a plain absolute path, from "/" one step at a time, never
// through a link, and checks each folder on the way as opened: an account
// outside owners must not own it, and group and others may write to it only
// when its sticky bit is set; to the root itself, not even then. A link on
// the way is followed only when such an account owns it, since then no one
// else can change it. With make, a missing folder is made on the way and
// checked as opened in turn (this account's, mode 0755). Whatever is done
// below root afterwards starts from the open folder, never from the name.
RootWalk WalkToRoot(std::string const& root, std::vector<uid_t> const& owners, bool make);

// Opens the folder that holds path, which must lie strictly inside root,
// from the open root, every step below it without following a link.
std::string OpenParentBelow(Descriptor const& rootFolder, std::string const& root,
                            std::string const& path, Descriptor& parent, std::string& name);

// Makes one folder; an existing folder (not a link) is left as it is.
std::string MakeFolderAt(Descriptor const& parent, std::string const& name);

// Removes a file, link or folder tree; links are removed, never followed. A
// missing entry counts as removed.
std::string RemoveAt(Descriptor const& parent, std::string const& name);

// The rights a copy reads its source with: an account's (its groups being
// the process's), or, for a process with root's rights, which could read
// anything, only what every account may read: each entry its owner, its
// group, others and every account or group its access control list names may
// read (and enter, for a folder), in a folder all of them may enter.
struct Reader {
    static Reader Account(uid_t uid, gid_t gid) { return {uid, gid, false}; }
    static Reader Everyone() { return {0, 0, true}; }

    uid_t uid;
    gid_t gid;
    bool everyone;
};

// Copies a file or folder tree to a name that must not exist yet, keeping
// modification dates. A link or any other special entry in the source fails
// the copy, and a failed copy leaves nothing behind. With a reader, the
// source is read as the reader allows, and only the copy is made with the
// process's own rights.
std::string CopyTo(std::string const& source, Descriptor const& parent, std::string const& name,
                   Reader const* reader = nullptr);

}  // namespace installer::tree

#include "FileTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace installer::tree {

namespace {

constexpr mode_t kExecuteBits = S_IXUSR | S_IXGRP | S_IXOTH;

std::string Failure(std::string const& what, std::string const& name) {
    return what + " " + name + ": " + std::strerror(errno);
}

// What every made entry gets before it is handed over: this account as owner
// (dropping a group inherited from the folder above), the plain mode and the
// source's dates.
std::string Settle(int fd, mode_t mode, struct stat const* source, std::string const& name) {
    if (fchown(fd, geteuid(), getegid()) != 0) return Failure("Cannot set the owner of", name);
    if (fchmod(fd, mode) != 0) return Failure("Cannot set the mode of", name);
    if (source) {
        timespec const times[2] = {source->st_atim, source->st_mtim};
        if (futimens(fd, times) != 0) return Failure("Cannot set the dates of", name);
    }
    return {};
}

// Holds the reader's rights for file access while it lives; nothing when no
// reader is given. Only the file access rights change, so what is made in
// between is still made with the process's own.
class ReadingAs {
public:
    explicit ReadingAs(Reader const* reader) : reader(reader) {
        if (!reader) return;
        // The group first, while the rights to change it are still held.
        setfsgid(reader->gid);
        setfsuid(reader->uid);
    }
    ReadingAs(ReadingAs const&) = delete;
    ReadingAs& operator=(ReadingAs const&) = delete;
    ~ReadingAs() {
        if (!reader) return;
        setfsuid(geteuid());
        setfsgid(getegid());
    }

    // Whether the reader's rights are the ones in force; the calls above
    // answer no failure, so the rights are read back.
    bool Holds() const {
        return !reader || (setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(reader->uid) &&
                           setfsgid(static_cast<gid_t>(-1)) == static_cast<int>(reader->gid));
    }

private:
    Reader const* reader;
};

// A source entry opened without following a link; only plain files and
// folders are opened at all (a device is never touched), and the type is read
// again from the open entry, so a swap in between is caught.
int OpenSource(int folder, std::string const& name, struct stat& status, Reader const* reader) {
    ReadingAs const reading(reader);
    if (!reading.Holds()) {
        errno = EPERM;
        return -1;
    }
    struct stat named {};
    if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    bool const plain = S_ISREG(named.st_mode) || S_ISDIR(named.st_mode);
    int const fd =
        plain ? openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0) {
        if (!plain) errno = EINVAL;
        return -1;
    }
    if (fstat(fd, &status) != 0 || status.st_dev != named.st_dev || status.st_ino != named.st_ino) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::string WriteAll(int from, int to, std::string const& name) {
    char buffer[1 << 16];
    for (;;) {
        ssize_t const got = read(from, buffer, sizeof buffer);
        if (got == 0) return {};
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failure("Cannot read", name);
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t const put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) return Failure("Cannot write", name);
            done += put;
        }
    }
}

// Calls visit with every entry name of an open folder but "." and "..".
template <typename Visit>
std::string ForEachEntry(int folder, std::string const& name, Visit visit) {
    int const listed = dup(folder);
    DIR* const listing = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0) close(listed);
        return Failure("Cannot list", name);
    }
    std::string error;
    errno = 0;
    while (dirent const* const entry = readdir(listing)) {
        std::string const child = entry->d_name;
        if (child == "." || child == "..") continue;
        error = visit(child);
        if (!error.empty()) break;
        errno = 0;
    }
    if (error.empty() && errno != 0) error = Failure("Cannot list", name);
    closedir(listing);
    return error;
}

std::string CopyEntry(int sourceFolder, std::string const& sourceName, int parent,
                      std::string const& name, bool& created, Reader const* reader);

std::string CopyFile(int source, struct stat const& status, int parent, std::string const& name,
                     bool& created) {
    Descriptor const made(openat(parent, name.c_str(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                 S_IRUSR | S_IWUSR));
    if (!made.IsOpen()) return Failure("Cannot create", name);
    created = true;
    std::string error = WriteAll(source, made.Fd(), name);
    if (error.empty()) error = Settle(made.Fd(), InstalledMode(status.st_mode), &status, name);
    return error;
}

std::string CopyFolder(int source, struct stat const& status, int parent, std::string const& name,
                       bool& created, Reader const* reader) {
    if (mkdirat(parent, name.c_str(), S_IRWXU) != 0) return Failure("Cannot create", name);
    created = true;
    Descriptor const made(
        openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.IsOpen()) return Failure("Cannot open", name);
    std::string error = ForEachEntry(source, name, [&](std::string const& child) {
        bool childCreated = false;
        return CopyEntry(source, child, made.Fd(), child, childCreated, reader);
    });
    // Dates last: filling the folder changes its own.
    if (error.empty()) error = Settle(made.Fd(), InstalledMode(status.st_mode), &status, name);
    return error;
}

std::string CopyEntry(int sourceFolder, std::string const& sourceName, int parent,
                      std::string const& name, bool& created, Reader const* reader) {
    struct stat status {};
    Descriptor const source(OpenSource(sourceFolder, sourceName, status, reader));
    if (!source.IsOpen()) {
        return Failure("Cannot open (only plain files and folders are installed)", sourceName);
    }
    if (S_ISDIR(status.st_mode)) {
        return CopyFolder(source.Fd(), status, parent, name, created, reader);
    }
    return CopyFile(source.Fd(), status, parent, name, created);
}

bool Unsafe(struct stat const& status, std::vector<uid_t> const& owners) {
    bool const trusted = std::find(owners.begin(), owners.end(), status.st_uid) != owners.end();
    // A link's own mode means nothing: its owner can always point it elsewhere.
    if (S_ISLNK(status.st_mode)) return !trusted;
    bool const othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !trusted || (othersWrite && !(status.st_mode & S_ISVTX));
}

// Checks path and every folder above it, each as named: a link by its own
// owner, what it leads to by the resolved pass.
std::string UnsafeOnTheWay(std::string path, std::vector<uid_t> const& owners) {
    for (;;) {
        struct stat status {};
        if (lstat(path.c_str(), &status) == 0 && Unsafe(status, owners)) return path;
        std::string::size_type const slash = path.find_last_of('/');
        if (path == "/" || slash == std::string::npos) return {};
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
}

}  // namespace

mode_t InstalledMode(mode_t sourceMode) {
    mode_t constexpr kReadable = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    return S_ISDIR(sourceMode) || (sourceMode & kExecuteBits) ? kReadable | kExecuteBits
                                                              : kReadable;
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd >= 0) close(fd);
        fd = other.Release();
    }
    return *this;
}

Descriptor::~Descriptor() {
    if (fd >= 0) close(fd);
}

int Descriptor::Release() {
    return std::exchange(fd, -1);
}

bool IsPlainAbsolute(std::string const& path) {
    if (path.size() < 2 || path.front() != '/' || path.back() == '/') return false;
    for (std::string::size_type start = 1; start < path.size();) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string const step = path.substr(start, end - start);
        if (step.empty() || step == "." || step == "..") return false;
        start = end + 1;
    }
    return true;
}

std::string OpenParent(std::string const& path, Descriptor& parent, std::string& name) {
    std::string::size_type const slash = path.find_last_of('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string const folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (name.empty() || name == "." || name == "..") {
        errno = EINVAL;
        return Failure("Not a name of an entry:", path);
    }
    parent = Descriptor(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return parent.IsOpen() ? std::string() : Failure("Cannot open", folder);
}

std::string OpenParentBelow(std::string const& root, std::string const& path, Descriptor& parent,
                            std::string& name) {
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/') {
        errno = EINVAL;
        return Failure("Not inside " + root + ":", path);
    }
    Descriptor current(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.IsOpen()) return Failure("Cannot open", root);
    std::string rest = path.substr(root.size() + 1);
    for (;;) {
        std::string::size_type const slash = rest.find('/');
        std::string const step = rest.substr(0, slash);
        if (step.empty() || step == "." || step == "..") {
            errno = EINVAL;
            return Failure("Not a plain path:", path);
        }
        if (slash == std::string::npos) {
            name = step;
            parent = std::move(current);
            return {};
        }
        current = Descriptor(
            openat(current.Fd(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!current.IsOpen()) return Failure("Cannot open (links are not followed)", step);
        rest = rest.substr(slash + 1);
    }
}

std::string MakeFolderAt(Descriptor const& parent, std::string const& name) {
    if (mkdirat(parent.Fd(), name.c_str(), S_IRWXU) != 0) {
        struct stat status {};
        bool const folder = errno == EEXIST &&
                            fstatat(parent.Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(status.st_mode);
        return folder ? std::string() : Failure("Cannot make the folder", name);
    }
    Descriptor const made(
        openat(parent.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!made.IsOpen()) return Failure("Cannot open", name);
    return Settle(made.Fd(), InstalledMode(S_IFDIR), nullptr, name);
}

std::string RemoveAt(Descriptor const& parent, std::string const& name) {
    struct stat status {};
    if (fstatat(parent.Fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? std::string() : Failure("Cannot look at", name);
    }
    if (S_ISDIR(status.st_mode)) {
        Descriptor const folder(
            openat(parent.Fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!folder.IsOpen()) return Failure("Cannot open", name);
        std::string const error = ForEachEntry(
            folder.Fd(), name, [&](std::string const& child) { return RemoveAt(folder, child); });
        if (!error.empty()) return error;
    }
    int const flags = S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0;
    if (unlinkat(parent.Fd(), name.c_str(), flags) != 0 && errno != ENOENT) {
        return Failure("Cannot remove", name);
    }
    return {};
}

std::string CopyTo(std::string const& source, Descriptor const& parent, std::string const& name,
                   Reader const* reader) {
    Descriptor sourceParent;
    std::string sourceName;
    std::string error;
    {
        ReadingAs const reading(reader);
        errno = EPERM;
        error = reading.Holds() ? OpenParent(source, sourceParent, sourceName)
                                : Failure("Cannot read with the asking account's rights", source);
    }
    bool created = false;
    if (error.empty()) {
        error = CopyEntry(sourceParent.Fd(), sourceName, parent.Fd(), name, created, reader);
    }
    // What was there before is never removed, only what this copy made.
    if (!error.empty() && created) RemoveAt(parent, name);
    return error;
}

std::string UnsafeFolderAbove(std::string const& root, std::vector<uid_t> const& owners) {
    std::string unsafe = UnsafeOnTheWay(root, owners);
    if (!unsafe.empty()) return unsafe;
    // A link on the way is safe only when the folders it leads to are.
    if (char* const resolved = realpath(root.c_str(), nullptr)) {
        unsafe = UnsafeOnTheWay(resolved, owners);
        std::free(resolved);
    }
    return unsafe;
}

}  // namespace installer::tree

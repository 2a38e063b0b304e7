#include "FileTree.h"

#include <acl/libacl.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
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

// Holds an account reader's rights for file access while it lives; nothing
// for any other reader. Only the file access rights change, so what is made
// in between is still made with the process's own.
class ReadingAs {
public:
    explicit ReadingAs(Reader const* reader)
        : account(reader && !reader->everyone ? reader : nullptr) {
        if (!account) return;
        // The group first, while the rights to change it are still held.
        setfsgid(account->gid);
        setfsuid(account->uid);
    }
    ReadingAs(ReadingAs const&) = delete;
    ReadingAs& operator=(ReadingAs const&) = delete;
    ~ReadingAs() {
        if (!account) return;
        setfsuid(geteuid());
        setfsgid(getegid());
    }

    // Whether the account's rights are the ones in force; the calls above
    // answer no failure, so the rights are read back.
    bool Holds() const {
        return !account || (setfsuid(static_cast<uid_t>(-1)) == static_cast<int>(account->uid) &&
                            setfsgid(static_cast<gid_t>(-1)) == static_cast<int>(account->gid));
    }

private:
    Reader const* account;
};

// The rights of one class of accounts, as the mode's other bits spell them.
constexpr mode_t kRead = S_IROTH;
constexpr mode_t kEnter = S_IXOTH;

// Whether every entry of an access control list grants the rights. The mask
// is left out: it limits the named accounts and groups and the owning group,
// and it is what the mode's group bits show.
bool ListGrants(acl_t list, mode_t rights) {
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(list, which, &entry) == 1;
         which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_permset_t granted = nullptr;
        if (acl_get_tag_type(entry, &tag) != 0 || acl_get_permset(entry, &granted) != 0) {
            return false;
        }
        if (tag == ACL_MASK) continue;
        if (((rights & kRead) && acl_get_perm(granted, ACL_READ) != 1) ||
            ((rights & kEnter) && acl_get_perm(granted, ACL_EXECUTE) != 1)) {
            return false;
        }
    }
    return true;
}

// Whether every account has the rights on an open entry: its owner, its
// group and everyone else by the mode, and every account and group that
// its access control list names. A group member whom only the group's bits
// or a named entry shut out could not read what a copy would hand to all.
bool EveryAccountMay(int fd, mode_t mode, mode_t rights) {
    for (int const shift : {6, 3, 0}) {
        if (((mode >> shift) & rights) != rights) return false;
    }
    acl_t const list = acl_get_fd(fd);
    // Without lists on its file system the mode is all there is.
    if (!list) return errno == ENOTSUP || errno == EOPNOTSUPP;
    bool const grants = ListGrants(list, rights);
    acl_free(list);
    return grants;
}

// Whether a reader for everyone may take an open entry: every account may
// read it, and enter it when it is a folder.
bool OpenToEveryone(Reader const* reader, int fd, mode_t mode) {
    return !reader || !reader->everyone ||
           EveryAccountMay(fd, mode, S_ISDIR(mode) ? kRead | kEnter : kRead);
}

std::string NotForEveryone(std::string const& name) {
    return name +
           " is not readable by every account: started with root's own rights, the helper "
           "installs only what every account may read";
}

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
    if (!OpenToEveryone(reader, fd, status.st_mode)) {
        close(fd);
        errno = EACCES;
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
        if (errno == EACCES && reader && reader->everyone) return NotForEveryone(sourceName);
        return Failure("Cannot open (only plain files and folders are installed)", sourceName);
    }
    if (S_ISDIR(status.st_mode)) {
        return CopyFolder(source.Fd(), status, parent, name, created, reader);
    }
    return CopyFile(source.Fd(), status, parent, name, created);
}

// Steps of the walk are opened only as handles to look at and to work below
// (a folder one may enter but not list will do), never through a link.
constexpr int kWalkStep = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Links followed and entries found changed under the walk; more end it.
constexpr int kMostTurns = 40;

bool Trusted(struct stat const& status, std::vector<uid_t> const& owners) {
    return std::find(owners.begin(), owners.end(), status.st_uid) != owners.end();
}

// Whether no account outside owners can change what the folder holds.
bool SafeFolder(struct stat const& status, std::vector<uid_t> const& owners) {
    bool const othersWrite = (status.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return Trusted(status, owners) && (!othersWrite || (status.st_mode & S_ISVTX));
}

std::vector<std::string> Steps(std::string const& path) {
    std::vector<std::string> steps;
    for (std::string::size_type start = 0; start < path.size();) {
        std::string::size_type end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) steps.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return steps;
}

// What a link opened as itself holds.
bool ReadLink(int link, std::string& target) {
    char buffer[PATH_MAX];
    ssize_t const length = readlinkat(link, "", buffer, sizeof buffer);
    if (length < 0) return false;
    if (static_cast<size_t>(length) == sizeof buffer) {
        errno = ENAMETOOLONG;
        return false;
    }
    target.assign(buffer, static_cast<size_t>(length));
    return true;
}

// Checks a folder the walk opened; answers what is wrong with it.
std::string CheckFolder(int folder, std::string const& named, std::vector<uid_t> const& owners,
                        std::string& unsafe) {
    struct stat status {};
    if (fstat(folder, &status) != 0) return Failure("Cannot look at", named);
    if (SafeFolder(status, owners)) return {};
    unsafe = named;
    return "Others can change the folder " + named;
}

// Looks at what a step names where no folder opened: a link an owner holds
// is replaced in steps by the steps it holds (fromTop when they start at
// "/"); an entry that changed in between leaves steps as they are, to be
// tried again. Answers what ends the walk.
std::string FollowLink(int folder, std::string const& named, std::vector<uid_t> const& owners,
                       std::deque<std::string>& steps, bool& fromTop, std::string& unsafe) {
    Descriptor const entry(openat(folder, steps.front().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!entry.IsOpen() && errno == ENOENT) return {};
    if (!entry.IsOpen() || fstat(entry.Fd(), &status) != 0) return Failure("Cannot open", named);
    if (S_ISDIR(status.st_mode)) return {};
    if (!S_ISLNK(status.st_mode)) {
        errno = ENOTDIR;
        return Failure("Cannot open", named);
    }
    // In a folder that passed, only its owner can change a link.
    if (!Trusted(status, owners)) {
        unsafe = named;
        return "Others can change the link " + named;
    }
    std::string target;
    if (!ReadLink(entry.Fd(), target)) return Failure("Cannot read the link", named);
    steps.pop_front();
    std::vector<std::string> const inside = Steps(target);
    steps.insert(steps.begin(), inside.begin(), inside.end());
    fromTop = !target.empty() && target.front() == '/';
    return {};
}

// The walk of WalkToRoot. `at` names the open folder with every link on the
// way resolved ("" for "/"): a relative link and ".." go on from there.
std::string Walk(std::string const& root, std::vector<uid_t> const& owners, bool make,
                 Descriptor& folder, std::string& unsafe) {
    std::deque<std::string> steps;
    for (std::string& step : Steps(root)) steps.push_back(std::move(step));
    std::string at;
    bool fromTop = true;
    int turns = 0;
    for (;;) {
        std::string error;
        if (fromTop) {
            folder = Descriptor(open("/", kWalkStep));
            if (!folder.IsOpen()) return Failure("Cannot open", "/");
            error = CheckFolder(folder.Fd(), "/", owners, unsafe);
            if (!error.empty()) return error;
            at.clear();
            fromTop = false;
        }
        if (steps.empty()) return {};
        std::string const step = steps.front();
        if (step == ".") {
            steps.pop_front();
            continue;
        }
        std::string const named = at + "/" + step;
        bool made = false;
        Descriptor next(openat(folder.Fd(), step.c_str(), kWalkStep));
        if (!next.IsOpen() && errno == ENOENT && make && step != "..") {
            if (mkdirat(folder.Fd(), step.c_str(), S_IRWXU) == 0) {
                made = true;
                // The folder it is in passed: no one else can have put
                // anything in its place since.
                next = Descriptor(openat(folder.Fd(), step.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            } else if (errno != EEXIST) {
                return Failure("Cannot make the folder", named);
            }
        }
        if (!next.IsOpen()) {
            // A link, something else, or an entry that changed in between.
            if (errno != ENOTDIR && errno != ELOOP && errno != EEXIST) {
                return Failure("Cannot open", named);
            }
            if (++turns > kMostTurns) {
                errno = ELOOP;
                return Failure("Cannot reach", root);
            }
            error = FollowLink(folder.Fd(), named, owners, steps, fromTop, unsafe);
            if (!error.empty()) return error;
            continue;
        }
        error = CheckFolder(next.Fd(), named, owners, unsafe);
        if (error.empty() && made)
            error = Settle(next.Fd(), InstalledMode(S_IFDIR), nullptr, named);
        if (!error.empty()) return error;
        if (step == "..") {
            std::string::size_type const slash = at.find_last_of('/');
            at = slash == std::string::npos ? std::string() : at.substr(0, slash);
        } else {
            at = named;
        }
        folder = std::move(next);
        steps.pop_front();
    }
}

// On the way, a folder others may write to is safe when it is sticky, as no
// one can then move what is not theirs. The root is not: what is installed
// is made below it by name, and another account could make that name first.
std::string CheckRoot(int folder, std::string const& root, std::string& unsafe) {
    struct stat status {};
    if (fstat(folder, &status) != 0) return Failure("Cannot look at", root);
    if (!(status.st_mode & (S_IWGRP | S_IWOTH))) return {};
    unsafe = root;
    return "Others can write into the folder " + root;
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

std::string OpenParentBelow(Descriptor const& rootFolder, std::string const& root,
                            std::string const& path, Descriptor& parent, std::string& name) {
    if (root.empty() || path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 ||
        path[root.size()] != '/') {
        errno = EINVAL;
        return Failure("Not inside " + root + ":", path);
    }
    Descriptor current(fcntl(rootFolder.Fd(), F_DUPFD_CLOEXEC, 0));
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
    // The folder that holds the item must let every account in as well; the
    // folders above it, where the payload is kept (a home folder, say), are
    // no part of the payload.
    struct stat folder {};
    if (error.empty() && reader && reader->everyone &&
        (fstat(sourceParent.Fd(), &folder) != 0 ||
         !EveryAccountMay(sourceParent.Fd(), folder.st_mode, kEnter))) {
        error = NotForEveryone(source);
    }
    bool created = false;
    if (error.empty()) {
        error = CopyEntry(sourceParent.Fd(), sourceName, parent.Fd(), name, created, reader);
    }
    // What was there before is never removed, only what this copy made.
    if (!error.empty() && created) RemoveAt(parent, name);
    return error;
}

RootWalk WalkToRoot(std::string const& root, std::vector<uid_t> const& owners, bool make) {
    RootWalk walk;
    if (!IsPlainAbsolute(root)) {
        walk.error = "Not a plain absolute folder: " + root;
        return walk;
    }
    Descriptor folder;
    walk.error = Walk(root, owners, make, folder, walk.unsafe);
    if (walk.error.empty()) walk.error = CheckRoot(folder.Fd(), root, walk.unsafe);
    if (walk.error.empty()) walk.folder = std::move(folder);
    return walk;
}

}  // namespace installer::tree

// The installer's helper, run with administrator rights: makes a folder,
// removes an entry or copies an item below one of the installer's target
// roots. It reaches the root from "/" without following a link anyone but
// root could change, only through folders no one but root can change, and
// makes a missing root on the way for mkdir; below the root it follows no
// link at all.
//
//   velmo-install-helper mkdir  <root> <path>
//   velmo-install-helper remove <root> <path>
//   velmo-install-helper copy   <root> <source> <path>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FileTree.h"

namespace {

int Fail(std::string const& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}

// Whose rights the payload is read with, so that a copy never hands out what
// the one who asked could not read. pkexec names the account that asked; it
// is read with that account's rights, groups included. With root's own rights
// (the installer started by root, or root asking) only what every account may
// read is taken. Nothing without administrator rights: the process's own
// rights are then the asking account's.
std::optional<installer::tree::Reader> PayloadReader(std::string& error) {
    using installer::tree::Reader;
    if (geteuid() != 0) return std::nullopt;
    char const* const asking = std::getenv("PKEXEC_UID");
    if (!asking) return Reader::Everyone();
    char* end = nullptr;
    errno = 0;
    unsigned long const uid = std::strtoul(asking, &end, 10);
    bool const valid = errno == 0 && end != asking && *end == '\0';
    if (valid && uid == 0) return Reader::Everyone();
    passwd const* const account = valid ? getpwuid(static_cast<uid_t>(uid)) : nullptr;
    int count = 0;
    if (account) getgrouplist(account->pw_name, account->pw_gid, nullptr, &count);
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (!account || getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0 ||
        setgroups(groups.size(), groups.data()) != 0) {
        error = std::string("Cannot take the rights of account ") + asking;
        return std::nullopt;
    }
    return Reader::Account(account->pw_uid, account->pw_gid);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace installer::tree;
    std::string const operation = argc > 1 ? argv[1] : "";
    bool const copy = operation == "copy";
    bool const make = operation == "mkdir";
    if (argc != (copy ? 5 : 4) || (!copy && !make && operation != "remove")) {
        return Fail(
            "Usage: velmo-install-helper mkdir|remove <root> <path>, or copy <root> "
            "<source> <path>");
    }
    std::string error;
    std::optional<Reader> const reader = PayloadReader(error);
    if (!error.empty()) return Fail(error);
    std::string const root = argv[2];
    std::string const path = argv[argc - 1];
    // Checked before the walk, which may make folders.
    if (!IsPlainAbsolute(path) || path.compare(0, root.size() + 1, root + "/") != 0) {
        return Fail("Not a plain path inside " + root + ": " + path);
    }
    RootWalk const walk = WalkToRoot(root, {0, geteuid()}, make);
    if (!walk.error.empty()) return Fail(walk.error);
    Descriptor parent;
    std::string name;
    error = OpenParentBelow(walk.folder, root, path, parent, name);
    if (error.empty()) {
        if (copy) {
            error = CopyTo(argv[3], parent, name, reader ? &*reader : nullptr);
        } else if (make) {
            error = MakeFolderAt(parent, name);
        } else {
            error = RemoveAt(parent, name);
        }
    }
    return error.empty() ? 0 : Fail(error);
}

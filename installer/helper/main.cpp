// The installer's helper, run with administrator rights: makes a folder,
// removes an entry or copies an item below one of the installer's target
// roots, without following a symbolic link below the root and only when no
// one but root can change the folders on the way to it.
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

// pkexec names the account that asked for the rights. Its source is read
// with that account's rights, groups included, so that a copy never hands
// out what the account could not read itself. Empty when there is no one to
// read as (not run through pkexec, or not with administrator rights).
std::optional<installer::tree::Reader> AskingAccount(std::string& error) {
    char const* const asking = std::getenv("PKEXEC_UID");
    if (!asking || geteuid() != 0) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    unsigned long const uid = std::strtoul(asking, &end, 10);
    passwd const* const account =
        errno == 0 && end != asking && *end == '\0' ? getpwuid(static_cast<uid_t>(uid)) : nullptr;
    int count = 0;
    if (account) getgrouplist(account->pw_name, account->pw_gid, nullptr, &count);
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (!account || getgrouplist(account->pw_name, account->pw_gid, groups.data(), &count) < 0 ||
        setgroups(groups.size(), groups.data()) != 0) {
        error = std::string("Cannot take the rights of account ") + asking;
        return std::nullopt;
    }
    return installer::tree::Reader{account->pw_uid, account->pw_gid};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace installer::tree;
    std::string const operation = argc > 1 ? argv[1] : "";
    bool const copy = operation == "copy";
    if (argc != (copy ? 5 : 4) || (!copy && operation != "mkdir" && operation != "remove")) {
        return Fail(
            "Usage: velmo-install-helper mkdir|remove <root> <path>, or copy <root> "
            "<source> <path>");
    }
    std::string error;
    std::optional<Reader> const reader = AskingAccount(error);
    if (!error.empty()) return Fail(error);
    std::string const root = argv[2];
    std::string const path = argv[argc - 1];
    if (!IsPlainAbsolute(root)) return Fail("Not a plain absolute folder: " + root);
    std::string const unsafe = UnsafeFolderAbove(root, {0, geteuid()});
    if (!unsafe.empty()) return Fail("Others can change the folder " + unsafe);
    Descriptor parent;
    std::string name;
    error = OpenParentBelow(root, path, parent, name);
    if (error.empty()) {
        if (copy) {
            error = CopyTo(argv[3], parent, name, reader ? &*reader : nullptr);
        } else if (operation == "mkdir") {
            error = MakeFolderAt(parent, name);
        } else {
            error = RemoveAt(parent, name);
        }
    }
    return error.empty() ? 0 : Fail(error);
}

// The installer's helper, run with administrator rights: makes a folder,
// removes an entry or copies an item below one of the installer's target
// roots, without following a symbolic link below the root and only when no
// one but root can change the folders on the way to it.
//
//   velmo-install-helper mkdir  <root> <path>
//   velmo-install-helper remove <root> <path>
//   velmo-install-helper copy   <root> <source> <path>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "FileTree.h"

namespace {

int Fail(std::string const& error) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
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
    std::string const root = argv[2];
    std::string const path = argv[argc - 1];
    std::string const unsafe = UnsafeFolderAbove(root, {0, geteuid()});
    if (!unsafe.empty()) return Fail("Others can change the folder " + unsafe);
    Descriptor parent;
    std::string name;
    std::string error = OpenParentBelow(root, path, parent, name);
    if (error.empty()) {
        if (copy) {
            error = CopyTo(argv[3], parent, name);
        } else if (operation == "mkdir") {
            error = MakeFolderAt(parent, name);
        } else {
            error = RemoveAt(parent, name);
        }
    }
    return error.empty() ? 0 : Fail(error);
}

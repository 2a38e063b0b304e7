/*
 * Makes, removes and copies entries by opening the parent folder of the changed path and then
 * acting on the entry's name inside it. The tree functions answer with an error text, empty for
 * success, which is reduced here to a bool.
 */
#include "FileOperations.h"

#include <QFile>

#include "FileTree.h"

namespace installer {

namespace {

std::string Native(QString const& path) {
    return QFile::encodeName(path).toStdString();
}

// Runs an operation on the entry path names inside the folder that holds it.
template <typename Operation>
bool AtParentOf(QString const& path, Operation operation) {
    tree::Descriptor parent;
    std::string name;
    std::string error = tree::OpenParent(Native(path), parent, name);
    // Runs only once the parent is open, so a missing parent fails the whole operation.
    if (error.empty()) error = operation(parent, name);
    return error.empty();
}

}  // namespace

bool FileOperations::MakeFolder(QString const& path) {
    return AtParentOf(path, tree::MakeFolderAt);
}

bool FileOperations::Remove(QString const& path) {
    return AtParentOf(path, tree::RemoveAt);
}

bool FileOperations::Copy(QString const& source, QString const& destination) {
    return AtParentOf(destination, [&](tree::Descriptor const& parent, std::string const& name) {
        return tree::CopyTo(Native(source), parent, name);
    });
}

}  // namespace installer

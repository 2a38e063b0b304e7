#include "FileOperations.h"

#include <filesystem>
#include <system_error>

namespace installer {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kFolderMode = fs::perms::owner_all | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec;

fs::path PathOf(QString const& path) {
    return fs::path(path.toStdString());
}

bool CopyTree(fs::path const& source, fs::path const& destination) {
    std::error_code error;
    fs::file_status const status = fs::symlink_status(source, error);
    if (error) return false;
    if (fs::is_directory(status)) {
        if (!fs::create_directory(destination, error) || error) return false;
        for (fs::directory_entry const& entry : fs::directory_iterator(source, error)) {
            if (!CopyTree(entry.path(), destination / entry.path().filename())) return false;
        }
        if (error) return false;
    } else if (fs::is_regular_file(status)) {
        if (!fs::copy_file(source, destination, fs::copy_options::none, error)) return false;
    } else {
        return false;
    }
    fs::permissions(destination, status.permissions(), error);
    if (error) return false;
    fs::file_time_type const modified = fs::last_write_time(source, error);
    if (!error) fs::last_write_time(destination, modified, error);
    return !error;
}

}  // namespace

bool FileOperations::MakeFolder(QString const& path) {
    std::error_code error;
    if (!fs::create_directory(PathOf(path), error) || error) return false;
    fs::permissions(PathOf(path), kFolderMode, error);
    return !error;
}

bool FileOperations::Remove(QString const& path) {
    std::error_code error;
    fs::remove_all(PathOf(path), error);
    return !error;
}

bool FileOperations::Copy(QString const& source, QString const& destination) {
    std::error_code error;
    if (fs::exists(fs::symlink_status(PathOf(destination), error))) return false;
    if (!CopyTree(PathOf(source), PathOf(destination))) {
        std::error_code ignored;
        fs::remove_all(PathOf(destination), ignored);
        return false;
    }
    return true;
}

}  // namespace installer

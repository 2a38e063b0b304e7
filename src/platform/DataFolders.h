#pragma once

#include <QString>

// The two folders under which the program keeps data, each followed by the
// company and product folders: the shared data folder filled by the installer,
// and the user's own data folder; and where the installed README lies.
namespace platform {

// The environment variable that replaces the installed shared data folder, so
// that a source checkout or a test can run on data of its own.
inline constexpr char kSharedDataFolderVariable[] = "VELMO_DATA_DIR";

// The shared data folder: VELMO_DATA_DIR when set, otherwise the data folder
// of the installation prefix. An absolute path; never created here.
QString SharedApplicationDataPath();

// The installed README, the user's guide, in the documentation folder of the
// installation prefix. An absolute path; the file need not exist (a program
// run from its build tree has none installed).
QString InstalledReadmePath();

// The user's data folder (the XDG data home, by default ~/.local/share), or an
// empty text when neither XDG_DATA_HOME nor HOME names an absolute folder.
// Callers must treat the empty text as "no user folder": it never stands for
// the current or the root folder.
QString UserApplicationDataPath();

}  // namespace platform

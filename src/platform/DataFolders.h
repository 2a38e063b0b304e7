#pragma once

#include <QString>
#include <QStringList>

// The two folders under which the program keeps data, each followed by the
// company and product folders: the shared data folder that the install step
// or the installer fills, and the user's own data folder; and where the
// installed README lies.
namespace platform {

// The environment variable that replaces the installed shared data folder, so
// that a source checkout or a test can run on data of its own.
inline constexpr char kSharedDataFolderVariable[] = "VELMO_DATA_DIR";

// The folder the running program lies in; empty while there is no
// application object.
QString ProgramFolder();

// The data folder the install step puts beside the program in the folder
// (<program folder>/../share, or wherever the build placed the data folder
// relative to the program's).
QString DataFolderBesideProgram(QString const& programFolder = ProgramFolder());

// The folders the shared data folder is looked for in, in this order: the one
// VELMO_DATA_DIR names, alone, when it is set; otherwise the data folder
// beside the program (<program folder>/../share), wherever the installation
// was put, then the data folder of the prefix the program was built for,
// where the installer puts the data of a program it places elsewhere.
// Absolute paths, none twice.
QStringList SharedDataFolderCandidates(QString const& programFolder = ProgramFolder());

// The product's folder below a shared data folder ("Tarnwick/Velmo").
QString ProductDataSubfolder();

// The shared data folder: the first candidate that holds the product's
// folder, or the last one when none does. An absolute path; never created
// here.
QString SharedApplicationDataPath(QString const& programFolder = ProgramFolder());

// The installed README, the user's guide, in the documentation folder beside
// the program's data folder (or the built-for prefix's, where one lies). An
// absolute path; the file need not exist (a program run from its build tree
// has none installed).
QString InstalledReadmePath(QString const& programFolder = ProgramFolder());

// The user's data folder (the XDG data home, by default ~/.local/share), or an
// empty text when neither XDG_DATA_HOME nor HOME names an absolute folder.
// Callers must treat the empty text as "no user folder": it never stands for
// the current or the root folder.
QString UserApplicationDataPath();

// The user's cache folder (the XDG cache home, by default ~/.cache), empty as
// the data folder is.
QString UserCachePath();

}  // namespace platform

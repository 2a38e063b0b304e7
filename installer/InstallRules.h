#pragma once

#include <QString>

namespace installer {

// When an item may replace what is already installed. An application folder
// ("bundle") carries its version in "Info.ini" under "BundleVersion".
namespace InstallRules {

inline constexpr char kBundleInfoFile[] = "Info.ini";
inline constexpr char kBundleVersionKey[] = "BundleVersion";

// Whether the folder at path opens as a bundle: a folder (not a link) with
// its information file.
bool IsBundle(QString const& path);

// The bundle's version with every full stop removed, read as a decimal
// number ("1.2.10" gives 1210); 0 when it does not read as one.
unsigned long long VersionFromBundle(QString const& path);

// Bundle rule: install over a missing destination or one that is not a
// bundle; never install an item that is not a bundle; else install when the
// item's version number is at least the installed one's.
bool IsFileOkToInstallByBundleVersion(QString const& item, QString const& destination);

// Date rule: install over a missing destination, or when the item's own
// modification date is not earlier than the destination's.
bool IsFileOkToInstallByModificationTime(QString const& item, QString const& destination);

}  // namespace InstallRules

}  // namespace installer

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace installer {

// Where the installer takes its files from and the two folders it installs
// into. Privileged operations are confined to the two target roots; nothing
// the user can change after start (a stored preference) widens them.
struct InstallerSettings {
    // The folder laid out as the installer's shared-support folder:
    // "Standalone", "Settings", "Manual" and their ".japanese" variants.
    QString payloadFolder;
    // The root of the program's shared data folder: the program reads its
    // factory settings from <dataRoot>/<company>/<product>.
    QString dataRoot;
    // The folder that receives the program's application folder.
    QString applicationsFolder;
    // The program's executable inside its installed application folder.
    QString programFileName;
    // The user's preferred languages, first the most preferred.
    QStringList preferredLanguages;
    // The program that makes, removes and copies entries with administrator
    // rights, run through the privileged tool runner.
    QString privilegedHelper;
    // Accounts that may own the folders on the way to a target root; only
    // then can no one else swap an entry below it. Root alone in use.
    QList<uint> trustedOwners{0};
    // Whether a change is first tried with the installer's own rights. Not
    // when those are root's: then every change is one made with
    // administrator rights and goes through the same checks and the helper.
    bool plainChangesFirst = true;

    // The built-in places (the data root the program reads by default, the
    // applications folder chosen at build time, the payload beside the
    // installer), the system's preferred languages and the rights the
    // installer runs with.
    static InstallerSettings Defaults();
    // Defaults with "--payload", "--data-root" and "--applications" applied.
    static InstallerSettings FromArguments(QStringList const& arguments);
};

}  // namespace installer

/*
 * Produces the settings of a run in two layers: built-in defaults, then the folders named on the
 * command line. The helper's path, the program's name and the languages come from the defaults
 * alone.
 */
#include "InstallerSettings.h"

#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>

namespace installer {

InstallerSettings InstallerSettings::Defaults() {
    InstallerSettings settings;
    // applicationDirPath() needs the application object, so that must exist before this is called.
    settings.payloadFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/payload");
    settings.dataRoot = QStringLiteral(VELMO_INSTALLER_DATA_ROOT);
    settings.applicationsFolder = QStringLiteral(VELMO_INSTALLER_APPLICATIONS_DIR);
    settings.programFileName = QStringLiteral("velmo");
    settings.privilegedHelper =
        QCoreApplication::applicationDirPath() + QStringLiteral("/velmo-install-helper");
    settings.preferredLanguages = QLocale::system().uiLanguages();
    // When already running as root, the plain attempt is skipped and every change goes through the
    // helper.
    settings.plainChangesFirst = geteuid() != 0;
    return settings;
}

InstallerSettings InstallerSettings::FromArguments(QStringList const& arguments) {
    InstallerSettings settings = Defaults();
    QCommandLineParser parser;
    QCommandLineOption const payload(QStringLiteral("payload"),
                                     QStringLiteral("Folder of the files to install."),
                                     QStringLiteral("folder"));
    QCommandLineOption const dataRoot(QStringLiteral("data-root"),
                                      QStringLiteral("Root of the program's shared data folder."),
                                      QStringLiteral("folder"));
    QCommandLineOption const applications(QStringLiteral("applications"),
                                          QStringLiteral("Folder that receives the program."),
                                          QStringLiteral("folder"));
    parser.addOptions({payload, dataRoot, applications});
    parser.addHelpOption();
    // Ends the program itself on an unknown option or a request for help, so the lines below see
    // only accepted options.
    parser.process(arguments);
    // Relative folders count from the current folder: "../data" given in "/home/x" becomes
    // "/home/data". Absolute ones are only tidied.
    auto const absolute = [](QString const& path) {
        return QDir::cleanPath(QDir::current().absoluteFilePath(path));
    };
    if (parser.isSet(payload)) settings.payloadFolder = absolute(parser.value(payload));
    if (parser.isSet(dataRoot)) settings.dataRoot = absolute(parser.value(dataRoot));
    if (parser.isSet(applications))
        settings.applicationsFolder = absolute(parser.value(applications));
    return settings;
}

}  // namespace installer

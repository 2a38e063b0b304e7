#include "sharing/ServiceSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include "framework/ProductIdentity.h"
#include "platform/DataFolders.h"

namespace {

// The file's texts, translated in the context "ServiceSetup": Qt's lupdate
// finds them where they are given to this tr().
struct ServiceSetupWords {
    Q_DECLARE_TR_FUNCTIONS(ServiceSetup)
};

}  // namespace

MissingSetting InsecureAddress(QString const& key) {
    return {key, ServiceSetupWords::tr("an https:// address")};
}

QString ServiceSetupText(QString const& service, QString const& group,
                         QList<MissingSetting> const& missing, QString const& optional) {
    if (missing.isEmpty()) return QString();
    QString keys;
    for (MissingSetting const& setting : missing) {
        keys += QStringLiteral("    ") + setting.key;
        if (!setting.needed.isEmpty()) keys += QStringLiteral(" (") + setting.needed + u')';
        keys += u'\n';
    }
    // All the user needs is said here: an installed program may have no
    // README beside it, and a user runs into this with the program open.
    QString text = ServiceSetupWords::tr(
                       "Uploading to %1 is not set up yet.\n\n"
                       "%2 comes without keys for %1: register an application of your own "
                       "with %1 to get them. Then quit %2 and fill them in, in the group [%3] "
                       "of the settings file\n%4\n\n%5")
                       .arg(service, RegisteredProductName(), group,
                            QDir::toNativeSeparators(QSettings().fileName()), keys);
    if (!optional.isEmpty()) text += u'\n' + optional + u'\n';
    return text + u'\n' +
           ServiceSetupWords::tr("The README, installed as %1, tells more.")
               .arg(QDir::toNativeSeparators(platform::InstalledReadmePath()));
}

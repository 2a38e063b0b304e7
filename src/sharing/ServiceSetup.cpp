#include "sharing/ServiceSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {

QString Tr(char const* text) {
    return QCoreApplication::translate("ServiceSetup", text);
}

}  // namespace

MissingSetting InsecureAddress(QString const& key) {
    return {key, Tr("an https:// address")};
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
    QString text = Tr("Uploading to %1 is not set up yet.\n\n"
                      "Fill in these keys in the group [%2] of the settings file\n%3\n\n%4")
                       .arg(service, group, QDir::toNativeSeparators(QSettings().fileName()), keys);
    if (!optional.isEmpty()) text += u'\n' + optional + u'\n';
    return text + u'\n' + Tr("The README tells where these come from.");
}

/*
 * Reads a service's address from the settings and, separately, tells whether an address may be
 * used.
 */
#include "platform/ServiceAddress.h"

#include <QHostAddress>
#include <QSettings>

bool IsAllowedServiceAddress(QUrl const& address) {
    if (!address.isValid() || address.host().isEmpty()) return false;
    QString const scheme = address.scheme().toLower();
    if (scheme == u"https") return true;
    if (scheme != u"http") return false;
    QString const host = address.host().toLower();
    // QHostAddress parses literal addresses only and looks no name up, so any other host name is
    // refused.
    return host == u"localhost" || QHostAddress(host).isLoopback();
}

QUrl ServiceAddressSetting(QString const& group, QString const& key,
                           QString const& defaultAddress) {
    QSettings settings;
    settings.beginGroup(group);
    return QUrl(settings.value(key, defaultAddress).toString());
}

#pragma once

#include <QString>
#include <QUrl>

// The web services are reached only over HTTPS with verified certificates;
// plain HTTP is accepted for an address on this machine alone, where a test
// server answers.
bool IsAllowedServiceAddress(QUrl const& address);

// The address stored under the key of the settings group, or the default
// when none is stored.
QUrl ServiceAddressSetting(QString const& group, QString const& key, QString const& defaultAddress);

/*
 * Keeps preferences in a per-user native QSettings store and looks a key up there first, then in
 * an in-memory map of fallbacks.
 */
#include "BundleUserDefaults.h"

#include <QCoreApplication>

namespace installer {

BundleUserDefaults::BundleUserDefaults(QString const& domain, QObject* parent)
    : QObject(parent), settings(QSettings::NativeFormat, QSettings::UserScope, domain) {
    // With no application object yet, nothing is connected and the save at quitting does not
    // happen.
    if (QCoreApplication* const app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { synchronize(); });
    }
}

QVariant BundleUserDefaults::objectForKey(QString const& key) const {
    QVariant const stored = settings.value(key);
    return stored.isValid() ? stored : registration.value(key);
}

void BundleUserDefaults::setObject(QVariant const& value, QString const& key) {
    settings.setValue(key, value);
}

void BundleUserDefaults::removeObjectForKey(QString const& key) {
    settings.remove(key);
}

void BundleUserDefaults::registerDefaults(QVariantMap const& defaults) {
    // Replaces the earlier fallbacks as a whole instead of merging; they are never written to the
    // store.
    registration = defaults;
}

bool BundleUserDefaults::synchronize() {
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace installer

#pragma once

#include <QObject>
#include <QSettings>
#include <QVariantMap>

namespace installer {

// The installer's own preferences, a domain of the current user's settings,
// with fallback values for keys the domain lacks. Written when the
// application is about to quit.
class BundleUserDefaults : public QObject {
public:
    // The installer's own domain.
    static constexpr char kInstallerDomain[] = "com.tarnwick.velmo-installer";

    explicit BundleUserDefaults(QString const& domain, QObject* parent = nullptr);

    // The stored value, else the registered fallback, else an invalid value.
    QVariant objectForKey(QString const& key) const;
    void setObject(QVariant const& value, QString const& key);
    void removeObjectForKey(QString const& key);
    void registerDefaults(QVariantMap const& defaults);
    bool synchronize();

private:
    QSettings settings;
    QVariantMap registration;
};

}  // namespace installer

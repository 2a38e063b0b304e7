#pragma once

#include <QMap>
#include <QString>

// Where the program keeps the secrets it is given (service tokens): never in
// the settings file. Reached through one object so that tests can hold the
// secrets themselves. GUI thread only.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret stored under key; empty when there is none.
    virtual QString Read(QString const& key) = 0;
    // False when the secret could not be kept beyond this session.
    virtual bool Write(QString const& key, QString const& secret) = 0;
    virtual void Remove(QString const& key) = 0;
};

// The secrets of this session only, in memory.
class SessionSecretStore : public SecretStore {
public:
    QString Read(QString const& key) override { return secrets.value(key); }
    bool Write(QString const& key, QString const& secret) override;
    void Remove(QString const& key) override { secrets.remove(key); }

private:
    QMap<QString, QString> secrets;
};

// The system's secret store (the Secret Service). Where none answers, the
// secrets live in memory until the program ends, and Write says so.
class SystemSecretStore : public SecretStore {
public:
    QString Read(QString const& key) override;
    bool Write(QString const& key, QString const& secret) override;
    void Remove(QString const& key) override;

private:
    SessionSecretStore fallback;
};

// The store in use: the installed one, else the system's.
SecretStore& CurrentSecretStore();
// Installs a store (not owned); null restores the system's.
void SetSecretStore(SecretStore* store);

#pragma once

#include <QMap>
#include <QString>
#include <memory>

// Where the upload dialogs keep the tokens that sign in to the photo
// services: never in the settings file, which any program of the user reads
// in the clear.
class SecretStore {
public:
    virtual ~SecretStore() = default;

    // The secret under the key; empty when none is kept or the store cannot
    // be reached.
    virtual QString Read(QString const& key) = 0;
    // False when the store could not keep it.
    virtual bool Write(QString const& key, QString const& secret) = 0;
    virtual void Remove(QString const& key) = 0;
};

// Keeps secrets for the life of the object only: for a session without a
// secret service, and for the tests.
class MemorySecretStore : public SecretStore {
public:
    QString Read(QString const& key) override;
    bool Write(QString const& key, QString const& secret) override;
    void Remove(QString const& key) override;

private:
    QMap<QString, QString> secrets;
};

// The store the upload dialogs use unless given another.
std::shared_ptr<SecretStore> SessionSecretStore();

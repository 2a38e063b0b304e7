/*
 * Keeps secrets in the system keychain, with a map in memory behind it. Each system operation
 * builds a job on its own stack and hands it to Run, which waits in a nested event loop. A secret
 * whose write fails goes into the map, where a failed read looks for it.
 */
#include "sharing/SecretStore.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>

namespace {

SecretStore* installed = nullptr;

// Secrets are filed under the application's name.
QString ServiceName() {
    return QCoreApplication::applicationName();
}

// Runs the job to its end; the store answers through the event loop.
QKeychain::Error Run(QKeychain::Job& job, QString const& key) {
    // The job lives on the caller's stack, so it must not delete itself.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

}  // namespace

bool SessionSecretStore::Write(QString const& key, QString const& secret) {
    secrets.insert(key, secret);
    return false;
}

QString SystemSecretStore::Read(QString const& key) {
    QKeychain::ReadPasswordJob job(ServiceName());
    if (Run(job, key) == QKeychain::NoError) return job.textData();
    return fallback.Read(key);
}

bool SystemSecretStore::Write(QString const& key, QString const& secret) {
    QKeychain::WritePasswordJob job(ServiceName());
    job.setTextData(secret);
    if (Run(job, key) == QKeychain::NoError) {
        // An older copy in memory would otherwise answer a later read that fails.
        fallback.Remove(key);
        return true;
    }
    return fallback.Write(key, secret);
}

void SystemSecretStore::Remove(QString const& key) {
    fallback.Remove(key);
    QKeychain::DeletePasswordJob job(ServiceName());
    Run(job, key);
}

SecretStore& CurrentSecretStore() {
    static SystemSecretStore system;
    return installed ? *installed : system;
}

void SetSecretStore(SecretStore* store) {
    installed = store;
}

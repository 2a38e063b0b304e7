#include "sharing/SecretStore.h"

QString MemorySecretStore::Read(QString const& key) {
    return secrets.value(key);
}

bool MemorySecretStore::Write(QString const& key, QString const& secret) {
    secrets.insert(key, secret);
    return true;
}

void MemorySecretStore::Remove(QString const& key) {
    secrets.remove(key);
}

// No secret service is wired in yet: the token lives as long as the process.
std::shared_ptr<SecretStore> SessionSecretStore() {
    static auto const store = std::make_shared<MemorySecretStore>();
    return store;
}

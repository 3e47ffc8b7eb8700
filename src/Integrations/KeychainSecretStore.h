#pragma once

#include "Integrations/SecretStore.h"

// The desktop keyring (Secret Service on Linux) through qtkeychain. No
// plain-text fallback: without a keyring service every call fails with a
// KeychainError rather than writing the secret to a file.
class KeychainSecretStore final : public SecretStore {
public:
    void load(const QString &service, const QString &account, QObject *context,
              std::function<void(LoadResult)> handler) override;
    void save(const QByteArray &data, const QString &service, const QString &account, QObject *context,
              std::function<void(SaveResult)> handler) override;
    void deleteItem(const QString &service, const QString &account, QObject *context,
                    std::function<void()> done) override;
};

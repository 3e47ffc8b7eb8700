#pragma once

#include "Integrations/SecretStore.h"

#include <memory>

// The desktop keyring (Secret Service on Linux) through qtkeychain, which
// lives in "libquillstead_keychain.so" beside the app (see AppModuleLibrary)
// and loads on the first call, not at launch. No plain-text fallback: without
// a keyring service, or without that library, every call fails with a
// KeychainError rather than writing the secret to a file.
class KeychainSecretStore final : public SecretStore {
public:
    KeychainSecretStore();
    ~KeychainSecretStore() override;

    void load(const QString &service, const QString &account, QObject *context,
              std::function<void(LoadResult)> handler) override;
    void save(const QByteArray &data, const QString &service, const QString &account, QObject *context,
              std::function<void(SaveResult)> handler) override;
    void deleteItem(const QString &service, const QString &account, QObject *context,
                    std::function<void()> done) override;

private:
    SecretStore *keyring();

    std::unique_ptr<SecretStore> m_keyring;
};

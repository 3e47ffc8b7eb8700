/*
 * Forwards secret calls to a store made by a separately loaded keyring library. Every call first
 * goes through keyring(), which creates that store when needed and keeps it for later calls. When
 * there is none, load and save answer with the error from unavailable(), while deleteItem just
 * reports that it is done.
 */
#include "KeychainSecretStore.h"

#include "Platform/AppModuleLibrary.h"
#include "Platform/MainThread.h"

#include <QObject>
#include <QTimer>

namespace {

AppModuleLibrary &library()
{
    // Allocated once and not deleted, so its destructor does not run at exit while a store from
    // the library may still exist.
    static AppModuleLibrary *module =
        new AppModuleLibrary(QStringLiteral("libquillstead_keychain.so"), QStringLiteral("Keyring support"));
    return *module;
}

// The module's one function (KeychainModule.cpp).
using MakeStoreFunction = SecretStore *(*)();

KeychainError unavailable()
{
    // If the library did load, its factory is what failed; otherwise the loader's own error is the
    // reason.
    const QString reason = library().isLoaded() ? QStringLiteral("It has no keyring function.") : library().error();
    return KeychainError{-1, QStringLiteral("Quillstead's keyring support could not be loaded. ") + reason};
}

// Answers later, as the keyring would, so a caller never hears back inside its own call.
void answerLater(QObject *context, std::function<void()> answer)
{
    // The timer is bound to context, so the answer is dropped if context is destroyed first.
    QTimer::singleShot(0, context, std::move(answer));
}

} // namespace

KeychainSecretStore::KeychainSecretStore() = default;
KeychainSecretStore::~KeychainSecretStore() = default;

SecretStore *KeychainSecretStore::keyring()
{
    assertMainThread();
    if (!m_keyring) {
        // The string must match the exported C name exactly. A failed lookup leaves m_keyring
        // null, so the next call tries again.
        if (const auto make = reinterpret_cast<MakeStoreFunction>(library().resolve("quillsteadKeychainSecretStore")))
            m_keyring.reset(make());
    }
    return m_keyring.get();
}

void KeychainSecretStore::load(const QString &service, const QString &account, QObject *context,
                               std::function<void(LoadResult)> handler)
{
    if (SecretStore *store = keyring()) {
        store->load(service, account, context, std::move(handler));
        return;
    }
    // The error text is built when the timer fires, not during this call.
    answerLater(context, [handler = std::move(handler)] { handler(LoadResult(unavailable())); });
}

void KeychainSecretStore::save(const QByteArray &data, const QString &service, const QString &account,
                               QObject *context, std::function<void(SaveResult)> handler)
{
    if (SecretStore *store = keyring()) {
        store->save(data, service, account, context, std::move(handler));
        return;
    }
    answerLater(context, [handler = std::move(handler)] { handler(SaveResult(unavailable())); });
}

void KeychainSecretStore::deleteItem(const QString &service, const QString &account, QObject *context,
                                     std::function<void()> done)
{
    if (SecretStore *store = keyring()) {
        store->deleteItem(service, account, context, std::move(done));
        return;
    }
    // done takes no result, so a caller cannot tell this path from a real delete.
    answerLater(context, std::move(done));
}

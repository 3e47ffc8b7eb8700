/*
 * Holds secrets in a hash and hands each result over from a zero-delay timer, so no handler runs
 * inside the call that took it. The hash and the injected failures are read when the timer fires,
 * not when the call is made, so a change in between counts. The store must outlive its pending
 * callbacks, which hold a bare pointer to it.
 */
#pragma once

#include "Integrations/SecretStore.h"

#include <QHash>
#include <QObject>
#include <QTimer>

// A secret store in memory that answers on the next event-loop turn, as the
// keyring does. Failures are injected per operation.
class InMemorySecretStore final : public SecretStore {
public:
    QHash<QString, QByteArray> items; // "service/account" -> bytes
    std::optional<KeychainError> loadFailure;
    std::optional<KeychainError> saveFailure;
    int saves = 0;
    int deletes = 0;

    static QString itemKey(const QString &service, const QString &account) { return service + QLatin1Char('/') + account; }

    void load(const QString &service, const QString &account, QObject *context,
              std::function<void(LoadResult)> handler) override
    {
        const QString key = itemKey(service, account);
        // With `context` as the receiver, Qt drops the callback if that object is destroyed first.
        QTimer::singleShot(0, context, [this, key, handler] {
            if (loadFailure)
                return handler(LoadResult(*loadFailure));
            // A missing item is a success holding nullopt, not an error.
            handler(LoadResult(items.contains(key) ? std::optional<QByteArray>(items.value(key)) : std::nullopt));
        });
    }

    void save(const QByteArray &data, const QString &service, const QString &account, QObject *context,
              std::function<void(SaveResult)> handler) override
    {
        const QString key = itemKey(service, account);
        QTimer::singleShot(0, context, [this, key, data, handler] {
            // Failed saves count too, and leave the earlier item in place.
            ++saves;
            if (saveFailure)
                return handler(SaveResult(*saveFailure));
            items.insert(key, data);
            handler(SaveResult());
        });
    }

    void deleteItem(const QString &service, const QString &account, QObject *context, std::function<void()> done) override
    {
        const QString key = itemKey(service, account);
        QTimer::singleShot(0, context, [this, key, done] {
            ++deletes;
            items.remove(key);
            done();
        });
    }
};

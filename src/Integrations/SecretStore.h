#pragma once

#include "Integrations/KeychainError.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// Small secrets kept outside the preferences, one item per service and
// account. The bytes are opaque. Every call answers exactly once through its
// handler, on the main thread, unless `context` is destroyed first.
class SecretStore {
public:
    using LoadResult = Result<std::optional<QByteArray>, KeychainError>;
    using SaveResult = Result<void, KeychainError>;

    virtual ~SecretStore() = default;

    // Absent when no item exists; that is no error.
    virtual void load(const QString &service, const QString &account, QObject *context,
                      std::function<void(LoadResult)> handler) = 0;
    // Replaces the item in place: a failed write leaves the old item as it was.
    virtual void save(const QByteArray &data, const QString &service, const QString &account, QObject *context,
                      std::function<void(SaveResult)> handler) = 0;
    // A missing item is no error; the outcome is not reported.
    virtual void deleteItem(const QString &service, const QString &account, QObject *context,
                            std::function<void()> done) = 0;
};

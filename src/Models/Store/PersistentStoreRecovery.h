#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The record of a store that failed to load and was moved aside. Written
// beside the store as the recovery marker; a project whose data folder holds
// one stays closed until the user removes it.
struct PersistentStoreRecovery {
    // The folder now holding the moved store files.
    QUrl backupDirectoryURL;
    QString errorDescription;

    static constexpr auto latestRecordFileName = "PersistentStoreRecovery.latest.json";

    QString backupPath() const;

    // Compact JSON; the folder as a "file:" URL ending in a slash.
    QByteArray encoded() const;
    static Result<PersistentStoreRecovery> decode(const QByteArray &data);
    // The marker in a storage directory, when one exists and decodes.
    static std::optional<PersistentStoreRecovery> readLatest(const QString &storageDirectory);
};

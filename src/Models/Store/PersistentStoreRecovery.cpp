/*
 * Turns the record of a store's recovery into compact JSON and back, and looks it up in a storage
 * directory. encoded() and decode() share two keys, so a key changed in one must change in the
 * other. readLatest() hands the bytes it reads to decode() and drops the reason for any failure.
 */
#include "PersistentStoreRecovery.h"

#include "RecordJsonReader.h"

#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"

#include <QDir>

QString PersistentStoreRecovery::backupPath() const
{
    QString path = backupDirectoryURL.toLocalFile();
    // "/a/b/" becomes "/a/b", but the root "/" has size 1 and keeps its slash.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QByteArray PersistentStoreRecovery::encoded() const
{
    QJsonObject object;
    object.insert(QStringLiteral("backupDirectoryURL"), backupDirectoryURL.toString(QUrl::FullyEncoded));
    object.insert(QStringLiteral("errorDescription"), errorDescription);
    return JsonCodec::compactBytes(object);
}

Result<PersistentStoreRecovery> PersistentStoreRecovery::decode(const QByteArray &data)
{
    const auto object = JsonCodec::parseObject(data);
    if (!object)
        return Error{QStringLiteral("The recovery record isn't valid JSON.")};
    RecordJsonReader reader(*object, QStringLiteral("recovery record"));
    const QString url = reader.requiredString(QStringLiteral("backupDirectoryURL"));
    PersistentStoreRecovery recovery;
    recovery.errorDescription = reader.requiredString(QStringLiteral("errorDescription"));
    // Strict parsing rejects malformed text instead of repairing it; encoded() writes the fully
    // encoded form to suit.
    recovery.backupDirectoryURL = QUrl(url, QUrl::StrictMode);
    // Checked only while both fields read well, so a missing one isn't reported as a bad URL.
    if (reader.ok() && !recovery.backupDirectoryURL.isValid())
        reader.fail(QStringLiteral("backupDirectoryURL"), QStringLiteral("is not a URL"));
    if (!reader.ok())
        return reader.error();
    return recovery;
}

std::optional<PersistentStoreRecovery> PersistentStoreRecovery::readLatest(const QString &storageDirectory)
{
    // A path and a sentence: anything larger is not a record of ours.
    const auto data = BoundedFileRead::read(QDir(storageDirectory).filePath(QLatin1String(latestRecordFileName)),
                                            1024 * 1024);
    if (!data)
        return std::nullopt;
    // A malformed record gives nothing, just as an absent one does.
    return decode(*data).toOptional();
}

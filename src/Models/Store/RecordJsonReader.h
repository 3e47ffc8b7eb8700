#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// Strict field reading for the JSON forms of the value records: a required
// field that is missing or null fails the record, and a value of the wrong
// type fails it too, even for optional and defaulted fields. The first
// failure is kept; later reads return defaults so a decoder can read every
// field and check ok() once.
class RecordJsonReader final {
public:
    RecordJsonReader(const QJsonObject &object, const QString &recordName);

    QString requiredString(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    QUuid requiredUuid(const QString &key);
    std::optional<QUuid> optionalUuid(const QString &key);
    QDateTime requiredDate(const QString &key);
    std::optional<QByteArray> optionalBytes(const QString &key);
    bool boolOrDefault(const QString &key, bool fallback);
    bool requiredBool(const QString &key);
    std::optional<bool> optionalBool(const QString &key);
    std::optional<double> optionalDouble(const QString &key);
    double requiredDouble(const QString &key);
    std::optional<qint64> optionalInteger(const QString &key);
    QStringList stringListOrEmpty(const QString &key);
    // For nested records: absent for a missing or null key, a failure for a non-object.
    std::optional<QJsonObject> optionalObject(const QString &key);
    QJsonObject requiredObject(const QString &key);
    QJsonArray requiredArray(const QString &key);

    bool ok() const { return !m_error.has_value(); }
    Error error() const;
    void fail(const QString &key, const QString &problem);

private:
    // The value, or absent for missing/null (no failure).
    std::optional<QJsonValue> present(const QString &key) const;

    QJsonObject m_object;
    QString m_recordName;
    std::optional<Error> m_error;
};

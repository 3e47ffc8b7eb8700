#pragma once

#include "Integrations/GoogleDrive/GoogleDriveOAuthModels.h"

#include <QJsonObject>

#include <optional>

// Field readers for the replies and the stored token: a required key must be
// there with its type; an optional one may be missing or null, never mistyped.
// The first problem is kept in `error`; the values read after it are empty.
class GoogleDriveStrictJson {
public:
    // Not a JSON object, or larger than any reply this client expects.
    static std::optional<QJsonObject> parseObject(const QByteArray &data, GoogleDriveDecodingError &error);

    explicit GoogleDriveStrictJson(QJsonObject object) : m_object(std::move(object)) {}

    QString requiredString(const QString &key);
    std::optional<QString> optionalString(const QString &key);
    double requiredNumber(const QString &key);
    // A whole number of at most 2^53 in size.
    std::optional<qint64> optionalInteger(const QString &key);

    const std::optional<GoogleDriveDecodingError> &error() const { return m_error; }

private:
    void fail(const QString &message);

    QJsonObject m_object;
    std::optional<GoogleDriveDecodingError> m_error;
};

/*
 * Reads typed fields from a JSON object and records trouble in a stored error instead of a return
 * code. parseObject checks size and shape first; a reader is then built on the object, and its
 * methods can be called in a row with one look at error() at the end. A failed read returns an
 * empty or zero value, so results count only once error() is known to be empty.
 */
#include "GoogleDriveStrictJson.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

constexpr qsizetype maximumReplyBytes = 1024 * 1024;

QString wrongFormat()
{
    return QStringLiteral("The data couldn't be read because it isn't in the correct format.");
}

QString missingValue() { return QStringLiteral("The data couldn't be read because it is missing."); }

} // namespace

std::optional<QJsonObject> GoogleDriveStrictJson::parseObject(const QByteArray &data, GoogleDriveDecodingError &error)
{
    // Checked before parsing, so an oversized body costs no parse; exactly 1048576 bytes still
    // pass.
    if (data.size() > maximumReplyBytes) {
        error = {wrongFormat()};
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = {wrongFormat()};
        return std::nullopt;
    }
    return document.object();
}

void GoogleDriveStrictJson::fail(const QString &message)
{
    // Later failures are dropped, so the order in which a caller reads its keys decides which
    // message survives.
    if (!m_error)
        m_error = GoogleDriveDecodingError{message};
}

QString GoogleDriveStrictJson::requiredString(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    // value() gives Undefined for an absent key. An empty string is present and passes.
    if (value.isUndefined() || value.isNull()) {
        fail(missingValue());
        return {};
    }
    if (!value.isString()) {
        fail(wrongFormat());
        return {};
    }
    return value.toString();
}

std::optional<QString> GoogleDriveStrictJson::optionalString(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    // No error is recorded here, so only error() tells an absent value from a mistyped one.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString()) {
        fail(wrongFormat());
        return std::nullopt;
    }
    return value.toString();
}

double GoogleDriveStrictJson::requiredNumber(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        fail(missingValue());
        return 0;
    }
    if (!value.isDouble()) {
        fail(wrongFormat());
        return 0;
    }
    return value.toDouble();
}

std::optional<qint64> GoogleDriveStrictJson::optionalInteger(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double number = value.toDouble();
    constexpr double largestExact = 9007199254740992.0; // 2^53
    if (!value.isDouble() || !std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > largestExact) {
        fail(wrongFormat());
        return std::nullopt;
    }
    return static_cast<qint64>(number);
}

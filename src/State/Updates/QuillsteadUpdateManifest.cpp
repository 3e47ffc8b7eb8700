/*
 * Decodes the update feed's JSON into a manifest, or into a text saying why not. decode checks the
 * document's shape, then reads the keys through a Reader that records a failure instead of
 * stopping, and decides only at the end which of the two to return.
 */
#include "QuillsteadUpdateManifest.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>

namespace {

// Whole numbers a JSON double holds exactly.
constexpr double largestExactInteger = 9007199254740992.0;

struct Reader {
    const QJsonObject &object;
    QString failure;

    // Absent (and no failure) for a missing or null optional key.
    std::optional<QString> string(const char *key, bool required)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        // A null counts as missing only for an optional key; for a required one it falls through
        // and is reported as not a string.
        if (value.isUndefined() || (value.isNull() && !required)) {
            if (required)
                fail(QStringLiteral("\"%1\" is missing").arg(QLatin1String(key)));
            return std::nullopt;
        }
        if (!value.isString()) {
            fail(QStringLiteral("\"%1\" is not a string").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<QUrl> url(const char *key, bool required)
    {
        const std::optional<QString> text = string(key, required);
        if (!text)
            return std::nullopt;
        const QUrl parsed(*text, QUrl::StrictMode);
        // A relative address such as "notes.html" parses but has no scheme, so it is refused here.
        if (!parsed.isValid() || parsed.isRelative()) {
            fail(QStringLiteral("\"%1\" is not a valid URL").arg(QLatin1String(key)));
            return std::nullopt;
        }
        return parsed;
    }

    void fail(const QString &reason)
    {
        // The first reason wins: with both version and build missing, only the version is
        // reported.
        if (failure.isEmpty())
            failure = reason;
    }
};

} // namespace

std::variant<QuillsteadUpdateManifest, QString> QuillsteadUpdateManifest::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("the feed is not JSON (%1)").arg(error.errorString());
    if (!document.isObject())
        return QStringLiteral("the feed is not a JSON object");
    const QJsonObject object = document.object();
    Reader reader{object, {}};

    QuillsteadUpdateManifest manifest;
    manifest.version = reader.string("version", true).value_or(QString());
    const QJsonValue build = object.value(QStringLiteral("build"));
    const double number = build.toDouble();
    if (build.isUndefined())
        reader.fail(QStringLiteral("\"build\" is missing"));
    else if (!build.isDouble() || number != std::floor(number) || std::fabs(number) > largestExactInteger)
        reader.fail(QStringLiteral("\"build\" is not an integer"));
    else
        manifest.build = qint64(number);
    manifest.downloadURL = reader.url("downloadURL", true).value_or(QUrl());
    manifest.releaseNotesURL = reader.url("releaseNotesURL", false);
    manifest.title = reader.string("title", false);
    manifest.message = reader.string("message", false);
    // The defaults filled in above for failed keys never leave this function, and a malformed
    // optional key rejects the whole manifest.
    if (!reader.failure.isEmpty())
        return QStringLiteral("the feed is not a valid manifest: %1").arg(reader.failure);
    return manifest;
}

/*
 * Compares picked items and export folders, converts picked items to and from JSON bytes, and
 * words the workflows' failures. Equality looks at text as a reader sees it, not at its code
 * units, so two items that compare equal may still hold different code units. Decoding reads the
 * fields through the strict JSON reader, which is asked for an error at the end.
 */
#include "GoogleDriveIntegrationModels.h"

#include "Integrations/GoogleDrive/GoogleDriveStrictJson.h"
#include "Platform/JsonCodec.h"

namespace {

// Strings compare by canonical equivalence, so composed and decomposed forms match.
bool sameText(const QString &a, const QString &b)
{
    // The plain comparison is a shortcut; failing that, "é" as one code point and as "e" plus a
    // combining accent both normalise to U+00E9 and match.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameOptionalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // An absent value and an empty string count as different.
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameText(*a, *b);
}

} // namespace

bool GoogleDrivePickedItem::operator==(const GoogleDrivePickedItem &other) const
{
    return sameText(id, other.id) && sameText(name, other.name) && sameText(mimeType, other.mimeType)
        && sameOptionalText(url, other.url);
}

QByteArray GoogleDrivePickedItem::encoded() const
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), id);
    object.insert(QStringLiteral("name"), name);
    object.insert(QStringLiteral("mimeType"), mimeType);
    // An absent url leaves the key out, and decode() accepts a missing key as absent.
    if (url)
        object.insert(QStringLiteral("url"), *url);
    return JsonCodec::compactBytes(object);
}

Result<GoogleDrivePickedItem, GoogleDriveDecodingError> GoogleDrivePickedItem::decode(const QByteArray &data)
{
    GoogleDriveDecodingError error;
    const std::optional<QJsonObject> object = GoogleDriveStrictJson::parseObject(data, error);
    if (!object)
        return error;
    GoogleDriveStrictJson json(*object);
    GoogleDrivePickedItem item;
    item.id = json.requiredString(QStringLiteral("id"));
    item.name = json.requiredString(QStringLiteral("name"));
    item.mimeType = json.requiredString(QStringLiteral("mimeType"));
    item.url = json.optionalString(QStringLiteral("url"));
    // One check after the last field covers them all, so an item with a failed field is not
    // returned.
    if (json.error())
        return *json.error();
    return item;
}

bool GoogleDriveExportDestination::operator==(const GoogleDriveExportDestination &other) const
{
    return sameText(id, other.id) && sameText(name, other.name) && sameOptionalText(parentFolderID, other.parentFolderID);
}

QString GoogleDriveIntegrationError::errorDescription() const
{
    // There is no default case, so the compiler can point out a kind added without a text; the
    // return after the switch serves values outside the enum.
    switch (kind) {
    case Kind::pickerFailed:
        return payload;
    case Kind::unsupportedFile:
        return payload + QStringLiteral(" is not supported for Drive import yet.");
    case Kind::missingProject:
        return QStringLiteral("Open or create a Quillstead project before importing from Google Drive.");
    case Kind::cancelled:
        return QStringLiteral("Google Drive selection was cancelled.");
    case Kind::invalidResponse:
        return QStringLiteral("Google Drive returned an invalid response.");
    case Kind::noSelectedNote:
        return QStringLiteral("Select a note before exporting to Google Drive.");
    case Kind::noSelectedPDF:
        return QStringLiteral("Select a PDF before exporting a PDF to Google Drive.");
    }
    return payload;
}

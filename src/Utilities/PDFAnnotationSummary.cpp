/*
 * Turns one annotation summary into a JSON object and back. Unset optional fields are left out of
 * the object. Reading passes each field through one reader and checks its verdict once at the end,
 * so a bad field rejects the whole value.
 */
#include "PDFAnnotationSummary.h"

#include "Models/RecordJsonReader.h"

QJsonObject PDFAnnotationSummary::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("pageIndex"), pageIndex},
        {QStringLiteral("type"), type},
    };
    if (contents)
        object.insert(QStringLiteral("contents"), *contents);
    if (colorHex)
        object.insert(QStringLiteral("colorHex"), *colorHex);
    return object;
}

std::optional<PDFAnnotationSummary> PDFAnnotationSummary::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    RecordJsonReader reader(value.toObject(), QStringLiteral("PDF annotation summary"));
    PDFAnnotationSummary summary;
    summary.id = reader.requiredString(QStringLiteral("id"));
    const std::optional<qint64> page = reader.optionalInteger(QStringLiteral("pageIndex"));
    // Page 0 is a real page, so a missing index is failed here; the 0 filled in below is not
    // returned for it.
    if (!page)
        reader.fail(QStringLiteral("pageIndex"), QStringLiteral("is missing"));
    summary.pageIndex = page.value_or(0);
    summary.type = reader.requiredString(QStringLiteral("type"));
    summary.contents = reader.optionalString(QStringLiteral("contents"));
    summary.colorHex = reader.optionalString(QStringLiteral("colorHex"));
    if (!reader.ok())
        return std::nullopt;
    return summary;
}

/*
 * Turns an annotation summary into JSON and back. toJson() leaves absent optionals out, and
 * fromJson() takes a missing or null one as absent but gives up the whole summary on a wrong type.
 * stringField() draws that line for each text field.
 */
#include "PDFAnnotationSummary.h"

#include <cmath>

namespace {

// A sidecar holds one summary per annotation and the inspector reads it on
// every redraw, so each field is looked up once, without a general reader.
enum class Field { missing, invalid, present };

// Writes to `out` only when it returns present, so the caller's value otherwise stays as it was.
Field stringField(const QJsonObject &object, QLatin1String key, QString &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return Field::missing;
    if (!value.isString())
        return Field::invalid;
    out = value.toString();
    return Field::present;
}

} // namespace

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
    const QJsonObject object = value.toObject();
    PDFAnnotationSummary summary;
    const QJsonValue page = object.value(QLatin1String("pageIndex"));
    const double number = page.toDouble();
    // JSON numbers are doubles: 3.5 fails the trunc test, and beyond 2^53 a double no longer holds
    // every whole number. The bound also keeps the cast to qint64 in range. Negative whole numbers
    // pass.
    if (!page.isDouble() || !std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9007199254740992.0)
        return std::nullopt;
    summary.pageIndex = qint64(number);
    if (stringField(object, QLatin1String("id"), summary.id) != Field::present
        || stringField(object, QLatin1String("type"), summary.type) != Field::present)
        return std::nullopt;
    // Shared by both optionals; it may still hold the contents when colorHex is missing, so it is
    // read only under present.
    QString text;
    switch (stringField(object, QLatin1String("contents"), text)) {
    case Field::invalid:
        return std::nullopt;
    case Field::present:
        summary.contents = text;
        break;
    case Field::missing:
        break;
    }
    switch (stringField(object, QLatin1String("colorHex"), text)) {
    case Field::invalid:
        return std::nullopt;
    case Field::present:
        summary.colorHex = text;
        break;
    case Field::missing:
        break;
    }
    return summary;
}

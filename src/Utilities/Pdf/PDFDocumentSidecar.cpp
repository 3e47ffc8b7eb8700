#include "PDFDocumentSidecar.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>

#include <cmath>

namespace {

bool isFinite(const std::optional<double> &value)
{
    return !value || std::isfinite(*value);
}

} // namespace

Result<QByteArray> PDFDocumentSidecar::encoded() const
{
    if (!std::isfinite(scaleFactor) || !isFinite(readingPointX) || !isFinite(readingPointY))
        return Error{QStringLiteral("The PDF's reading position is not a finite number.")};
    QJsonArray summaries;
    for (const PDFAnnotationSummary &summary : annotations)
        summaries.append(summary.toJson());
    QJsonObject object{
        {QStringLiteral("noteID"), JsonCodec::uuidString(noteID)},
        {QStringLiteral("assetID"), assetID},
        {QStringLiteral("updatedAt"), JsonCodec::iso8601String(updatedAt)},
        {QStringLiteral("lastPageIndex"), lastPageIndex},
        {QStringLiteral("scaleFactor"), scaleFactor},
        {QStringLiteral("fitMode"), fitMode},
        {QStringLiteral("annotations"), summaries},
    };
    if (readingPointX)
        object.insert(QStringLiteral("readingPointX"), *readingPointX);
    if (readingPointY)
        object.insert(QStringLiteral("readingPointY"), *readingPointY);
    if (activeTool)
        object.insert(QStringLiteral("activeTool"), *activeTool);
    return JsonCodec::prettyBytes(object);
}

std::optional<PDFDocumentSidecar> PDFDocumentSidecar::decoded(const QByteArray &data)
{
    const std::optional<QJsonObject> object = JsonCodec::parseObject(data);
    if (!object)
        return std::nullopt;
    RecordJsonReader reader(*object, QStringLiteral("PDF sidecar"));
    PDFDocumentSidecar sidecar;
    sidecar.noteID = reader.requiredUuid(QStringLiteral("noteID"));
    sidecar.assetID = reader.requiredString(QStringLiteral("assetID"));
    sidecar.updatedAt = reader.requiredDate(QStringLiteral("updatedAt"));
    const std::optional<qint64> page = reader.optionalInteger(QStringLiteral("lastPageIndex"));
    sidecar.scaleFactor = reader.requiredDouble(QStringLiteral("scaleFactor"));
    sidecar.fitMode = reader.requiredString(QStringLiteral("fitMode"));
    sidecar.readingPointX = reader.optionalDouble(QStringLiteral("readingPointX"));
    sidecar.readingPointY = reader.optionalDouble(QStringLiteral("readingPointY"));
    sidecar.activeTool = reader.optionalString(QStringLiteral("activeTool"));
    const QJsonArray summaries = reader.requiredArray(QStringLiteral("annotations"));
    // A number too large for a double parses as infinity.
    if (!page || !std::isfinite(sidecar.scaleFactor) || !isFinite(sidecar.readingPointX)
        || !isFinite(sidecar.readingPointY) || !reader.ok())
        return std::nullopt;
    sidecar.lastPageIndex = *page;
    sidecar.annotations.reserve(summaries.size());
    for (const QJsonValue &entry : summaries) {
        std::optional<PDFAnnotationSummary> summary = PDFAnnotationSummary::fromJson(entry);
        if (!summary)
            return std::nullopt;
        sidecar.annotations.append(std::move(*summary));
    }
    return sidecar;
}

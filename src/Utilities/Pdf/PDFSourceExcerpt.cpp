/*
 * Renders an excerpt as a link, a reference line and a quote, and converts it to and from JSON.
 * The link comes from PDFSourceLink::linkText, which keeps its form in one place. toJson and
 * fromJson must use the same keys.
 */
#include "PDFSourceExcerpt.h"

#include "PDFSourceLink.h"

#include "Models/Store/RecordJsonReader.h"

#include "Platform/JsonCodec.h"

#include <QRegularExpression>

QString PDFSourceExcerpt::sourceURLString() const
{
    return PDFSourceLink::linkText(pdfNoteID, pageIndex, annotationID);
}

QString PDFSourceExcerpt::sourceReference() const
{
    // Index 0 reads as "page 1" here, while the link keeps counting from 0.
    QString reference = QStringLiteral("Quillstead PDF Source: ") + pdfTitle + QStringLiteral(", page ")
        + QString::number(pageIndex + 1);
    if (annotationID)
        reference += QStringLiteral(", annotation ") + *annotationID;
    return reference;
}

QString PDFSourceExcerpt::quoteBlock() const
{
    // A carriage return before a line feed makes one line break, not a split.
    static const QRegularExpression lineFeed(QStringLiteral("(?<!\\r)\\n"));
    // "a\n\nb" becomes the lines "> a", "> " and "> b"; an empty passage still gives one "> "
    // line, as split returns one empty string.
    QStringList lines = selectedText.split(lineFeed);
    for (QString &line : lines)
        line.prepend(QStringLiteral("> "));
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") + sourceReference();
}

QJsonObject PDFSourceExcerpt::toJson() const
{
    QJsonObject object{
        {QStringLiteral("pdfNoteID"), JsonCodec::uuidString(pdfNoteID)},
        {QStringLiteral("pdfTitle"), pdfTitle},
        {QStringLiteral("pageIndex"), pageIndex},
        {QStringLiteral("selectedText"), selectedText},
    };
    if (assetID)
        object.insert(QStringLiteral("assetID"), *assetID);
    if (annotationID)
        object.insert(QStringLiteral("annotationID"), *annotationID);
    return object;
}

std::optional<PDFSourceExcerpt> PDFSourceExcerpt::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("PDF excerpt"));
    PDFSourceExcerpt excerpt;
    excerpt.pdfNoteID = reader.requiredUuid(QStringLiteral("pdfNoteID"));
    excerpt.pdfTitle = reader.requiredString(QStringLiteral("pdfTitle"));
    excerpt.assetID = reader.optionalString(QStringLiteral("assetID"));
    const std::optional<qint64> page = reader.optionalInteger(QStringLiteral("pageIndex"));
    excerpt.annotationID = reader.optionalString(QStringLiteral("annotationID"));
    excerpt.selectedText = reader.requiredString(QStringLiteral("selectedText"));
    // The reads above run through without stopping, and the reader is asked once at the end
    // whether they succeeded. The page is read as optional, so its absence needs a test of its
    // own.
    if (!page || !reader.ok())
        return std::nullopt;
    excerpt.pageIndex = *page;
    return excerpt;
}

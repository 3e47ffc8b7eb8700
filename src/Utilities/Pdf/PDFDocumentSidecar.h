#pragma once

#include "PDFAnnotationSummary.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// What is kept beside a PDF asset: where the reader was and a summary of the
// document's annotations. Written as "<asset id>.quillpdf.json".
struct PDFDocumentSidecar {
    QUuid noteID;
    // Also names the file.
    QString assetID;
    QDateTime updatedAt;
    // The reading position's page, from 0.
    qint64 lastPageIndex = 0;
    double scaleFactor = 1.0;
    // "fitWidth", "fitPage" or "manual"; kept as stored.
    QString fitMode;
    // The reading point in page space.
    std::optional<double> readingPointX;
    std::optional<double> readingPointY;
    // "ink", or absent.
    std::optional<QString> activeTool;
    QList<PDFAnnotationSummary> annotations;

    bool operator==(const PDFDocumentSidecar &other) const = default;

    // Pretty-printed with sorted keys, the date in whole seconds with "Z",
    // absent optionals left out. Fails for a number JSON cannot hold.
    Result<QByteArray> encoded() const;
    // Absent unless every required field is there in its type: whole numbers
    // for the page indexes, finite numbers, an ISO 8601 date. Null optionals
    // read as absent.
    static std::optional<PDFDocumentSidecar> decoded(const QByteArray &data);
};

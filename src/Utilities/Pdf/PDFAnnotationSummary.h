#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// One annotation of a PDF as the sidecar keeps it and the inspector lists it.
struct PDFAnnotationSummary {
    // The annotation's stored id, else its stable id.
    QString id;
    // From 0.
    qint64 pageIndex = 0;
    // The annotation's subtype name ("Highlight", "Text"…), or "annotation".
    QString type;
    // Untrimmed; absent when the annotation has none.
    std::optional<QString> contents;
    // "#RRGGBB"; absent when the annotation has no colour.
    std::optional<QString> colorHex;

    bool operator==(const PDFAnnotationSummary &other) const = default;

    // An absent optional is left out.
    QJsonObject toJson() const;
    // `id`, `pageIndex` (a whole number) and `type` are required; a null
    // optional is absent; any value of the wrong type fails the summary.
    static std::optional<PDFAnnotationSummary> fromJson(const QJsonValue &value);
};

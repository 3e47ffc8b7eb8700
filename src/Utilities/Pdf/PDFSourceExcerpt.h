#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A passage taken from a PDF note, with the place it came from.
struct PDFSourceExcerpt {
    QUuid pdfNoteID;
    // The PDF note's title as the user sees it.
    QString pdfTitle;
    // Absent for a PDF stored inline in its note.
    std::optional<QString> assetID;
    // From 0.
    qint64 pageIndex = 0;
    std::optional<QString> annotationID;
    QString selectedText;

    bool operator==(const PDFSourceExcerpt &other) const = default;

    // "quillstead://pdf/<UUID>?page=<index>", then "&annotation=<id>" when
    // there is an annotation (also an empty one).
    QString sourceURLString() const;
    // "Quillstead PDF Source: <title>, page <n from 1>[, annotation <id>]".
    QString sourceReference() const;
    // Every line of the passage prefixed "> ", a blank line, the reference.
    QString quoteBlock() const;

    // Field names as keys, the note id upper-case, absent optionals left out.
    QJsonObject toJson() const;
    // Needs `pdfNoteID`, `pdfTitle`, `pageIndex` (a whole number) and
    // `selectedText`; a value of the wrong type fails the excerpt.
    static std::optional<PDFSourceExcerpt> fromJson(const QJsonObject &object);
};

#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// A link from note text into a PDF note:
// "quillstead://pdf/<UUID>?page=<index from 0>[&annotation=<id>]", with the
// earlier scheme "quillbook" accepted when reading.
struct PDFSourceLink {
    QUuid pdfNoteID;
    int pageIndex = 0;
    std::optional<QString> annotationID;

    bool operator==(const PDFSourceLink &) const = default;

    // The scheme's case does not matter, the host must be "pdf" exactly and the
    // path one UUID. A page that is missing, not a decimal integer or negative
    // is page 0; a blank annotation is none.
    static std::optional<PDFSourceLink> fromURLString(const QString &urlString);
    // The first run of "quillstead://pdf/" or "quillbook://pdf/", 36 UUID
    // characters, "?" and everything up to the next space, tab or line
    // break, read as a link. Later links are not tried when it fails.
    static std::optional<PDFSourceLink> first(const QString &text);
    // The texts a link that first() reads starts with.
    static QStringList prefixes();

    // The link as written. The annotation id is percent-encoded, so an id
    // read from another application's PDF ("a b&c") reads back as it was;
    // the system's own ids (letters, digits, hyphens) are written unchanged.
    static QString linkText(const QUuid &pdfNoteID, qint64 pageIndex, const std::optional<QString> &annotationID);
};

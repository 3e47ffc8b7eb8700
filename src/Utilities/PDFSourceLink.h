#pragma once

#include <QString>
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
};

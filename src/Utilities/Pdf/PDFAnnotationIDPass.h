#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The part of a PDF that poppler can neither read nor write: the
// "QuillsteadID" key of each annotation, its /NM and /Rect, and each page's
// crop box. Read and written with libqpdf; every libqpdf failure is caught.
namespace PDFAnnotationIDPass {

inline constexpr auto idKey = "/QuillsteadID";

struct StoredAnnotation {
    // The key's value when it is a string (an empty one included).
    std::optional<QString> quillsteadID;
    // /NM; empty when there is none.
    QString name;
    // /Rect in PDF points, y up, normalised; absent when malformed.
    std::optional<QRectF> rect;
};

struct StoredPage {
    // Clipped to the media box, as poppler clips it.
    QRectF cropBox;
    // In /Annots order, every dictionary entry.
    QList<StoredAnnotation> annotations;
};

// While a document is open, an id poppler cannot hold rides in the
// annotation's /NM under this private form; write() takes it out again.
QString carriedName(const QString &id);
std::optional<QString> carriedID(const QString &name);

// The pages in order; absent when libqpdf cannot read the bytes.
std::optional<QList<StoredPage>> read(const QByteArray &bytes);

// Gives every annotation without a string "QuillsteadID" one: the id its /NM
// carries, else a new UUID. A carried /NM becomes the annotation's own name
// again (`originalNames`, by carried id), or the id when it had none, as
// does a missing or empty /NM. The changed objects are appended as a new
// revision; the file is written anew only when that does not read back
// cleanly. `completeOriginal`, when given, is a file known to carry every
// id: when the bytes begin with it, only what follows is looked at.
// Returns the bytes unchanged when nothing was missing. Refuses encrypted
// files and bytes libqpdf cannot read.
Result<QByteArray> write(const QByteArray &bytes, const QHash<QString, QString> &originalNames,
                         const QByteArray &completeOriginal = QByteArray());

} // namespace PDFAnnotationIDPass

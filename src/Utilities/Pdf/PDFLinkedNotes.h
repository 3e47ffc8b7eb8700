#pragma once

#include "PDFSourceLink.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/UuidKey.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// Which notes were made from a PDF note, found in one pass over the notes.
namespace PDFLinkedNotes {

// The note's stored source link when it reads as a PDF link, else the first
// PDF link in its plain text.
std::optional<PDFSourceLink> sourceLink(const NoteRecord &note);

struct LinkedNote {
    const NoteRecord *note = nullptr;
    PDFSourceLink link;
};

struct Index {
    // Notes outside the Trash, other than the PDF note, linking to it:
    // most recently updated first, equal times in the notes' order.
    QList<LinkedNote> notes;
    // Annotation id → the first such note in the notes' order that links to
    // exactly that annotation.
    QHash<QString, const NoteRecord *> firstByAnnotation;
};

// Points into `notes`, which must outlive the index. A note read without
// its content is looked for in `storedBodies` (its stored plain body, by id).
Index index(const NoteRecord &pdfNote, const QList<NoteRecord> &notes,
            const QHash<UuidKey, QString> &storedBodies = {});

} // namespace PDFLinkedNotes

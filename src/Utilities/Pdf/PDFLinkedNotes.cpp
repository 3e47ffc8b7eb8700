/*
 * Finds the PDF link a note carries and gathers the notes whose link names a given PDF note. A
 * stored link that parses wins over the text; otherwise the first link in the body counts. The
 * annotation lookup is filled during the pass, before the sort, so it follows the notes' order and
 * not their dates.
 */
#include "PDFLinkedNotes.h"

#include "Models/Records/FolderRecord.h"

#include <algorithm>

namespace PDFLinkedNotes {

namespace {

std::optional<PDFSourceLink> sourceLink(const NoteRecord &note, const QString &body)
{
    if (note.pdfSourceURLString) {
        if (std::optional<PDFSourceLink> stored = PDFSourceLink::fromURLString(*note.pdfSourceURLString))
            return stored;
    }
    return PDFSourceLink::first(body);
}

} // namespace

std::optional<PDFSourceLink> sourceLink(const NoteRecord &note)
{
    return sourceLink(note, note.body);
}

Index index(const NoteRecord &pdfNote, const QList<NoteRecord> &notes, const QHash<UuidKey, QString> &storedBodies)
{
    Index result;
    const QUuid trash = FolderRecord::trashFolderID;
    for (const NoteRecord &note : notes) {
        if (note.id == pdfNote.id || note.folderID == trash)
            continue;
        // The end iterator stands for "use note.body", both for a loaded note and for one that has
        // no stored body.
        const auto stored = note.contentLoaded ? storedBodies.cend() : storedBodies.constFind(note.id);
        std::optional<PDFSourceLink> link = sourceLink(note, stored != storedBodies.cend() ? *stored : note.body);
        if (!link || link->pdfNoteID != pdfNote.id)
            continue;
        // QHash::insert would overwrite, so the check keeps the first note.
        if (link->annotationID && !result.firstByAnnotation.contains(*link->annotationID))
            result.firstByAnnotation.insert(*link->annotationID, &note);
        result.notes.append({&note, *link});
    }
    std::stable_sort(result.notes.begin(), result.notes.end(), [](const LinkedNote &a, const LinkedNote &b) {
        return a.note->updatedAt > b.note->updatedAt;
    });
    return result;
}

} // namespace PDFLinkedNotes

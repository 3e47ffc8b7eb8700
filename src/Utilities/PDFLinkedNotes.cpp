/*
 * Collects the notes that link to one PDF note, newest update first, and the first linking note
 * for each annotation. The result points into the caller's list, which must outlive it unchanged.
 */
#include "PDFLinkedNotes.h"

#include "Models/FolderRecord.h"

#include <algorithm>

namespace PDFLinkedNotes {

std::optional<PDFSourceLink> sourceLink(const NoteRecord &note)
{
    // A stored link that does not parse falls through to the body.
    if (note.pdfSourceURLString) {
        if (std::optional<PDFSourceLink> stored = PDFSourceLink::fromURLString(*note.pdfSourceURLString))
            return stored;
    }
    return PDFSourceLink::first(note.body);
}

Index index(const NoteRecord &pdfNote, const QList<NoteRecord> &notes)
{
    Index result;
    const QUuid trash = FolderRecord::trashFolderID;
    for (const NoteRecord &note : notes) {
        if (note.id == pdfNote.id || note.folderID == trash)
            continue;
        std::optional<PDFSourceLink> link = sourceLink(note);
        if (!link || link->pdfNoteID != pdfNote.id)
            continue;
        // Filled before the sort, so first means first in `notes`, not the most recently updated.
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

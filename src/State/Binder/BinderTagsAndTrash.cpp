/*
 * Counts the tags and the trashed notes, and lists the latter if asked. Built from lists, the
 * object is filled by repeated calls of step, which adds the folders' tags and sorts the Trash at
 * the end. Built from a state whose kept tags give a tally, it is complete at once; otherwise step
 * does the same pass as for lists.
 */
#include "BinderTagsAndTrash.h"

#include "BinderRowOrdering.h"
#include "NotesByContainer.h"

#include "State/Workspace/AppState.h"

#include <algorithm>

BinderTagsAndTrash::BinderTagsAndTrash(QList<NoteRecord> notes, QList<FolderRecord> folders, bool keepTrashed)
    : m_notes(std::move(notes))
    , m_folders(std::move(folders))
    , m_keepTrashed(keepTrashed)
{
}

BinderTagsAndTrash::BinderTagsAndTrash(const AppState &state, bool keepTrashed)
    : BinderTagsAndTrash(state.notes(), state.folders(), keepTrashed)
{
    const NotesByContainer *kept = state.notesByContainer();
    std::optional<NoteTagTally> tally = kept ? kept->tags().tally(m_folders) : std::nullopt;
    if (!tally)
        return;
    m_tags = std::move(*tally);
    const QSet<UuidKey> &trashed = kept->notesIn(FolderRecord::trashFolderID);
    m_trashedCount = int(trashed.size());
    if (m_keepTrashed) {
        // In record order before the sort, as the pass takes them.
        QList<qsizetype> places;
        places.reserve(trashed.size());
        for (const UuidKey &id : trashed)
            places.append(state.noteIDs().placeOf(id));
        std::sort(places.begin(), places.end());
        for (const qsizetype at : std::as_const(places))
            m_trashed.append(m_notes.at(at));
        BinderRowOrdering::sortByLatestUpdate(m_trashed);
    }
    // Marks the pass as over, so that a later step returns true without counting anything twice.
    m_taken = m_notes.size();
    m_finished = true;
}

bool BinderTagsAndTrash::step(qsizetype count)
{
    // A negative count takes nothing, and the limit is applied before adding so that a huge count
    // can't overflow.
    const qsizetype end = m_taken + std::min(std::max(count, qsizetype(0)), m_notes.size() - m_taken);
    for (; m_taken < end; ++m_taken) {
        const NoteRecord &note = m_notes.at(m_taken);
        m_tags.addNote(note);
        if (note.folderID == FolderRecord::trashFolderID) {
            ++m_trashedCount;
            if (m_keepTrashed)
                m_trashed.append(note);
        }
    }
    if (m_taken < m_notes.size())
        return false;
    // Runs once, however often step is called after the end; without the flag the folders' tags
    // would be added again.
    if (!m_finished) {
        m_finished = true;
        for (const FolderRecord &folder : m_folders)
            m_tags.addFolder(folder);
        BinderRowOrdering::sortByLatestUpdate(m_trashed);
    }
    return true;
}

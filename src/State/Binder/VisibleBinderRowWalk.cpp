/*
 * Produces the rows of the outline a part at a time: pinned folders, pinned notes, the folder
 * tree, then the root's notes. next moves through these phases, after a first one that makes the
 * note order ready. The tree is walked depth first with m_levels as an explicit stack, so the walk
 * can pause between two rows. m_notes holds the notes of the folder opened last, and appendTreeRow
 * empties it before it goes on to any folder.
 */
#include "VisibleBinderRowWalk.h"

#include "SavedOrder.h"

#include "State/Workspace/AppState.h"

#include <limits>

VisibleBinderRowWalk::VisibleBinderRowWalk(const AppState &state)
    : m_state(state)
    , m_folders(state.folders())
    , m_expanded(state.expandedFolderIDs())
    , m_childOrder(state.childFolderOrder())
    , m_rootContainer(state.projectRootContainerID())
{
    // When root folders share an id, the first one is shown. The pointers kept here and in the
    // levels point into m_folders, which therefore must not change during the walk.
    QHash<UuidKey, const FolderRecord *> firstRootByID;
    for (const FolderRecord &folder : m_folders) {
        if (folder.parentFolderID)
            m_childrenByParent[*folder.parentFolderID].append(&folder);
        else if (!firstRootByID.contains(folder.id))
            firstRootByID.insert(folder.id, &folder);
        if (folder.isPinned && folder.id != FolderRecord::trashFolderID) {
            m_pinnedFolders.append(&folder);
            m_pinned.insert(folder.id);
        }
    }
    Level roots;
    // The root order alone decides which roots appear: an id without a root folder is skipped, and
    // a root it doesn't name is not shown.
    for (const QUuid &id : state.rootFolderOrder()) {
        if (const FolderRecord *root = firstRootByID.value(id); root && id != FolderRecord::trashFolderID)
            roots.folders.append(root);
    }
    m_levels.append(roots);
}

VisibleBinderRowWalk::Level VisibleBinderRowWalk::childLevel(const QUuid &parentID, int depth) const
{
    // A folder without children gives an empty level, which appendTreeRow removes on its next
    // visit.
    return {SavedOrder::inSavedOrder(m_childrenByParent.value(parentID), m_childOrder.value(parentID),
                                     [](const FolderRecord *a, const FolderRecord *b) { return a->createdAt < b->createdAt; }),
            0, depth};
}

BinderDisplayRow VisibleBinderRowWalk::folderRow(const FolderRecord *folder, int depth) const
{
    // The index comes from the pointer's distance to the start of the list, so the folder must be
    // an element of m_folders and not a copy.
    return BinderDisplayRow::folder(m_folders, folder - m_folders.constData(), depth);
}

BinderDisplayRow VisibleBinderRowWalk::noteRow(const NoteRecord *note, int depth) const
{
    return BinderDisplayRow::note(m_order->notes(), note - m_order->notes().constData(), depth);
}

bool VisibleBinderRowWalk::next(QList<BinderDisplayRow> &rows, qsizetype count)
{
    // The target counts rows, not steps, so skipped notes and closed levels cost nothing. The
    // pinned folders are added together and may go past it.
    const qsizetype target = rows.size() + count;
    while (rows.size() < target) {
        switch (m_phase) {
        case Phase::gathering:
            if (!m_order) {
                // Returning false without new rows only means that the preparation needs more
                // calls.
                if (!m_state.gatherNotesByContainer(count))
                    return false;
                if (const NotesByContainer *kept = m_state.notesByContainer())
                    m_order.emplace(m_state.notes(), m_state.noteOrderByFolder(), *kept, m_state.noteIDs());
                else
                    m_order.emplace(m_state.notes(), m_state.noteOrderByFolder());
            }
            if (!m_order->gather(count))
                return false;
            for (const FolderRecord *folder : std::as_const(m_pinnedFolders))
                rows.append(folderRow(folder, 0));
            m_phase = Phase::pinnedNotes;
            break;
        case Phase::pinnedNotes:
            if (m_nextPinned < m_order->pinnedNotes().size()) {
                const NoteRecord *note = &m_order->notes().at(m_order->pinnedNotes().at(m_nextPinned++));
                rows.append(noteRow(note, 0));
                // The tree is walked only after all pinned notes are in this set, which is how it
                // knows to leave them out.
                m_pinned.insert(note->id);
            } else {
                m_phase = Phase::tree;
            }
            break;
        case Phase::tree:
        case Phase::rootNotes:
            if (!appendTreeRow(rows)) {
                m_phase = Phase::done;
                return true;
            }
            break;
        case Phase::done:
            return true;
        }
    }
    return m_phase == Phase::done;
}

// Takes one step and adds at most one row. True means the walk goes on, even if nothing was added;
// false comes only when the root's notes are used up.
bool VisibleBinderRowWalk::appendTreeRow(QList<BinderDisplayRow> &rows)
{
    // Notes come before the levels, so an opened folder's notes stand directly below it and above
    // its subfolders.
    if (const NoteRecord *note = m_notes.next()) {
        if (!m_pinned.contains(note->id))
            rows.append(noteRow(note, m_notesDepth));
        return true;
    }
    if (m_phase == Phase::rootNotes)
        return false;
    if (m_levels.isEmpty()) {
        // The root's notes come after the whole tree.
        if (m_rootContainer)
            m_notes = m_order->notesOf(*m_rootContainer);
        m_notesDepth = 0;
        m_phase = Phase::rootNotes;
        return true;
    }
    Level &level = m_levels.last();
    if (level.next == level.folders.size()) {
        m_levels.removeLast();
        return true;
    }
    // The position is advanced and the depth copied now, because appending a child level below can
    // move the levels in memory and leave this reference invalid.
    const FolderRecord *folder = level.folders.at(level.next++);
    const int depth = level.depth;
    // A pinned folder stands among the pinned rows alone, without its subtree.
    if (folder->id == FolderRecord::trashFolderID || m_pinned.contains(folder->id))
        return true;
    rows.append(folderRow(folder, depth));
    // A collapsed folder gives only its own row. For an expanded one at depth 0, both notes and
    // subfolders are shown at depth 1.
    if (m_expanded.contains(folder->id)) {
        // Its notes, then its subfolders.
        m_notes = m_order->notesOf(folder->id);
        m_notesDepth = depth + 1;
        m_levels.append(childLevel(folder->id, depth + 1));
    }
    return true;
}

QList<BinderDisplayRow> VisibleBinderRowWalk::all()
{
    QList<BinderDisplayRow> rows;
    // The limit is that of int, since next adds it to the number of rows.
    while (!next(rows, std::numeric_limits<int>::max()))
        ;
    return rows;
}

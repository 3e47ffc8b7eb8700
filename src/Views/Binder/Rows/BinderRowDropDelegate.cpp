/*
 * Turns a drop on a binder row into at most one move in AppState. performDrop decodes the dragged
 * data and hands it to handle, which branches on the kind of target and, except on the project's
 * row, on the zone the drop point falls in. A place among siblings is given as the item to stand
 * before; no such item means the end.
 */
#include "BinderRowDropDelegate.h"

#include "BinderDropZone.h"

#include "State/Workspace/AppState.h"

BinderRowDropDelegate::BinderRowDropDelegate(BinderDropTarget target, AppState *appState)
    : m_target(target), m_appState(appState)
{
}

bool BinderRowDropDelegate::performDrop(const QMimeData *mimeData, const QPointF &location) const
{
    // The payload is decoded before anything else, so foreign data is turned down without touching
    // the state.
    const std::optional<BinderDragPayload::Parsed> payload = BinderDragPayload::fromMimeData(mimeData);
    if (!payload)
        return false;
    handle(*payload, location);
    return true;
}

void BinderRowDropDelegate::handle(const BinderDragPayload::Parsed &payload, const QPointF &location) const
{
    if (!m_appState)
        return;
    AppState &state = *m_appState;
    if (m_target.kind == BinderDropTarget::Kind::projectRoot) {
        const std::optional<QUuid> root = state.projectRootContainerID();
        // The target was fixed when this object was made. If the project's root has another id by
        // now, the drop does nothing.
        if (!root || *root != m_target.id)
            return;
        if (payload.isFolder)
            state.moveFolder(payload.id, std::nullopt, std::nullopt);
        else
            state.moveNote(payload.id, *root, std::nullopt);
        return;
    }
    const bool targetIsFolder = m_target.kind == BinderDropTarget::Kind::folder;
    const BinderDropZone zone = BinderDropZones::zone(payload.isFolder, targetIsFolder, location.y());
    if (zone == BinderDropZone::none)
        return;

    if (!targetIsFolder) {
        const auto target = std::find_if(state.notes().cbegin(), state.notes().cend(),
                                         [this](const NoteRecord &note) { return note.id == m_target.id; });
        if (target == state.notes().cend())
            return;
        // Copied out of the record, so that nothing has to read the list again once moveNote may
        // have changed it.
        const QUuid folderID = target->folderID;
        // "After the target" is expressed as "before the note that follows it". With notes A, B,
        // C, a drop after B goes before C.
        const std::optional<QUuid> before =
            zone == BinderDropZone::beforeTarget ? std::optional<QUuid>(m_target.id) : state.nextNoteID(m_target.id);
        state.moveNote(payload.id, folderID, before);
        return;
    }

    if (!payload.isFolder) {
        // Stays empty for an empty folder and for zones other than intoFolderStart, which puts the
        // note at the end.
        std::optional<QUuid> before;
        if (zone == BinderDropZone::intoFolderStart) {
            const QList<NoteRecord> notes = state.orderedNotes(m_target.id);
            if (!notes.isEmpty())
                before = notes.first().id;
        }
        state.moveNote(payload.id, m_target.id, before);
        return;
    }

    const auto target = std::find_if(state.folders().cbegin(), state.folders().cend(),
                                     [this](const FolderRecord &folder) { return folder.id == m_target.id; });
    const bool targetExists = target != state.folders().cend();
    if (zone == BinderDropZone::intoFolderEnd) {
        // A folder that is gone cannot become a parent.
        if (targetExists)
            state.moveFolder(payload.id, m_target.id, std::nullopt);
        return;
    }
    // The dragged folder becomes a sibling of the target, so it takes the target's parent; an
    // empty parent is the top level.
    const std::optional<QUuid> parent = targetExists ? target->parentFolderID : std::nullopt;
    const std::optional<QUuid> before =
        zone == BinderDropZone::beforeTarget ? std::optional<QUuid>(m_target.id) : state.nextSiblingFolderID(m_target.id);
    state.moveFolder(payload.id, parent, before);
}

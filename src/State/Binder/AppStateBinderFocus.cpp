/*
 * Steers the binder's selection for two commands: one opens the selected item's folder or picks
 * something to select, the other selects a target and then asks for the icons and titles window.
 * Each tries its cases in a fixed order and acts on the first that applies.
 */
#include "State/Workspace/AppState.h"
#include "State/Workspace/AppCommandEvents.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"

void AppState::focusBinderSelection()
{
    assertMainThread();
    if (const NoteRecord *note = m_selectedNoteID ? findNote(*m_selectedNoteID) : nullptr) {
        // Only the note's own folder opens; its ancestors stay as they are.
        if (hasFolder(note->folderID))
            expandFolder(note->folderID);
        // A selected note ends the search even if its folder is unknown, so the selection does not
        // jump elsewhere.
        return;
    }
    if (m_selectedFolderID) {
        expandFolder(*m_selectedFolderID);
        return;
    }
    if (m_currentProject) {
        selectProjectRoot();
        return;
    }
    const QList<FolderRecord> rootFolders = orderedRootFolders();
    if (!rootFolders.isEmpty())
        selectFolder(rootFolders.first().id);
}

void AppState::presentIconsAndTitlesWindow(IconsTitlesTab tab, const std::optional<QUuid> &noteID,
                                           const std::optional<QUuid> &folderID, const std::optional<QUuid> &projectID)
{
    assertMainThread();
    if (noteID) {
        openNote(*noteID);
    } else if (folderID) {
        selectFolder(folderID);
    } else if (projectID) {
        setSelectedNoteID(std::nullopt);
        setSelectedFolderID(std::nullopt);
        setSelectedProjectID(projectID);
    } else if (m_currentProject) {
        selectProjectRoot();
    }
    // Selection and tab are set before the post, so a receiver finds both in place.
    setIconsAndTitlesInitialTab(tab);
    NotificationCenter::defaultCenter().post(AppCommandEvents::openIconsAndTitles);
}

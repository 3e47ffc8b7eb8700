/*
 * Finds the state file's path in the project's data folder, checks it against the project root and
 * writes the state there as JSON.
 */
#include "ProjectWorkspaceStateStore.h"

#include "ProjectWorkspaceState.h"

#include "Models/ProjectLibraryController.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include <QDir>

namespace ProjectWorkspaceStateStore {

void save(const ProjectWorkspaceState &state, const QString &projectRootURL)
{
    assertMainThread();
    // The write creates the data folder when it is missing.
    const QString dataDirectory = ProjectLibraryController::projectDataDirectoryURL(projectRootURL);
    const QString path = QDir(dataDirectory).filePath(QLatin1String(ProjectWorkspaceState::fileName));
    // Tested before the write, since the write could create folders; a refused path ends the save
    // silently.
    if (!ProjectLibraryController::staysInsideProject(projectRootURL, path))
        return;
    (void)AtomicFile::write(path, JsonCodec::prettyBytes(state.toJson()));
}

} // namespace ProjectWorkspaceStateStore

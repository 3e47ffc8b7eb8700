/*
 * Saves a workspace state in steps that each return on failure: get the data folder, check the
 * target path, then write the serialised state. It runs on the main thread.
 */
#include "ProjectWorkspaceStateStore.h"

#include "ProjectWorkspaceState.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Store/Library/RefusedProjectWrite.h"

#include "Platform/AtomicFile.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"

#include <QDir>

namespace ProjectWorkspaceStateStore {

Status save(const ProjectWorkspaceState &state, const QString &projectRootURL)
{
    assertMainThread();
    const Result<QString> dataDirectory = ProjectLibraryController::ensureProjectDataDirectory(projectRootURL);
    if (!dataDirectory)
        return dataDirectory.error();
    const QString path = QDir(*dataDirectory).filePath(QLatin1String(ProjectWorkspaceState::fileName));
    // A refused path returns before anything is written to it.
    if (!RefusedProjectWrite::allowed(projectRootURL, path, QStringLiteral("The workspace layout")))
        return Error{QStringLiteral("The workspace state would be written outside the project.")};
    // mustExist fits here because the folder was ensured above.
    return AtomicFile::write(path, JsonCodec::prettyBytes(state.toJson()), projectRootURL, std::nullopt,
                             AtomicFile::Folder::mustExist);
}

} // namespace ProjectWorkspaceStateStore

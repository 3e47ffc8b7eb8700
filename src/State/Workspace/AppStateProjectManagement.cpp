/*
 * Creates, renames, reveals, trashes, selects and sorts projects. The manifests on disk are the
 * source: a change is written there first, and refreshProjects() then rebuilds m_projects from
 * them, so a failed write leaves the list as it was. Trashing the open project also has to let go
 * of its store before the folder moves, and to clear the notebook state once it has.
 */
#include "AppState.h"

#include "AppStateSupport.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"

#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/Diagnostics.h"
#include "Platform/FileRevealer.h"
#include "Platform/MainThread.h"

#include <algorithm>

using namespace AppStateSupport;

namespace {

constexpr auto untitledProjectName = "Untitled Project";

} // namespace

Result<QuillProjectRecord> AppState::createProject(const QString &name, const std::optional<QString> &iconName)
{
    assertMainThread();
    Result<QuillProjectRecord> created = ProjectLibraryController::createProject(name, iconName);
    if (!created)
        return created;

    NotebookSnapshot notebook;
    // Stored with its Trash from the start, so opening the project finds one and need not add it.
    notebook.folders.append(makeTrashFolder());
    {
        // The block ends this controller before openProject() makes its own on the same directory,
        // as one controller holds a store at a time.
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(created->rootURL));
        if (Status saved = store.save(notebook); !saved)
            return saved.error();
    }

    // openProject() looks the id up in m_projects and returns at once if it is not listed, so the
    // refresh comes first.
    refreshProjects();
    openProject(created->id, false);
    return created;
}

// A missing titleRTF clears the formatted title, while a missing iconName keeps the present icon.
// The name is trimmed: "  Draft " is saved as "Draft", and a name of spaces alone gets the
// fallback.
void AppState::updateProjectMetadata(const QUuid &id, const QString &plainName, const std::optional<QByteArray> &titleRTF,
                                     const std::optional<QString> &iconName)
{
    assertMainThread();
    writePendingManifestTouch();
    std::optional<QuillProjectRecord> project = listedProject(id);
    if (!project)
        return;

    const QString trimmed = plainName.trimmed();
    project->name = trimmed.isEmpty() ? QLatin1String(untitledProjectName) : trimmed;
    project->titleRTF = titleRTF;
    if (iconName)
        project->iconName = iconName;
    project->updatedAt = QDateTime::currentDateTimeUtc();

    if (Status saved = ProjectLibraryController::saveManifest(*project); !saved) {
        Diagnostics::printLine(QStringLiteral("Quillstead project manifest error: ") + saved.errorMessage());
        return;
    }
    refreshProjects();
    if (m_currentProject && m_currentProject->id == id)
        setCurrentProject(listedProject(id));
}

void AppState::updateProjectIcon(const QUuid &id, const std::optional<QString> &iconName)
{
    assertMainThread();
    const std::optional<QuillProjectRecord> project = listedProject(id);
    updateProjectMetadata(id, project ? project->name : QLatin1String(untitledProjectName),
                          project ? project->titleRTF : std::nullopt, iconName);
}

void AppState::showProjectInFinder(const QUuid &id)
{
    assertMainThread();
    if (const std::optional<QuillProjectRecord> project = listedProject(id))
        FileRevealer::reveal(project->rootURL);
}

void AppState::moveProjectToTrash(const QUuid &id)
{
    assertMainThread();
    const std::optional<QuillProjectRecord> project = listedProject(id);
    if (!project)
        return;

    // SQLite tidies its files by path when it closes, so the open project's
    // store is closed before its folder moves away.
    const bool isCurrentProject = m_currentProject && m_currentProject->id == id;
    if (isCurrentProject) {
        // Editors write their drafts on this signal, so it comes while the store is still there to
        // take them, and before the writes are settled.
        emit projectWillChange();
        settleStoreWrites();
    }
    writePendingManifestTouch();
    // Nothing may still be writing into the folder as it moves.
    NoteVersionHistoryStore::waitForPendingAppends();
    // Noted before the reset, after which the pointer can no longer tell whether a store was open;
    // a failed move needs to know.
    const bool isOpenProject = isCurrentProject && m_persistenceController;
    if (isOpenProject)
        m_persistenceController.reset();

    if (Result<std::optional<QString>> moved = ProjectLibraryController::moveProjectToTrash(*project); !moved) {
        if (isOpenProject) {
            m_persistenceController = std::make_unique<PersistenceController>(
                ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
        }
        Diagnostics::printLine(QStringLiteral("Quillstead project trash error: ") + moved.errorMessage());
        return;
    }

    // Done before the refresh, which would otherwise pass the moved folder's path to the listing
    // as that of the open project.
    if (m_currentProject && m_currentProject->id == id) {
        clearNotebookState();
        setCurrentProject(std::nullopt);
        m_persistenceController.reset();
        setRootPresentationMode(RootPresentationMode::projects);
    }
    refreshProjects();
    setSelectedProjectID(m_projects.isEmpty() ? std::nullopt : std::optional<QUuid>(m_projects.first().id));
}

void AppState::selectProjectTile(const std::optional<QUuid> &id)
{
    assertMainThread();
    setSelectedProjectID(id);
    const std::optional<QUuid> openID = m_currentProject ? std::optional<QUuid>(m_currentProject->id) : std::nullopt;
    // Picking the open project's own tile while the editor shows clears both selections, which
    // leaves the outline page of the whole project. Compared after the selection is set, so it is
    // the new tile that counts.
    if (m_rootPresentationMode == RootPresentationMode::editor && m_selectedProjectID == openID) {
        setSelectedFolderID(std::nullopt);
        setSelectedNoteID(std::nullopt);
    }
}

QList<QuillProjectRecord> AppState::projectsByRecentOpen() const
{
    assertMainThread();
    QHash<UuidKey, qsizetype> positions;
    const QList<QUuid> history = projectOpenHistoryIDs();
    // A repeated id keeps its most recent position.
    for (qsizetype i = history.size() - 1; i >= 0; --i)
        positions.insert(history.at(i), i);

    QList<QuillProjectRecord> sorted = m_projects;
    // Opened projects come first, the latest opened leading, then the others by last change and
    // then by title. With a history of B, A and projects A, B, C, D, where D changed after C, the
    // positions are B 0 and A 1, and the result is B, A, D, C. Full ties keep their order in
    // m_projects.
    std::stable_sort(sorted.begin(), sorted.end(), [&positions](const QuillProjectRecord &a, const QuillProjectRecord &b) {
        const auto positionA = positions.constFind(a.id);
        const auto positionB = positions.constFind(b.id);
        const bool hasA = positionA != positions.cend();
        const bool hasB = positionB != positions.cend();
        // markProjectAsOpened() prepends, so a smaller position means opened more recently.
        if (hasA && hasB)
            return *positionA < *positionB;
        if (hasA != hasB)
            return hasA;
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return localizedCaseInsensitiveLess(a.titleForDisplay(), b.titleForDisplay());
    });
    return sorted;
}

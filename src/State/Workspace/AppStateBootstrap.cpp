/*
 * Settles what the app shows at launch. A legacy notebook is first turned into a project, then the
 * project list is loaded, and that list, the welcome flag and the saved launch destination decide
 * between the Projects browser and reopening a project. The migration has to run before the
 * refresh, so that a project it makes is in the list the later choices read.
 */
#include "AppState.h"

#include "AppStateSupport.h"

#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/UserDefaults.h"

#include <QDir>

using namespace AppStateSupport;

namespace {

constexpr auto legacyLibraryProjectName = "Quillstead Library";
constexpr auto legacyLibraryIconName = "sf:archivebox.fill";

} // namespace

void AppState::bootstrapProjects()
{
    assertMainThread();
    migrateLegacyNotebookIfNeeded();
    refreshProjects();

    qCInfo(lcProjectBootstrap).noquote()
        << QStringLiteral("bootstrap projectsDirectory=%1 manifestCount=%2 loadedProjects=%3")
               .arg(sensitiveField(lcProjectBootstrap(), ProjectLibraryController::projectsDirectoryURL()))
               .arg(ProjectLibraryController::projectRootURLsWithManifests().size())
               .arg(m_projects.size());

    // From here on, each case that settles the screen returns. The code below this block calls
    // m_projects.first(), so an empty list must not get past it.
    if (m_projects.isEmpty()) {
        qCInfo(lcProjectBootstrap).noquote() << QStringLiteral("bootstrap loaded no projects; showing Projects browser");
        clearNotebookState();
        setRootPresentationMode(RootPresentationMode::projects);
        return;
    }

    const UserDefaults &defaults = UserDefaults::standard();
    // An unset preference counts as not dismissed. A launch whose migration has just made a
    // project therefore still shows the browser here, with that project selected.
    if (!preferenceAsBool(defaults, welcomeDismissedKey).value_or(false)) {
        setSelectedProjectID(m_projects.first().id);
        setRootPresentationMode(RootPresentationMode::projects);
        qCInfo(lcProjectBootstrap).noquote() << QStringLiteral("bootstrap showing Projects browser for first-launch welcome");
        return;
    }

    const std::optional<QuillsteadLaunchDestination> destination = launchDestination();
    if (destination == QuillsteadLaunchDestination::lastProject || destination == QuillsteadLaunchDestination::lastNote) {
        const std::optional<QUuid> savedID = JsonCodec::parseUuid(defaults.stringValue(lastOpenedProjectIDKey, QString()));
        // The saved ID must parse and its project must still be listed. If either fails, control
        // falls through to the browser with the first project selected.
        if (savedID && listedProject(*savedID)) {
            qCInfo(lcProjectBootstrap).noquote()
                << QStringLiteral("bootstrap opening saved projectID=%1 restoreLastNote=true").arg(JsonCodec::uuidString(*savedID));
            openProject(*savedID, true);
            return;
        }
    }

    setSelectedProjectID(m_projects.first().id);
    setRootPresentationMode(RootPresentationMode::projects);
    qCInfo(lcProjectBootstrap).noquote()
        << QStringLiteral("bootstrap showing Projects browser selectedProjectID=%1").arg(JsonCodec::uuidString(m_projects.first().id));
}

std::optional<QuillsteadLaunchDestination> AppState::launchDestination() const
{
    return QuillsteadLaunchDestinations::fromRawValue(UserDefaults::standard().stringValue(QString::fromLatin1(QuillsteadLaunchDestinations::preferenceKey), QString()));
}

// Makes one project out of the legacy library. The checks run from current projects to legacy
// data, and any project found ends the method before the legacy library is opened.
void AppState::migrateLegacyNotebookIfNeeded()
{
    assertMainThread();
    (void)ProjectLibraryController::ensureProjectsDirectoryExists();
    if (!ProjectLibraryController::loadProjects().isEmpty())
        return;
    // An undecodable manifest still counts as a project: never migrate over one.
    if (!ProjectLibraryController::projectRootURLsWithManifests().isEmpty())
        return;

    // Opening the library would make an empty store at every first launch.
    if (!PersistenceController::legacyLibraryExists())
        return;
    const NotebookSnapshot legacy = PersistenceController::legacyShared().load();
    // An empty library is not worth a project; without this check the user would get a blank one.
    if (legacy.folders.isEmpty() && legacy.notes.isEmpty())
        return;

    const auto failed = [](const QString &description) {
        qCWarning(lcProjectBootstrap).noquote() << QStringLiteral("legacy project migration error: %1").arg(description);
    };

    Result<QuillProjectRecord> created = ProjectLibraryController::createProject(
        QLatin1String(legacyLibraryProjectName), QString::fromLatin1(legacyLibraryIconName));
    if (!created) {
        failed(created.errorMessage());
        return;
    }

    // The store lives only inside this lambda, so it is destroyed before the failure branch below
    // removes the directory it was opened on.
    Status saved = [&] {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(created->rootURL));
        return store.save(legacy);
    }();
    if (!saved) {
        // A half-made project would stop every later migration; remove it so
        // the next launch tries again from the untouched legacy library.
        QDir(created->rootURL).removeRecursively();
        failed(saved.errorMessage());
        return;
    }
    qCInfo(lcProjectBootstrap).noquote()
        << QStringLiteral("migrated legacy notebook into projectID=%1").arg(JsonCodec::uuidString(created->id));
}

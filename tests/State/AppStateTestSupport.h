#pragma once

// Fixtures for the AppState test programs: a clean library and defaults per
// test, and small builders for projects, folders and notes on disk.

#include "support/TestEnvironment.h"

#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include "State/RogueEditor/RogueEditorSessionStore.h"

#include <QDir>
#include <QTest>

namespace AppStateTest {

// Empties both library roots, the floating-editor session and the defaults:
// every AppState made after this starts from a fresh install (the legacy library aside).
inline UserDefaults &resetWorkspace()
{
    QDir(TestEnvironment::instance().documents() + QStringLiteral("/Quillstead")).removeRecursively();
    QDir(TestEnvironment::instance().documents() + QStringLiteral("/Quillbook")).removeRecursively();
    QDir(RogueEditorSessionStore::defaultDirectory()).removeRecursively();
    return TestEnvironment::instance().resetDefaults();
}

inline QDateTime at(int minutes)
{
    return QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC).addSecs(minutes * 60);
}

inline FolderRecord folder(const QString &name, std::optional<QUuid> parent = std::nullopt, int createdMinute = 0)
{
    FolderRecord record;
    record.id = QUuid::createUuid();
    record.name = name;
    record.createdAt = at(createdMinute);
    record.parentFolderID = parent;
    return record;
}

inline NoteRecord note(const QString &title, const QUuid &folderID, int updatedMinute = 0)
{
    NoteRecord record;
    record.id = QUuid::createUuid();
    record.folderID = folderID;
    record.title = title;
    record.body = title + QStringLiteral(" body");
    record.createdAt = at(0);
    record.updatedAt = at(updatedMinute);
    return record;
}

// A project on disk with the given notebook; its manifest's update time is
// set when given, so the library's order is known.
inline QuillProjectRecord makeProject(const QString &name, const NotebookSnapshot &notebook = {},
                                      std::optional<QDateTime> updatedAt = std::nullopt)
{
    Result<QuillProjectRecord> created = ProjectLibraryController::createProject(name, std::nullopt);
    if (!created)
        qFatal("cannot create project: %s", qPrintable(created.errorMessage()));
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(created->rootURL));
        if (Status saved = store.save(notebook); !saved)
            qFatal("cannot save notebook: %s", qPrintable(saved.errorMessage()));
    }
    if (updatedAt) {
        created->updatedAt = *updatedAt;
        if (Status saved = ProjectLibraryController::saveManifest(*created); !saved)
            qFatal("cannot save manifest: %s", qPrintable(saved.errorMessage()));
    }
    return created.value();
}

inline QString dataDirectory(const QuillProjectRecord &project)
{
    return ProjectLibraryController::projectDataDirectoryURL(project.rootURL);
}

// Read beside the AppState that may hold the store open.
inline NotebookSnapshot loadNotebook(const QuillProjectRecord &project)
{
    return PersistenceController::loadReadOnly(dataDirectory(project));
}

// The launch preferences that make a new AppState open the saved project.
inline void rememberProject(const QuillProjectRecord &project, const QString &destination = QStringLiteral("lastProject"))
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.setString(QStringLiteral("settings.general.launchDestination"), destination);
    defaults.setString(QStringLiteral("session.lastOpenedProjectID"), JsonCodec::uuidString(project.id));
}

} // namespace AppStateTest

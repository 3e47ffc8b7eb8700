#pragma once

// Shared by the note and folder operation tests: a project opened in a fresh
// AppState with a clock the test moves, and reading back what reached disk.

#include "AppStateTestSupport.h"

#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"

#include "Models/Records/NoteVersionSnapshot.h"

#include <QFile>

namespace AppStateTest {

class ManualClock {
public:
    QDateTime now = QDateTime(QDate(2025, 1, 10), QTime(12, 0), Qt::UTC);
    void advance(double seconds) { now = now.addMSecs(qint64(seconds * 1000)); }
    std::function<QDateTime()> function()
    {
        return [this] { return now; };
    }
};

struct OpenedProject {
    QuillProjectRecord project;
    std::unique_ptr<AppState> state;
    ManualClock clock;

    // The notebook as a new store reads it from disk.
    NotebookSnapshot onDisk() const { return loadNotebook(project); }
    std::optional<NoteRecord> noteOnDisk(const QUuid &id) const
    {
        for (const NoteRecord &note : onDisk().notes) {
            if (note.id == id)
                return note;
        }
        return std::nullopt;
    }
    std::optional<FolderRecord> folderOnDisk(const QUuid &id) const
    {
        for (const FolderRecord &folder : onDisk().folders) {
            if (folder.id == id)
                return folder;
        }
        return std::nullopt;
    }
    // The note's version history on disk, oldest first, once the snapshots
    // queued so far are written.
    QList<NoteVersionSnapshot> history(const QUuid &noteID) const
    {
        NoteVersionHistoryStore::waitForPendingAppends();
        QFile file(*NoteVersionHistoryStore::historyDirectoryURL(project.rootURL) + QLatin1Char('/')
                   + JsonCodec::uuidString(noteID) + QStringLiteral(".json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        auto history = NoteVersionSnapshot::decodeHistory(file.readAll());
        return history ? history.value() : QList<NoteVersionSnapshot>();
    }
    // The project root's note order as stored.
    QList<QUuid> rootOrderOnDisk() const
    {
        const NotebookSnapshot disk = onDisk();
        if (disk.binderLayout) {
            for (const BinderNoteOrderEntry &entry : disk.binderLayout->noteOrderEntries) {
                if (entry.folderID == project.id)
                    return entry.noteIDs;
            }
        }
        return {};
    }
    // Drops the store and opens the project again from disk.
    void reopen()
    {
        state.reset();
        state = std::make_unique<AppState>();
        state->setClock(clock.function());
        state->openProject(project.id, false);
    }
};

inline std::unique_ptr<OpenedProject> openProjectWith(const QList<FolderRecord> &folders, const QList<NoteRecord> &notes,
                                                      const QString &name = QStringLiteral("Operations"))
{
    auto opened = std::make_unique<OpenedProject>();
    opened->project = makeProject(name);
    // Notes given without a folder (a null id) live at the project root.
    QList<NoteRecord> filed = notes;
    for (NoteRecord &note : filed) {
        if (note.folderID.isNull())
            note.folderID = opened->project.id;
    }
    // Every opened project has its Trash; saving it up front keeps the store
    // from gathering folderless notes into an "Inbox".
    QList<FolderRecord> withTrash = folders;
    if (std::none_of(folders.cbegin(), folders.cend(), [](const FolderRecord &f) { return f.id == FolderRecord::trashFolderID; })) {
        FolderRecord trash = folder(QStringLiteral("Trash"));
        trash.id = FolderRecord::trashFolderID;
        trash.iconName = QStringLiteral("trash");
        withTrash.append(trash);
    }
    {
        PersistenceController store(dataDirectory(opened->project));
        if (Status saved = store.save(NotebookSnapshot{withTrash, filed, std::nullopt}); !saved)
            qFatal("cannot save notebook: %s", qPrintable(saved.errorMessage()));
    }
    opened->state = std::make_unique<AppState>();
    opened->state->setClock(opened->clock.function());
    opened->state->openProject(opened->project.id, false);
    // Opened whole: the store's integrity check is done.
    if (!QTest::qWaitFor([&] { return opened->state->isProjectStoreChecked(); }))
        qFatal("the store's check gave no verdict");
    return opened;
}

inline const NoteRecord *findNote(const AppState &state, const QUuid &id)
{
    for (const NoteRecord &note : state.notes()) {
        if (note.id == id)
            return &note;
    }
    return nullptr;
}

inline const FolderRecord *findFolder(const AppState &state, const QUuid &id)
{
    for (const FolderRecord &folder : state.folders()) {
        if (folder.id == id)
            return &folder;
    }
    return nullptr;
}

} // namespace AppStateTest

/*
 * Checks that files are replaced whole or left as they were, that a failed write is reported, and
 * that links do not carry a write out of its folder. In the first case a Writer writes a file, a
 * Fault is set up, the Writer tries again, and the bytes and the folder listing must be those from
 * before. The later cases put links, a FIFO or folders in the way of AtomicFile, the project
 * stores and ExclusiveFileLock. The injected flush error and the link at the library folder
 * outlive a single row, so both are undone after it.
 */
#include "support/RecordingUserInteraction.h"
#include "support/SmallFileSystem.h"
#include "support/TestEnvironment.h"

#include "Models/Templates/NoteTemplateStore.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Models/Store/Library/ExclusiveFileLock.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "State/Panes/ProjectWorkspaceState.h"
#include "State/Panes/ProjectWorkspaceStateStore.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "State/RogueEditor/RogueEditorSessionStore.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to 1 GiB and gives nullopt when the read fails, so a caller can tell an unreadable file
// from an empty one.
std::optional<QByteArray> readWhole(const QString &path)
{
    return BoundedFileRead::read(path, qint64(1) << 30).toOptional();
}

// The first two faults are tried with each writer, the last only with those that keep their file
// inside the project folder.
enum class Fault { fullDisk, readOnlyFolder, projectFolderRemoved };

// Where a writer writes, below `base`: the project folder "Project" and the
// folders of the files kept outside projects.
struct Writer {
    // Writes the file a first time (which works) and returns its path.
    std::function<QString(const QString &base)> writeFirst;
    // Writes it again with other content; whether it says it worked.
    std::function<bool(const QString &base)> writeAgain;
};

QString projectRoot(const QString &base)
{
    return QDir(base).filePath(QStringLiteral("Project"));
}

// The id and both dates are fixed, so two manifests differ only in the name.
QuillProjectRecord project(const QString &base, const QString &name)
{
    QuillProjectRecord record;
    record.id = QUuid::fromString(QStringLiteral("{5d1e1a52-94b3-4a4e-9a83-0c3f6f1b2d11}"));
    record.name = name;
    record.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    record.updatedAt = record.createdAt;
    record.rootURL = projectRoot(base);
    return record;
}

// The id does not depend on the body, so snapshots of different bodies belong to one note and go
// to the same history file.
NoteRecord note(const QString &body)
{
    NoteRecord record;
    record.id = QUuid::fromString(QStringLiteral("{0b8e3c1a-2f4d-4d7e-8a11-6e2b9c0d4f21}"));
    record.title = QStringLiteral("Kept");
    record.body = body;
    return record;
}

TeleprompterLibrary library(qint64 speed)
{
    TeleprompterFile file;
    file.id = QUuid::fromString(QStringLiteral("{7c2a9d4e-1b3f-4e5a-9c6d-8f0e1a2b3c4d}"));
    file.noteID = note(QString()).id;
    file.speedPercent = speed;
    file.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    file.lastOpenedAt = file.createdAt;
    return TeleprompterLibrary{{file}};
}

// Both writes use the id window-1 and so aim at the same record.
RogueEditorWindowState floatingWindow(const QString &text)
{
    RogueEditorWindowState state;
    state.id = QStringLiteral("window-1");
    state.plainBody = text;
    state.isOpen = true;
    return state;
}

QString templatesFolder(const QString &base)
{
    return QDir(base).filePath(QStringLiteral("Templates"));
}

// Hidden entries are listed too, so a leftover temporary file with a leading dot would be noticed.
// Sorting by name lets two listings be compared directly.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

// Lets both types be columns of a test table. The macro has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Writer)

class DurableWritesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }
    // The injected error is a global setting of AtomicFile. Qt Test calls cleanup after a failed
    // row as well, so the error does not reach the next one.
    void cleanup() { AtomicFile::failFlushesForTesting(0); }

    // Whatever stops a write, the writer says so and the file keeps the
    // bytes it had: a full disk once turned small files into empty ones,
    // reported as saved.
    void failedWriteKeepsThePreviousBytes_data()
    {
        QTest::addColumn<Writer>("writer");
        QTest::addColumn<Fault>("fault");

        // In this and the other writers, writeFirst returns an empty path if its write failed.
        // Only writeFirst makes folders: if writeAgain did, it would itself bring back a project
        // folder that the fault had removed.
        const Writer manifest{
            [](const QString &base) {
                QDir().mkpath(projectRoot(base));
                return ProjectLibraryController::saveManifest(project(base, QStringLiteral("First"))).ok()
                    ? ProjectLibraryController::manifestURL(projectRoot(base)) : QString();
            },
            [](const QString &base) {
                return ProjectLibraryController::saveManifest(project(base, QStringLiteral("Renamed"))).ok();
            }};
        const Writer workspaceState{
            [](const QString &base) {
                QDir().mkpath(projectRoot(base));
                return ProjectWorkspaceStateStore::save(QuickSettingsDefaults::defaultWorkspaceState(), projectRoot(base)).ok()
                    ? QDir(ProjectLibraryController::projectDataDirectoryURL(projectRoot(base)))
                          .filePath(QLatin1String(ProjectWorkspaceState::fileName))
                    : QString();
            },
            [](const QString &base) {
                ProjectWorkspaceState state = QuickSettingsDefaults::defaultWorkspaceState();
                state.binderVisible = false;
                return ProjectWorkspaceStateStore::save(state, projectRoot(base)).ok();
            }};
        const Writer history{
            [](const QString &base) {
                QDir().mkpath(ProjectLibraryController::projectDataDirectoryURL(projectRoot(base)));
                const QString root = projectRoot(base);
                // The file is named by the note's id in upper case without braces. The history
                // folder is an optional value, read here only once the snapshot has been written.
                return NoteVersionHistoryStore::appendSnapshot(note(QStringLiteral("first")), root, std::nullopt)
                    ? QDir(*NoteVersionHistoryStore::historyDirectoryURL(root))
                          .filePath(note(QString()).id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".json"))
                    : QString();
            },
            [](const QString &base) {
                return NoteVersionHistoryStore::appendSnapshot(note(QStringLiteral("second")), projectRoot(base),
                                                               QStringLiteral("Manual Save"));
            }};
        const Writer teleprompter{
            [](const QString &base) {
                QDir().mkpath(projectRoot(base));
                return TeleprompterLibraryStore::save(library(100), projectRoot(base)).ok()
                    ? TeleprompterLibraryStore::libraryFilePath(projectRoot(base)) : QString();
            },
            [](const QString &base) { return TeleprompterLibraryStore::save(library(150), projectRoot(base)).ok(); }};
        const Writer floatingWindowRecord{
            [](const QString &base) {
                // write itself tells nothing about success; waitForWrites does, so it comes before
                // the path is handed out. The second write uses a new store on the same folder and
                // so does not lean on anything the first one held in memory.
                RogueEditorSessionStore store(QDir(base).filePath(QStringLiteral("Session")));
                store.write(floatingWindow(QStringLiteral("first")));
                return store.waitForWrites() ? store.filePath(QStringLiteral("window-1")) : QString();
            },
            [](const QString &base) {
                RogueEditorSessionStore store(QDir(base).filePath(QStringLiteral("Session")));
                store.write(floatingWindow(QStringLiteral("second")));
                return store.waitForWrites();
            }};
        // A template is a new file each time: the one already there must stay
        // as it was, and no other may appear.
        const Writer noteTemplate{
            [](const QString &base) {
                // A "Templates" that is a link is refused: the library folder
                // itself leads to the medium.
                QDir().mkpath(templatesFolder(base));
                const QString library = ProjectLibraryController::projectsDirectoryURL();
                // The order matters. QFile::remove takes away a link without touching its target
                // and fails on a real folder, which the next line then deletes with its contents.
                // Called through a link, that next line would empty the folder the link leads to.
                QFile::remove(library);
                QDir(library).removeRecursively();
                // From here on the library path leads to the medium, so templates are written
                // where the fault will strike.
                QFile::link(base, library);
                const auto saved = NoteTemplateStore::saveTemplate(QStringLiteral("First"), note(QStringLiteral("first")));
                return saved ? saved->filePath : QString();
            },
            [](const QString &) {
                // Needs no base: the link made by writeFirst still leads to it.
                return NoteTemplateStore::saveTemplate(QStringLiteral("Second"), note(QStringLiteral("second"))).ok();
            }};

        // The first four keep their file inside the project folder, and the last loop picks them
        // by index. A writer for a file kept elsewhere belongs after them.
        const std::pair<const char *, Writer> writers[] = {
            {"manifest", manifest}, {"workspace state", workspaceState}, {"history", history},
            {"teleprompter library", teleprompter}, {"floating window record", floatingWindowRecord},
            {"template", noteTemplate}};
        // Six writers with two faults each make 12 rows; the loop after this one adds 4.
        for (const auto &[name, writer] : writers) {
            QTest::addRow("%s, full disk", name) << writer << Fault::fullDisk;
            QTest::addRow("%s, read-only folder", name) << writer << Fault::readOnlyFolder;
        }
        // Files kept inside a project: a project folder moved away while open
        // is not brought back as a skeleton holding one file.
        for (const auto &[name, writer] : {writers[0], writers[1], writers[2], writers[3]})
            QTest::addRow("%s, project folder removed", name) << writer << Fault::projectFolderRemoved;
    }

    void failedWriteKeepsThePreviousBytes()
    {
        QFETCH(Writer, writer);
        QFETCH(Fault, fault);
        // Declared before the guard below. Locals are destroyed in reverse order, so the link is
        // removed before the medium it leads to.
        SmallFileSystem medium;
        // The template writer leads the library folder to the medium, which goes with the row.
        const auto restoreLibrary = qScopeGuard([] {
            // Only a link is removed; a real library folder stays where it is.
            if (const QString library = ProjectLibraryController::projectsDirectoryURL(); QFileInfo(library).isSymLink())
                QFile::remove(library);
        });
        const QString base = medium.path();
        const QString path = writer.writeFirst(base);
        QVERIFY(!path.isEmpty());
        // An unreadable file becomes empty bytes and fails the next check. Without that check, the
        // comparison at the end could pass by matching nothing with nothing.
        const QByteArray before = readWhole(path).value_or(QByteArray());
        QVERIFY(!before.isEmpty());
        QString folder = QFileInfo(path).absolutePath();
        QString keptPath = path;

        switch (fault) {
        case Fault::fullDisk:
            // A real full disk where one can be mounted, else the same failure at the flush.
            if (!medium.fill())
                AtomicFile::failFlushesForTesting(ENOSPC);
            break;
        case Fault::readOnlyFolder:
            // If the medium cannot be made read-only, the folder loses its write permission
            // instead. That does not stop root, so the row is then skipped.
            if (!medium.makeReadOnly()) {
                if (::geteuid() == 0)
                    QSKIP("root ignores folder permissions and no file system could be mounted");
                // Reading and entering stay allowed, so the folder can still be listed and the
                // file read, but nothing can be added to it or replaced.
                QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            }
            break;
        case Fault::projectFolderRemoved:
            QVERIFY(QDir().rename(projectRoot(base), QDir(base).filePath(QStringLiteral("Moved"))));
            // Swaps the front of the path and keeps the rest, so base/Project/x becomes
            // base/Moved/x. The file keeps its bytes there, while the path known to the writer is
            // gone.
            keptPath = QDir(base).filePath(QStringLiteral("Moved")) + path.mid(projectRoot(base).size());
            folder = QFileInfo(keptPath).absolutePath();
            break;
        }
        // Taken after the fault is set up, so that anything the fault itself put into the folder
        // is not mistaken for a trace of the write.
        const QStringList listed = entries(folder);

        const bool reported = !writer.writeAgain(base);
        // Comes before the checks because a failing QVERIFY leaves the function at once, and the
        // folder has to be writable again to be cleared away. The result is ignored, since the
        // call cannot succeed on a read-only medium.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QVERIFY(reported);
        QCOMPARE(readWhole(keptPath).value_or(QByteArray()), before);
        // Catches a temporary file left behind and, for templates, a second file next to the
        // first.
        QCOMPARE(entries(folder), listed);
        if (fault == Fault::projectFolderRemoved)
            QVERIFY(!QFileInfo::exists(projectRoot(base)));
    }

    // The temporary file never stands in for the target: once written whole
    // it replaces it, keeping the target's permissions.
    void writeReplacesWholeAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("target.json"));
        QVERIFY(AtomicFile::write(target, "old", dir.path()).ok());
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        // Much longer than the three bytes it replaces, so a write that stopped early would show.
        const QByteArray large(200 * 1024, 'q');
        QVERIFY(AtomicFile::write(target, large, dir.path()).ok());
        QCOMPARE(readWhole(target), std::optional<QByteArray>(large));
        // The mask covers the rights of owner, user, group and others. For one's own file Qt
        // reports the owner's rights again as those of the user, hence four flags for mode 0600. A
        // right for group or others would fail the comparison.
        QCOMPARE(QFile::permissions(target) & 0x7777,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(entries(dir.path()), QStringList({QStringLiteral("target.json")}));

        // The folder must exist when asked so.
        const QString elsewhere = dir.filePath(QStringLiteral("gone/file.json"));
        // With mustExist a missing folder makes the write fail and is not created. Without it the
        // folders are made, as the row "missing folders made" below shows.
        QVERIFY(!AtomicFile::write(elsewhere, "x", dir.path(), std::nullopt, AtomicFile::Folder::mustExist).ok());
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("gone"))));
    }

    // What a folder received from elsewhere may hold in the way of a write:
    // the file is written as one of its own inside the folder it is meant
    // for, or refused; nothing outside changes or appears.
    void writesStayInsideTheirFolder_data()
    {
        // The plant text has three forms: "a -> b" makes a link at a that leads to b, a trailing "
        // fifo" makes a FIFO, and other text names a folder to create. An empty one plants
        // nothing.
        QTest::addColumn<QString>("plant");
        QTest::addColumn<QString>("written");
        QTest::addColumn<bool>("writes");
        // "inside" is the folder the write is meant for, "outside" a folder
        // beside it holding "secret" (and no "new").
        QTest::newRow("link to a file outside") << "inside/file.json -> outside/secret" << "inside/file.json" << true;
        // Following the link would create outside/new; the write has to put a plain file where the
        // link was.
        QTest::newRow("dangling link") << "inside/file.json -> outside/new" << "inside/file.json" << true;
        // Written through the link, the bytes would vanish in the device while the write looked
        // like a success.
        QTest::newRow("link to a device") << "inside/file.json -> /dev/null" << "inside/file.json" << true;
        // Opening a FIFO for writing normally waits for a reader, so a writer that opened the
        // target itself would hang.
        QTest::newRow("FIFO") << "inside/file.json fifo" << "inside/file.json" << true;
        // A file cannot replace a folder that holds something, so the write has to fail and leave
        // it there.
        QTest::newRow("folder in its place") << "inside/file.json/kept folder" << "inside/file.json" << false;
        // A link in the last place is replaced, but one among the folders on the way would be
        // followed, so it is refused when it leads out.
        QTest::newRow("folder a link outside") << "inside/data -> outside" << "inside/data/file.json" << false;
        QTest::newRow("folder a dangling link") << "inside/data -> outside/new" << "inside/data/new/file.json" << false;
        // What counts is where the link leads, not that it is one: this target lies inside.
        QTest::newRow("folder a link inside") << "inside/data -> inside/real" << "inside/data/file.json" << true;
        QTest::newRow("missing folders made") << "" << "inside/a/b/file.json" << true;
        // The folder outside exists and can be written to, so the refusal comes from where the
        // path ends up.
        QTest::newRow("path leading out") << "" << "inside/../outside/new" << false;
    }

    void writesStayInsideTheirFolder()
    {
        QFETCH(QString, plant);
        QFETCH(QString, written);
        QFETCH(bool, writes);
        QTemporaryDir dir;
        const QDir base(dir.path());
        QVERIFY(base.mkpath(QStringLiteral("inside/real")));
        QVERIFY(base.mkpath(QStringLiteral("outside")));
        QVERIFY(AtomicFile::write(base.filePath(QStringLiteral("outside/secret")), "secret", base.path()).ok());
        if (plant.contains(QStringLiteral(" -> "))) {
            const QStringList parts = plant.split(QStringLiteral(" -> "));
            // An absolute target such as /dev/null is used as it is; others lie below the
            // temporary folder.
            const QString target = parts.at(1).startsWith(QLatin1Char('/')) ? parts.at(1) : base.filePath(parts.at(1));
            QVERIFY(QFile::link(target, base.filePath(parts.at(0))));
        } else if (plant.endsWith(QStringLiteral(" fifo"))) {
            // chopped(5) takes off " fifo", including the space.
            QCOMPARE(::mkfifo(QFile::encodeName(base.filePath(plant.chopped(5))).constData(), 0600), 0);
        } else if (!plant.isEmpty()) {
            QVERIFY(base.mkpath(plant));
        }
        // Names are compared as well as the content of secret, because following a dangling link
        // would add a file and change none.
        const QStringList outsideBefore = entries(base.filePath(QStringLiteral("outside")));

        const Status status = AtomicFile::write(base.filePath(written), "mine", base.filePath(QStringLiteral("inside")));
        QCOMPARE(status.ok(), writes);
        QCOMPARE(readWhole(base.filePath(QStringLiteral("outside/secret"))), std::optional<QByteArray>("secret"));
        QCOMPARE(entries(base.filePath(QStringLiteral("outside"))), outsideBefore);
        if (writes) {
            const QFileInfo file(base.filePath(written));
            // isFile follows links and would accept one that leads to a file, so isSymLink has to
            // rule that out.
            QVERIFY(file.isFile() && !file.isSymLink());
            QCOMPARE(readWhole(file.filePath()), std::optional<QByteArray>("mine"));
        } else {
            QVERIFY(!status.errorMessage().isEmpty());
        }
    }

    // A project file a link carries out of the project is refused, and the
    // user hears of it once per file while the app runs, not at each save.
    void projectFileRefusedForALinkIsToldOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("workspace state") << QStringLiteral("workspace");
        QTest::newRow("teleprompter library") << QStringLiteral("teleprompter");
        QTest::newRow("history folder") << QStringLiteral("history");
    }
    void projectFileRefusedForALinkIsToldOnce()
    {
        QFETCH(QString, kind);
        RecordingUserInteraction interaction;
        QTemporaryDir dir;
        const QString root = projectRoot(dir.path());
        const QString data = ProjectLibraryController::projectDataDirectoryURL(root);
        QVERIFY(QDir().mkpath(data));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("outside"))));
        // Nothing exists at this path, so a save that followed the link would create it and appear
        // in the listing below.
        const QString outside = dir.filePath(QStringLiteral("outside/target"));
        // For the history the link stands where the folder belongs, for the other two where the
        // file itself does.
        const QString linked = kind == u"workspace" ? QDir(data).filePath(QLatin1String(ProjectWorkspaceState::fileName))
            : kind == u"teleprompter"               ? TeleprompterLibraryStore::libraryFilePath(root)
                                                    : *NoteVersionHistoryStore::historyDirectoryURL(root);
        QVERIFY(QFile::link(outside, linked));
        const auto save = [&] {
            if (kind == u"workspace")
                return ProjectWorkspaceStateStore::save(QuickSettingsDefaults::defaultWorkspaceState(), root).ok();
            if (kind == u"teleprompter")
                return TeleprompterLibraryStore::save(library(100), root).ok();
            return NoteVersionHistoryStore::appendSnapshot(note(QStringLiteral("body")), root, std::nullopt);
        };
        // Both saves have to fail; the second one shows that no further alert follows. Each row
        // has a new temporary folder, so its file has not been reported before.
        QVERIFY(!save());
        QVERIFY(!save());
        QCOMPARE(entries(dir.filePath(QStringLiteral("outside"))), QStringList());
        // The alert may arrive after save has returned, so this waits for it.
        QTRY_COMPARE(interaction.alerts.size(), 1);
        QCOMPARE(interaction.alerts.first().title, QStringLiteral("Not Saved"));
        QVERIFY2(interaction.alerts.first().message.contains(QStringLiteral("link that leads outside the project")),
                 qPrintable(interaction.alerts.first().message));
        // Lets a second alert that is still queued arrive before the count is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(interaction.alerts.size(), 1);
    }

    // The store's lock is the same: a dangling link in its place never
    // makes a file where it points.
    void lockFileIsOneOfItsOwn()
    {
        QTemporaryDir dir;
        const QDir base(dir.path());
        QVERIFY(base.mkdir(QStringLiteral("inside")));
        const QString lockPath = base.filePath(QStringLiteral("inside/store.lock"));
        // The target does not exist, so opening the lock file through the link would create it.
        QVERIFY(QFile::link(base.filePath(QStringLiteral("planted")), lockPath));
        ExclusiveFileLock lock(lockPath, base.filePath(QStringLiteral("inside")));
        QCOMPARE(lock.tryLock(), ExclusiveFileLock::Outcome::acquired);
        QVERIFY(!QFileInfo::exists(base.filePath(QStringLiteral("planted"))));
        QVERIFY(QFileInfo(lockPath).isFile() && !QFileInfo(lockPath).isSymLink());
        // The first lock is still in scope, so another on the same path finds it taken, even
        // within one process. That outcome is held; failed, further down, means the lock file was
        // refused.
        ExclusiveFileLock second(lockPath, base.filePath(QStringLiteral("inside")));
        QCOMPARE(second.tryLock(), ExclusiveFileLock::Outcome::held);

        // Its folder a link out of the folder it belongs to: refused.
        QVERIFY(base.mkdir(QStringLiteral("outside")));
        QVERIFY(QFile::link(base.filePath(QStringLiteral("outside")), base.filePath(QStringLiteral("inside/data"))));
        ExclusiveFileLock outside(base.filePath(QStringLiteral("inside/data/store.lock")),
                                  base.filePath(QStringLiteral("inside")));
        QCOMPARE(outside.tryLock(), ExclusiveFileLock::Outcome::failed);
        QVERIFY(!outside.errorDescription().isEmpty());
        QVERIFY(entries(base.filePath(QStringLiteral("outside"))).isEmpty());
    }
};

// Supplies main for the class. The moc file follows because a class with Q_OBJECT declared in a
// .cpp needs it included after the declaration.
QUILLSTEAD_TEST_MAIN(DurableWritesTest)
#include "tst_DurableWrites.moc"

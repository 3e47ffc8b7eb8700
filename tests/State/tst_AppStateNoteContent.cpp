/*
 * Checks that AppState opens a project with only the outline of its notes, reads bodies and
 * payloads when an operation needs them, and never loses stored content on the way. Most tests
 * save fixture records, open them as a project, act through AppState, then compare memory with
 * what is on disk. The content tests compare a run on unread notes with a run on notes read
 * beforehand, or compare raw database rows before and after. The last two tests call
 * EditsDuringArrival directly on hand-made lists, with no project open.
 */
#include "AppStateOperationsFixture.h"

#include "support/TrashEmptied.h"

#include "State/Workspace/EditsDuringArrival.h"

#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>

using namespace AppStateTest;

namespace {

// A note as the editor stores it: plain body, RTF, rich payload, typing
// attributes and shapes.
NoteRecord richNote(const QString &title, const QUuid &folderID, const QString &text)
{
    NoteRecord record = note(title, folderID);
    QTextDocument document;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor cursor(&document);
    // The bold run gives the RTF and the archived payload something the plain body cannot carry.
    // For "Red fox and a red hen" the bold part is "Red " with its space, and the rest follows
    // unformatted.
    cursor.insertText(text.left(4), bold);
    cursor.insertText(text.mid(4));
    record.body = text;
    record.bodyRTF = QuillsteadRTF::data(document);
    record.richContentPayload = AttachmentManager::archivePayload(document);
    // These two payloads are plain marker bytes, not real editor data. The tests only need them to
    // come back unchanged.
    record.editorTypingAttributesPayload = QByteArray("typing");
    record.shapesPayload = QByteArray("[shapes]");
    return record;
}

QString digest(const std::optional<QByteArray> &bytes)
{
    // Twelve hex digits keep a failed comparison readable. Absent bytes give "-", while present
    // but empty bytes still give a hash, so the two cases stay apart.
    return bytes ? QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha1).toHex().left(12))
                 : QStringLiteral("-");
}

// Everything about a note but its id and dates, in one line.
QString describe(const NoteRecord &note)
{
    // Describes the record exactly as handed in and loads nothing. A note without its content
    // comes out with an empty body and dashes, which is how content lost by an operation shows up
    // in the comparison.
    return QStringList{note.title, note.titleForList(), note.body, digest(note.bodyRTF), digest(note.richContentPayload),
                       digest(note.editorTypingAttributesPayload), digest(note.embeddedFilePayload),
                       digest(note.shapesPayload), note.tags.join(u','), note.isPinned ? u"pinned"_qs : u"-"_qs}
        .join(u" | ");
}

QStringList describeNotes(const QList<NoteRecord> &notes)
{
    QStringList lines;
    for (const NoteRecord &note : notes)
        lines.append(describe(note));
    // Sorting takes the store's own order out of the comparison, so two runs that produced the
    // same notes give the same lines.
    lines.sort();
    return lines;
}

// The stored bytes of every column of a note's row.
QList<QByteArray> storedRow(const OpenedProject &opened, const QUuid &id)
{
    // Stays empty when the database cannot be opened or no row has this id. A NULL column becomes
    // an empty array, so NULL and an empty blob look the same here.
    QList<QByteArray> values;
    {
        // The database handle and the query live in this inner block because Qt wants every handle
        // on a connection gone before removeDatabase is called with its name.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_qs, u"raw"_qs);
        db.setDatabaseName(dataDirectory(opened.project) + u"/Quillstead.store"_qs);
        if (db.open()) {
            QSqlQuery query(db);
            // Only content columns are read. Title, icon, tags, pin and folder are what the
            // outline operations change, so they are left out of the before and after comparison.
            query.prepare(u"SELECT body, bodyRTF, richContentPayload, editorTypingAttributesPayload, "
                          u"embeddedFilePayload, shapesPayload FROM QuillNote WHERE id = ?"_qs);
            query.addBindValue(JsonCodec::uuidString(id));
            if (query.exec() && query.next()) {
                for (int column = 0; column < 6; ++column)
                    values.append(query.value(column).toByteArray());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"raw"_qs);
    return values;
}

} // namespace

class AppStateNoteContentTest : public QObject {
    Q_OBJECT

private slots:
    void init() { resetWorkspace(); }

    void projectsOpenWithoutNoteContent();
    void operationsReadTheStoredContent_data();
    void operationsReadTheStoredContent();
    void outlineSavesLeaveStoredContentAsItIs_data();
    void outlineSavesLeaveStoredContentAsItIs();
    void readContentIsBounded();
    void notesAreFoundByIdThroughEveryChange();
    void previewsFollowTheirNotes();
    void editsMadeWhileNotesArriveStandOverTheMerge();
    void removalsWhileNotesArriveStandOverTheMerge();

private:
    // Each note covers a different need for content: alpha has a formatted body and payloads,
    // untitled takes its list title from the body, pdf carries its file inside the note, and
    // trashed gives emptying the Trash something to export.
    struct Fixture {
        FolderRecord box;
        NoteRecord alpha;
        NoteRecord untitled;
        NoteRecord pdf;
        NoteRecord trashed;
    };
    static Fixture fixture();
    static std::unique_ptr<OpenedProject> open(const Fixture &notes)
    {
        return openProjectWith({notes.box}, {notes.alpha, notes.untitled, notes.pdf, notes.trashed});
    }
};

AppStateNoteContentTest::Fixture AppStateNoteContentTest::fixture()
{
    Fixture f;
    f.box = folder(u"Box"_qs);
    f.alpha = richNote(u"Alpha"_qs, f.box.id, u"Red fox and a red hen"_qs);
    f.untitled = note(QString(), f.box.id);
    // The empty first line and the two leading spaces exercise the list title. The expected result
    // is "First line red", so blank lines are skipped and the spaces trimmed.
    f.untitled.body = u"\n  First line red\nmore"_qs;
    f.pdf = note(u"Paper"_qs, f.box.id);
    f.pdf.embeddedFileType = QString::fromLatin1(NoteRecord::pdfFileType);
    f.pdf.embeddedFilePayload = QByteArray("%PDF-1.4 bytes");
    f.trashed = richNote(u"Old"_qs, FolderRecord::trashFolderID, u"Old red text"_qs);
    return f;
}

void AppStateNoteContentTest::projectsOpenWithoutNoteContent()
{
    const Fixture f = fixture();
    auto opened = open(f);
    const NoteRecord *alpha = findNote(*opened->state, f.alpha.id);
    QVERIFY(!alpha->contentLoaded);
    QVERIFY(alpha->body.isEmpty());
    QVERIFY(!alpha->richContentPayload);
    // What the binder shows is all there: a blank title lists the body's first line.
    QCOMPARE(findNote(*opened->state, f.untitled.id)->titleForList(), u"First line red"_qs);
    QCOMPARE(alpha->titleForList(), u"Alpha"_qs);
    QCOMPARE(alpha->folderID, f.box.id);

    NoteRecord expected = f.alpha;
    // Only the update time is taken from the opened note. Every other field the comparison covers,
    // content included, must equal the record as it was before saving.
    expected.updatedAt = alpha->updatedAt;
    QCOMPARE(opened->state->noteWithContent(f.alpha.id), std::optional<NoteRecord>(expected));
    // An unknown id gives no value, not an empty note.
    QVERIFY(!opened->state->noteWithContent(QUuid::createUuid()));

    // Selecting a note puts its content in place for the editor.
    opened->state->selectNote(f.alpha.id);
    QCOMPARE(*opened->state->selectedNote(), expected);
}

// Each operation that needs a note's content gives the same result on a
// project as opened as on one whose notes were all read beforehand.
void AppStateNoteContentTest::operationsReadTheStoredContent_data()
{
    QTest::addColumn<QString>("operation");
    // These names are matched by the if chain in the test below. A name added here without a
    // branch there would still pass, since both runs would then compare untouched projects.
    for (const char *operation : {"select", "replace in project", "replace in note", "duplicate", "manual snapshot", "retitle", "blank title", "floating window", "pdf notes",
                                  "edit", "shapes", "empty trash"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void AppStateNoteContentTest::operationsReadTheStoredContent()
{
    QFETCH(QString, operation);
    const Fixture f = fixture();
    // Opens a fresh project, runs the operation and returns everything observable as lines of
    // text. Checks inside add a "failed: " line instead of using QVERIFY, whose bare return does
    // not fit a lambda that returns a list.
    const auto run = [&](bool readFirst) {
        auto opened = open(f);
        AppState &state = *opened->state;
        QStringList result;
        const auto check = [&result](bool passed, const QString &what) {
            if (!passed)
                result << u"failed: "_qs + what;
        };
        if (readFirst) {
            for (const NoteRecord &note : state.notes())
                state.selectNote(note.id);
            // Clears the selection left over from reading the notes, so it is not carried into the
            // operation.
            state.selectNote(std::nullopt);
            // The fixture's four notes are few enough to stay loaded together. A fixture grown
            // past the bound tested in readContentIsBounded would fail here.
            for (const NoteRecord &note : state.notes())
                check(note.contentLoaded, note.title);
        } else {
            check(!findNote(state, f.alpha.id)->contentLoaded, u"opened without content"_qs);
        }
        opened->clock.advance(600);
        if (operation == u"select") {
            state.selectNote(f.alpha.id);
            result << describe(*state.selectedNote());
        } else if (operation == u"replace in project") {
            // The number of replacements is part of the result. In the unread run the matches sit
            // in bodies that are not in memory, so a search over the loaded notes alone would give
            // a lower count.
            result << QString::number(state.replaceAllBodyMatchesInProject(u"red"_qs, u"blue"_qs));
        } else if (operation == u"replace in note") {
            result << QString::number(state.replaceBodyText(f.untitled.id, u"first"_qs, u"last"_qs, true));
        } else if (operation == u"duplicate") {
            state.duplicateNote(f.alpha.id);
        } else if (operation == u"manual snapshot") {
            state.appendVersionSnapshot(f.alpha.id, u"Manual"_qs);
        } else if (operation == u"retitle") {
            state.updateNoteBinderTitle(f.alpha.id, u"Renamed"_qs, std::nullopt);
        } else if (operation == u"blank title") {
            state.updateNoteBinderTitle(f.alpha.id, QString(), std::nullopt);
            // With its title blanked, Alpha is listed by the first line of its body, so this
            // answer depends on content that was not loaded when the project opened.
            result << findNote(state, f.alpha.id)->titleForList();
        } else if (operation == u"floating window") {
            const auto window = state.rogueEditorWindowState(state.createRogueEditorWindowID(f.alpha.id));
            result << window->plainBody << digest(window->bodyRTF) << digest(window->richBody);
        } else if (operation == u"pdf notes") {
            for (const NoteRecord &note : state.currentProjectPDFNotes())
                result << describe(note);
        } else if (operation == u"edit") {
            // updateNote takes the whole content of a note, so the stored version is read first
            // and handed back with only the plain body changed. Passing the unloaded record's
            // fields instead would offer empty content for saving.
            const NoteRecord stored = *state.noteWithContent(f.alpha.id);
            check(state.updateNote(f.alpha.id, stored.title, stored.body + u" more"_qs, stored.bodyRTF,
                                   stored.richContentPayload, stored.editorTypingAttributesPayload, stored.shapesPayload),
                  u"edit"_qs);
        } else if (operation == u"shapes") {
            state.saveShapesPayload(QByteArray("[new shapes]"), f.alpha.id);
        } else if (operation == u"empty trash") {
            check(emptyTrashAndWait(state) == QString(), u"empty trash"_qs);
            // Emptying the Trash exports the note as an RTF file named after its title and the
            // first eight characters of its id. Both runs use the same fixture and so the same
            // file name, which is why the directory is removed after reading: the second run must
            // not find the first run's export.
            const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Trash"_qs;
            QFile exported(trash + u"/files/Old-"_qs + JsonCodec::uuidString(f.trashed.id).left(8) + u".rtf"_qs);
            check(exported.open(QIODevice::ReadOnly), u"exported"_qs);
            result << QString::fromLatin1(exported.readAll());
            exported.close();
            QDir(trash).removeRecursively();
        }
        // Whatever the operation, the notes on disk and Alpha's version history join the result. A
        // snapshot taken from an unread note would show here as an empty body.
        result << describeNotes(opened->onDisk().notes);
        for (const NoteVersionSnapshot &snapshot : opened->history(f.alpha.id))
            result << snapshot.title + u" | "_qs + snapshot.bodyPlain + u" | "_qs + snapshot.bodyRTFBase64.value_or(u"-"_qs);
        return result;
    };
    const QStringList asOpened = run(false);
    const QStringList readFirst = run(true);
    QCOMPARE(asOpened.join(u'\n'), readFirst.join(u'\n'));
    // Two runs that fail in the same way still compare equal, so the failure lines are looked for
    // separately.
    QVERIFY2(!asOpened.join(u'\n').contains(u"failed: "_qs), qPrintable(asOpened.join(u'\n')));
    // The stored content survived: Alpha's text is on disk in every case.
    QVERIFY(asOpened.join(u'\n').contains(u"Red fox"_qs) || asOpened.join(u'\n').contains(u"blue fox"_qs));
}

// Saves of a note that was never read write what changed and leave its
// stored content byte for byte.
void AppStateNoteContentTest::outlineSavesLeaveStoredContentAsItIs_data()
{
    QTest::addColumn<QString>("operation");
    for (const char *operation : {"retitle", "rich title", "icon", "tags", "pin", "move", "trash and restore",
                                  "whole save", "live title"})
        QTest::newRow(operation) << QString::fromLatin1(operation);
}

void AppStateNoteContentTest::outlineSavesLeaveStoredContentAsItIs()
{
    QFETCH(QString, operation);
    const Fixture f = fixture();
    const FolderRecord other = folder(u"Other"_qs);
    auto opened = openProjectWith({f.box, other}, {f.alpha, f.pdf});
    AppState &state = *opened->state;
    const QList<QByteArray> before = storedRow(*opened, f.alpha.id);
    const QList<QByteArray> pdfBefore = storedRow(*opened, f.pdf.id);
    // Six values prove that the row was found. Without this, two failed reads would give two empty
    // lists, and the comparison after the operation would pass without showing anything.
    QCOMPARE(before.size(), 6);
    QCOMPARE(before.first(), f.alpha.body.toUtf8());

    if (operation == u"retitle") {
        state.updateNoteBinderTitle(f.alpha.id, u"Renamed"_qs, std::nullopt);
    } else if (operation == u"rich title") {
        state.updateNoteBinderTitle(f.alpha.id, u"Rich"_qs, QuillsteadRTF::data(QTextDocument(u"Rich"_qs)));
    } else if (operation == u"icon") {
        state.updateNoteIcon(f.alpha.id, u"sf:star"_qs);
    } else if (operation == u"tags") {
        state.updateNoteTags(f.alpha.id, {u"one"_qs, u"two"_qs});
    } else if (operation == u"pin") {
        state.togglePinNote(f.alpha.id);
    } else if (operation == u"move") {
        state.moveNote(f.alpha.id, other.id, std::nullopt);
    } else if (operation == u"trash and restore") {
        // The note goes through two folder changes here, and its content has to come through both
        // without being read.
        state.moveNoteToTrash(f.alpha.id);
        state.restoreNoteFromTrash(f.alpha.id);
    } else if (operation == u"whole save") {
        state.createFolder(u"New"_qs);
    } else if (operation == u"live title") {
        state.applyLiveTitle(f.alpha.id, u"Typed"_qs);
        // Pinning the other note changes the project while Alpha carries its live title, so the
        // check also covers what a change to one note does to the stored content of another.
        state.togglePinNote(f.pdf.id);
    }
    // Alpha must still be unloaded after the operation. This shows that the change was made from
    // the outline alone, so the row comparison below covers the case where the record in memory
    // has no content to write.
    QVERIFY(!findNote(state, f.alpha.id)->contentLoaded);
    QCOMPARE(storedRow(*opened, f.alpha.id), before);
    QCOMPARE(storedRow(*opened, f.pdf.id), pdfBefore);
    // Reading through a newly opened state shows that the payloads can still be loaded by the app,
    // not just that the raw bytes match.
    opened->reopen();
    NoteRecord reread = *opened->state->noteWithContent(f.alpha.id);
    QCOMPARE(reread.richContentPayload, f.alpha.richContentPayload);
    QCOMPARE(reread.shapesPayload, f.alpha.shapesPayload);
}

// Notes read for showing keep their content only while few or in use.
void AppStateNoteContentTest::readContentIsBounded()
{
    QList<NoteRecord> notes;
    for (int i = 0; i < 60; ++i)
        notes.append(richNote(u"Note %1"_qs.arg(i), QUuid(), u"Body of note %1"_qs.arg(i)));
    auto opened = openProjectWith({}, notes);
    AppState &state = *opened->state;
    // The first note is placed in the binder's pane before the others are selected. It is then the
    // one read longest ago, and it stays loaded because it is in use, not because it is recent.
    state.setBinderPaneNoteID(notes.first().id);
    for (const NoteRecord &note : notes)
        state.selectNote(note.id);

    const auto loaded = [&] {
        return std::count_if(state.notes().cbegin(), state.notes().cend(),
                             [](const NoteRecord &note) { return note.contentLoaded; });
    };
    QVERIFY(loaded() <= 33);
    QVERIFY(findNote(state, notes.first().id)->contentLoaded); // in the binder's pane
    QVERIFY(findNote(state, notes.last().id)->contentLoaded);  // selected
    // Note 1 was read second and is neither in the pane nor selected, so its content had to be let
    // go. Selecting it again must bring back the same body and payload from the store.
    QVERIFY(!findNote(state, notes.at(1).id)->contentLoaded);
    state.selectNote(notes.at(1).id);
    QCOMPARE(state.selectedNote()->body, notes.at(1).body);
    QCOMPARE(state.selectedNote()->richContentPayload, notes.at(1).richContentPayload);

    // An edited note's content is written first; read again later, it is the edit.
    QVERIFY(state.updateNote(notes.at(2).id, u"Edited"_qs, u"New words"_qs, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt));
    for (const NoteRecord &note : notes)
        state.selectNote(note.id);
    QCOMPARE(state.noteWithContent(notes.at(2).id)->body, u"New words"_qs);
    QVERIFY(loaded() <= 33);
}

// Notes are found by id through an index: it must follow every change that
// adds, removes or moves notes in the list, and another project's notes.
void AppStateNoteContentTest::notesAreFoundByIdThroughEveryChange()
{
    const Fixture f = fixture();
    auto opened = open(f);
    AppState &state = *opened->state;
    QList<QUuid> gone;
    // Checks both directions and returns an empty string when all is well. Comparing the id and
    // title of what was found catches an index entry that points at a neighbour, and every id in
    // gone must find nothing.
    const auto foundAsListed = [&state, &gone]() -> QString {
        for (const NoteRecord &listed : state.notes()) {
            const std::optional<NoteRecord> found = state.noteWithContent(listed.id);
            if (!found || found->id != listed.id || found->title != listed.title)
                return u"not found as listed: "_qs + listed.title;
        }
        for (const QUuid &id : std::as_const(gone)) {
            if (state.noteWithContent(id))
                return u"found though gone: "_qs + id.toString();
        }
        return {};
    };
    QCOMPARE(foundAsListed(), QString());

    state.selectFolder(f.box.id);
    state.createNote();
    // The four fixture notes plus the new one.
    QCOMPARE(state.notes().size(), 5);
    QCOMPARE(foundAsListed(), QString());
    state.duplicateNote(f.alpha.id);
    // The project's own id serves as the folder id of its root.
    state.moveNote(f.pdf.id, opened->project.id, std::nullopt);
    state.moveNoteToTrash(f.untitled.id);
    QCOMPARE(foundAsListed(), QString());
    // Taken out of the middle of the list: those after it move up.
    state.eraseNotePermanently(f.alpha.id);
    gone.append(f.alpha.id);
    // Five notes, plus the duplicate, minus the erased one. Moving a note to the Trash does not
    // shorten the list, since a trashed note stays in it.
    QCOMPARE(state.notes().size(), 5);
    QCOMPARE(foundAsListed(), QString());

    const FolderRecord shelf = folder(u"Shelf"_qs);
    const NoteRecord other = note(u"Elsewhere"_qs, shelf.id);
    const QuillProjectRecord second = makeProject(u"Second"_qs, {{shelf}, {other}, std::nullopt});
    // Collected before the switch, because afterwards notes() lists the second project. Every note
    // of the first project then has to be unfindable.
    for (const NoteRecord &note : state.notes())
        gone.append(note.id);
    // The second project was made outside this AppState, so the project list is refreshed before
    // the project is opened by id.
    state.refreshProjects();
    state.openProject(second.id, false);
    QCOMPARE(state.notes().size(), 1);
    QCOMPARE(foundAsListed(), QString());
    QCOMPARE(state.noteWithContent(other.id)->title, u"Elsewhere"_qs);
}

// A note's preview is read with every other note's at once, kept while the
// note stands as read, and read again once it changed in the store: renamed
// (its time changes, its body not), and rewritten then given up again.
void AppStateNoteContentTest::previewsFollowTheirNotes()
{
    const FolderRecord box = folder(u"Box"_qs);
    QList<NoteRecord> notes;
    // More than the workspace keeps the content of once read.
    for (int i = 0; i < 40; ++i) {
        NoteRecord made = note(u"Note %1"_qs.arg(i), box.id);
        made.body = u"Body of note %1\nand more"_qs.arg(i);
        notes.append(made);
    }
    auto opened = openProjectWith({box}, notes);
    AppState &state = *opened->state;
    QVERIFY(!findNote(state, notes.at(0).id)->contentLoaded);
    QHash<UuidKey, QString> expected;
    // These bodies are shorter than the preview length, so the expected preview is the whole body,
    // second line included.
    for (const NoteRecord &made : std::as_const(notes))
        expected.insert(made.id, made.body);
    const auto wrongPreviews = [&state, &expected] {
        QStringList wrong;
        for (const NoteRecord &listed : state.notes()) {
            if (listed.folderID == FolderRecord::trashFolderID)
                continue;
            const QString shown = state.bodyPrefix(listed, AppState::previewBodyPrefixLength);
            if (shown != expected.value(listed.id))
                wrong.append(listed.title + u": "_qs + shown);
        }
        return wrong;
    };
    QCOMPARE(wrongPreviews(), QStringList());

    const QUuid renamed = notes.at(3).id;
    // The clock moves first so that the rename gets a later time than the one the previews were
    // read under. The expected text stays as it was, because only the title changes.
    opened->clock.advance(5);
    state.updateNoteBinderTitle(renamed, u"Renamed"_qs, std::nullopt);
    QCOMPARE(wrongPreviews(), QStringList());

    const QUuid rewritten = notes.at(5).id;
    opened->clock.advance(5);
    QVERIFY(state.updateNote(rewritten, u"Note 5"_qs, u"Written anew"_qs, std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt));
    expected.insert(rewritten, u"Written anew"_qs);
    // Other notes shown after it take its content's place.
    for (const NoteRecord &made : std::as_const(notes)) {
        if (made.id != rewritten)
            state.selectNote(made.id);
    }
    state.selectNote(std::nullopt);
    // Selecting the 39 other notes has pushed this one's content out of memory, so the preview
    // checked next cannot come from a loaded body.
    QVERIFY(!findNote(state, rewritten)->contentLoaded);
    QCOMPARE(wrongPreviews(), QStringList());
}

// Edits made while a project's notes arrive, laid over the merged notes:
// none lost, no note twice, each changed order kept with the notes it leaves
// out where reconciling the stored order put them.
void AppStateNoteContentTest::editsMadeWhileNotesArriveStandOverTheMerge()
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid(), d = QUuid::createUuid();
    const NoteRecord a1 = note(u"A1"_qs, a), a2 = note(u"A2"_qs, a), a3 = note(u"A3"_qs, a);
    const NoteRecord b1 = note(u"B1"_qs, b), c1 = note(u"C1"_qs, c), d1 = note(u"D1"_qs, d);
    // Made before the merge began, so in the order it began from, but not in the store it read.
    const NoteRecord madeBefore = note(u"Made before"_qs, c);
    // The stored orders leave a3 and d1 out: reconciling put them last.
    const AppState::IdListMap atMerge{{a, {a1.id, a2.id}}, {b, {b1.id}}, {c, {c1.id, madeBefore.id}}, {d, {}}};
    QList<NoteRecord> arrived{a1, a2, a3, b1, c1, d1};
    NoteIdIndex ids(arrived);
    AppState::IdListMap order{{a, {a1.id, a2.id, a3.id}}, {b, {b1.id}}, {c, {c1.id}}, {d, {d1.id}}};

    // Since: a1 renamed, a2 moved to the top of b, a note made in a.
    NoteRecord renamed = a1;
    renamed.title = u"Renamed"_qs;
    NoteRecord moved = a2;
    moved.folderID = b;
    const NoteRecord made = note(u"Made"_qs, a);
    AppState::IdListMap heldOrder = atMerge;
    heldOrder[a] = {a1.id, made.id};
    heldOrder[b] = {a2.id, b1.id};
    EditsDuringArrival::keep(arrived, ids, order, {renamed, moved, b1, madeBefore, made}, heldOrder, atMerge);

    QStringList titles;
    for (const NoteRecord &note : std::as_const(arrived))
        titles.append(note.title);
    // Notes that had arrived are replaced in place, so A2 keeps the second position although it
    // now belongs to folder b. The two that had not arrived are appended in the order they were
    // held.
    QCOMPARE(titles, (QStringList{u"Renamed"_qs, u"A2"_qs, u"A3"_qs, u"B1"_qs, u"C1"_qs, u"D1"_qs, u"Made before"_qs, u"Made"_qs}));
    QCOMPARE(arrived.at(1).folderID, b);
    // The index must give each note's position in the final list, the appended ones included.
    for (qsizetype i = 0; i < arrived.size(); ++i)
        QCOMPARE(ids.find(arrived, arrived.at(i).id), i);
    // The held order is A1, Made. A2 has moved away, and A3, which only the reconciled order
    // knows, keeps its place after A1 and so comes before Made.
    QCOMPARE(order.value(a), (QList<QUuid>{a1.id, a3.id, made.id}));
    QCOMPARE(order.value(b), (QList<QUuid>{a2.id, b1.id}));
    // Folder c was not reordered, yet its arrived order lacks the note made before the merge, so
    // that note is added at the end.
    QCOMPARE(order.value(c), (QList<QUuid>{c1.id, madeBefore.id}));
    // The held order for d is empty but unchanged since the merge began, so the reconciled order
    // stands and D1 is not dropped.
    QCOMPARE(order.value(d), QList<QUuid>{d1.id});
}

// Notes erased and a folder deleted while the merge ran: the erased notes
// leave the arrived ones and every order, the deleted folder's notes stand
// in the Trash as held, and the folder keeps no order of its own.
void AppStateNoteContentTest::removalsWhileNotesArriveStandOverTheMerge()
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    const NoteRecord a1 = note(u"A1"_qs, a), a2 = note(u"A2"_qs, a), a3 = note(u"A3"_qs, a);
    const NoteRecord b1 = note(u"B1"_qs, b), b2 = note(u"B2"_qs, b), t1 = note(u"T1"_qs, FolderRecord::trashFolderID);
    // This still lists the erased notes, and keep receives it after the drop. They must not come
    // back through it.
    const AppState::IdListMap atMerge{{a, {a1.id, a2.id, a3.id}}, {b, {b1.id, b2.id}}, {FolderRecord::trashFolderID, {t1.id}}};
    QList<NoteRecord> arrived{a1, a2, a3, b1, b2, t1};
    NoteIdIndex ids(arrived);
    AppState::IdListMap order = atMerge;

    // Since: a2 erased, t1 erased (emptying the Trash), b deleted (b1 here,
    // b2 read for it), then a1 erased though it arrived already.
    NoteRecord trashedB1 = b1, trashedB2 = b2;
    trashedB1.folderID = trashedB2.folderID = FolderRecord::trashFolderID;
    // Folder b has no entry at all, as after its deletion, and its two notes now stand in the
    // Trash with B2 first.
    const AppState::IdListMap heldOrder{{a, {a3.id}}, {FolderRecord::trashFolderID, {b2.id, b1.id}}};
    const QSet<UuidKey> erased{a1.id, a2.id, t1.id};
    // Erased notes are taken out first, which leaves A3, B1 and B2. keep then lays the held
    // versions over those three, so the two trashed notes are replaced where they stand and
    // nothing is appended.
    EditsDuringArrival::drop(arrived, ids, order, erased);
    EditsDuringArrival::keep(arrived, ids, order, {a3, trashedB1, trashedB2}, heldOrder, atMerge);

    QStringList titles;
    for (const NoteRecord &kept : std::as_const(arrived)) {
        titles.append(kept.title);
        // The title was appended just above, so the size less one is this note's position in the
        // list.
        QCOMPARE(ids.find(arrived, kept.id), qsizetype(titles.size() - 1));
    }
    QCOMPARE(titles, (QStringList{u"A3"_qs, u"B1"_qs, u"B2"_qs}));
    QCOMPARE(arrived.at(1).folderID, FolderRecord::trashFolderID);
    QCOMPARE(arrived.at(2).folderID, FolderRecord::trashFolderID);
    // Comparing the whole maps also fails if b is left behind as a key with an empty list.
    QCOMPARE(order, heldOrder);
}

QUILLSTEAD_TEST_MAIN(AppStateNoteContentTest)
#include "tst_AppStateNoteContent.moc"

/*
 * Creates notes and folders through AppState in each of the ways it offers and checks where they
 * land, what they contain and what is selected afterwards. Plain notes, template notes and folders
 * follow the current selection, while PDF imports, excerpts and annotation notes go to the project
 * root. Tests that open a project usually check the result in memory and again from disk. Creation
 * dates can be compared exactly because the project's clock is under the test's control.
 */
#include "AppStateOperationsFixture.h"

#include "support/PdfFixtures.h"

#include "Utilities/Pdf/PDFAssetStore.h"
#include "Utilities/Pdf/PDFSourceExcerpt.h"

using namespace AppStateTest;

class AppStateNoteCreationTest : public QObject {
    Q_OBJECT

private slots:
    void init() { resetWorkspace(); }

    void newNoteTarget_data();
    void newNoteTarget();
    void titleFromBody_data();
    void titleFromBody();
    void noteFromTemplateKeepsItsContent();
    void noteFromPDFExcerpt();
    void nothingWithoutProjectOrFolder();
    void createFolder_data();
    void createFolder();
    void blankFolderNameCreatesNothing();
    void importPDF_data();
    void importPDF();
    void importPDFNeedsAProjectAndAFile();
    void annotationNote_data();
    void annotationNote();
};

void AppStateNoteCreationTest::newNoteTarget_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("expectedFolder");
    QTest::newRow("nothing selected: project root") << u"none"_qs << u"root"_qs;
    QTest::newRow("folder selected") << u"folder"_qs << u"folder"_qs;
    QTest::newRow("note selected: beside it") << u"note"_qs << u"folder"_qs;
    // No note is made in the Trash, whereas createFolder below does accept it as a parent.
    QTest::newRow("Trash selected: nothing") << u"trash"_qs << u"none"_qs;
}

void AppStateNoteCreationTest::newNoteTarget()
{
    QFETCH(QString, selection);
    QFETCH(QString, expectedFolder);
    const FolderRecord drafts = folder(u"Drafts"_qs);
    const NoteRecord existing = note(u"Existing"_qs, drafts.id);
    auto opened = openProjectWith({drafts}, {existing});
    AppState &state = *opened->state;
    if (selection == u"folder"_qs)
        state.selectFolder(drafts.id);
    else if (selection == u"note"_qs)
        state.selectNote(existing.id);
    else if (selection == u"trash"_qs)
        state.selectFolder(FolderRecord::trashFolderID);

    const qsizetype before = state.notes().size();
    // The three overloads, with no content, from a body and from a template, must all choose the
    // same target folder.
    state.createNote();
    state.createNote(u"Second\nline"_qs, std::nullopt);
    state.createNote(NoteTemplateRecord{});

    if (expectedFolder == u"none"_qs) {
        // A refused creation must leave no trace on disk either, so both counts are compared.
        QCOMPARE(state.notes().size(), before);
        QCOMPARE(opened->onDisk().notes.size(), before);
        return;
    }
    // A note at the top level carries the project's own id as its folder id.
    const QUuid target = expectedFolder == u"root"_qs ? opened->project.id : drafts.id;
    QCOMPARE(state.notes().size(), before + 3);
    // New notes are appended to the list, so everything past the old size is what the three calls
    // made.
    const QList<NoteRecord> created = state.notes().mid(before);
    QList<QUuid> createdIDs;
    for (const NoteRecord &note : created) {
        QCOMPARE(note.folderID, target);
        QCOMPARE(note.createdAt, opened->clock.now);
        QCOMPARE(note.updatedAt, opened->clock.now);
        QVERIFY(!note.isPinned);
        createdIDs.append(note.id);
    }
    // Filed at the end of the target's order, in creation order; the last one selected.
    QCOMPARE(state.noteOrderByFolder().value(target).mid(state.noteOrderByFolder().value(target).size() - 3), createdIDs);
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(createdIDs.last()));

    opened->reopen();
    for (const NoteRecord &note : created)
        QVERIFY(findNote(*opened->state, note.id));
    QCOMPARE(opened->state->noteOrderByFolder().value(target).mid(opened->state->noteOrderByFolder().value(target).size() - 3),
             createdIDs);
}

void AppStateNoteCreationTest::titleFromBody_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("title");
    // A title takes at most 40 characters of the first line.
    QTest::newRow("long first line: 40 characters") << QString(50, u'a') << QString(40, u'a');
    QTest::newRow("CRLF ends the line") << u"first\r\nsecond"_qs << u"first"_qs;
    QTest::newRow("empty body") << QString() << QString();
    // The title is cut from the body but not trimmed.
    QTest::newRow("leading spaces stay") << u"   indented\nrest"_qs << u"   indented"_qs;
    // The first line is taken as it is, even when empty. This differs from titleForList, which
    // looks past blank lines for something to show.
    QTest::newRow("leading newline") << u"\nbody"_qs << QString();
    QTest::newRow("line separator") << u"one\u2028two"_qs << u"one"_qs;
    QTest::newRow("next line") << u"one\u0085two"_qs << u"one"_qs;
    // An e followed by a combining accent is one character made of two code units. The body has 45
    // characters in 90 units, so the title's 40 characters take up 80. Cutting at 40 units would
    // keep only 20 of them.
    const QString accented = QString(u"e\u0301"_qs).repeated(45);
    QTest::newRow("counted in characters, not code units") << accented << accented.left(80);
}

void AppStateNoteCreationTest::titleFromBody()
{
    QFETCH(QString, body);
    QFETCH(QString, title);
    auto opened = openProjectWith({}, {});
    // The RTF does not match the body on purpose of the check: the title must come from the plain
    // body, and the RTF must be stored as given.
    const QByteArray rtf = "{\\rtf1 x}";
    opened->state->createNote(body, rtf);
    const NoteRecord created = opened->state->notes().last();
    QCOMPARE(created.title, title);
    QCOMPARE(created.body, body);
    QCOMPARE(created.bodyRTF, std::optional<QByteArray>(rtf));
    QVERIFY(!created.richContentPayload);
    QCOMPARE(opened->noteOnDisk(created.id)->title, title);
}

void AppStateNoteCreationTest::noteFromTemplateKeepsItsContent()
{
    auto opened = openProjectWith({}, {});
    NoteTemplateRecord templateRecord;
    templateRecord.id = QUuid::createUuid();
    templateRecord.name = u"Meeting"_qs;
    // The template's date lies before the clock's, so a note that copied it would fail the check
    // on createdAt.
    templateRecord.createdAt = at(-100);
    templateRecord.title = u"Minutes"_qs;
    templateRecord.body = u"Agenda"_qs;
    templateRecord.bodyRTF = QByteArray("{\\rtf1 Agenda}");
    templateRecord.richContentPayload = QByteArray("payload");
    templateRecord.editorTypingAttributesPayload = QByteArray("typing");
    templateRecord.titleRTF = QByteArray("{\\rtf1 Minutes}");
    templateRecord.iconName = u"emoji:📝"_qs;
    // The tags differ only in case or carry outer spaces. They must reach the note exactly as they
    // are, neither merged nor trimmed.
    templateRecord.tags = {u"Work"_qs, u"work"_qs, u" spaced "_qs};

    opened->state->createNote(templateRecord);
    const NoteRecord created = opened->state->notes().last();
    QVERIFY(created.id != templateRecord.id);
    QCOMPARE(created.createdAt, opened->clock.now);
    QCOMPARE(created.title, templateRecord.title);
    QCOMPARE(created.body, templateRecord.body);
    QCOMPARE(created.bodyRTF, templateRecord.bodyRTF);
    QCOMPARE(created.richContentPayload, templateRecord.richContentPayload);
    QCOMPARE(created.editorTypingAttributesPayload, templateRecord.editorTypingAttributesPayload);
    QCOMPARE(created.titleRTF, templateRecord.titleRTF);
    QCOMPARE(created.iconName, templateRecord.iconName);
    QCOMPARE(created.tags, templateRecord.tags);
    // Comparing whole records also covers the fields not checked one by one above.
    QCOMPARE(*opened->noteOnDisk(created.id), created);
}

void AppStateNoteCreationTest::noteFromPDFExcerpt()
{
    const FolderRecord papers = folder(u"Papers"_qs);
    auto opened = openProjectWith({papers}, {});
    // A folder is selected, yet the excerpt's note is expected at the project root.
    opened->state->selectFolder(papers.id);
    PDFSourceExcerpt excerpt;
    excerpt.pdfNoteID = QUuid(u"3F2A9C1E-0000-4000-8000-000000000000"_qs);
    excerpt.pdfTitle = u"Field Notes"_qs;
    // The index counts from zero. The title and the source line show page 1, while the link keeps
    // page=0.
    excerpt.pageIndex = 0;
    excerpt.selectedText = u"A quoted passage"_qs;
    excerpt.annotationID = u"ann-1"_qs;

    const std::optional<NoteRecord> created = opened->state->createNote(excerpt);
    QVERIFY(created);
    QCOMPARE(created->title, u"Excerpt - Field Notes p. 1"_qs);
    QCOMPARE(created->body, u"A quoted passage\n\n---\nSource: Field Notes, page 1"_qs);
    // The link holds the id in upper case without braces, then the page index and the annotation.
    QCOMPARE(created->pdfSourceURLString,
             std::optional<QString>(u"quillstead://pdf/3F2A9C1E-0000-4000-8000-000000000000?page=0&annotation=ann-1"_qs));
    QCOMPARE(created->folderID, opened->project.id);
    QVERIFY(created->tags.isEmpty());
    QCOMPARE(opened->state->noteOrderByFolder().value(opened->project.id).last(), created->id);
    QCOMPARE(opened->state->selectedNoteID(), std::optional<QUuid>(created->id));
    QCOMPARE(*opened->noteOnDisk(created->id), *created);
}

void AppStateNoteCreationTest::nothingWithoutProjectOrFolder()
{
    AppState state;
    QVERIFY(!state.currentProject());
    state.createNote();
    state.createNote(u"body"_qs, std::nullopt);
    state.createNote(NoteTemplateRecord{});
    QVERIFY(!state.createNote(PDFSourceExcerpt{}));
    QVERIFY(state.notes().isEmpty());

    // Without a project the first folder that is not the Trash takes the note.
    const FolderRecord trash = [] {
        FolderRecord record = folder(u"Trash"_qs);
        // The reserved id is what makes this folder the Trash, not its name. It is put first in
        // the list below, so simply taking the first folder would choose wrongly.
        record.id = FolderRecord::trashFolderID;
        return record;
    }();
    const FolderRecord first = folder(u"First"_qs);
    state.setFolders({trash, first});
    state.createNote();
    QCOMPARE(state.notes().size(), 1);
    QCOMPARE(state.notes().first().folderID, first.id);
    // A folder is enough for a plain note, but an excerpt still needs an open project.
    QVERIFY(!state.createNote(PDFSourceExcerpt{}));
}

void AppStateNoteCreationTest::createFolder_data()
{
    QTest::addColumn<QString>("selection");
    QTest::newRow("top level") << u"none"_qs;
    QTest::newRow("inside the selected folder") << u"folder"_qs;
    QTest::newRow("note selected: inside its folder") << u"note"_qs;
    QTest::newRow("inside the Trash") << u"trash"_qs;
}

void AppStateNoteCreationTest::createFolder()
{
    QFETCH(QString, selection);
    const FolderRecord parent = folder(u"Parent"_qs);
    const NoteRecord inParent = note(u"Inside"_qs, parent.id);
    auto opened = openProjectWith({parent}, {inParent});
    AppState &state = *opened->state;
    // Nothing is expanded to begin with, so any expanded folder found later was expanded by
    // createFolder.
    state.setExpandedFolderIDs({});
    std::optional<QUuid> expectedParent;
    if (selection == u"folder"_qs) {
        state.selectFolder(parent.id);
        expectedParent = parent.id;
    } else if (selection == u"note"_qs) {
        state.selectNote(inParent.id);
        expectedParent = parent.id;
    } else if (selection == u"trash"_qs) {
        state.selectFolder(FolderRecord::trashFolderID);
        expectedParent = FolderRecord::trashFolderID;
    }
    // The new folder becomes the selected one, but a note that was selected must stay selected.
    const std::optional<QUuid> noteSelection = state.selectedNoteID();

    state.createFolder(u"  Ideas \n"_qs);
    const FolderRecord created = state.folders().last();
    // The name is stored without its outer blanks and newline.
    QCOMPARE(created.name, u"Ideas"_qs);
    QCOMPARE(created.parentFolderID, expectedParent);
    QCOMPARE(created.createdAt, opened->clock.now);
    QCOMPARE(state.selectedFolderID(), std::optional<QUuid>(created.id));
    QCOMPARE(state.selectedNoteID(), noteSelection);
    QCOMPARE(state.selectedProjectID(), std::optional<QUuid>(opened->project.id));
    QVERIFY(state.expandedFolderIDs().contains(created.id));
    // A nested folder is listed under its parent and not among the root folders. The parent itself
    // is not expanded, only the new folder is.
    if (expectedParent) {
        QVERIFY(!state.expandedFolderIDs().contains(*expectedParent));
        QCOMPARE(state.childFolderOrder().value(*expectedParent).last(), created.id);
        QVERIFY(!state.rootFolderOrder().contains(created.id));
    } else {
        QCOMPARE(state.rootFolderOrder().last(), created.id);
    }

    opened->reopen();
    QCOMPARE(*findFolder(*opened->state, created.id), created);
    QVERIFY(opened->state->expandedFolderIDs().contains(created.id));
    if (expectedParent)
        QCOMPARE(opened->state->childFolderOrder().value(*expectedParent).last(), created.id);
    else
        QCOMPARE(opened->state->rootFolderOrder().last(), created.id);
}

void AppStateNoteCreationTest::blankFolderNameCreatesNothing()
{
    auto opened = openProjectWith({}, {});
    const qsizetype before = opened->state->folders().size();
    const QDateTime manifestTime = opened->state->currentProject()->updatedAt;
    // Spaces, a tab and a newline trim away to nothing, and a folder needs a name after trimming.
    // A note, by contrast, may have an empty title.
    opened->state->createFolder(u" \t\n "_qs);
    QCOMPARE(opened->state->folders().size(), before);
    QCOMPARE(opened->state->currentProject()->updatedAt, manifestTime);
}

void AppStateNoteCreationTest::importPDF_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<std::optional<QString>>("titleOverride");
    QTest::addColumn<QString>("title");
    // Only the last suffix is removed, so "Field Notes.v2.pdf" keeps its ".v2".
    QTest::newRow("the file's name") << u"Field Notes.v2.pdf"_qs << std::optional<QString>() << u"Field Notes.v2"_qs;
    QTest::newRow("an override, blanks kept") << u"scan.pdf"_qs << std::optional<QString>(u" Paper "_qs) << u" Paper "_qs;
    // An override made of blanks counts as none, and the file's name is used.
    QTest::newRow("a blank override") << u"scan.pdf"_qs << std::optional<QString>(u"  "_qs) << u"scan"_qs;
    // The name without its suffix is just two spaces, so neither source gives a title and the
    // fixed one is used.
    QTest::newRow("a blank name") << u"  .pdf"_qs << std::optional<QString>() << u"Imported Note"_qs;
}

void AppStateNoteCreationTest::importPDF()
{
    QFETCH(QString, fileName);
    QFETCH(std::optional<QString>, titleOverride);
    const FolderRecord papers = folder(u"Papers"_qs);
    auto opened = openProjectWith({papers}, {});
    // Imports land at the project root whatever is selected.
    opened->state->selectFolder(papers.id);
    QTemporaryDir incoming;
    const QString source = incoming.filePath(fileName);
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = PdfFixtures::makePdf(1);
    file.write(bytes);
    file.close();

    const Result<NoteRecord> created = opened->state->importPDFFileIntoCurrentProject(source, titleOverride);
    QVERIFY(created);
    QTEST(created->title, "title");
    QCOMPARE(created->body, u"PDF import"_qs);
    QCOMPARE(created->embeddedFileType, std::optional<QString>(u"com.adobe.pdf"_qs));
    QCOMPARE(created->folderID, opened->project.id);
    QCOMPARE(created->createdAt, opened->clock.now);
    QCOMPARE(created->updatedAt, opened->clock.now);
    // The record does not hold the file's bytes. They are in a copy that is found from the record
    // and the project's root, and that copy must match the source byte for byte.
    QVERIFY(!created->embeddedFilePayload);
    QCOMPARE(PDFAssetStore::resolvedPDFURL(*created, opened->project.rootURL).has_value(), true);
    QFile copy(*PDFAssetStore::resolvedPDFURL(*created, opened->project.rootURL));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
    QCOMPARE(opened->state->noteOrderByFolder().value(opened->project.id).last(), created->id);
    QCOMPARE(opened->state->selectedNoteID(), std::optional<QUuid>(created->id));
    QCOMPARE(*opened->noteOnDisk(created->id), *created);
}

void AppStateNoteCreationTest::importPDFNeedsAProjectAndAFile()
{
    QTemporaryDir incoming;
    const QString source = incoming.filePath(u"Paper.pdf"_qs);
    QVERIFY(PdfFixtures::writePdf(source, 1));

    // The file is valid here, so the missing project is the only reason to refuse. The second half
    // turns this round, with a project open and no file at that path.
    AppState noProject;
    QVERIFY(!noProject.importPDFFileIntoCurrentProject(source, std::nullopt));
    QVERIFY(noProject.notes().isEmpty());

    auto opened = openProjectWith({}, {});
    const qsizetype before = opened->state->notes().size();
    QVERIFY(!opened->state->importPDFFileIntoCurrentProject(incoming.filePath(u"missing.pdf"_qs), std::nullopt));
    QCOMPARE(opened->state->notes().size(), before);
    QCOMPARE(opened->onDisk().notes.size(), before);
}

void AppStateNoteCreationTest::annotationNote_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("titleOverride");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("storedBody");
    // The body loses its outer blanks and newlines, while a title that is not blank keeps its own.
    QTest::newRow("trimmed body, title kept") << u"\n  Page 1: Marked  \n\n"_qs << u" Highlights - Paper "_qs
                                              << u" Highlights - Paper "_qs << u"Page 1: Marked"_qs;
    QTest::newRow("blank title") << u"Text"_qs << u"  "_qs << u"Imported Note"_qs << u"Text"_qs;
    // A null title marks the row that must be refused. It has to be QString(), because the test
    // looks for it with isNull.
    QTest::newRow("blank body") << u" \n\t "_qs << u"Comments - Paper"_qs << QString() << QString();
}

void AppStateNoteCreationTest::annotationNote()
{
    QFETCH(QString, body);
    QFETCH(QString, titleOverride);
    QFETCH(QString, title);
    const FolderRecord papers = folder(u"Papers"_qs);
    auto opened = openProjectWith({papers}, {});
    opened->state->selectFolder(papers.id);
    const qsizetype before = opened->state->notes().size();
    const std::optional<QString> source(u"quillstead://pdf/3F2A9C1E-0000-4000-8000-000000000000?page=2"_qs);

    const Result<NoteRecord> created = opened->state->importPDFAnnotationNote(body, titleOverride, source);
    if (title.isNull()) {
        // With no text left after trimming, no note is made, even though a usable title was given.
        QVERIFY(!created);
        QCOMPARE(opened->state->notes().size(), before);
        return;
    }
    QVERIFY(created);
    QCOMPARE(created->title, title);
    QTEST(created->body, "storedBody");
    QCOMPARE(created->pdfSourceURLString, source);
    QCOMPARE(created->folderID, opened->project.id);
    // The note only links to its PDF through the source address, which is stored as given. It is
    // not a PDF note itself.
    QVERIFY(!created->embeddedFileType);
    QCOMPARE(opened->state->noteOrderByFolder().value(opened->project.id).last(), created->id);
    QCOMPARE(opened->state->selectedNoteID(), std::optional<QUuid>(created->id));
    QCOMPARE(*opened->noteOnDisk(created->id), *created);

    // This second AppState has no project open, so the same call that succeeded above must fail on
    // it.
    AppState noProject;
    QVERIFY(!noProject.importPDFAnnotationNote(body, titleOverride, source));
}

QUILLSTEAD_TEST_MAIN(AppStateNoteCreationTest)
#include "tst_AppStateNoteCreation.moc"

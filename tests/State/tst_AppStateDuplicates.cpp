/*
 * Checks what duplicating a note or a folder does to the lists in memory, the order within the
 * parent, the selection and the files stored for the project. A test makes its records first,
 * opens a project holding them, duplicates one by id and reads the result as the last entry of
 * notes() or folders(). The note and folder tests then reopen the project and compare once more,
 * so a change kept in memory alone would fail. The PDF tests work on the project's asset folder,
 * with and without a file behind the note.
 */
#include "AppStateOperationsFixture.h"

#include <QDir>
#include <QJsonArray>

using namespace AppStateTest;

namespace {

QString assetFolder(const QuillProjectRecord &project)
{
    return dataDirectory(project) + u"/assets/pdfs"_qs;
}

} // namespace

class AppStateDuplicatesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { resetWorkspace(); }

    void duplicateNoteTitles_data();
    void duplicateNoteTitles();
    void duplicateNoteKeepsContentAndPlace();
    void duplicatePDFNoteCopiesAsset();
    void duplicatePDFNoteWithMissingAssetSharesIt();
    void duplicateFolder();
};

void AppStateDuplicatesTest::duplicateNoteTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("copy");
    QTest::newRow("plain") << u"Plan"_qs << u"Plan Copy"_qs;
    QTest::newRow("copy of a copy") << u"Plan Copy"_qs << u"Plan Copy Copy"_qs;
    // An empty title is replaced before the suffix goes on, giving Untitled Copy. Two spaces don't
    // count as empty: the suffix is put after them, so the result starts with three spaces.
    QTest::newRow("empty") << QString() << u"Untitled Copy"_qs;
    QTest::newRow("spaces only") << u"  "_qs << u"   Copy"_qs;
}

void AppStateDuplicatesTest::duplicateNoteTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, copy);
    const NoteRecord source = note(title, QUuid());
    auto opened = openProjectWith({}, {source});
    opened->state->duplicateNote(source.id);
    QCOMPARE(opened->state->notes().last().title, copy);
}

void AppStateDuplicatesTest::duplicateNoteKeepsContentAndPlace()
{
    const FolderRecord box = folder(u"Box"_qs);
    NoteRecord source = note(u"Plan"_qs, box.id, 5);
    source.isPinned = true;
    source.tags = {u"b"_qs, u"A"_qs};
    source.titleRTF = QByteArray("{\\rtf1 Plan}");
    source.bodyRTF = QByteArray("{\\rtf1 body}");
    source.richContentPayload = QByteArray("rich");
    source.shapesPayload = QByteArray("shapes");
    source.iconName = u"sf:star"_qs;
    const NoteRecord after = note(u"After"_qs, box.id, 1);
    const NoteRecord unlisted = note(u"Unlisted"_qs, box.id, 0);
    auto opened = openProjectWith({box}, {source, after, unlisted});
    AppState &state = *opened->state;
    opened->clock.advance(100);

    state.duplicateNote(source.id);
    // Held by value, since it is compared again after a second duplicate has changed the list and
    // after the project was reopened.
    const NoteRecord copy = state.notes().last();
    QVERIFY(copy.id != source.id);
    QCOMPARE(copy.folderID, box.id);
    QVERIFY(!copy.isPinned);
    QCOMPARE(copy.createdAt, opened->clock.now);
    QCOMPARE(copy.updatedAt, opened->clock.now);
    // Starts from the source and changes just what may differ, so a field lost or altered in
    // copying fails the comparison of whole records.
    NoteRecord expected = source;
    expected.id = copy.id;
    expected.title = u"Plan Copy"_qs;
    expected.isPinned = false;
    expected.createdAt = expected.updatedAt = opened->clock.now;
    QCOMPARE(copy, expected);
    // The copy belongs right behind its source, ahead of after; mid(0, 3) leaves out what follows
    // those three.
    QCOMPARE(state.noteOrderByFolder().value(box.id).mid(0, 3), (QList<QUuid>{source.id, copy.id, after.id}));
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(copy.id));

    // A source missing from its folder's order: the copy goes to the end.
    state.modifyNoteOrderByFolder([&](AppState::IdListMap &order) { order[box.id].removeAll(unlisted.id); });
    state.duplicateNote(unlisted.id);
    QCOMPARE(state.noteOrderByFolder().value(box.id).last(), state.notes().last().id);

    opened->reopen();
    QCOMPARE(*opened->state->noteWithContent(copy.id), copy);
    QCOMPARE(opened->state->noteOrderByFolder().value(box.id).at(1), copy.id);
}

void AppStateDuplicatesTest::duplicatePDFNoteCopiesAsset()
{
    NoteRecord source = note(u"Paper"_qs, QUuid());
    const QString assetID = JsonCodec::uuidString(QUuid::createUuid());
    source.embeddedFileType = u"com.adobe.pdf"_qs;
    source.embeddedFileAssetID = assetID;
    auto opened = openProjectWith({}, {source});
    const QString folder = assetFolder(opened->project);
    QVERIFY(QDir().mkpath(folder));
    {
        // The block closes both files before the note is duplicated; bytes still buffered in an
        // open QFile would be missing from the copies.
        QFile pdf(folder + u'/' + assetID + u".pdf"_qs);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4 test");
        QFile sidecar(folder + u'/' + assetID + u".quillpdf.json"_qs);
        QVERIFY(sidecar.open(QIODevice::WriteOnly));
        // The sidecar names its note and its asset, so a plain copy of the file would still point
        // at the source. Those two fields and updatedAt must change, while the page index 3 and
        // the one annotation must come through.
        QJsonObject object{{u"noteID"_qs, JsonCodec::uuidString(source.id)}, {u"assetID"_qs, assetID},
                           {u"updatedAt"_qs, u"2024-01-01T00:00:00Z"_qs}, {u"lastPageIndex"_qs, 3},
                           {u"scaleFactor"_qs, 1.5}, {u"fitMode"_qs, u"width"_qs},
                           {u"annotations"_qs, QJsonArray{QJsonObject{{u"id"_qs, u"a1"_qs}, {u"pageIndex"_qs, 0}, {u"type"_qs, u"Highlight"_qs}}}}};
        sidecar.write(JsonCodec::prettyBytes(object));
    }

    opened->state->duplicateNote(source.id);
    const NoteRecord copy = opened->state->notes().last();
    QVERIFY(copy.embeddedFileAssetID);
    QVERIFY(*copy.embeddedFileAssetID != assetID);
    QFile copiedPDF(folder + u'/' + *copy.embeddedFileAssetID + u".pdf"_qs);
    QVERIFY(copiedPDF.open(QIODevice::ReadOnly));
    QCOMPARE(copiedPDF.readAll(), QByteArray("%PDF-1.4 test"));
    QFile copiedSidecar(folder + u'/' + *copy.embeddedFileAssetID + u".quillpdf.json"_qs);
    QVERIFY(copiedSidecar.open(QIODevice::ReadOnly));
    const QJsonObject sidecar = *JsonCodec::parseObject(copiedSidecar.readAll());
    QCOMPARE(sidecar.value(u"noteID"_qs).toString(), JsonCodec::uuidString(copy.id));
    QCOMPARE(sidecar.value(u"assetID"_qs).toString(), *copy.embeddedFileAssetID);
    QVERIFY(sidecar.value(u"updatedAt"_qs).toString() != u"2024-01-01T00:00:00Z"_qs);
    QCOMPARE(sidecar.value(u"lastPageIndex"_qs).toInt(), 3);
    QCOMPARE(sidecar.value(u"annotations"_qs).toArray().size(), 1);
    QCOMPARE(opened->noteOnDisk(copy.id)->embeddedFileAssetID, copy.embeddedFileAssetID);
}

// No file is written for the asset id here, so there is nothing to copy: the note is duplicated
// all the same and keeps the source's id.
void AppStateDuplicatesTest::duplicatePDFNoteWithMissingAssetSharesIt()
{
    NoteRecord source = note(u"Paper"_qs, QUuid());
    source.embeddedFileAssetID = JsonCodec::uuidString(QUuid::createUuid());
    auto opened = openProjectWith({}, {source});
    opened->state->duplicateNote(source.id);
    QCOMPARE(opened->state->notes().last().embeddedFileAssetID, source.embeddedFileAssetID);
    QCOMPARE(opened->state->notes().size(), 2);
}

void AppStateDuplicatesTest::duplicateFolder()
{
    const FolderRecord parent = folder(u"Parent"_qs);
    FolderRecord source = folder(u"Source"_qs, parent.id, 1);
    source.isPinned = true;
    source.tags = {u"t"_qs};
    source.iconName = u"sf:folder"_qs;
    const FolderRecord next = folder(u"Next"_qs, parent.id, 2);
    // The inner folder and the note inside are there to show that the duplicate is shallow: the
    // copy ends up with no child folders and the number of notes stays the same.
    const FolderRecord inner = folder(u"Inner"_qs, source.id, 3);
    const FolderRecord top = folder(QString(), std::nullopt, 4);
    const NoteRecord inside = note(u"inside"_qs, source.id);
    auto opened = openProjectWith({parent, source, next, inner, top}, {inside});
    AppState &state = *opened->state;
    // With a note selected beforehand, the test can tell that duplicating moves the folder
    // selection to the copy but leaves the note selection alone.
    state.selectNote(inside.id);
    const qsizetype notesBefore = state.notes().size();

    state.duplicateFolder(source.id);
    const FolderRecord copy = state.folders().last();
    QCOMPARE(copy.name, u"Copy of Source"_qs);
    QCOMPARE(copy.parentFolderID, std::optional<QUuid>(parent.id));
    QVERIFY(!copy.isPinned);
    QCOMPARE(copy.tags, source.tags);
    QCOMPARE(copy.iconName, source.iconName);
    QCOMPARE(state.childFolderOrder().value(parent.id), (QList<QUuid>{source.id, copy.id, next.id}));
    QCOMPARE(state.notes().size(), notesBefore);
    QVERIFY(state.orderedChildFolders(copy.id).isEmpty());
    QCOMPARE(state.selectedFolderID(), std::optional<QUuid>(copy.id));
    QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(inside.id));

    state.duplicateFolder(top.id);
    // An empty folder name gets no substitute, unlike an empty note title: the result is the
    // prefix with its trailing space.
    QCOMPARE(state.folders().last().name, u"Copy of "_qs);
    // A copy missing from the root order would have index -1, which can't equal the index of top
    // plus one, 0 at the least.
    QCOMPARE(state.rootFolderOrder().indexOf(state.folders().last().id), state.rootFolderOrder().indexOf(top.id) + 1);

    opened->reopen();
    QCOMPARE(*findFolder(*opened->state, copy.id), copy);
    QCOMPARE(opened->state->childFolderOrder().value(parent.id), (QList<QUuid>{source.id, copy.id, next.id}));
}

QUILLSTEAD_TEST_MAIN(AppStateDuplicatesTest)
#include "tst_AppStateDuplicates.moc"

/*
 * Tests saving, listing and deleting note templates, which are kept as JSON files in one folder
 * under the projects directory. Each test begins with that directory removed, so what a listing
 * returns comes from files the test made itself, either through saveTemplate or by hand with
 * writeFile and templateObject. Writing by hand lets a test choose file names, dates and damage.
 * The tests then compare loadTemplates with the expected records, or look at the disk to see what
 * a refused call left behind.
 */
#include "support/TestEnvironment.h"

#include "Models/Templates/NoteTemplateStore.h"
#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/JsonCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

namespace {

// The pin, the shapes and the embedded asset are set although a template does not carry them: if
// one leaked into the file, the exact key list in saveWritesOneFileOfTheNotesContent would no
// longer match.
NoteRecord sourceNote()
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = u"Meeting"_qs;
    note.body = u"Agenda\n- one"_qs;
    note.tags = {u"Work"_qs, u"weekly"_qs};
    note.isPinned = true;
    note.shapesPayload = QByteArray("shapes");
    note.embeddedFileAssetID = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_qs;
    return note;
}

QString folder()
{
    return NoteTemplateStore::templatesDirectoryURL();
}

// Creates the folder on demand, because init() removes it. A failure ends the program through
// qFatal, since a QVERIFY here would only return from this helper and let the calling test go on
// without its file.
void writeFile(const QString &name, const QByteArray &bytes)
{
    QDir().mkpath(folder());
    QFile file(QDir(folder()).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
}

// Builds the seven required fields and none of the optional ones. One date string fills both
// createdAt and updatedAt, and each call makes a new id, so a test that needs two files with the
// same id has to write the same bytes twice.
QJsonObject templateObject(const QString &name, const QString &updatedAt, const QString &title = u"T"_qs)
{
    return QJsonObject{{u"id"_qs, JsonCodec::uuidString(QUuid::createUuid())},
                       {u"name"_qs, name},
                       {u"createdAt"_qs, updatedAt},
                       {u"updatedAt"_qs, updatedAt},
                       {u"title"_qs, title},
                       {u"body"_qs, u"B"_qs},
                       {u"tags"_qs, QJsonArray{u"x"_qs}}};
}

QStringList names(const QList<NoteTemplateRecord> &records)
{
    QStringList list;
    for (const NoteTemplateRecord &record : records)
        list.append(record.name);
    return list;
}

} // namespace

class NoteTemplateStoreTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and each data row. blankNameWritesNothing depends
    // on it, as it expects the templates folder to be missing at the start.
    void init() { QDir(ProjectLibraryController::projectsDirectoryURL()).removeRecursively(); }

    void saveWritesOneFileOfTheNotesContent()
    {
        const NoteRecord note = sourceNote();
        const Result<NoteTemplateRecord> saved = NoteTemplateStore::saveTemplate(u"  Weekly\n"_qs, note);
        QVERIFY2(saved, qPrintable(saved.errorMessage()));
        QCOMPARE(saved->name, u"Weekly"_qs);
        QCOMPARE(saved->title, note.title);
        QCOMPARE(saved->body, note.body);
        QCOMPARE(saved->tags, note.tags);
        QCOMPARE(saved->createdAt, saved->updatedAt);
        // The file name comes from the id, not from the template's name, so renaming rules and
        // characters in a name do not affect the path.
        const QString path = QDir(folder()).filePath(JsonCodec::uuidString(saved->id) + u".json"_qs);
        QCOMPARE(saved->filePath, path);

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const QJsonObject object = *JsonCodec::parseObject(bytes);
        // Only the twelve fields, absent ones left out, keys sorted and indented.
        QCOMPARE(object.keys(), (QStringList{u"body"_qs, u"createdAt"_qs, u"id"_qs, u"name"_qs, u"tags"_qs, u"title"_qs,
                                             u"updatedAt"_qs}));
        QVERIFY(bytes.contains("\n    \"body\""));
        QVERIFY(object.value(u"createdAt"_qs).toString().endsWith(u'Z'));
        QCOMPARE(object.value(u"id"_qs).toString(), JsonCodec::uuidString(saved->id));

        const QList<NoteTemplateRecord> listed = NoteTemplateStore::loadTemplates();
        QCOMPARE(listed.size(), 1);
        // The path is compared separately below because it is not one of the JSON keys; the
        // listing has to fill it in from the file it read.
        QCOMPARE(listed.first(), saved.value());
        QCOMPARE(listed.first().filePath, path);
    }

    void optionalFieldsRoundTrip()
    {
        NoteRecord note = sourceNote();
        note.bodyRTF = QByteArray("{\\rtf1 x}");
        note.richContentPayload = QByteArray("{\"version\":1}");
        // The explicit length is needed: the first byte is zero, and without a length the array
        // would end there and be empty.
        note.editorTypingAttributesPayload = QByteArray("\x00\x01", 2);
        note.titleRTF = QByteArray("{\\rtf1 T}");
        note.iconName = u"emoji:\U0001F4DD"_qs;
        const Result<NoteTemplateRecord> saved = NoteTemplateStore::saveTemplate(u"Full"_qs, note);
        QVERIFY(saved);
        // value(0) gives a default record when the list is empty, so a failed listing shows up as
        // a mismatch instead of an out-of-range access.
        QCOMPARE(NoteTemplateStore::loadTemplates().value(0), saved.value());
    }

    void blankNameWritesNothing()
    {
        QVERIFY(!NoteTemplateStore::saveTemplate(u" \t\n "_qs, sourceNote()));
        // This has to run before the listing below, which creates the folder and would hide
        // whether saveTemplate had done so.
        QVERIFY(!QDir(folder()).exists());
        // Listing makes the folder and finds nothing.
        QVERIFY(NoteTemplateStore::loadTemplates().isEmpty());
        QVERIFY(QDir(folder()).exists());
    }

    // A template that could not be listed again is refused, not written.
    void contentPastTheBoundWritesNothing()
    {
        NoteRecord note = sourceNote();
        // The payload alone is as long as the whole file may be, so with the keys and other fields
        // around it the encoded template must exceed the bound.
        note.richContentPayload = QByteArray(NoteTemplateStore::maxTemplateFileBytes, 'x');
        const Result<NoteTemplateRecord> saved = NoteTemplateStore::saveTemplate(u"Big"_qs, note);
        QVERIFY(!saved);
        QVERIFY(saved.errorMessage().contains(u"too large"_qs));
        QVERIFY(NoteTemplateStore::loadTemplates().isEmpty());
    }

    void failedWriteGivesNoRecord()
    {
        // A file where the folder should be fails the write, even for root.
        QDir().mkpath(ProjectLibraryController::projectsDirectoryURL());
        QFile blocker(folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const Result<NoteTemplateRecord> saved = NoteTemplateStore::saveTemplate(u"Nowhere"_qs, sourceNote());
        QVERIFY(!saved);
        QVERIFY(!saved.errorMessage().isEmpty());
        // Listing also has to cope with a plain file at the folder's path, and gives an empty
        // list.
        QVERIFY(NoteTemplateStore::loadTemplates().isEmpty());
    }

    // A "Templates" that is a link, to a folder outside the library or to a
    // project inside it, is neither written, listed nor deleted through.
    void linkedFolderIsRefused_data()
    {
        QTest::addColumn<bool>("inside");
        QTest::newRow("outside") << false;
        QTest::newRow("inside the library") << true;
    }
    void linkedFolderIsRefused()
    {
        QFETCH(bool, inside);
        QTemporaryDir elsewhere;
        const QString target = inside ? QDir(ProjectLibraryController::projectsDirectoryURL()).filePath(u"Other"_qs)
                                      : elsewhere.path();
        QVERIFY(QDir().mkpath(target));
        // Needed for the outside case: init() has removed the projects directory, and a link
        // cannot be created in a missing parent. In the inside case the line above has already
        // made it.
        QVERIFY(QDir().mkpath(ProjectLibraryController::projectsDirectoryURL()));
        QVERIFY(QFile::link(target, folder()));
        // A valid template, so that an empty listing later shows the link was refused and not that
        // the file was unreadable.
        const QByteArray kept = JsonCodec::prettyBytes(templateObject(u"Theirs"_qs, u"2025-01-01T10:00:00Z"_qs));
        {
            // The inner scope closes the file, which flushes its bytes to disk before the store is
            // called.
            QFile file(QDir(target).filePath(u"theirs.json"_qs));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
        const Result<NoteTemplateRecord> saved = NoteTemplateStore::saveTemplate(u"Mine"_qs, sourceNote());
        QVERIFY(!saved);
        QVERIFY(saved.errorMessage().contains(u"is a link"_qs));
        QCOMPARE(QDir(target).entryList(QDir::Files), QStringList{u"theirs.json"_qs});
        QVERIFY(NoteTemplateStore::loadTemplates().isEmpty());
        // The refusal must also leave the link in place rather than put a real folder there.
        QVERIFY(QFileInfo(folder()).isSymLink());
    }

    void hostileFilesLeaveTheOthersListed()
    {
        const QStringList inputs = TestEnvironment::hostileInputs();
        // Without inputs the loop would run zero times and the test would pass having checked
        // nothing.
        QVERIFY(!inputs.isEmpty());
        for (const QString &input : inputs) {
            QFile file(input);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The added .json suffix makes the listing pick these files up; under another
            // extension they would be skipped unread.
            writeFile(QFileInfo(input).fileName() + u".json"_qs, file.readAll());
        }
        // Nests arrays 200,000 deep, which would exhaust the stack of a parser that recurses
        // without a limit.
        writeFile(u"nested.json"_qs, QByteArray(200000, '[') + QByteArray(200000, ']'));
        writeFile(u"good.json"_qs, JsonCodec::prettyBytes(templateObject(u"Good"_qs, u"2025-01-01T10:00:00Z"_qs)));
        QCOMPARE(names(NoteTemplateStore::loadTemplates()), QStringList{u"Good"_qs});
    }

    // Covers which files are listed and in what order. Rejected files are skipped one by one, so
    // the exact list expected at the end proves both that good files survive beside bad ones and
    // that no bad one gets through.
    void listingOrderAndFilters()
    {
        const QByteArray good = JsonCodec::prettyBytes(templateObject(u"Good"_qs, u"2025-01-01T10:00:00Z"_qs));
        writeFile(u"newest.json"_qs, JsonCodec::prettyBytes(templateObject(u"Newest"_qs, u"2025-03-01T10:00:00Z"_qs)));
        // beta and Alpha share a date, and beta is written first, so the expected Alpha before
        // beta comes from the tie-break and not from the order of writing.
        writeFile(u"b.json"_qs, JsonCodec::prettyBytes(templateObject(u"beta"_qs, u"2025-02-01T10:00:00Z"_qs)));
        writeFile(u"a.json"_qs, JsonCodec::prettyBytes(templateObject(u"Alpha"_qs, u"2025-02-01T10:00:00Z"_qs)));
        writeFile(u"any name.json"_qs, good);
        // This name, the hidden one and the .txt one hold the same valid bytes as "any name.json",
        // so only their names can keep them out.
        writeFile(u"upper.JSON"_qs, good);
        writeFile(u".hidden.json"_qs, good);
        writeFile(u"other.txt"_qs, good);
        // A directory whose name matches the pattern must not be taken for a template.
        QDir(folder()).mkdir(u"sub.json"_qs);
        writeFile(u"corrupt.json"_qs, "{\"id\":");
        writeFile(u"truncated.json"_qs, good.left(good.size() / 2));
        QJsonObject noTags = templateObject(u"No tags"_qs, u"2025-01-01T10:00:00Z"_qs);
        // A template needs its tags key, unlike a note, where missing tags decode as an empty
        // list.
        noTags.remove(u"tags"_qs);
        writeFile(u"notags.json"_qs, JsonCodec::prettyBytes(noTags));
        QJsonObject wrongType = templateObject(u"Wrong type"_qs, u"2025-01-01T10:00:00Z"_qs);
        // One optional field of the wrong type drops the whole file; the field is not just
        // ignored.
        wrongType.insert(u"bodyRTF"_qs, 12);
        writeFile(u"wrongtype.json"_qs, JsonCodec::prettyBytes(wrongType));
        QJsonObject badDate = templateObject(u"Bad date"_qs, u"yesterday"_qs);
        writeFile(u"baddate.json"_qs, JsonCodec::prettyBytes(badDate));
        // A null optional counts as absent. The 2024 date makes this the oldest entry, which is
        // why listed.last() below is this record.
        QJsonObject nulls = templateObject(u"Nulls"_qs, u"2024-01-01T10:00:00Z"_qs);
        nulls.insert(u"iconName"_qs, QJsonValue::Null);
        nulls.insert(u"bodyRTF"_qs, QJsonValue::Null);
        writeFile(u"nulls.json"_qs, JsonCodec::prettyBytes(nulls));
        // One id in two files: both list.
        writeFile(u"twin.json"_qs, good);
        {
            QFile huge(QDir(folder()).filePath(u"huge.json"_qs));
            QVERIFY(huge.open(QIODevice::WriteOnly));
            // One byte past the bound, reached by setting the length rather than writing that much
            // content.
            QVERIFY(huge.resize(NoteTemplateStore::maxTemplateFileBytes + 1));
        }

        const QList<NoteTemplateRecord> listed = NoteTemplateStore::loadTemplates();
        // Newest first: March, then the February pair by name, then the two January files, then
        // 2024.
        QCOMPARE(names(listed), (QStringList{u"Newest"_qs, u"Alpha"_qs, u"beta"_qs, u"Good"_qs, u"Good"_qs, u"Nulls"_qs}));
        QVERIFY(!listed.last().iconName);
        QVERIFY(!listed.last().bodyRTF);
        QCOMPARE(listed[3].id, listed[4].id);
        QVERIFY(listed[3].filePath != listed[4].filePath);
    }

    void deletingRemovesTheFileItWasReadFrom()
    {
        // The file name has nothing to do with the id inside, so deletion works only if it follows
        // the record's filePath instead of building a path from the id.
        writeFile(u"stored elsewhere.json"_qs,
                  JsonCodec::prettyBytes(templateObject(u"Elsewhere"_qs, u"2025-01-01T10:00:00Z"_qs)));
        const QList<NoteTemplateRecord> listed = NoteTemplateStore::loadTemplates();
        QCOMPARE(listed.size(), 1);
        QVERIFY(NoteTemplateStore::deleteTemplate(listed.first()));
        QVERIFY(NoteTemplateStore::loadTemplates().isEmpty());
        // The record is now stale: its file is gone, and deleting it again has to report failure.
        QVERIFY(!NoteTemplateStore::deleteTemplate(listed.first()));
    }
};

QUILLSTEAD_TEST_MAIN(NoteTemplateStoreTest)
#include "tst_NoteTemplateStore.moc"

/*
 * Tests how notebook records turn into JSON and back, and what is worked out from them: list
 * titles, PDF detection, search ids and the default binder order. Small builders make records with
 * predictable ids and times, so an expected result can be written as plain numbers, while the
 * decoding tests start from JSON text with one part altered. Table-driven tests come in pairs: the
 * _data method fills the rows, and the method of the same name runs once per row. The tests share
 * no mutable state.
 */
#include "support/TestEnvironment.h"

#include "Models/Binder/BinderDisplayOrdering.h"
#include "Models/Binder/BinderLayoutSnapshot.h"
#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Models/Records/ShownTitle.h"
#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/ProjectSearchResult.h"
#include "Models/Records/TagRecord.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

QJsonObject parse(const char *json)
{
    return JsonCodec::parseObject(QByteArray(json)).value();
}

// Writes n in decimal, padded to the twelve digits of the last group: uuid(7) ends in
// 000000000007. The ids hold digits only, so they cannot reveal a mistake in letter case. uuid(1)
// equals FolderRecord::trashFolderID, so using 1 as a parent or folder number places a record in
// the Trash.
QUuid uuid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Offsets from one fixed UTC instant, so results do not depend on the clock or time zone of the
// machine.
QDateTime at(int seconds)
{
    return QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC).addSecs(seconds);
}

// Without a parent the folder sits at the top level. The parent number is not checked against
// anything, which lets a test name a parent that does not exist.
FolderRecord folder(int n, int created, std::optional<int> parent = std::nullopt)
{
    FolderRecord f;
    f.id = uuid(n);
    f.name = QStringLiteral("Folder %1").arg(n);
    f.createdAt = at(created);
    if (parent)
        f.parentFolderID = uuid(*parent);
    return f;
}

// createdAt is the same for each note, so only the updated argument can influence an order by
// time.
NoteRecord note(int n, int folderNumber, int updated)
{
    NoteRecord r;
    r.id = uuid(n);
    r.folderID = uuid(folderNumber);
    r.title = QStringLiteral("Note %1").arg(n);
    r.createdAt = at(0);
    r.updatedAt = at(updated);
    return r;
}

// Holds just the required fields and deliberately lacks the closing brace, so that it is not valid
// JSON until noteJson or a row adds the end.
const char *const minimalNote = R"({"id":"00000000-0000-4000-8000-000000000010","folderID":"00000000-0000-4000-8000-000000000001",
    "title":"T","body":"B","createdAt":"2024-05-01T09:00:00Z","updatedAt":"2024-05-01T10:00:00Z")";

// The extra text goes in before the closing brace, so it must be empty or start with a comma.
QByteArray noteJson(const char *extra)
{
    return QByteArray(minimalNote) + extra + "}";
}

} // namespace

// QTest stores column values type-erased, and this makes the layout type known to that mechanism.
// The macro has to stand outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(BinderLayoutSnapshot)

class NotebookRecordsTest : public QObject {
    Q_OBJECT
private slots:
    void minimalFolderDecodesAndEncodesDefaults()
    {
        // The id is given in lower case and an unknown key is added: the first must come back in
        // upper case, the second must not stop decoding.
        const auto decoded = FolderRecord::fromJson(parse(R"({"id":"6f9619ff-8b86-d011-b42d-00cf4fc964ff",
            "name":"Drafts","createdAt":"2024-05-01T09:00:00Z","unknownKey":3})"));
        QVERIFY2(decoded.ok(), qPrintable(decoded.errorMessage()));
        QVERIFY(!decoded->parentFolderID && !decoded->iconName && !decoded->titleRTF);
        QVERIFY(decoded->tags.isEmpty());
        QVERIFY(!decoded->isPinned);

        const QJsonObject encoded = decoded->toJson();
        QCOMPARE(encoded.value("id").toString(), QStringLiteral("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
        // Tags and pin are written even at their defaults, while unset optionals are left out
        // altogether instead of being written as null.
        QCOMPARE(encoded.value("tags"), QJsonValue(QJsonArray()));
        QCOMPARE(encoded.value("isPinned"), QJsonValue(false));
        for (const char *absent : {"parentFolderID", "iconName", "titleRTF"})
            QVERIFY2(!encoded.contains(QLatin1String(absent)), absent);
        QCOMPARE(FolderRecord::fromJson(encoded).value(), decoded.value());
    }

    void noteDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("minimal") << noteJson("") << true;
        // For tags and pin, null means the default. For the optional fields in the next row it
        // means unset. Only a required field, such as the title below, fails on null.
        QTest::newRow("null tags and pin") << noteJson(R"(,"tags":null,"isPinned":null)") << true;
        QTest::newRow("null optionals") << noteJson(R"(,"bodyRTF":null,"iconName":null)") << true;
        QTest::newRow("pin is text") << noteJson(R"(,"isPinned":"yes")") << false;
        QTest::newRow("tag not text") << noteJson(R"(,"tags":["a",1])") << false;
        QTest::newRow("icon is number") << noteJson(R"(,"iconName":4)") << false;
        QTest::newRow("bytes not base64") << noteJson(R"(,"bodyRTF":"***")") << false;
        // The brace replaces one digit, so the text keeps its length and only its form is wrong.
        QTest::newRow("folder id malformed")
            << QByteArray(minimalNote).replace("\"folderID\":\"00000000", "\"folderID\":\"{0000000") + "}" << false;
        QTest::newRow("no updatedAt") << QByteArray(R"({"id":"00000000-0000-4000-8000-000000000010",
            "folderID":"00000000-0000-4000-8000-000000000001","title":"T","body":"B",
            "createdAt":"2024-05-01T09:00:00Z"})") << false;
        QTest::newRow("null title") << QByteArray(minimalNote).replace("\"title\":\"T\"", "\"title\":null") + "}" << false;
        // Only updatedAt is replaced, since createdAt in the minimal note is 09:00 and does not
        // match the searched text.
        QTest::newRow("date not ISO") << QByteArray(minimalNote).replace("2024-05-01T10:00:00Z", "yesterday") + "}" << false;
    }
    void noteDecoding()
    {
        QFETCH(QByteArray, json);
        const auto decoded = NoteRecord::fromJson(JsonCodec::parseObject(json).value());
        QTEST(decoded.ok(), "decodes");
        if (decoded.ok()) {
            // Holds for each row that decodes, as those rows leave tags and pin out or set them to
            // null.
            QVERIFY(decoded->tags.isEmpty());
            QVERIFY(!decoded->isPinned);
        }
    }

    void edgeDatesAreWrittenBack()
    {
        // Year 10000 in UTC, once written as "" and then unreadable.
        const QByteArray json = QByteArray(minimalNote).replace("2024-05-01T10:00:00Z", "9999-12-31T23:00:00-05:00") + "}";
        // 23:00 at five hours behind UTC is 04:00 on the first day of year 10000, which no longer
        // fits a four-digit year.
        const auto decoded = NoteRecord::fromJson(JsonCodec::parseObject(json).value());
        QVERIFY(decoded.ok());
        const QJsonObject written = decoded->toJson();
        // The date is held at the last second that four digits can express. As the record read
        // back equals the decoded one, the limit must already apply when decoding and not only
        // when writing.
        QCOMPARE(written.value("updatedAt").toString(), QStringLiteral("9999-12-31T23:59:59Z"));
        QCOMPARE(NoteRecord::fromJson(written).value(), decoded.value());
    }

    void folderWithTextPinFails()
    {
        const auto decoded = FolderRecord::fromJson(parse(R"({"id":"00000000-0000-4000-8000-000000000001",
            "name":"A","createdAt":"2024-05-01T09:00:00Z","isPinned":"true"})"));
        QVERIFY(!decoded.ok());
        QVERIFY(decoded.errorMessage().contains(QStringLiteral("isPinned")));
    }

    void fullNoteRoundTrips()
    {
        NoteRecord full = note(3, 1, 60);
        full.body = QStringLiteral("Body\nline");
        full.tags = {QStringLiteral("b"), QStringLiteral("A")};
        full.bodyRTF = QByteArray("{\\rtf1 x}");
        // The length is passed because the data starts with a zero byte and would otherwise be
        // empty. The 0xff byte is not valid UTF-8, so the payload survives only if it is encoded
        // as bytes and not as text.
        full.richContentPayload = QByteArray("\x00\x01\xff", 3);
        full.editorTypingAttributesPayload = QByteArray("attrs");
        full.titleRTF = QByteArray("{\\rtf1 t}");
        full.iconName = QStringLiteral("sf:star");
        full.embeddedFileType = QStringLiteral("com.adobe.pdf");
        full.embeddedFileAssetID = QStringLiteral("asset");
        full.embeddedFilePayload = QByteArray("%PDF");
        full.isPinned = true;
        full.shapesPayload = QByteArray("[]");
        full.pdfSourceURLString = QStringLiteral("quillstead://pdf/x?page=2");
        const QJsonObject json = full.toJson();
        // Eight fields are written for each note: id, folderID, title, body, two dates, tags and
        // isPinned. The ten optionals set above bring it to 18. A new field changes these counts
        // and should also be set here, or its round trip goes untested.
        QCOMPARE(json.size(), 18);
        QCOMPARE(NoteRecord::fromJson(json).value(), full);
        QCOMPARE(note(3, 1, 60).toJson().size(), 8);
    }

    void snapshotDecodingIsAllOrNothing()
    {
        NotebookSnapshot snapshot;
        snapshot.folders = {folder(1, 0)};
        snapshot.notes = {note(2, 1, 5)};
        QJsonObject json = snapshot.toJson();
        QVERIFY(!json.contains("binderLayout"));
        const auto decoded = NotebookSnapshot::fromJson(json);
        QVERIFY(decoded.ok());
        QVERIFY(!decoded->binderLayout);
        QCOMPARE(decoded->notes, snapshot.notes);

        QJsonArray notes = json.value("notes").toArray();
        // Copies the valid note and removes one required field. The original stays in the array,
        // so the failure shows that one bad note rejects the snapshot and is not dropped from it.
        QJsonObject broken = notes.at(0).toObject();
        broken.remove("updatedAt");
        notes.append(broken);
        json.insert("notes", notes);
        QVERIFY(!NotebookSnapshot::fromJson(json).ok());
    }

    void equalityAndHashing()
    {
        const NoteRecord a = note(1, 9, 10);
        NoteRecord b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.updatedAt = at(11);
        QVERIFY(a != b);
        // The repeated a collapses while b, one second later, stays: two entries from three.
        QCOMPARE(QSet<NoteRecord>({a, b, a}).size(), 2);

        const TagRecord lower{QStringLiteral("draft")};
        const TagRecord upper{QStringLiteral("Draft")};
        // The id ignores case, so both spellings name one tag, yet equality still tells the
        // spellings apart.
        QCOMPARE(lower.id(), upper.id());
        QVERIFY(lower != upper);
        QCOMPARE(TagRecord::fromJson(upper.toJson()).value(), upper);
    }

    void searchResultIds()
    {
        const QUuid shared = uuid(7);
        NoteRecord n = note(7, 1, 0);
        FolderRecord f = folder(7, 0);
        // Giving both records the same UUID shows that the prefix alone keeps a note hit and a
        // folder hit from sharing an id.
        n.id = f.id = shared;
        const auto noteHit = ProjectSearchResult::note(n);
        const auto folderHit = ProjectSearchResult::folder(f, 2);
        QCOMPARE(noteHit.id(), QStringLiteral("note-00000000-0000-4000-8000-000000000007"));
        QCOMPARE(folderHit.id(), QStringLiteral("folder-00000000-0000-4000-8000-000000000007"));
        // The number passed beside the folder is part of equality, although it does not appear in
        // the id.
        QVERIFY(folderHit != ProjectSearchResult::folder(f, 3));
        QCOMPARE(qHash(folderHit), qHash(ProjectSearchResult::folder(f, 2)));
        f.id = FolderRecord::trashFolderID;
        QCOMPARE(ProjectSearchResult::folder(f, 0).id(), QStringLiteral("folder-00000000-0000-4000-8000-000000000001"));
    }

    void embeddedPDF_data()
    {
        using Text = std::optional<QString>;
        using Bytes = std::optional<QByteArray>;
        QTest::addColumn<Text>("type");
        QTest::addColumn<Text>("asset");
        QTest::addColumn<Bytes>("payload");
        QTest::addColumn<bool>("isPDF");
        // The type is compared without regard to case or surrounding blanks. A PDF type then still
        // needs content: an asset id that is not blank, or a payload that is not empty.
        QTest::newRow("case and blanks, asset") << Text(" COM.Adobe.PDF\n") << Text("a1") << Bytes() << true;
        QTest::newRow("type alone") << Text("com.adobe.pdf") << Text() << Bytes() << false;
        QTest::newRow("type, empty payload") << Text("com.adobe.pdf") << Text("  ") << Bytes("") << false;
        QTest::newRow("type, payload") << Text("com.adobe.pdf") << Text() << Bytes("%PDF") << true;
        QTest::newRow("no type, padded asset") << Text() << Text("  x ") << Bytes() << true;
        // Without a type only the asset id counts. The padded "  x " in the row above is enough,
        // but a payload is not, even when it starts like a PDF.
        QTest::newRow("no type, blank asset, payload") << Text() << Text("   ") << Bytes("%PDF") << false;
        QTest::newRow("other type") << Text("public.png") << Text("a1") << Bytes("%PDF") << false;
    }
    void embeddedPDF()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(std::optional<QString>, asset);
        QFETCH(std::optional<QByteArray>, payload);
        NoteRecord r = note(1, 1, 0);
        r.embeddedFileType = type;
        r.embeddedFileAssetID = asset;
        r.embeddedFilePayload = payload;
        QTEST(r.isEmbeddedPDF(), "isPDF");
    }

    void titleForList_data()
    {
        using Bytes = std::optional<QByteArray>;
        QTest::addColumn<Bytes>("titleRTF");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("shown");
        // The sources are tried in order: rich title, plain title, first line of the body, and
        // last "Untitled". A rich title that is blank or cannot be read passes on to the plain
        // one.
        QTest::newRow("rich title wins") << Bytes("{\\rtf1\\ansi {\\b Bold} name}") << "plain" << "" << "Bold name";
        QTest::newRow("blank rich title") << Bytes("{\\rtf1\\ansi   \\par }") << "Plain" << "" << "Plain";
        QTest::newRow("unreadable rich title") << Bytes("not rtf") << "Plain" << "" << "Plain";
        QTest::newRow("padded title") << Bytes() << "  word \t" << "" << "word";
        QTest::newRow("empty lines skipped") << Bytes() << "" << "\n\r\n  Third line  \nmore" << "Third line";
        // The Unicode separators act as line breaks too: the first two only make empty lines, and
        // U+2028 ends the line before "Second".
        QTest::newRow("separators") << Bytes() << " " << QString::fromUtf8("\u2029\u0085First\u2028Second") << "First";
        // Only truly empty lines are skipped. A line of blanks is taken as the first line, trims
        // to nothing and gives "Untitled"; the search does not go on to "Second".
        QTest::newRow("blank first line") << Bytes() << "" << " \t \nSecond" << "Untitled";
        QTest::newRow("nothing") << Bytes() << "" << "" << "Untitled";
        // Five characters too many, and the expected text is exactly maxLength long, so the cut
        // adds no ellipsis.
        const QString longLine(ShownTitle::maxLength + 5, QLatin1Char('w'));
        const QString shownLong(ShownTitle::maxLength, QLatin1Char('w'));
        QTest::newRow("long title cut") << Bytes() << longLine << "" << shownLong;
        QTest::newRow("long first line cut") << Bytes() << "" << "\n" + longLine + "\nmore" << shownLong;
    }
    void titleForList()
    {
        QFETCH(std::optional<QByteArray>, titleRTF);
        NoteRecord r = note(1, 1, 0);
        r.titleRTF = titleRTF;
        QFETCH(QString, title);
        QFETCH(QString, body);
        r.title = title;
        r.body = body;
        QTEST(r.titleForList(), "shown");
    }

    void layoutJsonIsStrict_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("three empty lists") << QByteArray(R"({"folderOrderEntries":[],"noteOrderEntries":[],"expandedFolderIDs":[]})") << true;
        QTest::newRow("null parent is root")
            << QByteArray(R"({"folderOrderEntries":[{"parentFolderID":null,"childFolderIDs":["00000000-0000-4000-8000-000000000002"]}],
                "noteOrderEntries":[],"expandedFolderIDs":[]})") << true;
        // Decoding checks the form alone: ids that match no folder or note are kept, and so an old
        // layout stays readable. Unknown keys such as "extra" are ignored, but each of the three
        // lists is required even when empty.
        QTest::newRow("unknown ids accepted")
            << QByteArray(R"({"folderOrderEntries":[],"noteOrderEntries":[{"folderID":"00000000-0000-4000-8000-000000000099",
                "noteIDs":["00000000-0000-4000-8000-000000000098"]}],"expandedFolderIDs":[],"extra":1})") << true;
        QTest::newRow("missing expanded") << QByteArray(R"({"folderOrderEntries":[],"noteOrderEntries":[]})") << false;
        QTest::newRow("note entry without ids")
            << QByteArray(R"({"folderOrderEntries":[],"noteOrderEntries":[{"folderID":"00000000-0000-4000-8000-000000000099"}],
                "expandedFolderIDs":[]})") << false;
        QTest::newRow("malformed uuid") << QByteArray(R"({"folderOrderEntries":[],"noteOrderEntries":[],"expandedFolderIDs":["nope"]})") << false;
        QTest::newRow("parent wrong type")
            << QByteArray(R"({"folderOrderEntries":[{"parentFolderID":5,"childFolderIDs":[]}],"noteOrderEntries":[],"expandedFolderIDs":[]})") << false;
        QTest::newRow("not json") << QByteArray("{") << false;
    }
    void layoutJsonIsStrict()
    {
        QFETCH(QByteArray, json);
        const auto decoded = BinderLayoutSnapshot::decode(json);
        QTEST(decoded.ok(), "decodes");
        if (decoded.ok())
            QCOMPARE(BinderLayoutSnapshot::decode(decoded->encoded())->toJson(), decoded->toJson());
    }

    // The stored form is written by hand; it stays the bytes QJsonDocument
    // writes, so a store's layout row reads and compares as before.
    void layoutEncodingIsQtsIndentedJson_data()
    {
        QTest::addColumn<BinderLayoutSnapshot>("layout");
        QTest::newRow("empty") << BinderLayoutSnapshot();
        BinderLayoutSnapshot emptyLists;
        // Entries whose lists are empty test how the hand-written form lays out brackets with
        // nothing between them. An empty optional as parent stands for the root.
        emptyLists.folderOrderEntries = {{std::nullopt, {}}, {uuid(2), {}}};
        emptyLists.noteOrderEntries = {{uuid(3), {}}};
        QTest::newRow("entries with empty lists") << emptyLists;
        BinderLayoutSnapshot full;
        full.folderOrderEntries = {{std::nullopt, {uuid(2), uuid(5)}}, {uuid(2), {uuid(3)}}};
        full.noteOrderEntries = {{uuid(2), {uuid(10), QUuid::createUuid(), uuid(12)}}, {uuid(3), {uuid(13)}}};
        // This id contains letters, which uuid() never produces, so it checks that both encoders
        // write the same letter case.
        full.expandedFolderIDs = {uuid(2), QUuid(QStringLiteral("{0123abcd-ef45-6789-abcd-ef0123456789}"))};
        QTest::newRow("several of each") << full;
    }
    void layoutEncodingIsQtsIndentedJson()
    {
        QFETCH(BinderLayoutSnapshot, layout);
        // Compares bytes and not parsed values, so indentation, key order and separators must
        // match as well.
        QCOMPARE(layout.encoded(), QJsonDocument(layout.toJson()).toJson(QJsonDocument::Indented));
    }

    void layoutEncodingOmitsRootParent()
    {
        BinderLayoutSnapshot layout;
        layout.folderOrderEntries = {{std::nullopt, {uuid(2)}}, {uuid(2), {uuid(3)}}};
        const QJsonArray entries = layout.toJson().value("folderOrderEntries").toArray();
        QVERIFY(!entries.at(0).toObject().contains("parentFolderID"));
        QCOMPARE(entries.at(1).toObject().value("parentFolderID").toString(), JsonCodec::uuidString(uuid(2)));
        // Sorted keys in the stored form.
        const QByteArray encoded = layout.encoded();
        // encoded() is searched as text because a parsed object would no longer show the order in
        // which its keys were written.
        QVERIFY(encoded.indexOf("expandedFolderIDs") < encoded.indexOf("folderOrderEntries"));
        QVERIFY(encoded.indexOf("folderOrderEntries") < encoded.indexOf("noteOrderEntries"));
    }

    void defaultOrdering()
    {
        QCOMPARE(BinderDisplayOrdering::defaultLayout({}, {}).toJson(), BinderLayoutSnapshot().toJson());

        // C, A, B listed; created A(1) B(2) C(3); D and E share an instant.
        FolderRecord trash = folder(0, 0);
        trash.id = FolderRecord::trashFolderID;
        // The folders are listed out of creation order on purpose, and 99 is a parent that is not
        // in the list.
        const QList<FolderRecord> folders = {folder(13, 3), folder(11, 1), folder(12, 2), trash,
                                             folder(21, 5, 11), folder(22, 5, 11), folder(30, 0, 99),
                                             folder(40, 0, 1 /* the Trash */)};
        const QList<NoteRecord> notes = {note(50, 11, 1), note(51, 11, 3), note(52, 11, 2), note(53, 11, 3),
                                         note(54, 1 /* Trash */, 0)};
        const BinderLayoutSnapshot layout = BinderDisplayOrdering::defaultLayout(folders, notes);

        QHash<QString, QList<QUuid>> children;
        for (const auto &entry : layout.folderOrderEntries)
            children.insert(entry.parentFolderID ? JsonCodec::uuidString(*entry.parentFolderID) : QStringLiteral("root"),
                            entry.childFolderIDs);
        // Root, 11, 99 and the Trash have children and get an entry each; the childless 12 and 13
        // get none. A missing parent still gets one, so folder 30 is not lost.
        QCOMPARE(children.size(), 4);
        // Folders go oldest first: 11, 12 and 13 were created at 1, 2 and 3, though 13 was listed
        // first.
        QCOMPARE(children.value("root"), (QList<QUuid>{uuid(11), uuid(12), uuid(13)}));
        QCOMPARE(children.value(JsonCodec::uuidString(uuid(11))), (QList<QUuid>{uuid(21), uuid(22)}));
        QCOMPARE(children.value(JsonCodec::uuidString(uuid(99))), QList<QUuid>{uuid(30)});
        QCOMPARE(children.value(JsonCodec::uuidString(FolderRecord::trashFolderID)), QList<QUuid>{uuid(40)});
        // Expanded ids follow the order of the input, not the sorted order. Just the top-level
        // folders are included, with children or without, and the Trash is left out.
        QCOMPARE(layout.expandedFolderIDs, (QList<QUuid>{uuid(13), uuid(11), uuid(12)}));

        QCOMPARE(layout.noteOrderEntries.size(), 2);
        for (const auto &entry : layout.noteOrderEntries) {
            // Notes go the other way, latest change first: 51 and 53 at 3, then 52 at 2, then 50
            // at 1. The tied pair appears as it was listed.
            if (entry.folderID == uuid(11))
                QCOMPARE(entry.noteIDs, (QList<QUuid>{uuid(51), uuid(53), uuid(52), uuid(50)}));
            else
                QCOMPARE(entry.noteIDs, QList<QUuid>{uuid(54)});
        }

        // A Trash below another folder leaves that folder's list too and is never expanded.
        FolderRecord nestedTrash = trash;
        nestedTrash.parentFolderID = uuid(11);
        const auto nested = BinderDisplayOrdering::defaultLayout({folder(11, 1), nestedTrash}, {});
        for (const auto &entry : nested.folderOrderEntries)
            QVERIFY(!entry.childFolderIDs.contains(FolderRecord::trashFolderID));
        QCOMPARE(nested.expandedFolderIDs, QList<QUuid>{uuid(11)});
        const auto onlyTrash = BinderDisplayOrdering::defaultLayout({trash}, {});
        // The root keeps its entry with an empty list once the Trash is taken out, whereas an
        // input without folders gives no entry, as the first check of this test shows.
        QCOMPARE(onlyTrash.folderOrderEntries.size(), 1);
        QVERIFY(onlyTrash.folderOrderEntries.at(0).childFolderIDs.isEmpty());
        QVERIFY(onlyTrash.expandedFolderIDs.isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(NotebookRecordsTest)
#include "tst_NotebookRecords.moc"

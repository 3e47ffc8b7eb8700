/*
 * Checks how AppState keeps the records of rogue editor windows and how RogueEditorSessionStore
 * puts them on disk, one file for each window id. A case drives an AppState, then looks at the
 * result through the store or through a second AppState that plays the relaunched program. Writes
 * may still be pending when a call returns, so cases wait for them, announce termination or let
 * the AppState go out of scope before they look at the files. The cases share one session folder
 * and one set of preferences, so each needs the reset that init makes first.
 */
#include "AppStateTestSupport.h"

#include "State/Workspace/AppState.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/RichTextEncodingCache.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace AppStateTest;

namespace {

// Reads at most 2^30 bytes, that is 1,073,741,824, far above what these cases write.
std::optional<QByteArray> readWhole(const QString &path)
{
    return BoundedFileRead::read(path, qint64(1) << 30).toOptional();
}

// Cases plant a session here as one JSON array before they build an AppState. A readable array is
// moved into files and the key removed; a damaged one stays under the key.
const QString sessionKey = QStringLiteral("session.rogueEditor.windows.v1");

// The records on disk, by id.
QList<RogueEditorWindowState> storedSession()
{
    return RogueEditorSessionStore().load().value_or(QList<RogueEditorWindowState>());
}

// Keeps the order in which the store loads the records, since storedOrderIsRewrittenById compares
// that order.
QStringList storedIDs()
{
    QStringList ids;
    for (const RogueEditorWindowState &state : storedSession())
        ids.append(state.id);
    return ids;
}

} // namespace

class AppStateRogueEditorTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before each test function and again for each data row, so no damaged
    // session carries over into the next row.
    void init() { resetWorkspace(); }

    void sessionSurvivesQuitAndRelaunch();
    void windowsFromNotesCopyTheNote();
    void stateRoundTripsEveryField();
    void damagedSessionsLoadEmpty_data();
    void damagedSessionsLoadEmpty();
    void storedOrderIsRewrittenById();
    void onlyTheChangedWindowIsRewritten();
    void unreadableRecordsAreSkippedOneByOne();
    void textSavedAsPiecesIsWrittenWhole();
};

void AppStateRogueEditorTest::sessionSurvivesQuitAndRelaunch()
{
    QString kept;
    QString closed;
    {
        AppState state;
        QVERIFY(state.consumeRogueEditorRestoreIDs().isEmpty());
        kept = state.createRogueEditorWindowID();
        closed = state.createRogueEditorWindowID();
        QCOMPARE(kept, kept.toUpper());
        QVERIFY(JsonCodec::parseUuid(kept));

        // This is a copy, so the edits below reach AppState only when saveRogueEditorWindowState
        // hands them back.
        RogueEditorWindowState text = *state.rogueEditorWindowState(kept);
        text.plainBody = u"scratch"_qs;
        text.backgroundRed = 0.25;
        text.quillEnabled = true;
        state.saveRogueEditorWindowState(text);
        state.markRogueEditorWindowClosed(closed);
        // Closing an id that has no record must not create one: the count of 2 and the lookup
        // after the relaunch both depend on it.
        state.markRogueEditorWindowClosed(u"never-made"_qs);

        // Quitting keeps the remaining window marked open while it closes.
        state.handleApplicationWillTerminate();
        QVERIFY(state.isAppTerminating());
        // Once termination has begun, a close no longer clears isOpen. Without that rule, windows
        // torn down during quit would be missing from the next launch.
        state.markRogueEditorWindowClosed(kept);
        QVERIFY(state.rogueEditorWindowState(kept)->isOpen);
    }
    // A closed window keeps its record, so both windows are counted here although only one is
    // restored.
    QCOMPARE(storedSession().size(), 2);

    AppState relaunched;
    QCOMPARE(relaunched.consumeRogueEditorRestoreIDs(), QStringList{kept});
    // The ids are handed out once. A second call gives an empty list, while the records themselves
    // stay readable.
    QVERIFY(relaunched.consumeRogueEditorRestoreIDs().isEmpty());
    QCOMPARE(relaunched.rogueEditorWindowState(kept)->plainBody, u"scratch"_qs);
    QCOMPARE(relaunched.rogueEditorWindowState(kept)->backgroundRed, std::optional<double>(0.25));
    QVERIFY(!relaunched.rogueEditorWindowState(closed)->isOpen);
    QVERIFY(!relaunched.rogueEditorWindowState(u"never-made"_qs));

    // Unlike closing, opening an unknown id creates a blank record, which brings the stored count
    // from 2 to 3.
    relaunched.markRogueEditorWindowOpen(u"unknown-window"_qs);
    QCOMPARE(relaunched.rogueEditorWindowState(u"unknown-window"_qs)->plainBody, QString());
    QVERIFY(relaunched.rogueEditorWindowState(u"unknown-window"_qs)->isOpen);
    QVERIFY(relaunched.waitForRogueEditorSessionWrites());
    QCOMPARE(storedSession().size(), 3);
}

void AppStateRogueEditorTest::windowsFromNotesCopyTheNote()
{
    NoteRecord source = note(u"Source"_qs, QUuid::createUuid());
    source.bodyRTF = QByteArray("{\\rtf1 Source body}");
    source.richContentPayload = QByteArray("{\"version\":1}");
    // Set on the note so that the check below proves the typing attributes are left out of the
    // copy.
    source.editorTypingAttributesPayload = QByteArray("typing");
    const QuillProjectRecord project = makeProject(u"Copy"_qs, NotebookSnapshot{{}, {source}, std::nullopt});
    AppState state;
    state.openProject(project.id, false);

    const RogueEditorWindowState copy = *state.rogueEditorWindowState(state.createRogueEditorWindowID(source.id));
    QCOMPARE(copy.sourceNoteID, std::optional<QUuid>(source.id));
    QCOMPARE(copy.plainBody, source.body);
    QCOMPARE(copy.bodyRTF, source.bodyRTF);
    QCOMPARE(copy.richBody, source.richContentPayload);
    QVERIFY(!copy.typingAttributesPayload);
    QVERIFY(copy.isOpen);

    // An id that matches no note gives a blank open window with no source, not one that points at
    // a missing note.
    const RogueEditorWindowState blank = *state.rogueEditorWindowState(state.createRogueEditorWindowID(QUuid::createUuid()));
    QVERIFY(!blank.sourceNoteID);
    QCOMPARE(blank.plainBody, QString());
    QVERIFY(blank.isOpen);
}

void AppStateRogueEditorTest::stateRoundTripsEveryField()
{
    RogueEditorWindowState state;
    state.id = u"window"_qs;
    state.sourceNoteID = QUuid::createUuid();
    state.plainBody = u"text"_qs;
    state.bodyRTF = QByteArray("rtf");
    state.richBody = QByteArray("rich");
    state.typingAttributesPayload = QByteArray("typing");
    state.isOpen = true;
    // The four geometry values differ, as do the two strengths and the four colour parts, so
    // fields swapped in either direction would fail the comparison.
    state.windowX = 1;
    state.windowY = 2;
    state.windowWidth = 3;
    state.windowHeight = 4;
    state.shieldEnabled = false;
    state.shieldStrength = 0.25;
    state.quillEnabled = true;
    state.quillStrength = 0.5;
    state.paneLocked = true;
    state.backgroundRed = 0.1;
    state.backgroundGreen = 0.2;
    state.backgroundBlue = 0.3;
    state.backgroundAlpha = 0.4;
    QCOMPARE(RogueEditorWindowState::fromJson(state.toJson()).value(), state);
    {
        // The same through the session's file, with text JSON must escape.
        RogueEditorWindowState awkward = state;
        awkward.plainBody = u"\"quoted\" \\ line\nbreak \x01 é 😀 \u2028"_qs;
        RogueEditorSessionStore store;
        store.write(awkward);
        QVERIFY(store.waitForWrites());
        QCOMPARE(store.load().value(), QList<RogueEditorWindowState>{awkward});
    }

    // An explicit null reads as absent, not as 0, and absent fields are not written back.
    // QJsonObject returns its keys sorted, hence the order of the expected list.
    const QJsonObject minimal{{u"id"_qs, u"w"_qs}, {u"plainBody"_qs, u""_qs}, {u"isOpen"_qs, false}, {u"windowX"_qs, QJsonValue()}};
    QCOMPARE(RogueEditorWindowState::fromJson(minimal)->windowX, std::nullopt);
    QCOMPARE(RogueEditorWindowState::fromJson(minimal)->toJson().keys(), (QStringList{u"id"_qs, u"isOpen"_qs, u"plainBody"_qs}));

    // Strength and colour are held to 0…1 as they are read.
    QJsonObject hostile = state.toJson();
    // Both numbers are finite, so they test the range alone: 1e308 comes back as 1 and -1e308 as
    // 0.
    hostile.insert(u"quillStrength"_qs, 1e308);
    hostile.insert(u"backgroundRed"_qs, -1e308);
    const RogueEditorWindowState held = RogueEditorWindowState::fromJson(hostile).value();
    QCOMPARE(held.quillStrength, std::optional<double>(1.0));
    QCOMPARE(held.backgroundRed, std::optional<double>(0.0));

    // Values that are not finite read as absent: the window's defaults.
    hostile.insert(u"shieldStrength"_qs, qInf());
    // These values are put straight into the object because JSON text has no form for infinity or
    // NaN. They must not be clamped: positive infinity reads as absent, not as 1.
    hostile.insert(u"quillStrength"_qs, qQNaN());
    hostile.insert(u"backgroundGreen"_qs, -qInf());
    const RogueEditorWindowState defaulted = RogueEditorWindowState::fromJson(hostile).value();
    QCOMPARE(defaulted.shieldStrength, std::nullopt);
    QCOMPARE(defaulted.quillStrength, std::nullopt);
    QCOMPARE(defaulted.backgroundGreen, std::nullopt);
}

void AppStateRogueEditorTest::damagedSessionsLoadEmpty_data()
{
    QTest::addColumn<QByteArray>("stored");
    // The first element is complete, yet it is lost with the second: an array from the preferences
    // loads whole or not at all, unlike the separate files.
    QTest::newRow("element without isOpen")
        << QByteArray(R"([{"id":"A","plainBody":"","isOpen":true},{"id":"B","plainBody":""}])");
    QTest::newRow("wrong type") << QByteArray(R"([{"id":"A","plainBody":"","isOpen":true,"quillStrength":"high"}])");
    // Lenient Base64 decoding in Qt skips characters outside the alphabet and would turn this into
    // empty data, so the row needs a strict decoder.
    QTest::newRow("bad Base64") << QByteArray(R"([{"id":"A","plainBody":"","isOpen":true,"bodyRTF":"!!"}])");
    QTest::newRow("not an array") << QByteArray(R"({"id":"A"})");
    QTest::newRow("not JSON") << QByteArray("[{");
}

void AppStateRogueEditorTest::damagedSessionsLoadEmpty()
{
    QFETCH(QByteArray, stored);
    UserDefaults::standard().setData(sessionKey, stored);
    AppState state;
    QVERIFY(state.consumeRogueEditorRestoreIDs().isEmpty());
    QVERIFY(!state.rogueEditorWindowState(u"A"_qs));
    // The damaged bytes must stay exactly as they were, neither cleared nor overwritten by an
    // empty session.
    QCOMPARE(UserDefaults::standard().dataValue(sessionKey), std::optional<QByteArray>(stored));
}

void AppStateRogueEditorTest::storedOrderIsRewrittenById()
{
    // C appears twice, and the first record wins: its text stays "c" and the window stays open.
    // The first restore follows the array, C then A, while the files load by id, A then C.
    UserDefaults::standard().setData(sessionKey, R"([{"id":"C","plainBody":"c","isOpen":true},)"
                                                 R"({"id":"A","plainBody":"a","isOpen":true},)"
                                                 R"({"id":"C","plainBody":"dup","isOpen":false}])");
    AppState state;
    QCOMPARE(state.consumeRogueEditorRestoreIDs(), (QStringList{u"C"_qs, u"A"_qs}));
    QCOMPARE(state.rogueEditorWindowState(u"C"_qs)->plainBody, u"c"_qs);
    // The preferences' session moved into files of its own.
    QCOMPARE(storedIDs(), (QStringList{u"A"_qs, u"C"_qs}));
    QVERIFY(!UserDefaults::standard().contains(sessionKey));
    state.markRogueEditorWindowOpen(u"B"_qs);
    QVERIFY(state.waitForRogueEditorSessionWrites());
    QCOMPARE(storedIDs(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));

    AppState relaunched;
    // This launch reads the files, so the order is now by id and no longer that of the old array.
    QCOMPARE(relaunched.consumeRogueEditorRestoreIDs(), (QStringList{u"A"_qs, u"B"_qs, u"C"_qs}));
    QCOMPARE(relaunched.rogueEditorWindowState(u"C"_qs)->plainBody, u"c"_qs);
}

void AppStateRogueEditorTest::onlyTheChangedWindowIsRewritten()
{
    AppState state;
    const QString first = state.createRogueEditorWindowID();
    const QString second = state.createRogueEditorWindowID();
    QVERIFY(state.waitForRogueEditorSessionWrites());
    const RogueEditorSessionStore store;
    // The missing file serves as a marker: any write of the second window would bring it back. The
    // wait above matters, since a write still pending could do the same.
    QVERIFY(QFile::remove(store.filePath(second)));

    RogueEditorWindowState edited = *state.rogueEditorWindowState(first);
    edited.plainBody = u"edited"_qs;
    state.saveRogueEditorWindowState(edited);
    state.markRogueEditorWindowClosed(first);
    // No wait is needed after this call, as termination finishes the pending writes. The close
    // came before it, so it is recorded.
    state.handleApplicationWillTerminate();
    QVERIFY(!QFile::exists(store.filePath(second)));
    QCOMPARE(storedSession().size(), 1);
    QCOMPARE(storedSession().first().plainBody, u"edited"_qs);
    QVERIFY(!storedSession().first().isOpen);
}

void AppStateRogueEditorTest::unreadableRecordsAreSkippedOneByOne()
{
    QString kept;
    {
        AppState state;
        kept = state.createRogueEditorWindowID();
        // Any id names one file inside the session folder.
        state.markRogueEditorWindowOpen(u"../../escape"_qs);
    }
    const RogueEditorSessionStore store;
    // The id holds parent folder steps, so using it unchanged as a file name would lead out of the
    // session folder.
    QCOMPARE(QFileInfo(store.filePath(u"../../escape"_qs)).absolutePath(), QFileInfo(store.directory()).absoluteFilePath());
    QVERIFY(QFile::exists(store.filePath(u"../../escape"_qs)));

    const QByteArray damaged = "{\"id\":";
    QVERIFY(AtomicFile::write(store.filePath(u"damaged"_qs), damaged, store.directory()));
    // A record under another window's file name is not that window's.
    QVERIFY(QFile::copy(store.filePath(kept), store.filePath(u"other"_qs)));

    AppState relaunched;
    // Four files are present: the two windows, the damaged one and the copy. The last two are
    // skipped, which leaves 2 and shows that one bad file does not cost the others.
    QCOMPARE(relaunched.consumeRogueEditorRestoreIDs().size(), 2);
    QVERIFY(relaunched.rogueEditorWindowState(kept));
    QVERIFY(!relaunched.rogueEditorWindowState(u"other"_qs));
    QCOMPARE(readWhole(store.filePath(u"damaged"_qs)), std::optional<QByteArray>(damaged));
}

// A window's text handed over as pieces of its encodings reads back, and
// reaches the file, exactly as the whole forms would, also once the record
// changes again without its text.
void AppStateRogueEditorTest::textSavedAsPiecesIsWrittenWhole()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (int i = 0; i < 40; ++i) {
        cursor.insertText(u"Paragraph %1 with "_qs.arg(i));
        cursor.insertText(u"bold words"_qs, bold);
        // The explicit plain format ends the bold run; without it the text would go on in the
        // cursor's bold format.
        cursor.insertText(u" and an é.\n"_qs, QTextCharFormat());
    }
    RichTextEncodingCache *cache = RichTextEncodingCache::of(&document);
    // The result is dropped on purpose. This call fills the cache before the edit, so that the
    // next one combines kept encodings with a renewed one.
    cache->pieces();
    // Kept paragraphs and one written again.
    QTextCursor(document.findBlockByNumber(20)).insertText(u"Edited "_qs);
    const auto pieces = std::make_shared<const RichTextPieces>(cache->pieces());

    AppState state;
    const QString id = state.createRogueEditorWindowID();
    RogueEditorWindowState whole = *state.rogueEditorWindowState(id);
    // The whole forms are made after the same edit as the pieces, so both describe the same text.
    whole.plainBody = RichTextEncodingCache::plainText(document);
    whole.bodyRTF = QuillsteadRTF::data(document);
    whole.richBody = AttachmentManager::archivePayload(document);
    const RogueEditorSessionStore store;

    state.saveRogueEditorWindowState(whole);
    QVERIFY(state.waitForRogueEditorSessionWrites());
    const std::optional<QByteArray> wholeFile = readWhole(store.filePath(id));
    // Without this check, two failed reads would compare equal further down.
    QVERIFY(wholeFile);

    // With its text fields emptied, the record can get its text back only from the pieces.
    RogueEditorWindowState withoutText = whole;
    withoutText.plainBody.clear();
    withoutText.bodyRTF.reset();
    withoutText.richBody.reset();
    state.saveRogueEditorWindowState(withoutText, pieces);
    QCOMPARE(*state.rogueEditorWindowState(id), whole);
    QVERIFY(state.waitForRogueEditorSessionWrites());
    QCOMPARE(readWhole(store.filePath(id)), wholeFile);

    // This change carries neither text nor pieces, so the text written must come from what
    // AppState already holds for the window.
    state.markRogueEditorWindowClosed(id);
    QVERIFY(state.waitForRogueEditorSessionWrites());
    RogueEditorWindowState closed = whole;
    closed.isOpen = false;
    QCOMPARE(storedSession(), QList<RogueEditorWindowState>{closed});
    QCOMPARE(*state.rogueEditorWindowState(id), closed);
}

// Q_OBJECT is used in a source file here, so the moc output has to be included below, after the
// class is defined.
QUILLSTEAD_TEST_MAIN(AppStateRogueEditorTest)
#include "tst_AppStateRogueEditor.moc"

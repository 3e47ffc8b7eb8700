// The editor pane's save path on a 100-page rich note: what one keystroke
// costs on the main thread (the editor's report kept in the draft; the RTF
// and rich payload are encoded only when the draft is written), the same with
// the encoding done on every keystroke for comparison, and the autosave's
// write itself with everything that runs on the main thread because of it
// (the encoding, the store write, the published notes, the pane's refresh).
// Before measuring, one autosave is checked to change exactly one note row.
// The same note also lies open in a floating editor window, whose keystroke
// (the record written into the session a moment later) is measured beside it.
// Every benchmark types the same sentence a real key at a time into the
// middle paragraph of its view (see BenchTyping.h), so all of them type into
// the same text.
// Then the window while a large note is saved and while a large picture
// lands: its longest turn of the event loop through an autosave of a note of
// 100,000 formatted paragraphs (the first after it is shown, and later
// ones), a switch to another note right after a key typed in it, a paste of
// those paragraphs, and a
// 48-megapixel PNG and TIFF coming in by each way, each against its control
// (20 paragraphs, a 1-megapixel picture) in the same run, until what they
// wrote is in the store.
// Runs in a private HOME; run with QT_QPA_PLATFORM=offscreen.

#include "BenchFixtures.h"
#include "BenchTyping.h"
#include "support/HostilePictures.h"

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"
#include "Models/Store/NotebookSnapshot.h"
#include "Models/Store/PersistenceController.h"
#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/DocumentArrival.h"
#include "Utilities/RichText/RichTextEncodingCache.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Views/Editor/Pane/EditorDraftController.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/RogueEditor/RogueEditorWindowView.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QApplication>
#include <QClipboard>
#include <QCryptographicHash>
#include <QMimeData>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int otherNoteCount = 300;

// 1,500 paragraphs make about 100 pages: some 60 words each with bold,
// italic and coloured runs and a heading every 30 paragraphs.
void fillRichNote(QTextDocument *document)
{
    static const QString words = QStringLiteral(
        "the quiet harbour kept its boats close while evening light settled over roofs and the "
        "long road home curved past orchards where nobody had walked since the rain began ");
    QTextCursor cursor(document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setForeground(QColor(40, 90, 160));
    QTextCharFormat heading;
    heading.setFontPointSize(22);
    heading.setFontWeight(QFont::Bold);
    for (int paragraph = 0; paragraph < 1500; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        if (paragraph % 30 == 0) {
            cursor.insertText(QStringLiteral("Chapter %1").arg(paragraph / 30 + 1), heading);
            continue;
        }
        cursor.insertText(words, plain);
        cursor.insertText(QStringLiteral("marked words "), bold);
        cursor.insertText(words, italic);
        cursor.insertText(words.left(120), plain);
    }
}

// Every row of every table of the store, hashed, keyed by table and rowid;
// read through a connection of its own, so it sees what was committed.
QMap<QString, QByteArray> storeRows(const QString &storePath)
{
    QMap<QString, QByteArray> rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(storePath).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    QStringList tables;
    sqlite3_stmt *list = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(list, 0))));
    sqlite3_finalize(list);
    for (const QString &table : tables) {
        sqlite3_stmt *select = nullptr;
        const QByteArray sql = "SELECT rowid, * FROM \"" + table.toUtf8() + "\"";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &select, nullptr) != SQLITE_OK)
            continue;
        while (sqlite3_step(select) == SQLITE_ROW) {
            QCryptographicHash hash(QCryptographicHash::Sha1);
            for (int column = 1; column < sqlite3_column_count(select); ++column) {
                const void *bytes = sqlite3_column_blob(select, column);
                hash.addData(QByteArrayView(static_cast<const char *>(bytes), sqlite3_column_bytes(select, column)));
                hash.addData("\x1f");
            }
            rows.insert(table + '#' + QString::number(sqlite3_column_int64(select, 0)), hash.result());
        }
        sqlite3_finalize(select);
    }
    sqlite3_close(db);
    return rows;
}

struct Fixture {
    QuillProjectRecord project;
    QUuid bigNoteID;
    std::unique_ptr<AppState> state;
    // The pane sits in an opaque window, as in the main window; on its own it
    // would be a translucent top-level, which paints differently.
    std::unique_ptr<QWidget> paneWindow;
    EditorPaneView *pane = nullptr;
    // The floating window's view in a main window, as the application hosts it.
    std::unique_ptr<QMainWindow> rogueWindow;
    RogueEditorWindowView *rogue = nullptr;
    QDateTime clock = QDateTime::currentDateTimeUtc();

    QString storePath() const
    {
        return QDir(ProjectLibraryController::projectDataDirectoryURL(project.rootURL))
            .filePath(QLatin1String(PersistenceController::storeFileName));
    }

    EditorDraftController *draft() const { return pane->draftController(); }
    QuillsteadTextView *paneView() const { return pane->editor()->textView(); }
    QuillsteadTextView *rogueView() const { return rogue->editor()->textView(); }

    // The floating window's pending text written into the session, the file
    // on disk: what happens once typing pauses.
    void flushRogue() const
    {
        rogue->persistWindowState();
        state->waitForRogueEditorSessionWrites();
    }
};

Fixture *fixture = nullptr;

bool setUp()
{
    fixture = new Fixture;
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setBool(QStringLiteral("onboarding.firstLaunchWelcomeDismissed"), true);
    defaults.setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    // The autosave is driven by hand; its timer must not fire in between.
    defaults.setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 3600);

    Result<QuillProjectRecord> created = ProjectLibraryController::createProject(QStringLiteral("Bench"), std::nullopt);
    if (!created)
        return false;
    fixture->project = *created;

    FolderRecord folder;
    folder.id = QUuid::createUuid();
    folder.name = QStringLiteral("Chapters");
    folder.createdAt = QDateTime::currentDateTimeUtc();
    NotebookSnapshot snapshot;
    snapshot.folders.append(folder);
    QTextDocument document;
    fillRichNote(&document);
    NoteRecord big;
    big.id = QUuid::createUuid();
    big.folderID = folder.id;
    big.title = QStringLiteral("Long Note");
    big.body = document.toPlainText();
    big.bodyRTF = QuillsteadRTF::data(document);
    big.richContentPayload = AttachmentManager::archivePayload(document);
    big.createdAt = big.updatedAt = QDateTime::currentDateTimeUtc();
    snapshot.notes.append(big);
    for (int i = 0; i < otherNoteCount; ++i) {
        NoteRecord note;
        note.id = QUuid::createUuid();
        note.folderID = folder.id;
        note.title = QStringLiteral("Note %1").arg(i);
        note.body = QStringLiteral("A short note of a few words, number %1.").arg(i);
        note.createdAt = note.updatedAt = QDateTime::currentDateTimeUtc();
        snapshot.notes.append(note);
    }
    {
        PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(fixture->project.rootURL));
        if (!store.save(snapshot))
            return false;
    }
    fixture->bigNoteID = big.id;
    std::printf("note: %lld characters, RTF %lld bytes, rich payload %lld bytes; %d other notes\n",
                static_cast<long long>(big.body.size()), static_cast<long long>(big.bodyRTF->size()),
                static_cast<long long>(big.richContentPayload->size()), otherNoteCount);

    fixture->state = std::make_unique<AppState>();
    fixture->state->setClock([] { return fixture->clock; });
    fixture->state->refreshProjects();
    fixture->state->openProject(fixture->project.id, false);
    fixture->state->selectNote(big.id);
    fixture->paneWindow = std::make_unique<QWidget>();
    fixture->pane = new EditorPaneView(fixture->state.get(), fixture->paneWindow.get());
    auto *layout = new QVBoxLayout(fixture->paneWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fixture->pane);
    fixture->paneWindow->resize(1100, 800);
    fixture->paneWindow->show();
    QCoreApplication::processEvents();

    fixture->rogueWindow = std::make_unique<QMainWindow>();
    fixture->rogue = new RogueEditorWindowView(fixture->state.get(),
                                               fixture->state->createRogueEditorWindowID(big.id),
                                               fixture->rogueWindow.get());
    fixture->rogueWindow->setCentralWidget(fixture->rogue);
    fixture->rogueWindow->show();
    QCoreApplication::processEvents();
    if (!fixture->pane->editor() || !fixture->rogue->editor())
        return false;
    // A window's first write after a note is opened encodes the whole note and
    // keeps its pieces for the writes after later keys; it is done here, as
    // when the window has been typed into before.
    if (!BenchTyping::prepareForTyping(fixture->rogueView()))
        return false;
    {
        BenchTyping::SentenceTyper typer(fixture->rogueView(), [] { fixture->flushRogue(); });
        typer.typeNextKeyUntimed();
    }
    std::printf("text width: pane %.0f, floating window %.0f\n", fixture->paneView()->document()->textWidth(),
                fixture->rogueView()->document()->textWidth());
    return true;
}

// A long note's autosave is joined and written beside the window: until it is in the store.
void waitUntilStored()
{
    while (fixture->draft()->draftWithoutPendingText().isDirty || fixture->state->storeWritesUnderWay())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// One key, one autosave: exactly the edited note's row changes, nothing else.
// The key is taken out again and saved, so the pane and the floating window
// hold the same note.
bool verifyOneRowPerSave()
{
    if (!BenchTyping::prepareForTyping(fixture->paneView()))
        return false;
    const QMap<QString, QByteArray> before = storeRows(fixture->storePath());
    QMap<QString, QByteArray> after;
    {
        BenchTyping::SentenceTyper typer(fixture->paneView());
        typer.typeNextKeyUntimed();
        if (!fixture->draft()->draft().isDirty)
            return false;
        fixture->draft()->runAutosaveToDisk();
        waitUntilStored();
        after = storeRows(fixture->storePath());
    }
    fixture->draft()->runAutosaveToDisk();
    waitUntilStored();
    QStringList changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.append(it.key());
    }
    std::printf("one autosave: %lld rows before, %lld after, %lld changed (%s)\n",
                static_cast<long long>(before.size()), static_cast<long long>(after.size()),
                static_cast<long long>(changed.size()), qPrintable(changed.join(QStringLiteral(", "))));
    return before.size() == after.size() && changed.size() == 1 && changed.first().contains(QStringLiteral("NOTE"),
                                                                                             Qt::CaseInsensitive);
}

// A pause as long as the floating window's session write, untimed.
void pauseUntimed(benchmark::State &state)
{
    state.PauseTiming();
    QThread::msleep(20);
    state.ResumeTiming();
}

// Types into the floating window a key per iteration, `afterKey` run after
// each; the typed text taken out again is saved untimed.
template <typename AfterKey>
void typeInFloatingWindow(benchmark::State &state, AfterKey afterKey)
{
    if (!BenchTyping::prepareForTyping(state, fixture->rogueView(), "the floating window's text view did not get the focus"))
        return;
    BenchTyping::SentenceTyper typer(fixture->rogueView(), [] { fixture->flushRogue(); });
    for (auto _ : state) {
        typer.typeNextKey(state);
        afterKey();
    }
}

// One keystroke's main-thread cost: the key press, the text edit, the
// editor's report kept in the draft, the word count and the autosave restarted.
void BM_EditReport(benchmark::State &state)
{
    if (!BenchTyping::prepareForTyping(state, fixture->paneView(), "the pane's text view did not get the focus"))
        return;
    {
        BenchTyping::SentenceTyper typer(fixture->paneView());
        for (auto _ : state)
            typer.typeNextKey(state);
    }
    fixture->draft()->runAutosaveToDisk();
}

// The same key after a pause as long as the floating window's session write,
// the pair of BM_RogueEditorKeystrokeAfterPause: a key typed some
// milliseconds after the one before costs more than one typed at once after
// it, in any view and whatever the pause was for.
void BM_EditReportAfterPause(benchmark::State &state)
{
    if (!BenchTyping::prepareForTyping(state, fixture->paneView(), "the pane's text view did not get the focus"))
        return;
    {
        BenchTyping::SentenceTyper typer(fixture->paneView());
        for (auto _ : state) {
            typer.typeNextKey(state);
            state.PauseTiming();
            QThread::msleep(20);
            state.ResumeTiming();
        }
    }
    fixture->draft()->runAutosaveToDisk();
}

// The same with the draft's rich forms encoded after every keystroke, as
// they were when the editor encoded them in its report.
void BM_EditReportEncodingEveryKeystroke(benchmark::State &state)
{
    if (!BenchTyping::prepareForTyping(state, fixture->paneView(), "the pane's text view did not get the focus"))
        return;
    {
        BenchTyping::SentenceTyper typer(fixture->paneView());
        for (auto _ : state) {
            typer.typeNextKey(state);
            benchmark::DoNotOptimize(fixture->draft()->draft().bodyRich);
        }
    }
    fixture->draft()->runAutosaveToDisk();
}

// One keystroke in the floating window: the plain body kept, the session
// write and the word count scheduled (they run once typing pauses). The text
// taken out again after each sentence is written untimed, as typing paused.
void BM_RogueEditorKeystroke(benchmark::State &state)
{
    typeInFloatingWindow(state, [] {});
}

// One keystroke in the floating window with the session write it causes once
// typing pauses, as far as it runs on the main thread: the RTF and rich
// payload encoded and the window's record handed to the session's writer.
// The write is run at once, as its timer would run it; the file write runs on
// the writer's thread and is waited for untimed.
void BM_RogueEditorKeystrokeWithSessionWrite(benchmark::State &state)
{
    typeInFloatingWindow(state, [&state] {
        fixture->rogue->persistWindowState();
        state.PauseTiming();
        fixture->state->waitForRogueEditorSessionWrites();
        state.ResumeTiming();
    });
}

// The same with keys typed one right after another, as BM_EditReport types
// them, each followed at once by the session write; the writer thread writes
// alongside, a record queued while it writes taking the place of the one
// queued before.
void BM_RogueEditorKeystrokeWithSessionWriteBackToBack(benchmark::State &state)
{
    typeInFloatingWindow(state, [] { fixture->rogue->persistWindowState(); });
    fixture->state->waitForRogueEditorSessionWrites();
}

// The keystroke alone after a pause as long as the session's file write
// (untimed): a key typed after the main thread has slept costs more than one
// typed right after another, whatever the pause was for. The keystroke with
// the session write pays this too, as it waits for the write between keys;
// the difference between the two is the write's own cost.
void BM_RogueEditorKeystrokeAfterPause(benchmark::State &state)
{
    typeInFloatingWindow(state, [&state] { pauseUntimed(state); });
}

// The same until the window's record is on disk: the writer's encoding of
// the record and its durable file write included.
void BM_RogueEditorKeystrokeUntilSessionOnDisk(benchmark::State &state)
{
    typeInFloatingWindow(state, [] { fixture->flushRogue(); });
}

// The autosave of the note after one key, as far as it runs in its own turn
// (a long note's forms are joined and written beside the window, and taken
// in a later turn: see BM_AutosaveLongestTurn); no version snapshot is due. With `snapshotDue`, an automatic version snapshot
// is due before every write, and the note's history grows by one snapshot per
// iteration.
void autosaveAfterEveryKey(benchmark::State &state, bool snapshotDue)
{
    if (!BenchTyping::prepareForTyping(state, fixture->paneView(), "the pane's text view did not get the focus"))
        return;
    {
        BenchTyping::SentenceTyper typer(fixture->paneView());
        for (auto _ : state) {
            state.PauseTiming();
            typer.typeNextKeyUntimed();
            if (snapshotDue)
                fixture->clock = fixture->clock.addSecs(301);
            state.ResumeTiming();
            fixture->draft()->runAutosaveToDisk();
            state.PauseTiming();
            waitUntilStored();
            state.ResumeTiming();
        }
    }
    fixture->draft()->runAutosaveToDisk();
    waitUntilStored();
}

void BM_AutosaveWrite(benchmark::State &state)
{
    autosaveAfterEveryKey(state, false);
}

void BM_AutosaveWriteWithSnapshot(benchmark::State &state)
{
    autosaveAfterEveryKey(state, true);
}

// The first key in "Plain Text" after the note was stored afresh (untimed),
// `withFormatting` its RTF and rich payload, as it was made in rich text: the
// key then keeps the note as it was in its history before the draft drops
// them. Without, the same note stored as plain text is the baseline. Both
// reload the editor before each key. The snapshot's write on the writer
// thread is waited for untimed and reported as `snapshot_ms`.
void firstPlainTextKey(benchmark::State &state, bool withFormatting)
{
    UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Plain Text"));
    QCoreApplication::processEvents();
    const NoteRecord formatted = *fixture->state->findNote(fixture->bigNoteID);
    const auto storeAfresh = [&formatted](bool rich) {
        fixture->draft()->runAutosaveToDisk();
        NoteVersionHistoryStore::waitForPendingAppends();
        fixture->state->updateNote(formatted.id, formatted.title, formatted.body,
                                   rich ? formatted.bodyRTF : std::nullopt,
                                   rich ? formatted.richContentPayload : std::nullopt, std::nullopt, std::nullopt);
        QCoreApplication::processEvents();
    };
    double snapshotMs = 0;
    std::optional<BenchTyping::SentenceTyper> typer;
    for (auto _ : state) {
        state.PauseTiming();
        typer.reset();
        storeAfresh(withFormatting);
        if (!BenchTyping::prepareForTyping(fixture->paneView())) {
            state.SkipWithError("the pane's text view did not get the focus");
            break;
        }
        typer.emplace(fixture->paneView());
        state.ResumeTiming();
        typer->typeNextKey(state);
        state.PauseTiming();
        QElapsedTimer written;
        written.start();
        NoteVersionHistoryStore::waitForPendingAppends();
        snapshotMs += written.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    state.counters["snapshot_ms"] = benchmark::Counter(snapshotMs, benchmark::Counter::kAvgIterations);
    typer.reset();
    storeAfresh(true);
    UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
    QCoreApplication::processEvents();
}

void BM_FirstPlainTextKey(benchmark::State &state)
{
    firstPlainTextKey(state, false);
}

void BM_FirstPlainTextKeyKeepingFormatting(benchmark::State &state)
{
    firstPlainTextKey(state, true);
}

// --- The window while a large note is saved and a large picture lands ---

// `count` short paragraphs, each with a bold and an italic run: 100,000 are
// some 1.8 million characters, a note the editor takes whole.
void fillFormattedParagraphs(QTextDocument *document, int count)
{
    QTextCursor cursor(document);
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    for (int paragraph = 0; paragraph < count; ++paragraph) {
        if (paragraph > 0)
            cursor.insertBlock();
        cursor.insertText(QStringLiteral("L%1 ").arg(paragraph), plain);
        cursor.insertText(QStringLiteral("bold"), bold);
        cursor.insertText(QStringLiteral(" "), plain);
        cursor.insertText(QStringLiteral("italic"), italic);
    }
}

// The same as a page's HTML, as a browser copies it: 3.9 MB for 100,000,
// within what a paste takes.
QString formattedParagraphsHtml(int count)
{
    QString html;
    html.reserve(qsizetype(count) * 40);
    for (int paragraph = 0; paragraph < count; ++paragraph)
        html += QStringLiteral("<p>L%1 <b>bold</b> <i>italic</i></p>").arg(paragraph);
    return html;
}

// Turns of the event loop, through a timer that ticks at every turn: the
// longest wait between two, from start() on, is how long the window held.
class TurnWatch {
public:
    TurnWatch()
    {
        m_turns.setInterval(0);
        QObject::connect(&m_turns, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_last = 0;
        m_clock.start();
        m_turns.start();
    }
    // Runs the loop until `done`, then once nothing is read or written
    // beside the window for 300 ms; the longest turn in milliseconds.
    template <typename Done>
    double runUntil(Done done)
    {
        QElapsedTimer quiet;
        while (true) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!done() || DetachedWork::running() > 0 || !savedToStore()) {
                quiet.invalidate();
                continue;
            }
            if (!quiet.isValid())
                quiet.start();
            if (quiet.elapsed() > 300)
                break;
        }
        m_turns.stop();
        return double(m_longest) / 1e6;
    }
    // Whatever the window's store still has to write.
    std::function<bool()> savedToStore = [] { return true; };

private:
    QTimer m_turns;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// A project of its own open in an editor pane shown in its window: a note of
// 20 formatted paragraphs, one of 100,000, and an empty one for what comes in.
struct WindowFixture {
    QUuid shortNote;
    QUuid longNote;
    QUuid emptyNote;
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    EditorPaneView *pane = nullptr;
    QTemporaryDir files;

    QuillsteadTextView *view() const { return pane->editor() ? pane->editor()->textView() : nullptr; }

    static WindowFixture *made;
    static WindowFixture &shared()
    {
        if (!made) {
            made = new WindowFixture;
            if (!made->setUp())
                qFatal("the window's project could not be made");
        }
        return *made;
    }

    bool setUp()
    {
        Result<QuillProjectRecord> project = ProjectLibraryController::createProject(QStringLiteral("Window"), std::nullopt);
        if (!project)
            return false;
        FolderRecord folder;
        folder.id = QUuid::createUuid();
        folder.name = QStringLiteral("Notes");
        folder.createdAt = QDateTime::currentDateTimeUtc();
        NotebookSnapshot snapshot;
        snapshot.folders.append(folder);
        const auto note = [&](const QString &title, int paragraphs) {
            NoteRecord record;
            record.id = QUuid::createUuid();
            record.folderID = folder.id;
            record.title = title;
            if (paragraphs > 0) {
                QTextDocument document;
                fillFormattedParagraphs(&document, paragraphs);
                record.body = document.toPlainText();
                record.bodyRTF = QuillsteadRTF::data(document);
                record.richContentPayload = AttachmentManager::archivePayload(document);
            }
            record.createdAt = record.updatedAt = QDateTime::currentDateTimeUtc();
            snapshot.notes.append(record);
            return record.id;
        };
        shortNote = note(QStringLiteral("Twenty Paragraphs"), 20);
        longNote = note(QStringLiteral("A Hundred Thousand Paragraphs"), 100'000);
        emptyNote = note(QStringLiteral("Pictures"), 0);
        {
            PersistenceController store(ProjectLibraryController::projectDataDirectoryURL(project->rootURL));
            if (!store.save(snapshot))
                return false;
        }
        state = std::make_unique<AppState>();
        state->refreshProjects();
        state->openProject(project->id, false);
        state->selectNote(emptyNote);
        window = std::make_unique<QWidget>();
        pane = new EditorPaneView(state.get(), window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(pane);
        window->resize(1100, 800);
        window->show();
        QCoreApplication::processEvents();
        return view() != nullptr;
    }

    // The note selected and shown whole, the view focused.
    bool show(const QUuid &id)
    {
        state->selectNote(id);
        for (int turn = 0; turn < 100'000; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const NoteRecord *note = state->findNote(id);
            if (note && view() && view()->document()->characterCount() > note->body.size()
                && !DocumentArrival::of(view()->document()))
                return BenchTyping::prepareForTyping(view());
        }
        return false;
    }

    std::optional<QUuid> shownNote() const { return state->selectedNoteID(); }

    // Until the shown note's forms are readied for its first save.
    bool readied()
    {
        for (int turn = 0; turn < 100'000; ++turn) {
            if (!RichTextEncodingCache::of(view()->document())->isReadying())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return false;
    }
};

WindowFixture *WindowFixture::made = nullptr;

// An autosave after a key typed in a note of `range(0)` formatted
// paragraphs: the window's longest turn from the autosave until the note is
// in the store. The key itself is typed untimed. The first is due right
// after the note is shown (its forms still readied meanwhile), as
// `first_turn_ms`; the longest of the later ones is `later_turn_ms`.
void BM_AutosaveLongestTurn(benchmark::State &state)
{
    WindowFixture &fixture = WindowFixture::shared();
    const bool longNote = state.range(0) > 20;
    if (!fixture.show(fixture.shortNote == fixture.shownNote() ? fixture.emptyNote : fixture.shortNote)
        || !fixture.show(longNote ? fixture.longNote : fixture.shortNote)) {
        state.SkipWithError("the note was not shown");
        return;
    }
    TurnWatch watch;
    watch.savedToStore = [&fixture] { return !fixture.state->storeWritesUnderWay(); };
    double longest = 0;
    std::optional<double> first;
    double later = 0;
    {
        BenchTyping::SentenceTyper typer(fixture.view());
        for (auto _ : state) {
            typer.typeNextKeyUntimed();
            watch.start();
            QTimer::singleShot(0, fixture.pane->draftController(), &EditorDraftController::runAutosaveToDisk);
            const double turn = watch.runUntil([&] { return !fixture.pane->draftController()->draftWithoutPendingText().isDirty; });
            state.SetIterationTime(turn / 1000);
            longest = std::max(longest, turn);
            if (first)
                later = std::max(later, turn);
            else
                first = turn;
        }
    }
    fixture.pane->draftController()->flushPendingDraft();
    state.counters["longest_turn_ms"] = longest;
    state.counters["first_turn_ms"] = first.value_or(0);
    state.counters["later_turn_ms"] = later;
}

// A switch to another note right after a key typed in a note of
// `range(0)` formatted paragraphs, its autosave not yet due: the window's
// longest turn from the switch until the other note is shown and the one
// left is in the store. The note is shown, and its forms readied, untimed,
// as a note is read a while before it is edited; then shown again after each
// switch. With `range(1)` 0 the key and the switch come as soon as the note
// is shown, its forms still readied: what is left of them is readied on after
// the switch, until the note left is written.
void BM_NoteSwitchLongestTurn(benchmark::State &state)
{
    WindowFixture &fixture = WindowFixture::shared();
    const QUuid edited = state.range(0) > 20 ? fixture.longNote : fixture.shortNote;
    const bool readied = state.range(1) != 0;
    TurnWatch watch;
    watch.savedToStore = [&fixture] { return !fixture.state->storeWritesUnderWay(); };
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fixture.show(edited) || (readied && !fixture.readied())) {
            state.SkipWithError("the note was not shown");
            return;
        }
        const QDateTime leftAt = fixture.state->findNote(edited)->updatedAt;
        {
            BenchTyping::SentenceTyper typer(fixture.view());
            typer.typeNextKeyUntimed();
        }
        state.ResumeTiming();
        watch.start();
        fixture.state->selectNote(fixture.emptyNote);
        const double turn = watch.runUntil([&] {
            const NoteRecord *note = fixture.state->findNote(fixture.emptyNote);
            return fixture.view() && note && fixture.view()->document()->characterCount() == note->body.size() + 1
                && !DocumentArrival::of(fixture.view()->document())
                && fixture.state->findNote(edited)->updatedAt != leftAt;
        });
        state.SetIterationTime(turn / 1000);
        longest = std::max(longest, turn);
    }
    state.counters["longest_turn_ms"] = longest;
}

// The same paragraphs pasted as a browser's HTML into the empty note, until
// they are shown and stored; undone after each run.
// The window's longest turn until what came in is there and then autosaved,
// as the autosave's timer would run it.
template <typename IsIn>
double untilInAndAutosaved(WindowFixture &fixture, TurnWatch &watch, IsIn isIn)
{
    bool saved = false;
    return watch.runUntil([&] {
        if (!isIn())
            return false;
        if (!saved) {
            saved = true;
            QTimer::singleShot(0, fixture.pane->draftController(), &EditorDraftController::runAutosaveToDisk);
        }
        return !fixture.pane->draftController()->draftWithoutPendingText().isDirty;
    });
}

// What came in taken out again, and the note saved, untimed.
void undoUntimed(benchmark::State &state, WindowFixture &fixture, TurnWatch &watch)
{
    state.PauseTiming();
    fixture.view()->undo();
    fixture.pane->draftController()->flushPendingDraft();
    watch.runUntil([] { return true; });
    state.ResumeTiming();
}

void BM_PasteParagraphsLongestTurn(benchmark::State &state)
{
    WindowFixture &fixture = WindowFixture::shared();
    const int paragraphs = int(state.range(0));
    const QString html = formattedParagraphsHtml(paragraphs);
    state.counters["html_bytes"] = double(html.toUtf8().size());
    if (!fixture.show(fixture.emptyNote)) {
        state.SkipWithError("the note was not shown");
        return;
    }
    QuillsteadTextView *view = fixture.view();
    TurnWatch watch;
    watch.savedToStore = [&fixture] { return !fixture.state->storeWritesUnderWay(); };
    double longest = 0;
    for (auto _ : state) {
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QGuiApplication::clipboard()->setMimeData(mime);
        view->moveCursor(QTextCursor::End);
        watch.start();
        view->paste();
        const double turn = untilInAndAutosaved(fixture, watch, [&] { return view->document()->blockCount() >= paragraphs; });
        state.SetIterationTime(turn / 1000);
        longest = std::max(longest, turn);
        undoUntimed(state, fixture, watch);
    }
    state.counters["longest_turn_ms"] = longest;
}

enum class PictureWay { pictureAlone, pageWithPicture, fileDropped, insertImage };
enum class PictureKind { pngControl, png48MP, tiffControl, tiff48MP };

const QByteArray &pictureBytes(PictureKind kind)
{
    // A 1-megapixel control and a 48-megapixel photo, as PNG and as TIFF.
    static const QByteArray pngControl = HostilePictures::photoPng(QSize(1200, 900), 11);
    static const QByteArray png48 = HostilePictures::photoPng(QSize(8000, 6000), 12);
    static const QByteArray tiffControl = HostilePictures::photoTiff(QSize(1200, 900), 13);
    static const QByteArray tiff48 = HostilePictures::photoTiff(QSize(8000, 6000), 14);
    switch (kind) {
    case PictureKind::pngControl: return pngControl;
    case PictureKind::png48MP: return png48;
    case PictureKind::tiffControl: return tiffControl;
    case PictureKind::tiff48MP: return tiff48;
    }
    return pngControl;
}

// A picture coming into the empty note by way `range(0)` (alone on the
// clipboard, as a browser's Copy Image puts it, a file dropped, Insert
// Image's file chosen), picture `range(1)`: the window's longest turn until
// it is in, shown, autosaved and stored; undone after each run.
void BM_PictureLandingLongestTurn(benchmark::State &state)
{
    WindowFixture &fixture = WindowFixture::shared();
    const auto way = PictureWay(state.range(0));
    const auto kind = PictureKind(state.range(1));
    const bool tiff = kind == PictureKind::tiffControl || kind == PictureKind::tiff48MP;
    const QByteArray &bytes = pictureBytes(kind);
    state.counters["picture_bytes"] = double(bytes.size());
    const QString path = fixture.files.filePath(QStringLiteral("picture-%1.%2").arg(int(kind)).arg(tiff ? "tif" : "png"));
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            state.SkipWithError("the picture's file could not be written");
            return;
        }
    }
    if (!fixture.show(fixture.emptyNote)) {
        state.SkipWithError("the note was not shown");
        return;
    }
    QuillsteadTextView *view = fixture.view();
    const auto pictures = [view] { return view->document()->toRawText().count(QChar::ObjectReplacementCharacter); };
    TurnWatch watch;
    watch.savedToStore = [&fixture] { return !fixture.state->storeWritesUnderWay(); };
    double longest = 0;
    for (auto _ : state) {
        view->moveCursor(QTextCursor::End);
        const qsizetype before = pictures();
        QMimeData *mime = nullptr;
        if (way == PictureWay::pictureAlone || way == PictureWay::pageWithPicture) {
            mime = new QMimeData;
            mime->setData(tiff ? QStringLiteral("image/tiff") : QStringLiteral("image/png"), bytes);
            if (way == PictureWay::pageWithPicture)
                mime->setHtml(QStringLiteral("<meta charset=\"utf-8\"><img src=\"https://example.com/photo\">"));
            QGuiApplication::clipboard()->setMimeData(mime);
        }
        watch.start();
        switch (way) {
        case PictureWay::pictureAlone:
        case PictureWay::pageWithPicture:
            view->paste();
            break;
        case PictureWay::fileDropped: {
            QMimeData dropped;
            dropped.setUrls({QUrl::fromLocalFile(path)});
            const QPoint at = view->cursorRect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &enter);
            QDropEvent drop(at, Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &drop);
            break;
        }
        case PictureWay::insertImage:
            view->insertChosenPicture(path, [](const Error &) {});
            break;
        }
        const double turn = untilInAndAutosaved(fixture, watch, [&] { return pictures() > before; });
        state.SetIterationTime(turn / 1000);
        longest = std::max(longest, turn);
        undoUntimed(state, fixture, watch);
    }
    state.counters["longest_turn_ms"] = longest;
}

} // namespace

BENCHMARK(BM_EditReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditReportAfterPause)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditReportEncodingEveryKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RogueEditorKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RogueEditorKeystrokeWithSessionWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RogueEditorKeystrokeWithSessionWriteBackToBack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RogueEditorKeystrokeAfterPause)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RogueEditorKeystrokeUntilSessionOnDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AutosaveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPlainTextKey)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FirstPlainTextKeyKeepingFormatting)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AutosaveWriteWithSnapshot)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AutosaveLongestTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(20)->Arg(100'000)->Iterations(5);
BENCHMARK(BM_NoteSwitchLongestTurn)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Args({20, 1})
    ->Args({100'000, 1})
    ->Args({100'000, 0})
    ->Iterations(3);
BENCHMARK(BM_PasteParagraphsLongestTurn)->Unit(benchmark::kMillisecond)->UseManualTime()->Arg(20)->Arg(100'000)->Iterations(1);
BENCHMARK(BM_PictureLandingLongestTurn)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}})
    ->Iterations(2);

int main(int argc, char **argv)
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/quillstead-bench-XXXXXX"));
    BenchFixtures::usePrivateHome(root.path());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!setUp() || !verifyOneRowPerSave()) {
        std::fprintf(stderr, "set-up or the one-row check failed\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (WindowFixture *window = WindowFixture::made) {
        window->window.reset();
        window->state.reset();
        delete window;
    }
    fixture->rogueWindow.reset();
    fixture->paneWindow.reset();
    fixture->state.reset();
    delete fixture;
    return 0;
}

/*
 * Tests the teleprompter from a note's text up to the main window. A note becomes a script in
 * buildAttributedString, the scrolling view lays it out and moves it by tick, and the controller
 * holds the speed, the playing state and the open file the views follow. The lower tests call tick
 * with chosen times, so they check positions without waiting; the later ones open files through
 * the controller or post toolbar commands and check that pane and window follow. Text colour comes
 * from UserDefaults and changes a view already on screen.
 */
#include "support/TestEnvironment.h"
#include "support/RecordingUserInteraction.h"
#include "support/TurnGaps.h"
#include "State/AppStateTestSupport.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/QuickSettings/QuickSettingsController.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Views/Window/ContentView.h"
#include "State/Workspace/AppState.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Views/Editor/Pane/EditorNoteSurface.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/Pane/EditorStatusBar.h"
#include "Views/Editor/Pane/EditorTitleLine.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Teleprompter/TeleprompterScrollingTextView.h"
#include "Views/Teleprompter/TeleprompterView.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace AppStateTest;

namespace {

// Builds a note outside any project, enough for a view that is given its note directly. Without an
// rtf argument the note has no RTF, which is not the same as empty RTF.
NoteRecord scriptNote(const QString &body, std::optional<QByteArray> rtf = std::nullopt)
{
    NoteRecord note;
    note.id = QUuid::createUuid();
    note.title = QStringLiteral("Script");
    note.body = body;
    note.bodyRTF = std::move(rtf);
    return note;
}

// Numbered paragraphs joined by line breaks, with none after the last. Tests vary the count to get
// a script longer than the view.
QString longBody(int paragraphs)
{
    QStringList lines;
    for (int i = 0; i < paragraphs; ++i)
        lines.append(QStringLiteral("Paragraph %1 of the speech, long enough to wrap across the script's width.").arg(i));
    return lines.join(QLatin1Char('\n'));
}

// The tests write just the red and alpha keys; green and blue stay unset and count as 1.
const QString redKey = QStringLiteral("settings.teleprompter.textColorRed");
const QString alphaKey = QStringLiteral("settings.teleprompter.textColorAlpha");

} // namespace

class TeleprompterViewTest : public QObject {
    Q_OBJECT
private slots:
    void init() { resetWorkspace(); }

    // The rows fix the order of choice: RTF that can be read wins even when it holds no
    // characters, then the body, and the placeholder text when the chosen one is empty. White
    // space counts as text and is not trimmed.
    void scriptText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("script");
        // An empty rtf column means the note has none.
        QTest::newRow("RTF characters, formatting dropped")
            << "plain body" << QByteArray("{\\rtf1\\ansi {\\b\\fs48 Good} {\\cf1 evening}}") << "Good evening";
        QTest::newRow("no RTF: the body") << "the body" << QByteArray() << "the body";
        QTest::newRow("nothing at all") << "" << QByteArray() << TeleprompterView::emptyScriptText;
        QTest::newRow("RTF without characters beats the body")
            << "body text" << QByteArray("{\\rtf1\\ansi }") << TeleprompterView::emptyScriptText;
        QTest::newRow("unreadable RTF: the body") << "fallback body" << QByteArray("not rtf at all") << "fallback body";
        QTest::newRow("white space stays") << "  \n " << QByteArray() << "  \n ";
    }
    void scriptText()
    {
        QFETCH(QString, body);
        QFETCH(QByteArray, rtf);
        QFETCH(QString, script);
        // Turns the empty column into a missing value, so that the body is used instead of empty
        // RTF.
        const NoteRecord note = scriptNote(body, rtf.isEmpty() ? std::nullopt : std::optional<QByteArray>(rtf));
        QCOMPARE(TeleprompterView::scriptText(note), script);
    }

    void hostileRtfStillPlays()
    {
        // Whatever the input, the script must not be empty: there is a body to fall back on when
        // the RTF cannot be read and a placeholder when it has no text.
        for (const QString &input : TestEnvironment::hostileInputs()) {
            QFile file(input);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const NoteRecord note = scriptNote(QStringLiteral("body"), file.readAll());
            // Names the input in the message, as the loop would otherwise not tell which one
            // failed.
            QVERIFY2(!TeleprompterView::scriptText(note).isEmpty(), qPrintable(input));
        }
    }

    void scriptStyleFollowsThePreferences()
    {
        const TeleprompterScript plain = TeleprompterView::buildAttributedString(scriptNote(QStringLiteral("x")));
        QCOMPARE(plain.font.pixelSize(), 28);
        QCOMPARE(plain.color, QColor::fromRgbF(1, 1, 1, 1));
        // Stored on their own, red and alpha still make a full colour, because missing components
        // count as 1.
        UserDefaults::standard().setDouble(redKey, 0.25);
        UserDefaults::standard().setDouble(alphaKey, 7.0); // held to 1
        const TeleprompterScript tinted = TeleprompterView::buildAttributedString(scriptNote(QStringLiteral("x")));
        QCOMPARE(tinted.color, QColor::fromRgbF(0.25f, 1, 1, 1));
    }

    // Ticks take their elapsed time as an argument: 1 s moves the script by
    // 5 points at 100 %, fractions included.
    void tickRates_data()
    {
        // The distance is 5 points times the speed in percent over 100 times the seconds, so 300
        // percent for one second gives 15.
        QTest::addColumn<qint64>("speed");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("moved");
        QTest::newRow("100 % for 1 s") << qint64(100) << 1.0 << 5.0;
        QTest::newRow("300 % for 1 s") << qint64(300) << 1.0 << 15.0;
        QTest::newRow("50 % for 1 s") << qint64(50) << 1.0 << 2.5;
        QTest::newRow("100 % for one frame") << qint64(100) << 1.0 / 60 << 5.0 / 60;
    }
    void tickRates()
    {
        QFETCH(qint64, speed);
        QFETCH(double, elapsed);
        QFETCH(double, moved);
        TeleprompterController controller;
        controller.setCurrentSpeedPercent(speed);
        TeleprompterScrollingTextView view(&controller);
        view.resize(600, 400);
        view.show();
        view.setScript(TeleprompterView::buildAttributedString(scriptNote(longBody(60))));
        // Starts away from the top and, with sixty paragraphs, well before the end, so neither
        // limit cuts the move short.
        view.setPosition(100);
        view.tick(elapsed);
        // qFuzzyCompare works relative to the values' size and is of no use around zero, another
        // reason to start at 100.
        QVERIFY(qFuzzyCompare(view.position(), 100 + moved));
        // A fraction of a point still moves; the bar shows it rounded.
        QCOMPARE(view.verticalScrollBar()->value(), int(std::lround(100 + moved)));
    }

    void playbackStopsExactlyAtTheEnd()
    {
        TeleprompterController controller;
        TeleprompterScrollingTextView view(&controller);
        view.resize(600, 400);
        view.show();
        view.setScript(TeleprompterView::buildAttributedString(scriptNote(longBody(20))));
        const double end = view.endPosition();
        QVERIFY(end > 480);
        // Text, insets and all: the end shows the script's last line above 240 points of space.
        QVERIFY(qFuzzyCompare(end + 400, view.document()->size().height() + 480));

        controller.setPlaying(true);
        QVERIFY(view.isTimerRunning());
        view.setPosition(end - 1);
        // A tenth of a second at 100 percent is 0.5 points: the first tick stops half a point
        // short and playback goes on, the second lands on the end and stops it.
        view.tick(0.1);
        QVERIFY(controller.isPlaying());
        view.tick(0.1);
        QCOMPARE(view.position(), end);
        QVERIFY(!controller.isPlaying());
        QVERIFY(!view.isTimerRunning());

        // Playing again at the end stops at the first tick; the position never passes it.
        controller.setPlaying(true);
        // A huge elapsed time must be held to the end instead of carrying the position past it.
        view.tick(1e300);
        QCOMPARE(view.position(), end);
        QVERIFY(!controller.isPlaying());

        // Negative stored speeds never scroll above the top.
        controller.setCurrentSpeedPercent(std::numeric_limits<qint64>::min());
        view.setPosition(3);
        // The lowest 64-bit speed gives an enormous step upwards; from 3 the position is held at
        // 0.
        view.tick(0.1);
        QCOMPARE(view.position(), 0.0);

        // A short script has nowhere to go.
        view.setScript(TeleprompterView::buildAttributedString(scriptNote(QStringLiteral("Hi"))));
        // Now the view is taller than one line plus the space around it, so the end is 0 rather
        // than a negative number.
        view.resize(600, 800);
        QCOMPARE(view.endPosition(), 0.0);
        QCOMPARE(view.position(), 0.0);
    }

    // A note with no place to break a line (a megabyte of hex digits) plays
    // as laid out at any character: by words, Qt walked the rest of the
    // stretch again for every line and held the window for seconds, over ten
    // times as long as the same digits in words take (the control).
    void aScriptWithNoPlaceToBreakPlaysWithTheWindowAnswering()
    {
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        QByteArray bytes(500'000, Qt::Uninitialized);
        // Fills the bytes by a formula, so the digits vary but are the same in each run.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + i / 13) & 0xff);
        NoteRecord hex = note(QStringLiteral("Hex"), inbox.id);
        // Two hex digits for each byte give a million characters without a single space.
        hex.body = QString::fromLatin1(bytes.toHex());
        NoteRecord words = note(QStringLiteral("Words"), inbox.id);
        words.body = hex.body;
        // Replaces each eighth character with a space: seven-digit words in a text of the same
        // length, so the two scripts differ just in where a line may break.
        for (qsizetype at = 7; at < words.body.size(); at += 8)
            words.body[at] = QLatin1Char(' ');
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Dump"), NotebookSnapshot{{inbox}, {hex, words}, std::nullopt});
        AppState state;
        state.openProject(project.id, false);
        TeleprompterController controller;
        controller.loadLibrary(project.rootURL);
        // Plays one note in a pane of its own and returns the longest turn of the event loop in
        // milliseconds, or nothing when a check inside it failed.
        const auto played = [&](const NoteRecord &note) -> std::optional<qint64> {
            controller.addFile(note.id, 100);
            EditorPaneView pane(&state, nullptr, &controller);
            pane.resize(900, 640);
            pane.show();
            // Begins after the pane is shown, so building the pane is not counted.
            const TurnGaps gaps(0);
            const QUuid file = controller.fileForNoteID(note.id)->id;
            // Opening the file from a zero timer makes it a turn of the event loop, the thing
            // being measured; called directly, it would run outside the loop.
            QTimer::singleShot(0, &pane, [&] { controller.openFile(file, state); });
            // The QTRY and QCOMPARE macros leave with a plain return, which a lambda returning an
            // optional does not allow; this inner one returns nothing.
            [&] {
                QTRY_COMPARE(pane.presentation(), EditorPaneView::Presentation::teleprompter);
                TeleprompterScrollingTextView *scrolling = pane.teleprompterView()->scrollingView();
                QCOMPARE(scrolling->script().text, note.body);
                // Every character is in the script, and its lines fit the view.
                QTRY_VERIFY(scrolling->endPosition() > 0);
                const QTextBlock block = scrolling->document()->firstBlock();
                // Over a hundred lines in a single block show that the text was wrapped, and the
                // width check below that no line runs out of the view.
                QVERIFY(block.layout()->lineCount() > 100);
                QVERIFY(block.layout()->boundingRect().width() <= scrolling->viewport()->width());
            }();
            // A failed check leaves just the inner lambda, so the failure has to be picked up here
            // before a time is returned.
            if (QTest::currentTestFailed())
                return std::nullopt;
            qInfo("%s: longest turn of the event loop %lld ms", qPrintable(note.title), gaps.longest());
            // Leaves the mode before the pane goes out of scope, so the second run starts from an
            // inactive controller.
            controller.deactivate();
            return gaps.longest();
        };
        const std::optional<qint64> control = played(words);
        QVERIFY(control);
        const std::optional<qint64> noBreak = played(hex);
        QVERIFY(noBreak);
        // Measured against the control, the limit follows the machine's speed, with 200 ms on top
        // for small times: a control of 150 ms allows less than 500 ms.
        QVERIFY2(*noBreak < 2 * *control + 200, qPrintable(u"%1 against %2 ms"_qs.arg(*noBreak).arg(*control)));
    }

    // Laid out whole at once, a script reaching past the 8,388,607 pixels Qt
    // lays out without pages never came back; it plays to its end.
    void aScriptTallerThanTheLayoutLimitPlaysToItsEnd()
    {
        TeleprompterController controller;
        TeleprompterScrollingTextView view(&controller);
        view.resize(600, 400);
        view.show();
        // 150,000 short paragraphs; at about 56 pixels each they pass the limit.
        view.setScript(TeleprompterView::buildAttributedString(scriptNote(QStringLiteral("Go\n").repeated(150000))));
        const double end = view.endPosition();
        // Guards the test itself: with a smaller font or spacing the script could fall below the
        // limit and prove nothing.
        QVERIFY2(end > 8'388'607, qPrintable(QString::number(end)));
        controller.setPlaying(true);
        view.setPosition(end - 1);
        // One second would move 5 points, but just 1 is left, so the script stops on its end.
        view.tick(1.0);
        QCOMPARE(view.position(), end);
        QVERIFY(!controller.isPlaying());
    }

    void handScrollMovesThePlayingScript()
    {
        TeleprompterController controller;
        TeleprompterScrollingTextView view(&controller);
        view.resize(600, 400);
        view.show();
        view.setScript(TeleprompterView::buildAttributedString(scriptNote(longBody(60))));
        controller.setPlaying(true);
        view.tick(1.0);
        // Moves the bar as a hand would; the view has to take its value over as the position.
        view.verticalScrollBar()->setValue(800);
        QCOMPARE(view.position(), 800.0);
        view.tick(1.0);
        // 800 plus 5. Had the view kept its own count from the first tick, it would be back at 10.
        QCOMPARE(view.position(), 805.0);
        QVERIFY(controller.isPlaying());

    }

    void equalScriptKeepsTheLayoutAndANewColourKeepsThePosition()
    {
        TeleprompterController controller;
        const NoteRecord note = scriptNote(longBody(40));
        TeleprompterView view(&controller, note);
        view.resize(700, 500);
        view.show();
        TeleprompterScrollingTextView *scrolling = view.scrollingView();
        // The half point cannot be held by the integer scroll bar, so finding it again shows that
        // the position itself was kept.
        scrolling->setPosition(640.5);
        // The revision rises with each change to the document, so an equal number later means the
        // text was not set again.
        const int revision = scrolling->document()->revision();

        // Neither the same note nor a new speed may touch the document: laying it out anew costs
        // time and could move the script while it is being read.
        view.setNote(note);
        controller.setCurrentSpeedPercent(150);
        QCOMPARE(scrolling->document()->revision(), revision);
        QCOMPARE(scrolling->position(), 640.5);

        // No call to the view is needed: it picks up the preference as soon as it is stored.
        UserDefaults::standard().setDouble(redKey, 0.5);
        QVERIFY(qAbs(scrolling->script().color.redF() - 0.5f) < 0.001f);
        QCOMPARE(scrolling->document()->toPlainText(), note.body);
        QCOMPARE(scrolling->position(), 640.5);
        // Reads the colour from the first piece of text in the document, to show that it reached
        // the text and not just the script record.
        QCOMPARE(scrolling->document()->begin().begin().fragment().charFormat().foreground().color(),
                 scrolling->script().color);
    }

    void controlsFollowTheController()
    {
        TeleprompterController controller;
        TeleprompterView view(&controller, scriptNote(longBody(40)));
        view.resize(800, 500);
        view.show();
        QCOMPARE(view.playPauseButton()->toolTip(), QStringLiteral("Play (Space)"));
        QCOMPARE(view.playPauseButton()->accessibleName(), QStringLiteral("Play teleprompter"));
        view.playPauseButton()->click();
        QVERIFY(controller.isPlaying());
        QCOMPARE(view.playPauseButton()->toolTip(), QStringLiteral("Pause (Space)"));
        QCOMPARE(view.playPauseButton()->accessibleName(), QStringLiteral("Pause teleprompter"));

        // The slider snaps to steps of 5 and changes only the live speed.
        view.speedSlider()->setValue(173);
        // 173 goes to the nearest step of 5, which is 175, and the knob itself moves there as
        // well.
        QCOMPARE(controller.currentSpeedPercent(), 175);
        QCOMPARE(view.speedSlider()->value(), 175);
        QCOMPARE(view.speedLabel()->text(), QStringLiteral("175%"));
        view.speedSlider()->setValue(view.speedSlider()->minimum());
        QCOMPARE(view.speedLabel()->text(), QStringLiteral("50%"));
        // A stored speed outside the range shows as it is, the knob held at its end.
        controller.setCurrentSpeedPercent(20);
        QCOMPARE(view.speedLabel()->text(), QStringLiteral("20%"));
        QCOMPARE(view.speedSlider()->value(), 50);
        // Holding the knob at 50 must not come back as a change by the user, which would replace
        // the stored 20.
        QCOMPARE(controller.currentSpeedPercent(), 20);

        // Stop pauses and returns the script to its top, also when paused.
        view.scrollingView()->setPosition(300);
        view.stopButton()->click();
        QVERIFY(!controller.isPlaying());
        QCOMPARE(view.scrollingView()->position(), 0.0);
        view.scrollingView()->setPosition(300);
        // Stop has to work from a paused script too, where there is no change of the playing state
        // to react to.
        view.stopButton()->click();
        QCOMPARE(view.scrollingView()->position(), 0.0);

        // Every control can be named.
        for (QWidget *control : view.playbackControlsBar()->findChildren<QWidget *>()) {
            if (qobject_cast<QToolButton *>(control) || qobject_cast<QSlider *>(control))
                QVERIFY(!control->accessibleName().isEmpty());
        }
    }

    void theNewestScrollingViewTakesStop()
    {
        TeleprompterController controller;
        // Held by a pointer so that it can be destroyed while the newer view lives on.
        auto older = std::make_unique<TeleprompterScrollingTextView>(&controller);
        TeleprompterScrollingTextView newer(&controller);
        for (TeleprompterScrollingTextView *view : {older.get(), &newer}) {
            view->resize(600, 400);
            view->show();
            view->setScript(TeleprompterView::buildAttributedString(scriptNote(longBody(40))));
            view->setPosition(200);
        }
        // The registry keeps one current view, and the newer one has taken that place; the older
        // one must not clear it when it goes.
        older.reset();
        QCOMPARE(TeleprompterScrollCoordinatorRegistry::shared().current.data(), &newer);
        // Stop reaches the view through this shared registry, not through a pointer to the view.
        TeleprompterScrollCoordinatorRegistry::shared().resetScrollToTop();
        QCOMPARE(newer.position(), 0.0);
    }

    // Up, Down and Space belong to the teleprompter while its window is
    // active, whatever has focus there, and to no one else's window.
    void liveKeysOnlyInTheActiveWindow()
    {
        TeleprompterController controller;
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *field = new QLineEdit(&host);
        layout->addWidget(field);
        auto *view = new TeleprompterView(&controller, scriptNote(longBody(10)), &host);
        layout->addWidget(view);
        host.resize(700, 500);
        host.show();
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        // Focus is put in a text field beside the script, the place where Space would normally be
        // typed.
        field->setFocus();

        QTest::keyClick(field, Qt::Key_Space);
        QVERIFY(controller.isPlaying());
        // The field stays empty: the teleprompter took the key instead of letting it through as
        // well.
        QCOMPARE(field->text(), QString());
        QTest::keyClick(field, Qt::Key_Up, Qt::ShiftModifier);
        // Shift makes no difference to the arrow keys; one press is one step of 5.
        QCOMPARE(controller.currentSpeedPercent(), 105);
        QTest::keyClick(field, Qt::Key_Down);
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(controller.currentSpeedPercent(), 95);
        controller.setCurrentSpeedPercent(300);
        QTest::keyClick(field, Qt::Key_Up);
        QCOMPARE(controller.currentSpeedPercent(), 300);
        controller.setCurrentSpeedPercent(20);
        QTest::keyClick(field, Qt::Key_Up);
        // 20 plus 5 would still be below the range, so the step lands on its lower end, 50.
        QCOMPARE(controller.currentSpeedPercent(), 50);
        // Stored speeds at the 64-bit limits step into the range without overflowing.
        controller.setCurrentSpeedPercent(std::numeric_limits<qint64>::max());
        QTest::keyClick(field, Qt::Key_Up);
        // Adding 5 to the largest 64-bit value would overflow; the result is held to 300.
        QCOMPARE(controller.currentSpeedPercent(), 300);
        controller.setCurrentSpeedPercent(std::numeric_limits<qint64>::min());
        QTest::keyClick(field, Qt::Key_Down);
        QCOMPARE(controller.currentSpeedPercent(), 50);
        // Puts a known speed in place before the second window, so a key wrongly taken from there
        // would show.
        controller.setCurrentSpeedPercent(50);

        QLineEdit other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTest::keyClick(&other, Qt::Key_Space);
        QTest::keyClick(&other, Qt::Key_Up);
        // In the other window Space is an ordinary character, and the playback started above goes
        // on untouched.
        QCOMPARE(other.text(), QStringLiteral(" "));
        QVERIFY(controller.isPlaying());
        QCOMPARE(controller.currentSpeedPercent(), 50);
    }

    // Paused in the editor pane, the script selects like read-only text: a
    // drag, a double-click for a word, Shift+arrows; Ctrl+C and Ctrl+A work
    // with the focus on it while Space still plays; assistive technologies
    // read the text and the selection through the text interface.
    void pausedScriptSelectsCopiesAndReads()
    {
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        NoteRecord speech = note(QStringLiteral("Speech"), inbox.id);
        speech.body = QStringLiteral("Good evening everyone.\nThank you for coming tonight.\n") + longBody(20);
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Talks"), NotebookSnapshot{{inbox}, {speech}, std::nullopt});
        AppState state;
        state.openProject(project.id, false);
        TeleprompterController controller;
        controller.loadLibrary(project.rootURL);
        controller.addFile(speech.id, 100);
        EditorPaneView pane(&state, nullptr, &controller);
        pane.resize(900, 640);
        pane.show();
        pane.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&pane));
        controller.openFile(controller.library().files.first().id, state);
        QVERIFY(pane.teleprompterView());
        TeleprompterScrollingTextView *view = pane.teleprompterView()->scrollingView();
        QWidget *viewport = view->viewport();
        // Character rectangles exist once the script has been laid out, so the drag waits for
        // them.
        QTRY_VERIFY(view->characterRect(0).isValid());

        // A drag from the first character to the end of "Good evening".
        const QPoint from = view->characterRect(0).center().toPoint() - QPoint(view->characterRect(0).width() / 2 - 1, 0);
        // Counting from 0, character 11 is the last letter of "Good evening", and the point lies
        // at its right edge, so the drag takes that letter in.
        const QPoint to = view->characterRect(11).center().toPoint() + QPoint(view->characterRect(11).width() / 2, 0);
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // A move halfway makes this a drag with steps in between, as a real mouse sends it.
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QVERIFY(view->hasFocus());
        QCOMPARE(view->selectedText(), QStringLiteral("Good evening"));
        // Emptied first, so that text left from earlier cannot pass for the copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Good evening"));

        // What it shows: the selection's highlight behind the words.
        const QImage shown = view->grab().toImage();
        renderToPng(view, QStringLiteral("teleprompter-selection"));
        // Character rectangles are in viewport coordinates while the picture is of the whole view,
        // so the viewport's offset is added.
        const QRect selected = view->characterRect(5).toAlignedRect().translated(viewport->pos());
        int highlighted = 0;
        const QColor highlight = view->palette().color(QPalette::Highlight);
        for (int y = selected.top(); y <= selected.bottom(); ++y) {
            for (int x = selected.left(); x <= selected.right(); ++x)
                highlighted += QColor(shown.pixel(x, y)) == highlight ? 1 : 0;
        }
        // The letter and its smoothed edges cover part of the highlight, so a quarter of the
        // rectangle in the exact colour is enough.
        QVERIFY2(highlighted > selected.width() * selected.height() / 4, qPrintable(QString::number(highlighted)));

        // A double-click takes a word; Shift+Right and Shift+End extend it.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, view->characterRect(26).center().toPoint());
        // The first line has 22 characters and a line break, so the second starts at 23 and the
        // click on character 26 falls inside "Thank".
        QCOMPARE(view->selectedText(), QStringLiteral("Thank"));
        QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(view->selectedText(), QStringLiteral("Thank "));
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        // Shift+End stops before the line break, which is not part of the selection.
        QCOMPARE(view->selectedText(), QStringLiteral("Thank you for coming tonight."));

        // Space still plays and pauses, with the focus on the script.
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(controller.isPlaying());
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!controller.isPlaying());
        // Playing and pausing again leaves the selection as it was.
        QCOMPARE(view->selectedText(), QStringLiteral("Thank you for coming tonight."));

        // The accessible text interface: the whole script, the selection, a change made there.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Teleprompter script"));
        QVERIFY(accessible->state().readOnly);
        QAccessibleTextInterface *text = accessible->textInterface();
        QVERIFY(text);
        // A line break counts as one character here, so offsets in this interface are the same as
        // offsets in the note's body.
        QCOMPARE(text->characterCount(), int(speech.body.size()));
        QCOMPARE(text->text(0, text->characterCount()), speech.body);
        QCOMPARE(text->selectionCount(), 1);
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        // The end offset is exclusive: the selection runs from 23 to 52, which is 29 characters.
        QCOMPARE(speech.body.mid(start, end - start), QStringLiteral("Thank you for coming tonight."));
        // Again with an exclusive end: offsets 5 to 11 are the word "evening".
        text->setSelection(0, 5, 12);
        QCOMPARE(view->selectedText(), QStringLiteral("evening"));
        int wordStart = -1, wordEnd = -1;
        QCOMPARE(text->textAtOffset(7, QAccessible::WordBoundary, &wordStart, &wordEnd), QStringLiteral("evening"));
        // The interface expects screen coordinates, hence the mapping from the viewport.
        QCOMPARE(text->offsetAtPoint(viewport->mapToGlobal(view->characterRect(3).center().toPoint())), 3);

        // Select All and copy take the whole script.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        // Copying the whole script must give the body back with its line breaks unchanged.
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), speech.body);
    }

    // A 200-page script: Select All, copy and a drag that scrolls past the
    // bottom edge finish and leave the script as it was.
    void twoHundredPageScriptSelectsAndCopies()
    {
        TeleprompterController controller;
        TeleprompterScrollingTextView view(&controller);
        view.resize(900, 640);
        view.show();
        const NoteRecord script = scriptNote(longBody(6000));
        view.setScript(TeleprompterView::buildAttributedString(script));
        view.selectAll();
        view.copy();
        // Compares the sizes, which keeps a failure message short for a text this long.
        QCOMPARE(QGuiApplication::clipboard()->text().size(), script.body.size());
        const QPoint inside(450, 300);
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, inside);
        // 700 lies below the view's 640 points, so the selection has to pull the script along.
        QTest::mouseMove(view.viewport(), QPoint(450, 700));
        QVERIFY(view.position() > 0);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(450, 700));
        QVERIFY(!view.selectedText().isEmpty());
        // The selection must be a stretch of the original text, with nothing changed or dropped in
        // it.
        QVERIFY(script.body.contains(view.selectedText()));
    }

    void editorPaneShowsThePlayingNote()
    {
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        NoteRecord speech = note(QStringLiteral("Speech"), inbox.id);
        speech.body = longBody(30);
        const NoteRecord other = note(QStringLiteral("Other"), inbox.id);
        const QuillProjectRecord project =
            makeProject(QStringLiteral("Talks"), NotebookSnapshot{{inbox}, {speech, other}, std::nullopt});
        AppState state;
        state.openProject(project.id, false);
        // Starts with the other note selected, so opening the file also has to change the
        // selection.
        state.selectNote(other.id);
        TeleprompterController controller;
        controller.loadLibrary(project.rootURL);
        controller.addFile(speech.id, 100);

        EditorPaneView pane(&state, nullptr, &controller);
        pane.resize(900, 640);
        pane.show();
        QCOMPARE(pane.presentation(), EditorPaneView::Presentation::note);

        controller.openFile(controller.library().files.first().id, state);
        QCOMPARE(state.selectedNoteID(), std::optional<QUuid>(speech.id));
        QCOMPARE(pane.presentation(), EditorPaneView::Presentation::teleprompter);
        QVERIFY(pane.teleprompterView());
        // The pane holds either the editor or the teleprompter, and the title and the status bar
        // are hidden while the script is shown.
        QVERIFY(!pane.editor());
        QVERIFY(pane.titleOnBlackCanvas()->isHidden());
        QVERIFY(pane.noteSurface()->statusBar()->isHidden());
        QCOMPARE(pane.teleprompterView()->scrollingView()->script().text, speech.body);
        pane.teleprompterView()->scrollingView()->setPosition(140.5);
        QVERIFY(!renderToPng(&pane, QStringLiteral("teleprompter-pane-paused")).isEmpty());

        // Another note selected: the editor again, with the mode still on.
        state.selectNote(other.id);
        // What the pane shows depends on both the mode and the selected note; the mode alone does
        // not keep the script on screen.
        QCOMPARE(pane.presentation(), EditorPaneView::Presentation::note);
        QVERIFY(!pane.teleprompterView());
        state.selectNote(speech.id);
        QCOMPARE(pane.presentation(), EditorPaneView::Presentation::teleprompter);
        // Leaving the mode stops the timer at once, before playing is cleared
        // and before the view goes.
        QPointer<TeleprompterScrollingTextView> scrolling = pane.teleprompterView()->scrollingView();
        controller.setPlaying(true);
        QVERIFY(scrolling->isTimerRunning());
        // Starts as true, so the test also fails when the signal never comes.
        bool timerRanWhenLeaving = true;
        // Runs in the middle of deactivate, where playing is still set. The view is watched by a
        // QPointer, so it is not touched should it be gone already.
        connect(&controller, &TeleprompterController::isActiveChanged, this, [&] {
            QVERIFY(controller.isPlaying());
            timerRanWhenLeaving = scrolling && scrolling->isTimerRunning();
        });
        controller.deactivate();
        QVERIFY(!timerRanWhenLeaving);
        QCOMPARE(pane.presentation(), EditorPaneView::Presentation::note);
        QVERIFY(pane.editor());
        QVERIFY(!pane.titleOnBlackCanvas()->isHidden());
    }

    // The main window loads the project's library when shown and after a
    // project switch, and performs the toolbar's two commands.
    void mainWindowLoadsTheLibraryAndHearsTheToolbar()
    {
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        const NoteRecord speech = note(QStringLiteral("Speech"), inbox.id);
        const QuillProjectRecord first =
            makeProject(QStringLiteral("First"), NotebookSnapshot{{inbox}, {speech}, std::nullopt});
        const QuillProjectRecord second = makeProject(QStringLiteral("Second"));
        TeleprompterLibrary library;
        TeleprompterFile file;
        file.id = QUuid::createUuid();
        file.noteID = speech.id;
        file.speedPercent = 140;
        file.createdAt = file.lastOpenedAt = at(0);
        library.files = {file};
        // Saved before the window exists, so the library can reach the controller just by being
        // loaded.
        QVERIFY(TeleprompterLibraryStore::save(library, first.rootURL).ok());

        AppState appState;
        appState.openProject(first.id, false);
        QuillsteadProjectSearchModel projectSearch;
        SplitPaneLayoutModel layout;
        QuickSettingsController quickSettings;
        TeleprompterController controller;
        // Declared after the stores, so the window and its content are destroyed while these still
        // exist.
        QMainWindow window;
        // The main window takes ownership of its central widget, so it is not deleted here.
        window.setCentralWidget(new ContentView(
            MainWindowStores{&appState, &projectSearch, &layout, &quickSettings, {}, &controller}));
        window.resize(1200, 760);
        window.show();
        // The library may arrive after show has returned, so the check waits for it.
        QTRY_COMPARE(controller.library(), library);

        // Kept for the whole exchange, to show at the end that neither the commands nor the switch
        // asked the user anything.
        RecordingUserInteraction prompts;
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(AppCommandEvents::toggleTeleprompter);
        QTRY_VERIFY(controller.isActive());
        // The toggle opened the library's one file: its stored speed of 140 is the live one now
        // and its note is selected.
        QCOMPARE(controller.currentSpeedPercent(), 140);
        QCOMPARE(appState.selectedNoteID(), std::optional<QUuid>(speech.id));
        center.post(AppCommandEvents::toggleTeleprompter);
        QTRY_VERIFY(!controller.isActive());
        // The file's id travels as text in the user info, in the same form that JsonCodec writes.
        center.post(AppCommandEvents::openTeleprompterFile, nullptr,
                    {{AppCommandEvents::UserInfoKey::teleprompterFileID, JsonCodec::uuidString(file.id)}});
        QVERIFY(controller.isActive());
        // Set to playing so that the project switch has to end a running script.
        controller.setPlaying(true);

        // The switch ends the mode and loads the second project's library, which is empty, with no
        // waiting in between.
        appState.openProject(second.id, false);
        QVERIFY(!controller.isActive());
        QVERIFY(controller.library().files.isEmpty());
        QVERIFY(prompts.confirmations.isEmpty());
    }

    void emptyScriptRender()
    {
        TeleprompterController controller;
        // Over the dark desk the editor pane lays behind it.
        QWidget desk;
        desk.setAutoFillBackground(true);
        QPalette dark = desk.palette();
        dark.setColor(QPalette::Window, QColor(38, 38, 42));
        desk.setPalette(dark);
        auto *layout = new QVBoxLayout(&desk);
        // Without margins the script covers the whole desk, so the picture shows the one through
        // the other.
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new TeleprompterView(&controller, scriptNote(QString()), &desk);
        // Child widgets inherit the palette of their parent; this gives the view the application's
        // own, so that the dark colour stays with the desk.
        view->setPalette(QApplication::palette());
        layout->addWidget(view);
        desk.resize(800, 500);
        desk.show();
        // An empty note still has a script, the placeholder text, so the view is not blank.
        QCOMPARE(view->scrollingView()->script().text, TeleprompterView::emptyScriptText);
        QCOMPARE(view->scrollingView()->position(), 0.0);
        QVERIFY(!renderToPng(&desk, QStringLiteral("teleprompter-empty-script")).isEmpty());
    }
};

// Goes with the .moc include below it, which the Q_OBJECT class needs because it is declared in
// this source file.
QUILLSTEAD_TEST_MAIN(TeleprompterViewTest)
#include "tst_TeleprompterView.moc"

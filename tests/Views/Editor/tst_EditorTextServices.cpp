#include "support/SpellingFixture.h"
#include "support/TestEnvironment.h"
#include "State/AppStateTestSupport.h"

#include "Platform/UserDefaults.h"
#include "State/Spelling/SpellChecker.h"
#include "State/Workspace/AppState.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/TextServices/ContinuousSpellChecking.h"
#include "Views/Editor/TextView/DragAutoScroll.h"
#include "Views/Editor/TextView/TextServices/NearbyWordCounts.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/TextView/TextServices/WordCompletion.h"
#include "Views/Window/RogueEditor/RogueEditorWindowView.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextBlock>

#include <functional>

using namespace AppStateTest;

namespace {

// Where a piece of the text is drawn, in the view's viewport.
QRect viewportRect(QuillsteadTextView *view, int start, int length)
{
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(view)->textInterface();
    QRect box = text->characterRect(start);
    for (int i = start + 1; i < start + length; ++i)
        box = box.united(text->characterRect(i));
    return QRect(view->viewport()->mapFromGlobal(box.topLeft()), box.size());
}

QString attributesAt(QuillsteadTextView *view, int offset)
{
    int start = 0;
    int end = 0;
    return QAccessible::queryAccessibleInterface(view)->textInterface()->attributes(offset, &start, &end);
}

// Pixels in the band just under the text that are clearly red.
int redPixelsUnder(QuillsteadTextView *view, const QRect &text)
{
    const QImage image = view->viewport()->grab().toImage();
    int red = 0;
    for (int y = text.bottom() - 3; y <= text.bottom() + 4; ++y) {
        for (int x = text.left(); x <= text.right(); ++x) {
            if (!image.rect().contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 120 && c.blue() < 120;
        }
    }
    return red;
}

// Shows every event `watched` receives to `seen`, while it lives.
class EventRecorder final : public QObject {
public:
    EventRecorder(QObject *watched, std::function<void(QEvent *)> seen)
        : m_seen(std::move(seen))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_seen(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_seen;
};

// The box of the clearly red pixels in the band under `text`, with room
// around it for a wave running too far.
QRect redBoxUnder(QuillsteadTextView *view, const QRect &text)
{
    const QImage image = view->viewport()->grab().toImage();
    QRect box;
    for (int y = text.center().y(); y <= text.bottom() + 4 * view->visualZoom(); ++y) {
        for (int x = text.left() - 12; x <= text.right() + 12; ++x) {
            const QColor c = image.rect().contains(x, y) ? image.pixelColor(x, y) : QColor(Qt::white);
            if (c.red() > 150 && c.green() < 120 && c.blue() < 120)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// How tall the ink of the text inside `area` of the viewport is: the rows
// holding a pixel much darker or lighter than the background, seen over white.
int inkHeight(QuillsteadTextView *view, const QRect &area)
{
    const QImage image = view->viewport()->grab().toImage();
    const auto gray = [&image](int x, int y) {
        const QRgb pixel = image.pixel(x, y);
        return (qGray(pixel) * qAlpha(pixel) + 255 * (255 - qAlpha(pixel))) / 255;
    };
    const QRect box = area.intersected(image.rect().adjusted(2, 0, 0, 0));
    const int background = gray(box.left() - 2, box.top());
    int top = -1;
    int bottom = -1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (std::abs(gray(x, y) - background) > 100) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

// The index of the first line whose bottom lies below `y`, and of the last
// line whose bottom lies at or above it, in the text's own units.
std::pair<int, int> linesAround(const QTextDocument *document, double y)
{
    int index = 0;
    int firstBelow = -1;
    int lastAbove = -1;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i, ++index) {
            const double bottom = layout->position().y() + layout->lineAt(i).rect().bottom();
            if (bottom <= y)
                lastAbove = index;
            else if (firstBelow < 0)
                firstBelow = index;
        }
    }
    return {firstBelow, lastAbove};
}

// The box of the pixels of exactly `colour` in `image`.
QRect colourBox(const QImage &image, const QColor &colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour.rgb() & 0xffffff))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Where each line of the text starts.
QList<int> lineStarts(const QTextDocument *document)
{
    QList<int> starts;
    for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts.append(block.position() + block.layout()->lineAt(i).textStart());
    }
    return starts;
}

} // namespace

// The text services of the note editors: spell checking, through the real
// editor pane and a floating window, over the fixture dictionary.
class EditorTextServicesTest : public QObject {
    Q_OBJECT
private:
    QuillProjectRecord m_project;
    NoteRecord m_note;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<EditorPaneView> m_pane;

    QuillsteadTextView *paneView() const { return m_pane->editor()->textView(); }

    void typeAtEnd(QuillsteadTextView *view, const QString &text)
    {
        view->window()->activateWindow();
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(view, text);
    }

    // A floating editor window in `window`, shown; its text view.
    QuillsteadTextView *openFloatingWindow(QMainWindow &window)
    {
        auto *floating = new RogueEditorWindowView(m_state.get(), QUuid::createUuid().toString(), &window);
        window.setCentralWidget(floating);
        window.resize(820, 600);
        window.show();
        return floating->editor()->textView();
    }

    // The pane at `zoom`, wide enough for the column, its note 300 short
    // lines, the caret at the top.
    QuillsteadTextView *paneWithLines(double zoom)
    {
        UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editor.displayZoom"), zoom);
        m_pane->resize(1300, 700);
        QuillsteadTextView *view = paneView();
        if (!QTest::qWaitFor([&] { return view->visualZoom() == zoom; }))
            return view;
        QStringList lines;
        for (int i = 1; i <= 300; ++i)
            lines.append(QStringLiteral("Line %1").arg(i));
        QTextCursor(view->document()).insertText(lines.join(QLatin1Char('\n')));
        typeAtEnd(view, QString());
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        return view;
    }

    // The caret's colour, set as a user sets it, that nothing else in the note has.
    static QColor markedCaretColour()
    {
        const QString prefix = QStringLiteral("settings.appearance.editor.cursor.");
        UserDefaults::standard().setBool(prefix + QStringLiteral("enabled"), true);
        UserDefaults::standard().setDouble(prefix + QStringLiteral("red"), 0);
        UserDefaults::standard().setDouble(prefix + QStringLiteral("green"), 0.8);
        UserDefaults::standard().setDouble(prefix + QStringLiteral("blue"), 0);
        return QColor(0, 204, 0);
    }

    // The lines are saved and the pane has taken the note back (which repaints it all).
    void waitForSavedLines(QuillsteadTextView *view, const QColor &caret)
    {
        QTRY_VERIFY(loadNotebook(m_project).notes.value(0).body.endsWith(QStringLiteral("Line 300")));
        QTRY_COMPARE(view->caretColor(), caret);
        QApplication::processEvents();
    }

    // A test's rows: one per zoom, named by it.
    static void zoomRows(std::initializer_list<double> zooms)
    {
        QTest::addColumn<double>("zoom");
        for (const double zoom : zooms)
            QTest::newRow(qPrintable(QString::number(zoom))) << zoom;
    }

    static bool isMarked(QuillsteadTextView *view, const QString &word)
    {
        const int at = view->toPlainText().indexOf(word);
        return at >= 0 && view->spellChecking()->misspellingAt(at + 1).has_value()
            && attributesAt(view, at + 1) == QStringLiteral("invalid:spelling;");
    }

private slots:
    void initTestCase()
    {
        useFixtureSpellingDictionary();
    }

    void init()
    {
        resetWorkspace();
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), QStringLiteral("Rich Text"));
        const FolderRecord inbox = folder(QStringLiteral("Inbox"));
        m_note = note(QStringLiteral("Letter"), inbox.id);
        m_note.body.clear();
        m_project = makeProject(QStringLiteral("Spelling"), NotebookSnapshot{{inbox}, {m_note}, std::nullopt});
        m_state = std::make_unique<AppState>();
        m_state->openProject(m_project.id, false);
        m_state->selectNote(m_note.id);
        m_pane = std::make_unique<EditorPaneView>(m_state.get());
        m_pane->resize(1000, 700);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }

    void cleanup()
    {
        m_pane.reset();
        m_state.reset();
    }

    void misspeltWordIsUnderlinedAndAnnounced()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("Hello wrld "));
        QTRY_VERIFY(isMarked(view, QStringLiteral("wrld")));
        QVERIFY(!isMarked(view, QStringLiteral("Hello")));
        QCOMPARE(attributesAt(view, 1), QString());

        // The wave is drawn under the misspelt word only.
        const QRect hello = viewportRect(view, 0, 5);
        const QRect wrld = viewportRect(view, 6, 4);
        QVERIFY(wrld.left() > hello.right());
        QTRY_VERIFY(redPixelsUnder(view, wrld) > 4);
        QCOMPARE(redPixelsUnder(view, hello), 0);
        renderToPng(view, QStringLiteral("spelling-underline"));

        // The word being typed is not marked until the caret leaves it.
        QTest::keyClicks(view, QStringLiteral("tset"));
        QTest::qWait(50);
        QVERIFY(!isMarked(view, QStringLiteral("tset")));
        QTest::keyClick(view, Qt::Key_Space);
        QTRY_VERIFY(isMarked(view, QStringLiteral("tset")));
    }

    // The wave runs under the whole misspelt word and no further, as deep as
    // the text is magnified.
    void waveSpansTheWordAtEveryZoom()
    {
        QuillsteadTextView *view = paneWithLines(1.0);
        QTextCursor(view->document()).insertText(QStringLiteral("Hello wrld and more\n"));
        QTRY_VERIFY(isMarked(view, QStringLiteral("wrld")));
        QList<QRect> boxes;
        for (const double zoom : {1.0, 2.0}) {
            UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editor.displayZoom"), zoom);
            QTRY_COMPARE(view->visualZoom(), zoom);
            view->verticalScrollBar()->setValue(0);
            QApplication::processEvents();
            const QRect word = viewportRect(view, 6, 4);
            const QRect red = redBoxUnder(view, word);
            const int slack = int(2 * zoom);
            QVERIFY2(std::abs(red.left() - word.left()) <= slack && std::abs(red.right() - word.right()) <= slack,
                     qPrintable(QStringLiteral("zoom %1: word %2-%3, wave %4-%5")
                                    .arg(zoom).arg(word.left()).arg(word.right()).arg(red.left()).arg(red.right())));
            QVERIFY(red.top() > word.center().y());
            boxes.append(red);
        }
        renderToPng(view, QStringLiteral("spelling-wave-2x"));
        QVERIFY2(boxes[1].height() >= 1.6 * boxes[0].height(),
                 qPrintable(QStringLiteral("%1 then %2 rows").arg(boxes[0].height()).arg(boxes[1].height())));
    }

    void suggestionReplacesTheWordAsOneUndoStep()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("Hello wrld "));
        QTRY_VERIFY(isMarked(view, QStringLiteral("wrld")));
        const QPoint onWord = viewportRect(view, 7, 1).center();
        std::unique_ptr<QMenu> menu(view->createContextMenu(onWord, false));
        const QList<QAction *> actions = menu->actions();
        QVERIFY(actions.size() > 3);
        QCOMPARE(actions.at(0)->text(), QStringLiteral("world"));
        QStringList titles;
        for (QAction *action : actions)
            titles.append(action->text());
        const qsizetype ignore = titles.indexOf(QStringLiteral("Ignore Spelling"));
        QVERIFY(ignore >= 1 && ignore <= 5);
        QCOMPARE(titles.at(ignore + 1), QStringLiteral("Learn Spelling"));
        QVERIFY(actions.at(ignore + 2)->isSeparator());

        actions.at(0)->trigger();
        QCOMPARE(view->toPlainText(), QStringLiteral("Hello world "));
        QTRY_VERIFY(view->spellChecking()->misspellings(view->document()->firstBlock()).isEmpty());
        view->undo();
        QCOMPARE(view->toPlainText(), QStringLiteral("Hello wrld "));
        view->redo();
        QCOMPARE(view->toPlainText(), QStringLiteral("Hello world "));
    }

    void ignoreSpellingAppliesToThisTextOnly()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("Zorp and zorp "));
        QTRY_VERIFY(isMarked(view, QStringLiteral("Zorp")));
        std::unique_ptr<QMenu> menu(view->createContextMenu(viewportRect(view, 1, 1).center(), false));
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Ignore Spelling"))
                action->trigger();
        }
        QVERIFY(!isMarked(view, QStringLiteral("Zorp")));
        QVERIFY(isMarked(view, QStringLiteral("zorp")));
        QVERIFY(!SpellChecker::shared().hasLearned(QStringLiteral("Zorp")));
    }

    // A learned word stops being marked in every editor, floating windows too,
    // and is kept in the learned words file, made in a fresh home, so the
    // next launch knows it too.
    void learnSpellingClearsEveryEditor()
    {
        QVERIFY(QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).removeRecursively());
        QMainWindow window;
        QuillsteadTextView *other = openFloatingWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        typeAtEnd(other, QStringLiteral("Blorptastic note "));
        QTRY_VERIFY(isMarked(other, QStringLiteral("Blorptastic")));

        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("Blorptastic text "));
        QTRY_VERIFY(isMarked(view, QStringLiteral("Blorptastic")));
        std::unique_ptr<QMenu> menu(view->createContextMenu(viewportRect(view, 2, 1).center(), false));
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Learn Spelling"))
                action->trigger();
        }
        QVERIFY(!isMarked(view, QStringLiteral("Blorptastic")));
        QVERIFY(!isMarked(other, QStringLiteral("Blorptastic")));
        QFile learned(SpellChecker::defaultLearnedWordsPath());
        QVERIFY(learned.open(QIODevice::ReadOnly));
        QVERIFY(learned.readAll().split('\n').contains("Blorptastic"));
        const SpellChecker relaunched(SpellChecker::defaultLearnedWordsPath());
        QVERIFY(relaunched.hasLearned(QStringLiteral("Blorptastic")));
    }

    // The marks are drawn beside the text: the saved note holds none of them.
    void savedNoteHoldsNoSpellingMarks()
    {
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 0.3);
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("Hello wrld "));
        QTRY_VERIFY(isMarked(view, QStringLiteral("wrld")));
        QTRY_VERIFY(loadNotebook(m_project).notes.value(0).body == QStringLiteral("Hello wrld "));
        const NoteRecord stored = loadNotebook(m_project).notes.value(0);
        QVERIFY(stored.bodyRTF);
        QVERIFY(!stored.bodyRTF->contains("ulwave"));
        QVERIFY(!stored.bodyRTF->contains("\\red225"));
        for (auto it = view->document()->firstBlock().begin(); !it.atEnd(); ++it)
            QCOMPARE(it.fragment().charFormat().underlineStyle(), QTextCharFormat::NoUnderline);
    }

    void completionsOfAPrefix_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("offered");
        // The note's words first, the most used first; then the dictionary's.
        QTest::newRow("note and dictionary") << "comp" << QStringList{"completion", "compose", "complete"};
        QTest::newRow("capital kept") << "Wri" << QStringList{"Writer", "Write", "Writing", "Written"};
        QTest::newRow("too short") << "co" << QStringList{};
        QTest::newRow("nothing begins so") << "qqq" << QStringList{};
    }
    void completionsOfAPrefix()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, offered);
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("completion compose completion writer. "));
        QVERIFY(view->wordCompletion());
        QVERIFY(!view->wordCompletion()->isOffering());
        QTest::keyClicks(view, typed);
        QCOMPARE(view->wordCompletion()->offered(), offered);
        if (offered.isEmpty())
            return;
        // The list is at the caret and screen readers find it by its name.
        auto *list = view->viewport()->findChild<QListWidget *>();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->accessibleName(), QStringLiteral("Completions"));
        QVERIFY(std::abs(list->geometry().top() - view->viewportCursorRect().bottom()) < 8);
        // Under the word's first letter, unless that would take it past the right edge.
        const QRect wordStart = viewportRect(view, view->toPlainText().size() - typed.size(), 1);
        QVERIFY(std::abs(list->x() - wordStart.left()) <= 2
                || list->geometry().right() >= view->viewport()->rect().right() - 1);
        // A space puts it away.
        QTest::keyClick(view, Qt::Key_Space);
        QVERIFY(!view->wordCompletion()->isOffering());
    }

    // A key that leaves the list's words as they were does not move the list.
    void typingOnKeepsTheListStill()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("completion compose completion writer. com"));
        const QStringList offered = view->wordCompletion()->offered();
        QVERIFY(!offered.isEmpty());
        auto *list = view->viewport()->findChild<QListWidget *>();
        const QRect placed = list->geometry();
        int textPaints = 0;
        EventRecorder textRecorder(view->viewport(), [&](QEvent *event) { textPaints += event->type() == QEvent::Paint; });
        QTest::keyClick(view, Qt::Key_P);
        QTRY_VERIFY(textPaints > 0);
        QCOMPARE(view->wordCompletion()->offered(), offered);
        QCOMPARE(list->geometry(), placed);
    }

    void acceptingACompletionIsOneUndoStep()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("completion and comp"));
        QVERIFY(view->wordCompletion()->isOffering());
        QTest::keyClick(view, Qt::Key_Tab);
        QCOMPARE(view->toPlainText(), QStringLiteral("completion and completion"));
        QVERIFY(!view->wordCompletion()->isOffering());
        view->undo();
        QCOMPARE(view->toPlainText(), QStringLiteral("completion and comp"));
        // Return takes one chosen with Down, and then starts no paragraph.
        QTest::keyClicks(view, QStringLiteral("o"));
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->toPlainText(), QStringLiteral("completion and compose"));
        // Escape puts the list away and leaves the text.
        QTest::keyClicks(view, QStringLiteral(" com"));
        QVERIFY(view->wordCompletion()->isOffering());
        QTest::keyClick(view, Qt::Key_Escape);
        QVERIFY(!view->wordCompletion()->isOffering());
        QCOMPARE(view->toPlainText(), QStringLiteral("completion and compose com"));
        // Return with nothing chosen is a line break: a whole word typed stays as typed.
        QTest::keyClicks(view, QStringLiteral("p"));
        QVERIFY(view->wordCompletion()->isOffering());
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(view->toPlainText(), QStringLiteral("completion and compose comp\n"));
    }

    // Words typed or removed in other paragraphs are offered, or no longer, at the next key.
    void completionsFollowEditsInOtherParagraphs()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("compqux"));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClicks(view, QStringLiteral("comp"));
        QCOMPARE(view->wordCompletion()->offered().value(0), QStringLiteral("compqux"));
        QTest::keyClick(view, Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClicks(view, QStringLiteral("compzed compzed "));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClicks(view, QStringLiteral("p"));
        QCOMPARE(view->wordCompletion()->offered().mid(0, 2), (QStringList{"compzed", "compqux"}));
        QTest::keyClick(view, Qt::Key_Escape);
        QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(view, Qt::Key_Delete);
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Backspace);
        QTest::keyClicks(view, QStringLiteral("p"));
        QVERIFY(!view->wordCompletion()->offered().contains(QStringLiteral("compzed")));
        QVERIFY(!view->wordCompletion()->offered().contains(QStringLiteral("compqux")));
    }

    // The counts kept between keys agree with counting afresh after every
    // kind of edit: typing, paragraphs split and joined, ranges across
    // paragraphs removed, same-length replacements, undo and redo.
    void keptWordCountsMatchFreshCounts()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        const QStringList vocabulary{"comet", "Comet", "compose", "compass", "coma", "combine", "other"};
        QRandomGenerator random(74);
        const auto word = [&] { return vocabulary.at(random.bounded(int(vocabulary.size()))); };
        for (int paragraph = 0; paragraph < 40; ++paragraph) {
            if (paragraph > 0)
                cursor.insertBlock();
            for (int i = 0; i < 6; ++i)
                cursor.insertText(word() + QLatin1Char(' '));
        }
        NearbyWordCounts kept(&document, nullptr);
        const auto agree = [&](const char *step) {
            for (int probe = 0; probe < 4; ++probe) {
                const int position = random.bounded(document.characterCount());
                const int reach = 50 + random.bounded(400);
                for (const QString &prefix : {QStringLiteral("com"), QStringLiteral("COMP"), QStringLiteral("comet")}) {
                    NearbyWordCounts fresh(&document, nullptr);
                    if (kept.completionsOf(prefix, position, reach) != fresh.completionsOf(prefix, position, reach))
                        return QByteArray("differs after ") + step;
                }
            }
            return QByteArray();
        };
        QCOMPARE(kept.completionsOf(QStringLiteral("comp"), 0, 1 << 20).value(QStringLiteral("compose")),
                 document.toPlainText().count(QStringLiteral("compose ")));
        for (int edit = 0; edit < 300; ++edit) {
            QTextCursor at(&document);
            at.setPosition(random.bounded(document.characterCount()));
            const char *step = "";
            switch (random.bounded(6)) {
            case 0:
                at.insertText(word() + QLatin1Char(' '));
                step = "typing";
                break;
            case 1:
                at.insertBlock();
                step = "a paragraph split";
                break;
            case 2:
                at.setPosition(std::min(at.position() + random.bounded(120), document.characterCount() - 1),
                               QTextCursor::KeepAnchor);
                at.removeSelectedText();
                step = "a removal";
                break;
            case 3:
                at.setPosition(std::min(at.position() + 1, document.characterCount() - 1), QTextCursor::KeepAnchor);
                at.insertText(QStringLiteral("m"));
                step = "a same-length replacement";
                break;
            case 4:
                document.undo();
                step = "undo";
                break;
            default:
                document.redo();
                step = "redo";
                break;
            }
            const QByteArray failure = agree(step);
            QVERIFY2(failure.isEmpty(), failure.constData());
        }
    }

    void noCompletionsWhileComposingOrSwitchedOff()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("completion and "));
        QInputMethodEvent composing(QStringLiteral("comp"), {});
        QApplication::sendEvent(view, &composing);
        QVERIFY(!view->wordCompletion()->isOffering());
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("comp"));
        QApplication::sendEvent(view, &committed);
        QVERIFY(!view->wordCompletion()->isOffering());

        UserDefaults::standard().setBool(QStringLiteral("settings.editor.wordCompletionEnabled"), false);
        QTRY_VERIFY(!paneView()->wordCompletion());
        QTest::keyClicks(paneView(), QStringLiteral(" comp"));
        QVERIFY(!paneView()->viewport()->findChild<QListWidget *>());
    }

    // Each row types its text at the end of a fresh note; `linked` is the
    // text that became a link and `href` where it leads.
    void addressesBecomeLinks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("linked");
        QTest::addColumn<QString>("href");
        QTest::newRow("trailing dot stays out") << "Rich Text" << "see https://x.org. " << "https://x.org" << "https://x.org";
        QTest::newRow("www") << "Rich Text" << "www.x.org " << "www.x.org" << "https://www.x.org";
        QTest::newRow("e-mail") << "Rich Text" << "write a@b.c\n" << "a@b.c" << "mailto:a@b.c";
        QTest::newRow("closing bracket") << "Rich Text" << "(http://x.org/a?b=1)" << "http://x.org/a?b=1" << "http://x.org/a?b=1";
        QTest::newRow("not an address") << "Rich Text" << "end.Next x.org " << "" << "";
        QTest::newRow("Markdown") << "Markdown" << "see https://x.org " << "" << "";
        QTest::newRow("plain text") << "Plain Text" << "see www.x.org " << "" << "";
    }
    void addressesBecomeLinks()
    {
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(QString, linked);
        QFETCH(QString, href);
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), mode);
        QTRY_COMPARE(paneView()->editorMode(), mode);
        QuillsteadTextView *view = paneView();
        // A line break is typed as the Return key.
        const bool endsLine = typed.endsWith(QLatin1Char('\n'));
        typeAtEnd(view, endsLine ? typed.chopped(1) : typed);
        if (endsLine)
            QTest::keyClick(view, Qt::Key_Return);
        QString anchored;
        QString target;
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().charFormat().isAnchor()) {
                    anchored += it.fragment().text();
                    target = it.fragment().charFormat().anchorHref();
                }
            }
        }
        QCOMPARE(anchored, linked);
        QCOMPARE(target, href);
        if (linked.isEmpty())
            return;
        // The link came with the key that ended it: one undo takes both back.
        view->undo();
        // (A typed closing bracket steps over the one paired with the opening.)
        QVERIFY(view->toPlainText().startsWith(typed.chopped(1)));
        for (auto it = view->document()->firstBlock().begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isAnchor());
    }

    void existingLinksAndPastesAreLeftAlone()
    {
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("https://y.org"));
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(QStringLiteral("https://elsewhere.org"));
        all.mergeCharFormat(link);
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(view->document()->firstBlock().begin().fragment().charFormat().anchorHref(),
                 QStringLiteral("https://elsewhere.org"));

        view->selectAll();
        auto *mime = new QMimeData;
        mime->setText(QStringLiteral("pasted https://x.org here "));
        QApplication::clipboard()->setMimeData(mime);
        view->paste();
        for (auto it = view->document()->firstBlock().begin(); !it.atEnd(); ++it)
            QVERIFY(!it.fragment().charFormat().isAnchor());
    }

    // Only an anchor with a target is a link: a named anchor (pasted web
    // pages carry them) or a target without the anchor mark is checked for
    // spelling and takes an address typed in it as a link, as it is neither
    // shown nor opened as one.
    void onlyAnAnchorWithATargetIsALink_data()
    {
        QTest::addColumn<bool>("anchor");
        QTest::addColumn<QString>("href");
        QTest::newRow("named anchor") << true << QString();
        QTest::newRow("target without the anchor mark") << false << QStringLiteral("https://e.org");
    }
    void onlyAnAnchorWithATargetIsALink()
    {
        QFETCH(bool, anchor);
        QFETCH(QString, href);
        QuillsteadTextView *view = paneView();
        typeAtEnd(view, QStringLiteral("Hello wrld www.x.org"));
        QTextCursor all(view->document());
        all.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setAnchor(anchor);
        format.setAnchorNames({QStringLiteral("top")});
        if (!href.isEmpty())
            format.setAnchorHref(href);
        all.mergeCharFormat(format);
        QTest::keyClick(view, Qt::Key_Space);

        QTRY_VERIFY(isMarked(view, QStringLiteral("wrld")));
        QTextCursor address(view->document());
        address.setPosition(view->toPlainText().indexOf(QStringLiteral("www")) + 1);
        QVERIFY(address.charFormat().isAnchor());
        QCOMPARE(address.charFormat().anchorHref(), QStringLiteral("https://www.x.org"));
    }

    // The display zoom magnifies the text: the lines break where they did at
    // 1, glyphs are twice as tall, a click lands on the character under it,
    // and nothing of the zoom reaches the note.
    void zoomMagnifiesWithoutRewrapping()
    {
        const QString zoomKey = QStringLiteral("settings.appearance.editor.displayZoom");
        UserDefaults::standard().setDouble(zoomKey, 1.0);
        // Wide enough for the column at 2, which a narrower pane would zoom less.
        m_pane->resize(1300, 700);
        QuillsteadTextView *view = paneView();
        QTRY_COMPARE(view->visualZoom(), 1.0);
        QTextCursor cursor(view->document());
        cursor.insertText(QStringLiteral("Magnified text keeps its lines: every word of this paragraph stays on "
                                         "the line it had before the zoom changed, however long it runs on.\n"
                                         "An indented paragraph wraps inside its own margins at every zoom, "
                                         "since its indents are magnified with the text around them."));
        QTextBlockFormat indented;
        indented.setLeftMargin(36);
        indented.setRightMargin(48);
        indented.setTextIndent(18);
        cursor.mergeBlockFormat(indented);
        QApplication::processEvents();
        const QList<int> atOne = lineStarts(view->document());
        QVERIFY(atOne.size() > 4);
        const QString stored = view->document()->toHtml();
        const QRect wordAtOne = viewportRect(view, 0, 9);
        const int inkAtOne = inkHeight(view, wordAtOne);
        QVERIFY(inkAtOne > 4);

        UserDefaults::standard().setDouble(zoomKey, 2.0);
        QTRY_COMPARE(view->visualZoom(), 2.0);
        view->verticalScrollBar()->setValue(0);
        QApplication::processEvents();
        QCOMPARE(lineStarts(view->document()), atOne);
        QCOMPARE(view->document()->toHtml(), stored);
        const QRect wordAtTwo = viewportRect(view, 0, 9);
        QVERIFY2(std::abs(wordAtTwo.width() - 2 * wordAtOne.width()) <= 2,
                 qPrintable(QStringLiteral("%1 then %2").arg(wordAtOne.width()).arg(wordAtTwo.width())));
        const int inkAtTwo = inkHeight(view, wordAtTwo);
        QVERIFY2(inkAtTwo >= 1.8 * inkAtOne && inkAtTwo <= 2.2 * inkAtOne,
                 qPrintable(QStringLiteral("%1 then %2").arg(inkAtOne).arg(inkAtTwo)));
        renderToPng(view, QStringLiteral("zoom-2x"));

        // A click on the left of a character of the indented paragraph's second
        // line puts the caret before it.
        const int secondBlock = view->document()->firstBlock().next().position();
        const int target = *std::find_if(atOne.begin(), atOne.end(), [&](int start) { return start > secondBlock; }) + 3;
        const QRect box = viewportRect(view, target, 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(box.left() + 2, box.center().y()));
        QCOMPARE(view->textCursor().position(), target);
        // The caret is drawn there, magnified.
        QVERIFY(view->viewportCursorRect().intersects(box.adjusted(-2, 0, 2, 0)));
        QVERIFY(view->viewportCursorRect().height() >= box.height() - 2);
    }

    // A note typed and saved at zoom 2 is stored byte for byte as the same
    // typing saved at zoom 1: nothing of the zoom reaches the note.
    void noteTypedAtTwoIsStoredAsAtOne()
    {
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 0.3);
        const QString zoomKey = QStringLiteral("settings.appearance.editor.displayZoom");
        const QString typed = QStringLiteral("Hello wrld, see https://x.org. Next line\rSecond line");
        const QString body = QString(typed).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        m_pane->resize(1300, 700);
        QuillsteadTextView *view = paneView();
        UserDefaults::standard().setDouble(zoomKey, 1.0);
        QTRY_COMPARE(view->visualZoom(), 1.0);
        typeAtEnd(view, typed);
        QTRY_COMPARE(loadNotebook(m_project).notes.value(0).body, body);
        const std::optional<QByteArray> atOne = loadNotebook(m_project).notes.value(0).bodyRTF;
        QVERIFY(atOne && atOne->contains("HYPERLINK"));

        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Delete);
        QTRY_VERIFY(loadNotebook(m_project).notes.value(0).body.isEmpty());
        UserDefaults::standard().setDouble(zoomKey, 2.0);
        QTRY_COMPARE(view->visualZoom(), 2.0);
        typeAtEnd(view, typed);
        QTRY_COMPARE(loadNotebook(m_project).notes.value(0).body, body);
        QCOMPARE(loadNotebook(m_project).notes.value(0).bodyRTF, atOne);
    }

    void inputMethodPlacesItsWindowAtTheCaret_data() { zoomRows({1, 2}); }

    // The input method places its candidate window by the caret's rectangle
    // the view answers, which Qt counts in the view's own coordinates: it lies
    // on the drawn caret, past the text inset, at any zoom.
    void inputMethodPlacesItsWindowAtTheCaret()
    {
        QFETCH(double, zoom);
        QuillsteadTextView *view = paneWithLines(zoom);
        QCOMPARE(view->visualZoom(), zoom);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_End);
        QTRY_VERIFY(view->viewport()->rect().contains(view->viewportCursorRect()));
        QVERIFY(view->viewport()->pos().y() > 20);
        const QRect caret = view->viewportCursorRect();
        const QRectF drawn(view->viewport()->mapTo(view, caret.topLeft()), caret.size());
        const QRectF placed = static_cast<QWidget *>(view)->inputMethodQuery(Qt::ImCursorRectangle).toRectF();
        QVERIFY2(std::abs(placed.left() - drawn.left()) <= 1.5 && std::abs(placed.top() - drawn.top()) <= 1.5
                     && std::abs(placed.height() - drawn.height()) <= 1.5,
                 qPrintable(QStringLiteral("placed at %1,%2 (%3 high); the caret is drawn at %4,%5 (%6 high)")
                                .arg(placed.left()).arg(placed.top()).arg(placed.height())
                                .arg(drawn.left()).arg(drawn.top()).arg(drawn.height())));
    }

    void pageKeysMoveByTheShownPage_data() { zoomRows({1, 1.5, 2}); }

    // Page Down shows next the line just under the last one fully shown, at
    // any zoom, and the caret stays where it was on screen; Page Up comes
    // back; Shift selects.
    void pageKeysMoveByTheShownPage()
    {
        QFETCH(double, zoom);
        QuillsteadTextView *view = paneWithLines(zoom);
        QCOMPARE(view->visualZoom(), zoom);
        const QRect viewport = view->viewport()->rect();
        QTRY_VERIFY(viewport.contains(view->viewportCursorRect()));
        const double shown = view->viewport()->height() / zoom;
        QScrollBar *bar = view->verticalScrollBar();
        QTRY_COMPARE(bar->pageStep(), int(shown));
        const int top = bar->value();

        const int lastFullyShown = linesAround(view->document(), top + shown).second;
        const QRect caret = view->viewportCursorRect();
        QTest::keyClick(view, Qt::Key_PageDown);
        QTRY_VERIFY(viewport.contains(view->viewportCursorRect()));
        // The caret keeps its place on screen, as the text moves under it.
        QVERIFY(std::abs(view->viewportCursorRect().top() - caret.top()) < caret.height());
        QCOMPARE(linesAround(view->document(), bar->value()).first, lastFullyShown + 1);
        const int pageDown = view->textCursor().position();
        QVERIFY(pageDown > 0);

        QTest::keyClick(view, Qt::Key_PageUp);
        QTRY_COMPARE(bar->value(), top);
        QCOMPARE(view->textCursor().position(), 0);

        QTest::keyClick(view, Qt::Key_PageDown, Qt::ShiftModifier);
        QCOMPARE(view->textCursor().anchor(), 0);
        QCOMPARE(view->textCursor().position(), pageDown);
        QCOMPARE(linesAround(view->document(), bar->value()).first, lastFullyShown + 1);
    }

    void selectionDragKeepsScrollingPastTheEdge_data() { zoomRows({1, 2}); }

    // With the button held and the pointer resting below the text, the text
    // keeps scrolling and the selection grows with it; back inside or
    // released, it stops. Above the text it scrolls back up.
    void selectionDragKeepsScrollingPastTheEdge()
    {
        QFETCH(double, zoom);
        QuillsteadTextView *view = paneWithLines(zoom);
        QCOMPARE(view->visualZoom(), zoom);
        QScrollBar *bar = view->verticalScrollBar();
        QWidget *viewport = view->viewport();
        QTRY_VERIFY(viewport->rect().contains(view->viewportCursorRect()));
        const QPoint inside = view->viewportCursorRect().center() + QPoint(0, 40);
        const QPoint below(inside.x(), viewport->height() + 30);

        QTest::mousePress(viewport, Qt::LeftButton, {}, inside);
        const int anchor = view->textCursor().position();
        QTest::mouseMove(viewport, below);
        const int firstReach = view->textCursor().position();
        QVERIFY(firstReach > anchor);
        // No more moves: the pointer rests below the text.
        QTRY_VERIFY(bar->value() > 10 * bar->singleStep());
        QTRY_VERIFY(view->textCursor().position() > firstReach);
        QCOMPARE(view->textCursor().anchor(), anchor);
        // The selection ends at the bottom edge, on a line the viewport shows.
        const QRect end = view->viewportCursorRect();
        QVERIFY(end.top() < viewport->height() && end.bottom() > viewport->height() - 3 * end.height());

        QTest::mouseMove(viewport, inside);
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        QVERIFY(!scrolled.wait(5 * DragAutoScroll::intervalMilliseconds));

        QTest::mouseMove(viewport, QPoint(inside.x(), -30));
        QTRY_COMPARE(bar->value(), bar->minimum());
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(inside.x(), -30));
        scrolled.clear();
        QVERIFY(!scrolled.wait(5 * DragAutoScroll::intervalMilliseconds));
        QCOMPARE(view->textCursor().anchor(), anchor);
        QVERIFY(view->textCursor().position() < anchor);
    }

    // A press on the selection and a first move past the edge start a drag of
    // the text, not a selection drag: nothing goes on scrolling after it.
    void draggingTheSelectionOutDoesNotScrollOn()
    {
        QuillsteadTextView *view = paneWithLines(1.0);
        QScrollBar *bar = view->verticalScrollBar();
        QWidget *viewport = view->viewport();
        QTRY_VERIFY(viewport->rect().contains(view->viewportCursorRect()));
        const int line = view->document()->findBlockByNumber(5).position();
        QTextCursor word(view->document());
        word.setPosition(line);
        word.setPosition(line + 4, QTextCursor::KeepAnchor);
        view->setTextCursor(word);
        const QRect box = viewportRect(view, line + 1, 2);
        const int top = bar->value();
        QTest::mousePress(viewport, Qt::LeftButton, {}, box.center());
        QTest::mouseMove(viewport, QPoint(box.center().x(), viewport->height() + 30));
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        QVERIFY(!scrolled.wait(5 * DragAutoScroll::intervalMilliseconds));
        QCOMPARE(bar->value(), top);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(box.center().x(), viewport->height() + 30));
    }

    void dragAndDropScrollsNearTheEdge_data() { zoomRows({0.75, 1, 2}); }

    // Text dragged over the note scrolls it while the pointer rests in a band
    // along the top or bottom edge of the pane, as wide on screen at any zoom;
    // the drop lands where the pointer is on the scrolled text, as one undo
    // step. Events come as Qt delivers a drag: enter, moves, drop.
    void dragAndDropScrollsNearTheEdge()
    {
        QFETCH(double, zoom);
        QuillsteadTextView *view = paneWithLines(zoom);
        QCOMPARE(view->visualZoom(), zoom);
        QScrollBar *bar = view->verticalScrollBar();
        QWidget *viewport = view->viewport();
        QTRY_VERIFY(viewport->rect().contains(view->viewportCursorRect()));
        const QString original = view->toPlainText();
        QMimeData dragged;
        dragged.setText(QStringLiteral("Dragged "));
        const auto deliverTo = [](QWidget *widget, auto &&event) {
            QApplication::sendEvent(widget, &event);
            return event.isAccepted();
        };
        const auto deliver = [&](auto &&event) { return deliverTo(viewport, event); };
        const auto moveTo = [&](QPoint at) {
            return deliver(QDragMoveEvent(at, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {}));
        };
        const int x = viewport->width() / 2;
        const int bottom = viewport->rect().bottom();
        QSignalSpy scrolled(bar, &QScrollBar::valueChanged);
        const auto restsStill = [&] {
            scrolled.clear();
            return !scrolled.wait(5 * DragAutoScroll::intervalMilliseconds);
        };

        deliver(QDragEnterEvent(QPoint(x, 200), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {}));
        QVERIFY(moveTo(QPoint(x, 200)));
        QVERIFY(restsStill());
        // Inside the band along the bottom edge: no more moves, and it scrolls on.
        QVERIFY(moveTo(QPoint(x, bottom - DragAutoScroll::dropEdgeBand / 2)));
        QTRY_VERIFY(bar->value() > 10 * bar->singleStep());
        // Just above the band it stops, at any zoom.
        QVERIFY(moveTo(QPoint(x, bottom - DragAutoScroll::dropEdgeBand - 10)));
        QVERIFY(restsStill());
        const int down = bar->value();
        QVERIFY(moveTo(QPoint(x, DragAutoScroll::dropEdgeBand / 2)));
        QTRY_VERIFY(bar->value() < down - 2 * bar->singleStep());
        QVERIFY(moveTo(QPoint(x, 200)));
        QVERIFY(restsStill());
        QVERIFY(bar->value() > bar->minimum());
        // The pane's margin below the viewport is past the edge: the drag goes
        // there (the viewport is left) and the note scrolls on.
        const int inset = view->height() - viewport->geometry().bottom();
        QVERIFY(inset > 20);
        QVERIFY(view->acceptDrops());
        const QPoint inMargin(viewport->geometry().center().x(), view->height() - inset / 2);
        deliver(QDragLeaveEvent());
        QVERIFY(deliverTo(view, QDragEnterEvent(inMargin, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {})));
        QVERIFY(deliverTo(view, QDragMoveEvent(inMargin, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {})));
        const int before = bar->value();
        QTRY_VERIFY(bar->value() > before + 5 * bar->singleStep());
        deliverTo(view, QDragLeaveEvent());
        QVERIFY(restsStill());
        deliver(QDragEnterEvent(QPoint(x, 200), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {}));

        // Dropped at the start of a line the scrolled view shows.
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(view)->textInterface();
        const int under = text->offsetAtPoint(viewport->mapToGlobal(QPoint(x, 200)));
        const int target = view->document()->findBlock(under).position();
        QVERIFY(target > 0);
        const QRect box = viewportRect(view, target, 1);
        QVERIFY(viewport->rect().contains(box));
        const QPoint drop(box.left() + 1, box.center().y());
        QVERIFY(moveTo(drop));
        QVERIFY(deliver(QDropEvent(drop, Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {})));
        QCOMPARE(view->toPlainText().mid(target, 8 + 5), QStringLiteral("Dragged Line "));
        QCOMPARE(view->toPlainText().mid(target - 1, 1), QStringLiteral("\n"));
        QVERIFY(restsStill());
        view->undo();
        QCOMPARE(view->toPlainText(), original);

        // A drag whose data goes with its source, with no leave or drop, stops.
        auto *gone = new QMimeData;
        gone->setText(QStringLiteral("Gone"));
        deliver(QDragEnterEvent(QPoint(x, 200), Qt::CopyAction, gone, Qt::LeftButton, {}));
        deliver(QDragMoveEvent(QPoint(x, bottom - 2), Qt::CopyAction, gone, Qt::LeftButton, {}));
        const int resting = bar->value();
        QTRY_VERIFY(bar->value() > resting);
        delete gone;
        // The step under way may still come.
        QTRY_VERIFY_WITH_TIMEOUT(restsStill(), 2000);
    }

    void dropPointIsMarkedWhileDragging_data() { zoomRows({1, 2}); }

    // While text is dragged over the note a caret marks where it would drop,
    // as tall as its line; it follows the pointer and the text scrolled under
    // it, repainting only where it was and is, and goes on leave, on drop and
    // when the drag's data goes away. A drag the note refuses shows none.
    void dropPointIsMarkedWhileDragging()
    {
        QFETCH(double, zoom);
        const QColor mark = markedCaretColour();
        QuillsteadTextView *view = paneWithLines(zoom);
        QCOMPARE(view->visualZoom(), zoom);
        QWidget *viewport = view->viewport();
        // The dragged word is selected: the view's own caret is not drawn.
        const int source = view->document()->findBlockByNumber(2).position();
        QTextCursor word(view->document());
        word.setPosition(source);
        word.setPosition(source + 4, QTextCursor::KeepAnchor);
        view->setTextCursor(word);
        waitForSavedLines(view, mark);
        QMimeData dragged;
        dragged.setText(QStringLiteral("Line"));
        const auto deliverTo = [](QWidget *widget, auto &&event) {
            QApplication::sendEvent(widget, &event);
            return event.isAccepted();
        };
        const auto deliver = [&](auto &&event) { return deliverTo(viewport, event); };
        const auto moveTo = [&](QPoint at, const QMimeData *data) {
            return deliver(QDragMoveEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {}));
        };
        const auto enterAt = [&](QPoint at, const QMimeData *data) {
            return deliver(QDragEnterEvent(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {}));
        };
        // The line box (on the viewport) of the character before which a drop lands.
        const auto charBox = [&](int line, int offset) {
            return viewportRect(view, view->document()->findBlockByNumber(line).position() + offset, 1);
        };
        const auto pointIn = [](const QRect &box) { return QPoint(box.left() + 1, box.center().y()); };
        const int caretWidth = std::max(1, int(std::lround(zoom)));
        const auto caretAt = [&](const QRect &box) {
            return QRect(box.left() - 1, box.top(), caretWidth + 2, box.height());
        };
        // One caret, as tall as the line of `box`, at its left edge.
        const auto markedBefore = [&](const QRect &caret, const QRect &box) {
            return std::abs(caret.left() - box.left()) <= 1 && caret.width() <= caretWidth + 1
                && std::abs(caret.top() - box.top()) <= 1 && std::abs(caret.height() - box.height()) <= 2;
        };
        const auto drawn = [&] { return colourBox(viewport->grab().toImage(), mark); };
        QCOMPARE(drawn(), QRect());

        const QRect first = charBox(4, 2);
        const QRect second = charBox(6, 4);
        QRegion painted;
        {
            const EventRecorder paints(viewport, [&](QEvent *event) {
                if (event->type() == QEvent::Paint)
                    painted += static_cast<QPaintEvent *>(event)->region();
            });
            QVERIFY(enterAt(QPoint(10, 10), &dragged));
            QVERIFY(moveTo(pointIn(first), &dragged));
            QTRY_VERIFY(painted.intersects(caretAt(first)));
            // Moved on: only where it was and where it is are painted again.
            painted = QRegion();
            QVERIFY(moveTo(pointIn(second), &dragged));
            QTRY_VERIFY(painted.intersects(caretAt(second)));
        }
        QVERIFY(painted.intersects(caretAt(first)));
        const QRect paintedBox = painted.boundingRect();
        QVERIFY2(paintedBox.width() * paintedBox.height() < viewport->width() * viewport->height() / 10,
                 qPrintable(QStringLiteral("%1x%2 painted").arg(paintedBox.width()).arg(paintedBox.height())));
        QVERIFY(markedBefore(drawn(), second));
        QVERIFY(moveTo(pointIn(first), &dragged));
        QVERIFY(markedBefore(drawn(), first));
        renderToPng(viewport, QStringLiteral("drop-caret-%1x").arg(zoom));

        // Resting in the bottom band, the note scrolls under the pointer and
        // the caret stays on the line under it, with none left behind.
        QScrollBar *bar = view->verticalScrollBar();
        const int top = bar->value();
        const QPoint resting(second.left(), viewport->height() - DragAutoScroll::dropEdgeBand / 2);
        QVERIFY(moveTo(resting, &dragged));
        QTRY_VERIFY(bar->value() > top + 5 * bar->singleStep());
        const QRect scrolled = drawn();
        QVERIFY(scrolled.height() > 0 && scrolled.height() <= first.height() + 2 && scrolled.width() <= caretWidth + 1);
        QVERIFY(scrolled.top() <= resting.y() + first.height() && scrolled.bottom() >= resting.y() - first.height());

        // Over the pane's margin under the text (the view's own area), the caret
        // is on the nearest text: the last line the viewport shows.
        deliver(QDragLeaveEvent());
        const QPoint inMargin(viewport->geometry().center().x(), (viewport->geometry().bottom() + view->height()) / 2);
        deliverTo(view, QDragEnterEvent(inMargin, Qt::CopyAction, &dragged, Qt::LeftButton, {}));
        QVERIFY(deliverTo(view, QDragMoveEvent(inMargin, Qt::CopyAction, &dragged, Qt::LeftButton, {})));
        const QRect lastLine = drawn();
        QVERIFY(lastLine.height() > 0 && lastLine.bottom() >= viewport->height() - 2 && lastLine.width() <= caretWidth + 1);
        deliverTo(view, QDragLeaveEvent());
        QCOMPARE(drawn(), QRect());
        bar->setValue(top);

        // Refused: data the note does not take.
        QMimeData unknown;
        unknown.setData(QStringLiteral("application/x-unknown"), "x");
        enterAt(pointIn(second), &unknown);
        QVERIFY(!moveTo(pointIn(second), &unknown));
        QCOMPARE(drawn(), QRect());
        deliver(QDragLeaveEvent());

        // The drag's data goes with its source, with no leave or drop.
        auto *gone = new QMimeData;
        gone->setText(QStringLiteral("Gone"));
        QVERIFY(enterAt(pointIn(second), gone));
        QVERIFY(moveTo(pointIn(second), gone));
        QVERIFY(markedBefore(drawn(), second));
        delete gone;
        QCOMPARE(drawn(), QRect());

        // Dropped: the caret goes, and the text lands where it was.
        const int target = view->document()->findBlockByNumber(6).position() + 4;
        QVERIFY(enterAt(pointIn(second), &dragged));
        QVERIFY(moveTo(pointIn(second), &dragged));
        QVERIFY(deliver(QDropEvent(pointIn(second), Qt::CopyAction | Qt::MoveAction, &dragged, Qt::LeftButton, {})));
        QCOMPARE(view->toPlainText().mid(target - 4, 10), QStringLiteral("LineLine 7"));
        // The view's own caret, after the dropped word, is all that may show.
        const QRect ownCaret = view->viewportCursorRect().adjusted(-2, -2, 2, 2);
        QVERIFY(ownCaret.left() > second.left() + 4);
        QVERIFY(ownCaret.contains(drawn()) || drawn().isNull());
    }

    void dropCaretIsAsTallAsItsLine_data() { zoomRows({1, 2}); }

    // Beside a picture the caret is the picture's line tall; in a table cell,
    // the cell's line; a picture dragged in is marked as text is, but not in
    // plain text, which refuses it.
    void dropCaretIsAsTallAsItsLine()
    {
        QFETCH(double, zoom);
        const QColor mark = markedCaretColour();
        QuillsteadTextView *view = paneWithLines(zoom);
        QCOMPARE(view->visualZoom(), zoom);
        // Tall enough to show the picture and the table at 2.
        m_pane->resize(1300, 1100);
        QWidget *viewport = view->viewport();
        QImage picture(40, 90, QImage::Format_RGB32);
        picture.fill(QColor(200, 40, 40));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QTextCursor at(view->document()->findBlockByNumber(2));
        view->setTextCursor(at);
        view->insertImageAttachment(png);
        const int pictureAt = view->document()->findBlockByNumber(2).position();
        QTextCursor cell(view->document()->findBlockByNumber(6));
        cell.movePosition(QTextCursor::EndOfBlock);
        cell.insertTable(2, 2);
        cell.insertText(QStringLiteral("Cell text"));
        const int cellAt = cell.position() - 5;
        // Selected: the view's own caret is not drawn.
        QTextCursor word(view->document()->findBlockByNumber(0));
        word.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        view->setTextCursor(word);
        waitForSavedLines(view, mark);

        QMimeData text;
        text.setText(QStringLiteral("x"));
        QMimeData image;
        image.setData(QStringLiteral("image/png"), png);
        const auto deliver = [&](auto &&event) {
            QApplication::sendEvent(viewport, &event);
            return event.isAccepted();
        };
        const auto drawn = [&] { return colourBox(viewport->grab().toImage(), mark); };
        const QRect pictureBox = viewportRect(view, pictureAt, 1);
        QVERIFY(pictureBox.height() >= 90 * zoom - 2);
        const QRect cellBox = viewportRect(view, cellAt, 1);
        struct Case {
            const QMimeData *data;
            QPoint point;
            QRect line;
            int x;
        };
        const QList<Case> cases{
            {&text, QPoint(pictureBox.right() + 4, pictureBox.center().y()), pictureBox, pictureBox.right() + 1},
            {&image, QPoint(pictureBox.right() + 4, pictureBox.center().y()), pictureBox, pictureBox.right() + 1},
            {&text, QPoint(cellBox.left() + 1, cellBox.center().y()), cellBox, cellBox.left()},
        };
        for (qsizetype i = 0; i < cases.size(); ++i) {
            const Case &c = cases[i];
            QVERIFY(deliver(QDragEnterEvent(c.point, Qt::CopyAction, c.data, Qt::LeftButton, {})));
            QVERIFY(deliver(QDragMoveEvent(c.point, Qt::CopyAction, c.data, Qt::LeftButton, {})));
            const QRect caret = drawn();
            QVERIFY2(std::abs(caret.left() - c.x) <= 1 && std::abs(caret.top() - c.line.top()) <= 1
                         && std::abs(caret.height() - c.line.height()) <= 2,
                     qPrintable(QStringLiteral("caret %1,%2 %3x%4 for line %5,%6 %7x%8")
                                    .arg(caret.x()).arg(caret.y()).arg(caret.width()).arg(caret.height())
                                    .arg(c.x).arg(c.line.y()).arg(c.line.width()).arg(c.line.height())));
            renderToPng(viewport, QStringLiteral("drop-caret-%1-%2x").arg(i).arg(zoom));
            deliver(QDragLeaveEvent());
            QCOMPARE(drawn(), QRect());
        }

        view->setEditorMode(QStringLiteral("Plain Text"));
        const QPoint point(pictureBox.right() + 4, pictureBox.center().y());
        deliver(QDragEnterEvent(point, Qt::CopyAction, &image, Qt::LeftButton, {}));
        deliver(QDragMoveEvent(point, Qt::CopyAction, &image, Qt::LeftButton, {}));
        QCOMPARE(drawn(), QRect());
        deliver(QDragLeaveEvent());
    }

    // A floating window magnifies by its own zoom.
    void floatingWindowTakesItsZoom()
    {
        UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.rogueEditor.displayZoom"), 1.5);
        QMainWindow window;
        QuillsteadTextView *view = openFloatingWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(view->visualZoom(), 1.5);
        // The text is as wide as the viewport shows at that zoom.
        QTRY_COMPARE(view->lineWrapColumnOrWidth(), int(std::lround(view->viewport()->width() / 1.5)));
    }

    void typedLinkIsStored()
    {
        UserDefaults::standard().setDouble(QStringLiteral("settings.general.autoSaveSeconds"), 0.3);
        typeAtEnd(paneView(), QStringLiteral("go to https://x.org. "));
        QTRY_VERIFY(loadNotebook(m_project).notes.value(0).bodyRTF.value_or(QByteArray()).contains("HYPERLINK"));
        const QByteArray rtf = *loadNotebook(m_project).notes.value(0).bodyRTF;
        QVERIFY(rtf.contains("https://x.org"));
    }
};

QUILLSTEAD_TEST_MAIN(EditorTextServicesTest)
#include "tst_EditorTextServices.moc"

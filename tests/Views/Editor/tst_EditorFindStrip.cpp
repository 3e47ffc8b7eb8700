/*
 * Drives a find strip and a text view that share one active window, and checks searching,
 * stepping, replacing and the strip's signals. The search and replace tests load the view from a
 * marked string, act on the strip's fields and buttons, and read the view back in the same
 * notation, where | is the caret and «» the selection. Beeps are counted by the recorder that init
 * sets up. Nothing here connects the strip to the view directly: init puts both under one parent
 * and gives the view the focus before each test.
 */
#include "support/MarkedText.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QUndoStack>
#include <QVBoxLayout>

// The strip above a note view in one window, as the editor pane has them.
class EditorFindStripTest : public QObject {
    Q_OBJECT
private:
    // Owns the strip and the view through Qt parentage, so both raw pointers below dangle once it
    // is reset, until init assigns them again.
    std::unique_ptr<QWidget> m_window;
    EditorFindStrip *m_strip = nullptr;
    QuillsteadTextView *m_view = nullptr;
    std::unique_ptr<RecordingUserInteraction> m_interaction;

private slots:
    void init()
    {
        m_interaction = std::make_unique<RecordingUserInteraction>();
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        m_strip = new EditorFindStrip(m_window.get());
        m_view = new QuillsteadTextView(m_window.get());
        layout->addWidget(m_strip);
        layout->addWidget(m_view);
        m_window->resize(560, 320);
        m_window->show();
        m_window->activateWindow();
        // A widget gets the application's focus only in an active window, so activation is awaited
        // before the view is focused.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        m_view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), m_view);
    }
    void cleanup()
    {
        // The window goes first, so the recorder is there for as long as the widgets are.
        m_window.reset();
        m_interaction.reset();
    }

    // Each edit of the query searches on from the end of the selection. With «a» at 0 to 1, typing
    // b looks for "ab" from 1, so it lands on the second word at 3 to 5 and does not grow the
    // first match.
    void searchesAsTheUserTypes()
    {
        MarkedText::set(m_view, QStringLiteral("|ab ab"));
        QTest::keyClick(m_strip->findField(), Qt::Key_A);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("«a»b ab"));
        QTest::keyClick(m_strip->findField(), Qt::Key_B);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("ab «ab»"));
        // Back to "a": the search runs on from the end of the selection and wraps.
        QTest::keyClick(m_strip->findField(), Qt::Key_Backspace);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("«a»b ab"));
        // An empty query searches nothing and keeps the selection.
        QTest::keyClick(m_strip->findField(), Qt::Key_Backspace);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("«a»b ab"));
        QCOMPARE(m_interaction->beeps, 0);
        // Neither "z" nor "zz" occurs, so each of the two keystrokes beeps once.
        QTest::keyClicks(m_strip->findField(), QStringLiteral("zz"));
        QCOMPARE(m_interaction->beeps, 2);
    }

    void previousAndNextIgnoreCase()
    {
        MarkedText::set(m_view, QStringLiteral("|Cat cat CAT"));
        m_strip->setState(QStringLiteral("CAT"), QString(), false);
        // Filling the strip from code does not search: the caret stays put although "CAT" matches
        // right there.
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("|Cat cat CAT"));
        QTest::mouseClick(m_strip->nextButton(), Qt::LeftButton);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("«Cat» cat CAT"));
        QTest::mouseClick(m_strip->nextButton(), Qt::LeftButton);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("Cat «cat» CAT"));
        QTest::mouseClick(m_strip->previousButton(), Qt::LeftButton);
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("«Cat» cat CAT"));
        // A blank query does nothing and does not beep.
        m_strip->setState(QStringLiteral("  "), QString(), false);
        QTest::mouseClick(m_strip->nextButton(), Qt::LeftButton);
        QCOMPARE(m_interaction->beeps, 0);
    }

    void replacesOneAndAll()
    {
        MarkedText::set(m_view, QStringLiteral("|one two one two"));
        QTest::mouseClick(m_strip->replaceToggle(), Qt::LeftButton);
        QVERIFY(m_strip->replaceField()->isVisible());
        m_strip->setState(QStringLiteral("two"), QStringLiteral("2"), true);
        // Nothing is selected yet, so one click finds the first "two" after the caret, replaces it
        // and selects the next match.
        QTest::mouseClick(m_strip->replaceButton(), Qt::LeftButton);
        QCOMPARE(m_view->toPlainText(), QStringLiteral("one 2 one two"));
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("one 2 one «two»"));

        m_strip->setState(QStringLiteral("one"), QStringLiteral("1"), true);
        // The selection sits on the last word, yet both earlier matches change, so the replacement
        // covers the whole text. The first replaced piece ends up selected.
        QTest::mouseClick(m_strip->replaceAllButton(), Qt::LeftButton);
        QCOMPARE(m_view->toPlainText(), QStringLiteral("1 2 1 two"));
        QCOMPARE(MarkedText::get(m_view), QStringLiteral("«1» 2 1 two"));
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Replace All"));
        // One undo takes back both replacements, while the "2" from the earlier single replacement
        // stays.
        m_view->undoStack()->undo();
        QCOMPARE(m_view->toPlainText(), QStringLiteral("one 2 one two"));
    }

    void doneAndStateEdits()
    {
        QSignalSpy dismissed(m_strip, &EditorFindStrip::dismissed);
        QSignalSpy edited(m_strip, &EditorFindStrip::stateEdited);
        // Setting the state from code must not emit stateEdited, or a listener that answers the
        // signal with setState would go round in circles.
        m_strip->setState(QStringLiteral("x"), QStringLiteral("y"), true);
        QCOMPARE(edited.size(), 0);
        QTest::keyClick(m_strip->replaceField(), Qt::Key_Z);
        QCOMPARE(edited.size(), 1);
        QTest::mouseClick(m_strip->doneButton(), Qt::LeftButton);
        QCOMPARE(dismissed.size(), 1);
        const QList<QWidget *> controls{m_strip->findField(), m_strip->replaceField(), m_strip->previousButton(),
                                        m_strip->nextButton()};
        for (QWidget *control : controls)
            QVERIFY(!control->accessibleName().isEmpty());
        QVERIFY(!renderToPng(m_window.get(), QStringLiteral("editor-find-strip")).isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(EditorFindStripTest)
#include "tst_EditorFindStrip.moc"

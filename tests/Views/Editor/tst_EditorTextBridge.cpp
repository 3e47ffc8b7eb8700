/*
 * Checks the static find, replace, link and lookup functions of EditorTextBridge. Find and replace
 * take no view and act on the current one, so init has to show a view and give it the keyboard
 * focus first. Results are read back as marked text, with "|" for the caret and "«»" around a
 * selection. Failure shows as a beep, which RecordingUserInteraction counts.
 */
#include "support/MarkedText.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QUndoStack>

class EditorTextBridgeTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QuillsteadTextView> m_view;
    std::unique_ptr<RecordingUserInteraction> m_interaction;

    // Shows the view in the key window with the keyboard focus, as a user's editor is.
    void activate(QuillsteadTextView *view)
    {
        view->show();
        view->activateWindow();
        // Activation is asynchronous, and a widget gets the keyboard focus only while its window
        // is active, so setFocus has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(view));
        view->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), view);
    }

private slots:
    void init()
    {
        // Exists before the view and is destroyed after it, so the recorder is in place for the
        // view's whole life.
        m_interaction = std::make_unique<RecordingUserInteraction>();
        m_view = std::make_unique<QuillsteadTextView>();
        m_view->resize(400, 300);
        activate(m_view.get());
    }
    void cleanup()
    {
        m_view.reset();
        m_interaction.reset();
    }

    // The search ignores case and continues behind the current selection. After the last match it
    // starts again from the top without a beep. The padded query in the third call shows that
    // spaces around it are trimmed.
    void findWrapsForward()
    {
        MarkedText::set(m_view.get(), QStringLiteral("|Apple pie, apple"));
        EditorTextBridge::find(QStringLiteral("apple"), true);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("«Apple» pie, apple"));
        EditorTextBridge::find(QStringLiteral("apple"), true);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("Apple pie, «apple»"));
        EditorTextBridge::find(QStringLiteral(" apple "), true);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("«Apple» pie, apple"));
        QCOMPARE(m_interaction->beeps, 0);
    }

    // A match that begins at the caret counts for a backward search, so the first text selects its
    // leading a instead of wrapping to the last one.
    void findBackwardFromTheStart()
    {
        MarkedText::set(m_view.get(), QStringLiteral("|a pie, a"));
        EditorTextBridge::find(QStringLiteral("a"), false);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("«a» pie, a"));
        // Nothing matches at the caret here, so the search wraps round and takes the match at the
        // end.
        MarkedText::set(m_view.get(), QStringLiteral("|x pie, a"));
        EditorTextBridge::find(QStringLiteral("a"), false);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("x pie, «a»"));
        EditorTextBridge::find(QStringLiteral("zzz"), false);
        QCOMPARE(m_interaction->beeps, 1);
    }

    // A query of spaces alone is treated as no query: the caret stays, there is no beep, and a
    // replace reports 0 changes. Replacing every space would be the result if it were taken
    // literally.
    void blankQueryDoesNothing()
    {
        MarkedText::set(m_view.get(), QStringLiteral("some| text"));
        EditorTextBridge::find(QStringLiteral("   "), true);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("some| text"));
        QCOMPARE(m_interaction->beeps, 0);
        QCOMPARE(EditorTextBridge::replaceAll(QStringLiteral(" "), QStringLiteral("x")), 0);
    }

    void replaceCurrent()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«Cat» and cat"));
        // The selection matches apart from case, so it is replaced and the next match selected.
        // Unlike the query, the replacement is not trimmed: its trailing space joins the one in
        // the text, giving two.
        QVERIFY(EditorTextBridge::replaceCurrent(QStringLiteral("cat"), QStringLiteral("dog ")));
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("dog  and «cat»"));
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Replace"));

        MarkedText::set(m_view.get(), QStringLiteral("no match|"));
        QVERIFY(!EditorTextBridge::replaceCurrent(QStringLiteral("cat"), QStringLiteral("dog")));
        QCOMPARE(m_interaction->beeps, 2); // the failed find, then the replace
    }

    // The selected text does match, so the false result and the single beep come from the
    // read-only view refusing the edit.
    void replaceCurrentReportsARefusedChange()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«cat»"));
        m_view->setReadOnly(true);
        QVERIFY(!EditorTextBridge::replaceCurrent(QStringLiteral("cat"), QStringLiteral("dog")));
        QCOMPARE(m_view->toPlainText(), QStringLiteral("cat"));
        QCOMPARE(m_interaction->beeps, 1);
    }

    void replaceAllIsOneStep()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«ba»nana"));
        // Removes any steps recorded so far, so that the count below covers the replacement alone.
        m_view->undoStack()->clear();
        // All three matches are replaced, although the selection covers only the first. The caret
        // ends at 1, where the first a stood.
        QCOMPARE(EditorTextBridge::replaceAll(QStringLiteral("a"), QString()), 3);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("b|nn"));
        QCOMPARE(m_interaction->beeps, 1); // nothing left to find
        QCOMPARE(m_view->undoStack()->count(), 1);
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Replace All"));
        // A single undo brings back all three letters and the earlier selection too.
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("«ba»nana"));

        // The replacement still matches the query when case is ignored, so the search that follows
        // finds the first new "AN" and selects it, without another beep.
        QCOMPARE(EditorTextBridge::replaceAll(QStringLiteral("an"), QStringLiteral("AN")), 2);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("b«AN»ANa"));
    }

    void linkSelectedText()
    {
        const QUuid first = QUuid::createUuid();
        MarkedText::set(m_view.get(), QStringLiteral("see| here"));
        // A bare caret gives no text to carry the link, so the call fails with a beep.
        QVERIFY(!EditorTextBridge::linkSelectedText(m_view.get(), first));
        QCOMPARE(m_interaction->beeps, 1);

        MarkedText::set(m_view.get(), QStringLiteral("«see» here"));
        QVERIFY(EditorTextBridge::linkSelectedText(m_view.get(), first));
        const QUuid second = QUuid::createUuid();
        // The selection survives the first call, and linking it again replaces the old target.
        QVERIFY(EditorTextBridge::linkSelectedText(m_view.get(), second));
        QTextCursor probe(m_view->document());
        // At position 1 the cursor reports the format of the character before it, the first letter
        // of the linked word.
        probe.setPosition(1);
        QCOMPARE(probe.charFormat().anchorHref(), EditorTextBridge::noteLinkUrl(second));
        QVERIFY(EditorTextBridge::noteLinkUrl(second).startsWith(QStringLiteral("quillstead://note/")));
        QCOMPARE(EditorTextBridge::noteLinkUrl(second).mid(18), second.toString(QUuid::WithoutBraces).toUpper());
    }

    // Each note id leads to one view, the last to claim it, and the registry does not keep that
    // view alive. When it is destroyed the lookup gives null and does not fall back to the earlier
    // view, though that one still exists.
    void registryIsWeak()
    {
        const QUuid note = QUuid::createUuid();
        auto other = std::make_unique<QuillsteadTextView>();
        other->setEditorNoteID(note);
        QCOMPARE(EditorTextBridge::textView(note), other.get());
        auto replacement = std::make_unique<QuillsteadTextView>();
        replacement->setEditorNoteID(note);
        QCOMPARE(EditorTextBridge::textView(note), replacement.get());
        replacement.reset();
        QCOMPARE(EditorTextBridge::textView(note), nullptr);
        // The lapsed entry is gone; the earlier view was replaced, not kept.
        QCOMPARE(EditorTextBridge::textView(note), nullptr);

        // A view that moves to another note no longer answers for the first one.
        other->setEditorNoteID(note);
        const QUuid next = QUuid::createUuid();
        other->setEditorNoteID(next);
        QCOMPARE(EditorTextBridge::textView(note), nullptr);
        QCOMPARE(EditorTextBridge::textView(next), other.get());
    }

    void focusMakesTheViewCurrentAndActive()
    {
        const QUuid note = QUuid::createUuid();
        m_view->setEditorNoteID(note);
        // The view has had the focus since init, before it had a note id. Setting the focus again
        // would do nothing, so it is dropped first to produce a real focus change.
        m_view->clearFocus();
        m_view->setFocus();
        QCOMPARE(EditorTextBridge::textView(), m_view.get());
        QCOMPARE(EditorTextBridge::lastActiveNoteID(), std::optional(note));
        QCOMPARE(EditorTextBridge::activeDocumentTextView(), m_view.get());
        QVERIFY(EditorTextBridge::isActiveDocumentTextView(m_view.get()));
        QCOMPARE(EditorTextBridge::bodyTextView(), m_view.get());
        QCOMPARE(EditorTextBridge::bodyTextView(m_view->window()), m_view.get());

        // Never shown or focused, so it is not the active document view, and asking for the body
        // view of its window yields null.
        QuillsteadTextView hidden;
        QVERIFY(!EditorTextBridge::isActiveDocumentTextView(&hidden));
        QCOMPARE(EditorTextBridge::bodyTextView(&hidden), nullptr);
    }

    void caretLineRectangle()
    {
        MarkedText::set(m_view.get(), QStringLiteral("one\ntwo|"));
        const QRect rect = EditorTextBridge::cursorRectInScrollView();
        const QRect caret = m_view->cursorRect();
        QVERIFY(rect.height() > 0);
        // The expected rectangle is measured from the scroll view, not its viewport, so the
        // viewport's offset is added to the caret position. Two pixels are allowed for rounding.
        QVERIFY(qAbs(rect.center().y() - (caret.center().y() + m_view->viewport()->y())) <= 2);
        QVERIFY(rect.width() > caret.width());

        // With no view left, the bridge answers with a fixed rectangle rather than an empty one,
        // so callers still have a place to use.
        m_view.reset();
        QCOMPARE(EditorTextBridge::cursorRectInScrollView(), QRect(300, 200, 2, 20));
    }
};

QUILLSTEAD_TEST_MAIN(EditorTextBridgeTest)
#include "tst_EditorTextBridge.moc"

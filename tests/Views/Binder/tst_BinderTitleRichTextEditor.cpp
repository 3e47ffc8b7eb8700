/*
 * Drives the binder's title editor through its description: the editor loads RTF or the plain
 * fallback from it, and reports edits through its onChange callback as plain text with optional
 * RTF. The tests build descriptions with one helper whose callback records each report in a shared
 * list, then compare the text view's content, formats and palette with that list. Key presses and
 * colour picks stand in for the user, while update() stands in for the surrounding program handing
 * over a new state.
 */
#include "support/TestEnvironment.h"

#include "Views/Binder/TitleEditor/BinderTitleEditorFormattingMode.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorTextView.h"
#include "Views/Binder/TitleEditor/BinderTitleRichTextEditor.h"

#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/RichText/QuillsteadRTF.h"

#include <QTextBlock>
#include <QTextCursor>

namespace {

// Builds "Big tail" from two runs: "Big" in bold red and " tail" with no colour, both at 24
// points. That size differs from the 13 points of the description's font, so a test can tell which
// of the two was used. The result of data() is dereferenced unchecked, which relies on the
// document having text.
QByteArray richTitle()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat big;
    big.setFontPointSize(24);
    big.setFontWeight(QFont::Bold);
    big.setForeground(QColor(200, 0, 0));
    cursor.insertText(QStringLiteral("Big"), big);
    QTextCharFormat plain;
    plain.setFontPointSize(24);
    cursor.insertText(QStringLiteral(" tail"), plain);
    return *QuillsteadRTF::data(document);
}

// Returns the format of the character at position. charFormat() describes the character before the
// cursor, so the cursor is moved one past the wanted one; at the start of a block a bare cursor
// would describe the character after it instead. The position must be less than the text's length.
QTextCharFormat formatAt(QTextEdit *view, int position)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    return cursor.charFormat();
}

} // namespace

class BinderTitleRichTextEditorTest final : public QObject {
    Q_OBJECT
private:
    // Reports in the order they came, as plain text and RTF. init() empties the list before each
    // test, so a test sees only its own.
    QList<std::pair<QString, std::optional<QByteArray>>> m_changes;

    // The callback captures this test object, which outlives the editors because each of them is
    // local to a test.
    BinderTitleRichTextEditor::Description description(const QUuid &id, std::optional<QByteArray> rtf, bool editorSize)
    {
        QFont font;
        font.setPointSize(13);
        return {id, std::move(rtf), QStringLiteral("Fallback"), font, QColor(10, 20, 30), 20, 1, editorSize,
                [this](const QString &plain, const std::optional<QByteArray> &data) { m_changes.append({plain, data}); }};
    }

private slots:
    void init() { m_changes.clear(); }

    void loadsRunsWithEditorFontSizeAndDefaultColour()
    {
        BinderTitleRichTextEditor editor(description(QUuid::createUuid(), richTitle(), true));
        QTextEdit *view = editor.textView();
        QCOMPARE(view->toPlainText(), QStringLiteral("Big tail"));
        // The 24 points stored in the title give way to the description's 13, while weight and
        // colour are kept.
        QCOMPARE(formatAt(view, 0).font().pointSizeF(), 13.0);
        QVERIFY(formatAt(view, 0).font().bold());
        QCOMPARE(formatAt(view, 0).foreground().color(), QColor(200, 0, 0));
        // An uncoloured run stays uncoloured and is drawn in the text colour.
        QVERIFY(!formatAt(view, 5).hasProperty(QTextFormat::ForegroundBrush));
        // Position 5 is the "a" of "tail", in the run without a colour. Its colour comes from the
        // palette and is not written into the document, where it would end up in the saved title.
        QCOMPARE(view->palette().color(QPalette::Text), QColor(10, 20, 30));
        // Loading a title is not an edit and must not be reported as one.
        QVERIFY(m_changes.isEmpty());

        BinderTitleRichTextEditor keepsSize(description(QUuid::createUuid(), richTitle(), false));
        QCOMPARE(formatAt(keepsSize.textView(), 0).font().pointSizeF(), 24.0);
    }

    void fallsBackForUnreadableOrEmptyRtf()
    {
        // No RTF, bytes that are not RTF, and RTF that holds no text all lead to the plain
        // fallback.
        for (const std::optional<QByteArray> &rtf : {std::optional<QByteArray>(), std::optional<QByteArray>("garbage"),
                                                      std::optional<QByteArray>("{\\rtf1 }")}) {
            BinderTitleRichTextEditor editor(description(QUuid::createUuid(), rtf, true));
            QCOMPARE(editor.textView()->toPlainText(), QStringLiteral("Fallback"));
            QVERIFY(!formatAt(editor.textView(), 0).hasProperty(QTextFormat::ForegroundBrush));
            QCOMPARE(editor.textView()->palette().color(QPalette::Text), QColor(10, 20, 30));
        }
    }

    void aNewTextColourShowsWithoutTouchingTheTitle()
    {
        const QUuid id = QUuid::createUuid();
        BinderTitleRichTextEditor editor(description(id, richTitle(), true));
        QTextEdit *view = editor.textView();
        // Clears the flag first, so that a modified document below can only be the work of
        // update().
        view->document()->setModified(false);
        // Same id and same RTF, with only the text colour changed, so the red run must stay red
        // while the palette changes.
        BinderTitleRichTextEditor::Description light = description(id, richTitle(), true);
        light.textColor = QColor(230, 235, 240);
        editor.update(light);
        QCOMPARE(view->palette().color(QPalette::Text), QColor(230, 235, 240));
        QCOMPARE(formatAt(view, 0).foreground().color(), QColor(200, 0, 0));
        QVERIFY(!view->document()->isModified());
        QVERIFY(!view->document()->isUndoAvailable());
        QVERIFY(m_changes.isEmpty());
    }

    // The echo of its own edit, arriving while the edit is reported, leaves
    // the typing alone; the same description again changes nothing; a title
    // written elsewhere and a new item reload.
    void reloadsForATitleWrittenElsewhereOrANewItem()
    {
        const QUuid id = QUuid::createUuid();
        // Declared before the callback, which captures it by reference, and set once the editor
        // exists. The callback dereferences it, so this works only because constructing the editor
        // reports nothing.
        BinderTitleRichTextEditor *editor = nullptr;
        BinderTitleRichTextEditor::Description echoing = description(id, richTitle(), true);
        echoing.onChange = [&editor, id, this](const QString &plain, const std::optional<QByteArray> &rtf) {
            m_changes.append({plain, rtf});
            BinderTitleRichTextEditor::Description stored = description(id, rtf, true);
            // Deleting the whole title echoes back the fallback "Untitled". The view must still be
            // empty afterwards: taking the echo for a new title would put "Untitled" under the
            // user's cursor, and "Typing" would be added to it.
            stored.plainFallback = plain.trimmed().isEmpty() ? QStringLiteral("Untitled") : plain;
            editor->update(stored);
        };
        BinderTitleRichTextEditor shown(echoing);
        editor = &shown;
        shown.textView()->selectAll();
        QTest::keyClick(shown.textView(), Qt::Key_Delete);
        QCOMPARE(shown.textView()->toPlainText(), QString());
        QTest::keyClicks(shown.textView(), QStringLiteral("Typing"));
        QCOMPARE(shown.textView()->toPlainText(), QStringLiteral("Typing"));
        // Sent from outside the callback this time, with the RTF last reported, so it matches what
        // the editor already holds.
        BinderTitleRichTextEditor::Description again = description(id, m_changes.last().second, true);
        again.plainFallback = QStringLiteral("Typing");
        shown.update(again);
        QCOMPARE(shown.textView()->toPlainText(), QStringLiteral("Typing"));

        // The id is unchanged, so the different content alone has to cause the reload.
        BinderTitleRichTextEditor::Description elsewhere = description(id, std::nullopt, true);
        elsewhere.plainFallback = QStringLiteral("Renamed");
        shown.update(elsewhere);
        QCOMPARE(shown.textView()->toPlainText(), QStringLiteral("Renamed"));
        shown.update(description(QUuid::createUuid(), std::nullopt, true));
        QCOMPARE(shown.textView()->toPlainText(), QStringLiteral("Fallback"));
    }

    void reportsEditsAsPlainTextAndRtf()
    {
        BinderTitleRichTextEditor editor(description(QUuid::createUuid(), richTitle(), true));
        editor.show();
        QTextEdit *view = editor.textView();
        view->moveCursor(QTextCursor::End);
        QTest::keyClicks(view, QStringLiteral("s"));
        QCOMPARE(m_changes.last().first, QStringLiteral("Big tails"));
        // The RTF is read back to text to show that both halves of a report describe the same
        // title.
        QCOMPARE(BinderRTF::plainString(m_changes.last().second), QStringLiteral("Big tails"));
        // Return ends the edit: a title is one line.
        const qsizetype reported = m_changes.size();
        QTest::keyClick(view, Qt::Key_Return);
        // Return adds no line and sends no further report, as the text was already reported when
        // the "s" was typed.
        QCOMPARE(m_changes.size(), reported);
        QCOMPARE(view->toPlainText(), QStringLiteral("Big tails"));
        view->selectAll();
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(m_changes.last().first, QString());
        // An emptied title is reported with no RTF at all, not with an RTF document that has no
        // text.
        QVERIFY(!m_changes.last().second);
    }

    void tabTypesATabWithoutABodyEditor()
    {
        BinderTitleRichTextEditor editor(description(QUuid::createUuid(), std::nullopt, true));
        editor.show();
        editor.textView()->setFocus();
        editor.textView()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor.textView(), Qt::Key_Tab);
        QCOMPARE(editor.textView()->toPlainText(), QStringLiteral("Fallback\t"));
    }

    void colourPicksFollowTheFormattingMode()
    {
        BinderTitleRichTextEditor editor(description(QUuid::createUuid(), std::nullopt, true));
        BinderTitleEditorTextView *view = editor.textView();
        view->selectAll();
        view->changeColor(QColor(0, 0, 255));
        QCOMPARE(formatAt(view, 0).foreground().color(), QColor(0, 0, 255));
        // The mode is static and not part of one editor, so it is set back to foreground at the
        // end; otherwise editors made later would start in highlight mode.
        BinderTitleEditorFormattingMode::setColorMode(BinderTitleEditorFormattingMode::ColorMode::highlight);
        view->changeColor(QColor(255, 255, 0));
        QVERIFY(formatAt(view, 0).hasProperty(QTextFormat::BackgroundBrush));
        // The yellow pick went to the background only; the text keeps the blue from the pick
        // before.
        QCOMPARE(formatAt(view, 0).foreground().color(), QColor(0, 0, 255));
        view->clearHighlightSelection();
        // The property itself has to be gone: a highlight merely painted over in another colour
        // would still be stored.
        QVERIFY(!formatAt(view, 0).hasProperty(QTextFormat::BackgroundBrush));
        BinderTitleEditorFormattingMode::setColorMode(BinderTitleEditorFormattingMode::ColorMode::foreground);
        QVERIFY(!m_changes.isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(BinderTitleRichTextEditorTest)
#include "tst_BinderTitleRichTextEditor.moc"

/*
 * Drives a live text view through marked strings to check how Return, Tab and Shift-Tab continue,
 * indent, renumber or end list items, and how toggles add, convert and remove markers. In those
 * strings '|' is the caret and «…» a selection, and the view is read back in the same notation, so
 * one comparison covers both text and caret. Each test and data row gets a new view from init(),
 * and cleanup() empties the shared bullet library, which would otherwise carry over to the next
 * test. Tests that undo an action clear the stack after loading their text.
 */
#include "support/MarkedText.h"
#include "support/TestEnvironment.h"

#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"
#include "Views/Editor/TextView/TextServices/ListContinuationHelper.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include <QTextBlock>
#include <QUndoStack>

namespace {

CustomBullet libraryBullet(const QString &character)
{
    return CustomBullet{QUuid::createUuid(), character, QStringLiteral("Arrow"), {}, {}, {}, {}};
}

void clearLibrary()
{
    // The list is held by value, so the loop walks a snapshot while removeBullet() changes the
    // library.
    const QList<CustomBullet> bullets = CustomBulletLibrary::shared().bullets();
    for (const CustomBullet &b : bullets)
        CustomBulletLibrary::shared().removeBullet(b.id);
}

} // namespace

class ListContinuationTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QuillsteadTextView> m_view;

private slots:
    void init()
    {
        m_view = std::make_unique<QuillsteadTextView>();
        m_view->resize(500, 300);
        m_view->show();
    }
    void cleanup()
    {
        m_view.reset();
        clearLibrary();
    }

    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        const QString bullet = QStringLiteral("\u2022");
        QTest::newRow("return continues") << bullet + " milk|" << "<Return>" << bullet + " milk\n" + bullet + " |";
        QTest::newRow("return on empty item ends the list") << bullet + " milk\n" + bullet + " |" << "<Return>"
                                                            << bullet + " milk\n|";
        // The tail moves down with its own leading space, so the new line holds two spaces after
        // the marker, one on each side of the caret.
        QTest::newRow("return mid item splits") << bullet + " milk| and eggs" << "<Return>"
                                                << bullet + " milk\n" + bullet + " | and eggs";
        QTest::newRow("return with selection is a line break") << bullet + " «milk»" << "<Return>" << bullet + " \n|";
        QTest::newRow("no marker") << "plain|" << "<Return>" << "plain\n|";
        // Indent is written as tabs; a marker behind spaces is treated as plain text and gets no
        // continuation.
        QTest::newRow("spaces before a marker") << "  " + bullet + " x|" << "<Return>" << "  " + bullet + " x\n|";
        QTest::newRow("hyphen continues as en dash") << "- item|" << "<Return>" << "- item\n\u2013 |";
        QTest::newRow("ticked box continues unticked") << "\u2611 done|" << "<Return>" << "\u2611 done\n\u2610 |";
        QTest::newRow("numbers renumber after") << "1. a\n2. b|\n3. c" << "<Return>" << "1. a\n2. b\n3. |\n4. c";
        // Continuing rewrites the current line as well: the tab after its number becomes a space.
        QTest::newRow("decimal with a tab gets a space") << "1.\ta|" << "<Return>" << "1. a\n2. |";
        // The caret is one line below the item. That line stays empty and the new item starts on
        // the line after it.
        QTest::newRow("empty last line continues the item above") << bullet + " a\n|" << "<Return>"
                                                                   << bullet + " a\n\n" + bullet + " |";
        QTest::newRow("tab on empty last line indents the item") << bullet + " a\n|" << "<Tab>" << "\t" + bullet + " a\n|";
        // Item b leaves the outer level and starts a level of its own at 1, so c closes the gap
        // and goes from 3 to 2.
        QTest::newRow("tab renumbers both levels") << "1. a\n2. b|\n3. c" << "<Tab>" << "1. a\n\t1. b|\n2. c";
        QTest::newRow("tab has no upper limit") << "\t\t\t" + bullet + " x|" << "<Tab>" << "\t\t\t\t" + bullet + " x|";
        QTest::newRow("shift-tab at level 0 ends the item") << bullet + " x|" << "<Backtab>" << "x|";
        QTest::newRow("shift-tab outdents") << "\t1. x|" << "<Backtab>" << "1. x|";
        QTest::newRow("only marker, return empties the note") << bullet + " |" << "<Return>" << "|";
        // The three Returns continue the list, end the new item, then break the line. After the
        // second one the text is the item plus an empty last line, just as in the row "empty last
        // line continues the item above", yet no marker comes back: the outcome depends on how the
        // line came about, not on the text alone.
        QTest::newRow("a line that left the list stays out") << bullet + " milk|" << "<Return><Return><Return>"
                                                             << bullet + " milk\n\n|";
        QTest::newRow("until a marker is typed") << bullet + " milk|" << "<Return><Return>- x<Return>"
                                                 << bullet + " milk\n- x\n\u2013 |";
        QTest::newRow("only marker, shift-tab empties the note") << bullet + " |" << "<Backtab>" << "|";
        // An empty line cuts the list in two, so the caret's own line is corrected from 5 to 1
        // before the new one gets 2.
        QTest::newRow("empty line restarts numbering") << "1. a\n\n5. b|" << "<Return>" << "1. a\n\n1. b\n2. |";
        QTest::newRow("bullet between numbers") << "1. a\n" + bullet + " x\n2. b|" << "<Return>"
                                                << "1. a\n" + bullet + " x\n2. b\n3. |";
        // The item "2. c" lies between the two nested runs, so the second run counts from 1 again
        // and 7 becomes 1.
        QTest::newRow("deeper level restarts") << "1. a\n\t1. b\n2. c\n\t7. d|" << "<Return>"
                                               << "1. a\n\t1. b\n2. c\n\t1. d\n\t2. |";
        // c and d are Roman numerals too, so the marker alone is ambiguous; the a and b above
        // decide that the list is lettered.
        QTest::newRow("letters that are numerals stay letters") << "a. x\nb. y|" << "<Return>z<Return>"
                                                                 << "a. x\nb. y\nc. z\nd. |";
        // Here the first marker is i with nothing above it, and it is read as Roman one: ii
        // follows, not j.
        QTest::newRow("roman list stays roman") << "i. a|" << "<Return>b<Return>" << "i. a\nii. b\niii. |";
        QTest::newRow("tab with a selection is a tab") << bullet + " «x»" << "<Tab>" << bullet + " \t|";
        QTest::newRow("indented item continues at its level") << "\t" + bullet + " a|" << "<Return>"
                                                              << "\t" + bullet + " a\n\t" + bullet + " |";
    }
    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        MarkedText::set(m_view.get(), before);
        MarkedText::type(m_view.get(), keys);
        QCOMPARE(MarkedText::get(m_view.get()), after);
    }

    void lettersPastZStayAList()
    {
        // After the 26 single letters the count goes on with two: the first Return gives aa, the
        // next ab. Only the end of the text is compared, as the lines above are the input.
        QStringList lines;
        for (char letter = 'a'; letter <= 'z'; ++letter)
            lines << QString(QLatin1Char(letter)) + QStringLiteral(". item");
        MarkedText::set(m_view.get(), lines.join(QLatin1Char('\n')) + QLatin1Char('|'));
        MarkedText::type(m_view.get(), QStringLiteral("<Return>x<Return>"));
        QVERIFY(MarkedText::get(m_view.get()).endsWith(QStringLiteral("z. item\naa. x\nab. |")));
    }

    void continuedItemGetsTheListFormat()
    {
        MarkedText::set(m_view.get(), QStringLiteral("1. a\n2. b|"));
        MarkedText::type(m_view.get(), QStringLiteral("<Tab>"));
        const QTextBlockFormat indented = m_view->document()->findBlockByNumber(1).blockFormat();
        QCOMPARE(ParagraphStyleValues::firstLineHeadIndent(indented), 24.0);
        QCOMPARE(ParagraphStyleValues::headIndent(indented), 42.0);
        QCOMPARE(ParagraphStyleValues::textList(indented), ParagraphStyleValues::TextList::numbered);

        QTextCursor centred(m_view->document()->findBlockByNumber(1));
        // setBlockFormat() replaces the whole format, so a copy of the current one keeps the
        // indents and the list mark while only the alignment changes.
        QTextBlockFormat format = indented;
        format.setAlignment(Qt::AlignHCenter);
        centred.setBlockFormat(format);
        MarkedText::type(m_view.get(), QStringLiteral("<Return>"));
        // A continued item starts from a fresh list format.
        QCOMPARE(m_view->document()->findBlockByNumber(2).blockFormat().alignment(), Qt::AlignLeft);

        // Ending it keeps its other settings and only drops indents and the list mark.
        MarkedText::type(m_view.get(), QStringLiteral("<Return>"));
        // Ending the last item leaves the item above as it was.
        QCOMPARE(m_view->document()->findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(ParagraphStyleValues::headIndent(m_view->document()->findBlockByNumber(1).blockFormat()), 42.0);
        // Return on the empty item ends the list at once: although the item was nested, its head
        // indent is 0 and its list mark gone.
        const QTextBlockFormat ended = m_view->document()->findBlockByNumber(2).blockFormat();
        QCOMPARE(ParagraphStyleValues::headIndent(ended), 0.0);
        QCOMPARE(ParagraphStyleValues::textList(ended), ParagraphStyleValues::TextList::none);
    }

    void rendersNestedLists()
    {
        MarkedText::set(m_view.get(), QStringLiteral("Groceries for the week, with enough words to wrap onto a second line|"));
        ListContinuationHelper::toggleList(m_view.get(), EditorListStyle::disc);
        // Toggling at a caret puts it right behind the marker, so it is moved back to the end
        // before typing goes on.
        QTextCursor end = m_view->textCursor();
        end.movePosition(QTextCursor::End);
        m_view->setTextCursor(end);
        MarkedText::type(m_view.get(), QStringLiteral("<Return><Tab>milk<Return>eggs<Return><Backtab>Tools<Return><Return>"
                                                      "Plain paragraph."));
        ListContinuationHelper::toggleList(m_view.get(), EditorListStyle::decimal);
        m_view->setTextCursor(end);
        m_view->moveCursor(QTextCursor::End);
        MarkedText::type(m_view.get(), QStringLiteral("<Return>Second<Return><Tab>Sub item"));
        renderToPng(m_view.get(), QStringLiteral("lists"));
        QCOMPARE(m_view->toPlainText().split(QLatin1Char('\n')).mid(1, 2),
                 (QStringList{QStringLiteral("\t\u2022 milk"), QStringLiteral("\t\u2022 eggs")}));
    }

    void continuationIsOneListStep()
    {
        // The Return inserts a line and renumbers "2. b" to "3. b"; both changes have to sit in
        // one undo step, or undo would stop at a text with a wrong number.
        MarkedText::set(m_view.get(), QStringLiteral("1. a|\n2. b"));
        m_view->undoStack()->clear();
        MarkedText::type(m_view.get(), QStringLiteral("<Return>"));
        QCOMPARE(m_view->undoStack()->count(), 1);
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("List"));
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("1. a|\n2. b"));
        m_view->redo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("1. a\n2. |\n3. b"));
    }

    void toggles_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("style");
        QTest::addColumn<QString>("after");
        const QString bullet = QStringLiteral("\u2022");
        // A toggle over a selection collapses it to a caret before the first marker, while a
        // toggle at a caret puts it behind the marker, as in the "abc" row.
        QTest::newRow("numbers on three lines") << "«a\nb\nc»" << "Numbers" << "|1. a\n2. b\n3. c";
        QTest::newRow("numbers off again") << "«1. a\n2. b\n3. c»" << "Numbers" << "|a\nb\nc";
        QTest::newRow("mixed lines convert at their levels") << "«" + bullet + " a\nplain\n\t" + bullet + " b»"
                                                             << "Numbers" << "|1. a\n2. plain\n\t1. b";
        QTest::newRow("caret lands after the marker") << "a|bc" << "Bullet" << bullet + " |abc";
        // The empty last line has nothing to toggle: a list starts on it.
        QTest::newRow("caret on empty last line starts a list") << "a\n|" << "Bullet" << "a\n" + bullet + " |";
        QTest::newRow("numbers start at 1 on an empty last line") << "1. a\n\n|" << "Numbers" << "1. a\n\n1. |";
        QTest::newRow("an empty note starts a list") << "|" << "Dash" << "\u2013 |";
        // The selection reaches b's line only at its start and covers none of its characters, so
        // that line is left alone.
        QTest::newRow("selection ending at a line start") << "«a\n»b" << "Dash" << "|\u2013 a\nb";
    }
    void toggles()
    {
        QFETCH(QString, before);
        QFETCH(QString, style);
        QFETCH(QString, after);
        MarkedText::set(m_view.get(), before);
        // The style is looked up by its stored text and dereferenced unchecked, so each row has to
        // name an existing style.
        ListContinuationHelper::toggleList(m_view.get(), *EditorListStyles::fromRawValue(style));
        QCOMPARE(MarkedText::get(m_view.get()), after);
    }

    void toggleIsOneStepNamedListStyle()
    {
        MarkedText::set(m_view.get(), QStringLiteral("«a\nb»"));
        m_view->undoStack()->clear();
        ListContinuationHelper::toggleList(m_view.get(), EditorListStyle::upperRoman);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("|I. a\nII. b"));
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("List Style"));
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("«a\nb»"));
    }

    void customBullets()
    {
        const QString arrow = QStringLiteral("\u27A4");
        CustomBulletLibrary::shared().addBullet(libraryBullet(arrow));
        MarkedText::set(m_view.get(), QStringLiteral("«a\n1. b»"));
        QTextCharFormat typing;
        typing.setFontPointSize(21);
        QTextCursor cursor = m_view->textCursor();
        cursor.mergeCharFormat(typing);
        m_view->setTextCursor(cursor);

        ListContinuationHelper::toggleCustomBullet(m_view.get(), arrow, QColor(Qt::red));
        QCOMPARE(MarkedText::get(m_view.get()), "|" + arrow + " a\n" + arrow + " b");
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Custom Bullet"));
        // Only the bullet character is coloured, and the typing font stays.
        QTextCursor probe(m_view->document());
        // charFormat() describes the character before the position, so 1 reads the arrow and 2 the
        // space behind it.
        probe.setPosition(1);
        QCOMPARE(probe.charFormat().foreground().color(), QColor(Qt::red));
        probe.setPosition(2);
        QVERIFY(probe.charFormat().foreground().color() != QColor(Qt::red));
        QCOMPARE(m_view->typingAttributes().fontPointSize(), 21.0);

        // Return continues with the custom bullet and its colour.
        QTextCursor end(m_view->document());
        end.movePosition(QTextCursor::End);
        m_view->setTextCursor(end);
        MarkedText::type(m_view.get(), QStringLiteral("<Return>"));
        QCOMPARE(MarkedText::get(m_view.get()), arrow + " a\n" + arrow + " b\n" + arrow + " |");

        // Bullet style over lines that all carry library bullets removes them.
        m_view->selectAll();
        // The third line holds a marker and no text, and still counts as carrying a bullet; it
        // becomes an empty line.
        ListContinuationHelper::toggleList(m_view.get(), EditorListStyle::disc);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("|a\nb\n"));
    }

    void customBulletStartsOnTheEmptyLastLineAsOneStep()
    {
        const QString arrow = QStringLiteral("\u27A4");
        MarkedText::set(m_view.get(), QStringLiteral("a\n|"));
        m_view->undoStack()->clear();
        // The arrow is not in the library here; character and colour come from the arguments.
        // Insertion and colouring have to be one step, since a single undo must return to the
        // empty line.
        ListContinuationHelper::toggleCustomBullet(m_view.get(), arrow, QColor(Qt::red));
        QCOMPARE(MarkedText::get(m_view.get()), "a\n" + arrow + " |");
        QTextCursor probe(m_view->document());
        probe.setPosition(3);
        QCOMPARE(probe.charFormat().foreground().color(), QColor(Qt::red));
        QCOMPARE(m_view->undoStack()->undoText(), QStringLiteral("Custom Bullet"));
        m_view->undo();
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("a\n|"));
    }

    void bulletThatLeftTheLibraryIsRemovedNotDoubled()
    {
        const QString arrow = QStringLiteral("\u27A4");
        MarkedText::set(m_view.get(), "«" + arrow + " a\n" + arrow + " b»");
        // The library is empty, so the arrows on these lines have to be recognised without an
        // entry for them. Otherwise each line would end up with two.
        ListContinuationHelper::toggleCustomBullet(m_view.get(), arrow, std::nullopt);
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("|a\nb"));
    }

    void removeAnyCustomBullet()
    {
        const QString arrow = QStringLiteral("\u27A4");
        CustomBulletLibrary::shared().addBullet(libraryBullet(arrow));
        MarkedText::set(m_view.get(), "«plain\n" + arrow + " a»");
        // Acts as a toggle in spite of its name: with one bare line in the selection it adds the
        // bullet there, and only when each selected line has it does it take the bullet away.
        ListContinuationHelper::removeAnyCustomBullet(m_view.get());
        // Not every line carries it, so it goes on every line.
        QCOMPARE(MarkedText::get(m_view.get()), "|" + arrow + " plain\n" + arrow + " a");
        m_view->selectAll();
        ListContinuationHelper::removeAnyCustomBullet(m_view.get());
        QCOMPARE(MarkedText::get(m_view.get()), QStringLiteral("|plain\na"));
    }
};

QUILLSTEAD_TEST_MAIN(ListContinuationTest)
#include "tst_ListContinuation.moc"

#include "support/EditorWindowFixture.h"
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Models/Editor/EditorMode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"
#include "Models/Tables/TableEngine.h"
#include "Views/Editor/Tables/TableEditing.h"
#include "Views/Editor/TextView/EditorCommandRouter.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewCoordinator.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextTable>
#include <QUndoStack>

#include <sys/stat.h>

namespace Key = EditorFormatNotifications::UserInfoKey;

class tst_EditorCommandRouting : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void targetedCommandChangesOnlyItsNote_data();
    void targetedCommandChangesOnlyItsNote();
    void untargetedCommandReachesOnlyTheActiveEditor_data();
    void untargetedCommandReachesOnlyTheActiveEditor();
    void targetThatIsNoUuidCountsAsAbsent();
    void tabStopsTakeTheirKinds_data();
    void tabStopsTakeTheirKinds();
    void richOnlyCommandsBeepInPlainModes_data();
    void richOnlyCommandsBeepInPlainModes();
    void caretFormattingChangesOnlyTheTypingFormat();
    void highlightNullClearsAsOneStep();
    void fontPostWritesDefaultsOnlyWithoutTarget();
    void linkPanelSetsAndRemovesLinksWithoutSnapshot();
    void caseChangeOfTheWordAtTheCaret();
    void insertTableAsOneStep();
    void typedCellsHoldOnlyWhatWasTyped();
    void insertImageFromTheOpenPanel();
    void everyCommandEndsWithASnapshotEvenWhenNothingChanged();
    void observersInstallOnceAndReinstallAfterRemoval();
    void closedEditorLeavesNoObserver();

private:
    // The window must already exist, because the new editor is added to it.
    RichTextViewRepresentable *makeEditor(const QUuid &noteID, const QString &mode = EditorModes::richText);
    static void selectAll(QTextEdit *view);
    // Formatting changes leave the plain text as it is, so tests compare this dump to see whether
    // a command did anything.
    static QString dump(const QTextEdit *view);

    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<RecordingUserInteraction> m_interaction;
    // The editor given focus in init(), and so the one that posts without a target act on.
    RichTextViewRepresentable *m_active = nullptr;
    // Stays without focus, so a change in it must come from a post that names its note.
    RichTextViewRepresentable *m_other = nullptr;
    QUuid m_activeID;
    QUuid m_otherID;
};

RichTextViewRepresentable *tst_EditorCommandRouting::makeEditor(const QUuid &noteID, const QString &mode)
{
    RichTextViewRepresentable::Inputs inputs;
    inputs.noteID = noteID;
    // The caret positions in the tests are counted in this text: "alpha" starts at 0, "beta"
    // covers 6 to 10 and the second paragraph starts at 11.
    inputs.plainFallback = QStringLiteral("alpha beta\ngamma delta");
    inputs.editorMode = mode;
    return EditorWindowFixture::addEditor(*m_window, inputs);
}

void tst_EditorCommandRouting::selectAll(QTextEdit *view)
{
    QTextCursor cursor = view->textCursor();
    cursor.select(QTextCursor::Document);
    view->setTextCursor(cursor);
}

// Text, character and paragraph formats of every fragment and block.
QString tst_EditorCommandRouting::dump(const QTextEdit *view)
{
    // The HTML does not include the selection, so moving the caret leaves the dump equal.
    return view->document()->toHtml();
}

// Leaves both documents fully selected, so a formatting command has text to act on. Tests that are
// about a caret or a single word set their own selection afterwards.
void tst_EditorCommandRouting::init()
{
    TestEnvironment::instance().resetDefaults();
    m_interaction = std::make_unique<RecordingUserInteraction>();
    m_window = EditorWindowFixture::window(Qt::Horizontal);
    m_activeID = QUuid::createUuid();
    m_otherID = QUuid::createUuid();
    m_active = makeEditor(m_activeID);
    m_other = makeEditor(m_otherID);
    EditorWindowFixture::showFocused(*m_window, {900, 400}, m_active->textView());
    // The tests compare an active with an inactive editor, so both states are confirmed first.
    // When a check fails in init(), Qt Test skips the test function.
    QVERIFY(EditorTextBridge::isActiveDocumentTextView(m_active->textView()));
    QVERIFY(!EditorTextBridge::isActiveDocumentTextView(m_other->textView()));
    selectAll(m_active->textView());
    selectAll(m_other->textView());
}

// Destroys the window before the interaction recorder. The editor pointers are left as they are
// and get new values in the next init().
void tst_EditorCommandRouting::cleanup()
{
    m_window.reset();
    m_interaction.reset();
}

// Each row must alter freshly made, fully selected text, because the test demands a changed dump.
// That is why the values differ from what a new document has.
void tst_EditorCommandRouting::targetedCommandChangesOnlyItsNote_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<QString>("undoName");

    // Taking the user info as a typed parameter lets the rows pass it as a braced list, which the
    // stream operator would not accept.
    const auto row = [](const char *tag, const QString &name, QVariantMap info, const QString &undo) {
        QTest::newRow(tag) << name << info << undo;
    };
    row("bold", EditorFormatNotifications::bold, {}, "Bold");
    row("italic", EditorFormatNotifications::italic, {}, "Italic");
    row("underline", EditorFormatNotifications::underline, {}, "Underline");
    row("strikethrough", EditorFormatNotifications::strikethrough, {}, "Strikethrough");
    row("align center", EditorFormatNotifications::alignCenter, {}, "Alignment");
    row("align right", EditorFormatNotifications::alignRight, {}, "Alignment");
    row("align justified", EditorFormatNotifications::alignJustified, {}, "Alignment");
    row("font size", EditorFormatNotifications::setFont, {{Key::fontSize, 21.0}}, "Font");
    row("font family", EditorFormatNotifications::setFont, {{Key::fontName, QStringLiteral("DejaVu Serif")}}, "Font");
    row("text colour", EditorFormatNotifications::setForegroundNSColor,
        {{Key::foregroundNSColor, QColor(200, 20, 20)}}, "Text Color");
    row("highlight", EditorFormatNotifications::setHighlightNSColor, {{Key::highlightNSColor, QColor(Qt::yellow)}},
        "Highlight");
    row("bullet list", EditorFormatNotifications::bulletList, {}, "List Style");
    row("numbered list", EditorFormatNotifications::numberedList, {}, "List Style");
    row("list style", EditorFormatNotifications::setListStyle, {{Key::listStyle, QStringLiteral("Roman Numerals")}},
        "List Style");
    row("custom bullet", EditorFormatNotifications::setCustomBullet,
        {{Key::customBulletCharacter, QStringLiteral("✦")}, {Key::customBulletColor, QColor(Qt::blue)}}, "Custom Bullet");
    row("heading", EditorFormatNotifications::paragraphHeading, {}, "Paragraph Style");
    row("paragraph role", EditorFormatNotifications::setParagraphRole, {{Key::paragraphRole, QStringLiteral("Heading 3")}},
        "Paragraph Style");
    // Several paragraph values travel in one post, including a negative indent, and together they
    // must make a single undo step.
    row("metrics", EditorFormatNotifications::setParagraphMetrics,
        {{Key::lineSpacing, 6.0}, {Key::headIndent, -4.0}, {Key::keepWithNext, true}}, "Paragraph Settings");
    row("paragraph background", EditorFormatNotifications::setParagraphBackgroundColor,
        {{Key::paragraphBackgroundColor, QColor(Qt::green)}}, "Paragraph Background");
}

// Addresses the editor without focus and expects the active one to stay untouched, which shows
// that the target outweighs the focus.
void tst_EditorCommandRouting::targetedCommandChangesOnlyItsNote()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, userInfo);
    QFETCH(QString, undoName);
    const QString activeBefore = dump(m_active->textView());
    const QString otherBefore = dump(m_other->textView());
    userInfo.insert(Key::targetNoteID, m_otherID);
    NotificationCenter::defaultCenter().post(name, nullptr, userInfo);

    QCOMPARE(dump(m_active->textView()), activeBefore);
    // The command's name is printed on failure, as the same check runs for each row.
    QVERIFY2(dump(m_other->textView()) != otherBefore, qPrintable(name));
    QCOMPARE(m_other->textView()->undoStack()->undoText(), undoName);
    // A count of zero rules out a step that was recorded without a visible change, which the dump
    // could not reveal.
    QCOMPARE(m_active->textView()->undoStack()->count(), 0);
    QCOMPARE(m_interaction->beeps, 0);
    // One undo puts the note back as it was.
    m_other->textView()->undo();
    QCOMPARE(dump(m_other->textView()), otherBefore);
}

// Mixes a formatting notification with application commands, since both kinds must find the active
// editor when no note is named.
void tst_EditorCommandRouting::untargetedCommandReachesOnlyTheActiveEditor_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("userInfo");
    QTest::addColumn<QString>("undoName");
    QTest::newRow("bold") << EditorFormatNotifications::bold << QVariantMap() << "Bold";
    QTest::newRow("heading 2") << AppCommandEvents::applyHeading2 << QVariantMap() << "Paragraph Style";
    QTest::newRow("uppercase") << AppCommandEvents::makeUppercase << QVariantMap() << "Make Uppercase";
    QTest::newRow("capitalize") << AppCommandEvents::capitalize << QVariantMap() << "Capitalize";
    QTest::newRow("page break") << AppCommandEvents::insertPageBreak << QVariantMap() << "Page Break";
}

// The counterpart of the targeted test: the same pair of editors, but the active one must change
// and the other must not.
void tst_EditorCommandRouting::untargetedCommandReachesOnlyTheActiveEditor()
{
    QFETCH(QString, name);
    QFETCH(QVariantMap, userInfo);
    QFETCH(QString, undoName);
    const QString activeBefore = dump(m_active->textView());
    const QString otherBefore = dump(m_other->textView());
    NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    QVERIFY(dump(m_active->textView()) != activeBefore);
    QCOMPARE(dump(m_other->textView()), otherBefore);
    QCOMPARE(m_active->textView()->undoStack()->undoText(), undoName);
    // Running the command must not take the keyboard away from the text.
    QVERIFY(m_active->textView()->hasFocus());
}

// Each entry of the tab stops is a position or a position with its kind; a
// list with any other entry sets nothing.
void tst_EditorCommandRouting::tabStopsTakeTheirKinds_data()
{
    QTest::addColumn<QVariant>("stops");
    QTest::addColumn<QList<QTextOption::Tab>>("expected");
    // Builds one entry of the list. An invalid alignment leaves the key out altogether, which is a
    // different case from a kind that is present but unknown.
    const auto stop = [](const QVariant &position, const QVariant &alignment) {
        QVariantMap entry{{Key::tabStopPosition, position}};
        if (alignment.isValid())
            entry.insert(Key::tabStopAlignment, alignment);
        return QVariant(entry);
    };
    // The test first sets a right-aligned stop at 50. A refused list must leave exactly that stop,
    // so this is the expected result of the rows with a bad entry.
    const QList<QTextOption::Tab> unchanged{QTextOption::Tab(50, QTextOption::RightTab)};
    // The positions are given out of order, one as a double and one as an integer. They come back
    // sorted, and as left stops because no kind was given.
    QTest::newRow("positions") << QVariant(QVariantList{72.0, 36}) << QList<QTextOption::Tab>{
        QTextOption::Tab(36, QTextOption::LeftTab), QTextOption::Tab(72, QTextOption::LeftTab)};
    // A bare position that matches an existing stop keeps that stop's kind, so the one at 50 stays
    // right-aligned instead of turning left.
    QTest::newRow("a stop left where it was") << QVariant(QVariantList{50.0}) << unchanged;
    // Here a kind is given for 50, so the right-aligned stop does become a left one. "decimal"
    // maps to Qt's delimiter tab, built with the helper so that the whole value compares equal.
    QTest::newRow("kinds") << QVariant(QVariantList{stop(144.0, "decimal"), stop(72.0, "center"), stop(50.0, "left")})
                           << QList<QTextOption::Tab>{QTextOption::Tab(50, QTextOption::LeftTab),
                                                      QTextOption::Tab(72, QTextOption::CenterTab),
                                                      ParagraphStyleValues::tabStop(144, QTextOption::DelimiterTab)};
    QTest::newRow("unknown kind") << QVariant(QVariantList{stop(72.0, "middle")}) << unchanged;
    // A bare number may omit the kind, but an entry in map form has to state it.
    QTest::newRow("no kind") << QVariant(QVariantList{stop(72.0, QVariant())}) << unchanged;
    QTest::newRow("position as text") << QVariant(QVariantList{stop("72", "left")}) << unchanged;
    QTest::newRow("beyond the page") << QVariant(QVariantList{stop(10001.0, "right")}) << unchanged;
    // The valid 72 is dropped together with the negative position, so a list is applied as a whole
    // or not at all.
    QTest::newRow("one bad of two") << QVariant(QVariantList{72.0, -1.0}) << unchanged;
    QTest::newRow("not a list") << QVariant(72.0) << unchanged;
}

void tst_EditorCommandRouting::tabStopsTakeTheirKinds()
{
    QFETCH(QVariant, stops);
    QFETCH(QList<QTextOption::Tab>, expected);
    QTextEdit *view = m_other->textView();
    // Reads the block format anew on each call, so it reflects the post made just before.
    const auto firstTabs = [view] { return view->document()->firstBlock().blockFormat().tabPositions(); };
    // The target is the editor without focus, whose whole text was selected in init(), so the
    // first paragraph is included.
    const auto post = [this](const QVariant &value) {
        NotificationCenter::defaultCenter().post(EditorFormatNotifications::setParagraphMetrics, nullptr,
                                                 {{Key::tabStops, value}, {Key::targetNoteID, m_otherID}});
    };
    post(QVariantList{QVariantMap{{Key::tabStopPosition, 50}, {Key::tabStopAlignment, QStringLiteral("right")}}});
    // Confirms the starting stop. Without it, the rows that expect no change could pass although
    // nothing had ever been set.
    QCOMPARE(firstTabs(), (QList<QTextOption::Tab>{QTextOption::Tab(50, QTextOption::RightTab)}));
    // This second post replaces the first one's stops when the list is valid and changes nothing
    // when it is not.
    post(stops);
    QCOMPARE(firstTabs(), expected);
}

// Sends the other note's ID as text instead of a QUuid. The value is treated as if there were no
// target, so the command falls to the active editor and the note that the text names stays as it
// was.
void tst_EditorCommandRouting::targetThatIsNoUuidCountsAsAbsent()
{
    const QString otherBefore = dump(m_other->textView());
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::bold, nullptr,
                                             {{Key::targetNoteID, m_otherID.toString()}});
    QCOMPARE(dump(m_other->textView()), otherBefore);
    QCOMPARE(m_active->textView()->undoStack()->undoText(), QStringLiteral("Bold"));
}

// For both plain modes, rows marked false need rich text and must be refused with a beep. Font,
// page break and uppercase also make sense in plain text and must work there.
void tst_EditorCommandRouting::richOnlyCommandsBeepInPlainModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("performed");
    for (const QString &mode : {EditorModes::markdown, EditorModes::plainText}) {
        // The mode goes into the row's name because the same twelve commands run once for each
        // mode. Qt Test copies the name, so the temporary byte array may go.
        const QByteArray prefix = mode.toUtf8() + ": ";
        QTest::newRow((prefix + "bold").constData()) << mode << EditorFormatNotifications::bold << false;
        QTest::newRow((prefix + "text colour").constData()) << mode << EditorFormatNotifications::setForegroundNSColor << false;
        QTest::newRow((prefix + "bullet list").constData()) << mode << EditorFormatNotifications::bulletList << false;
        QTest::newRow((prefix + "background").constData()) << mode << EditorFormatNotifications::setParagraphBackgroundColor << false;
        QTest::newRow((prefix + "metrics").constData()) << mode << EditorFormatNotifications::setParagraphMetrics << false;
        QTest::newRow((prefix + "heading").constData()) << mode << AppCommandEvents::applyHeading1 << false;
        QTest::newRow((prefix + "insert image").constData()) << mode << AppCommandEvents::insertImage << false;
        QTest::newRow((prefix + "insert table").constData()) << mode << AppCommandEvents::insertTable << false;
        QTest::newRow((prefix + "edit link").constData()) << mode << AppCommandEvents::insertEditLink << false;
        QTest::newRow((prefix + "font").constData()) << mode << EditorFormatNotifications::setFont << true;
        QTest::newRow((prefix + "page break").constData()) << mode << AppCommandEvents::insertPageBreak << true;
        QTest::newRow((prefix + "uppercase").constData()) << mode << AppCommandEvents::makeUppercase << true;
    }
}

// Switches an existing editor to the plain mode, so the commands must follow its current mode and
// not the one it was created with.
void tst_EditorCommandRouting::richOnlyCommandsBeepInPlainModes()
{
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(bool, performed);
    // Starts from the inputs the editor has now and changes the mode alone, which keeps the note
    // ID that the targeted posts below rely on.
    RichTextViewRepresentable::Inputs inputs = m_active->coordinator()->parent();
    inputs.editorMode = mode;
    m_active->update(inputs);
    // Selects again after the switch, so the commands that are allowed have text to work on.
    selectAll(m_active->textView());
    const QString before = dump(m_active->textView());
    // One map serves all the rows and holds a usable value for those commands that need one. A
    // beep then comes from the mode and not from a missing value.
    QVariantMap userInfo{{Key::foregroundNSColor, QColor(Qt::red)},
                         {Key::paragraphBackgroundColor, QColor(Qt::red)},
                         {Key::lineSpacing, 4.0},
                         {Key::fontSize, 30.0}};
    // The target is added for formatting notifications alone; the application commands go to the
    // active editor, which is the same one here.
    if (name.startsWith(QLatin1String("Quillstead.EditorFormat.")))
        userInfo.insert(Key::targetNoteID, m_activeID);
    // A file is offered so that an image command that got past the mode check would go on. The
    // empty list of open panels below shows that it stopped earlier.
    m_interaction->openAnswer = {QStringLiteral("/nonexistent.png")};
    NotificationCenter::defaultCenter().post(name, nullptr, userInfo);
    QCOMPARE(m_interaction->beeps, performed ? 0 : 1);
    // Compares two truth values, so it fails both when a refused command changes the text and when
    // an allowed one does not.
    QCOMPARE(dump(m_active->textView()) != before, performed);
    QVERIFY(m_interaction->openPanels.isEmpty());
    QVERIFY(m_interaction->linkPanels.isEmpty());
}

// With nothing selected, bold and underline have no text to change. They must be kept for the next
// typed character, and they must add up instead of the second replacing the first.
void tst_EditorCommandRouting::caretFormattingChangesOnlyTheTypingFormat()
{
    QuillsteadTextView *view = m_active->textView();
    QTextCursor caret = view->textCursor();
    caret.setPosition(3);
    view->setTextCursor(caret);
    const QString before = dump(view);
    for (const QString &name : {EditorFormatNotifications::bold, EditorFormatNotifications::underline})
        NotificationCenter::defaultCenter().post(name, nullptr, {{Key::targetNoteID, m_activeID}});
    QCOMPARE(dump(view), before);
    // Changing the typing format is not an edit, so there is nothing to undo yet.
    QCOMPARE(view->undoStack()->count(), 0);
    QCOMPARE(view->typingAttributes().fontWeight(), QFont::Bold);
    QTest::keyClicks(view, QStringLiteral("X"));
    QTextCursor probe(view->document());
    // The format read from a cursor belongs to the character before it. Position 4 therefore
    // describes the typed X, and position 3 below the old "p" in front of it.
    probe.setPosition(4);
    QCOMPARE(probe.charFormat().fontWeight(), QFont::Bold);
    QCOMPARE(probe.charFormat().underlineStyle(), QTextCharFormat::SingleUnderline);
    probe.setPosition(3);
    QVERIFY(probe.charFormat().fontWeight() != QFont::Bold);
}

// Tells apart three posts: one with a colour sets the highlight, one with the explicit null value
// clears it, and one without the key does nothing.
void tst_EditorCommandRouting::highlightNullClearsAsOneStep()
{
    QuillsteadTextView *view = m_active->textView();
    const QVariantMap target{{Key::targetNoteID, m_activeID}};
    QVariantMap set = target;
    set.insert(Key::highlightNSColor, QColor(Qt::yellow));
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setHighlightNSColor, nullptr, set);
    QTextCursor probe(view->document());
    probe.setPosition(2);
    // Whether the property exists at all is checked, so a highlight that was merely painted
    // transparent would not count as cleared.
    QVERIFY(probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    QVariantMap clear = target;
    // A marker value is needed here because leaving the key out already means "no change".
    clear.insert(Key::highlightNSColor, EditorFormatNotifications::nullValue());
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setHighlightNSColor, nullptr, clear);
    probe.setPosition(2);
    QVERIFY(!probe.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    // Clearing has an undo name of its own, although it uses the same notification as setting.
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Clear Highlight"));
    // A post without a colour changes nothing.
    const int steps = view->undoStack()->count();
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setHighlightNSColor, nullptr, target);
    QCOMPARE(view->undoStack()->count(), steps);
}

// A font post for a certain note changes that note alone, while one without a target also becomes
// the default. The stored settings were reset in init(), so the key is missing at first.
void tst_EditorCommandRouting::fontPostWritesDefaultsOnlyWithoutTarget()
{
    UserDefaults &defaults = UserDefaults::standard();
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setFont, nullptr,
                                             {{Key::targetNoteID, m_activeID}, {Key::fontSize, 19.0}});
    QVERIFY(!defaults.contains(QStringLiteral("settings.editor.fontSize")));
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setFont, nullptr, {{Key::fontSize, 23.0}});
    // The targeted 19 must not appear here; 23 comes from the post without a target.
    QCOMPARE(defaults.doubleValue(QStringLiteral("settings.editor.fontSize")), std::optional<double>(23.0));
    // The post carried just a size, yet the family is stored along with it.
    QVERIFY(defaults.contains(QStringLiteral("settings.editor.fontFamily")));
}

// The panel's answer has three forms: an address sets the link, an empty string removes it, and no
// answer at all means Cancel. The test goes through them in that order on the same text.
void tst_EditorCommandRouting::linkPanelSetsAndRemovesLinksWithoutSnapshot()
{
    QuillsteadTextView *view = m_active->textView();
    int snapshotPosts = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &observer,
                                                    [&](const Notification &) { ++snapshotPosts; });
    m_interaction->linkAnswer = QStringLiteral("https://example.org/page");
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertEditLink);
    QCOMPARE(m_interaction->linkPanels.size(), 1);
    // The selected text has no link yet, so the panel must open with an empty address.
    QCOMPARE(m_interaction->linkPanels.first().url, QString());
    QTextCursor probe(view->document());
    probe.setPosition(3);
    QCOMPARE(probe.charFormat().anchorHref(), QStringLiteral("https://example.org/page"));
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Link"));

    // With the caret inside, the panel shows that link; an empty answer removes it.
    QTextCursor caret = view->textCursor();
    // The whole text was linked above, so position 2 lies within the link. There is no selection,
    // and the command has to find the extent of the link itself.
    caret.setPosition(2);
    view->setTextCursor(caret);
    m_interaction->linkAnswer = QString();
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertEditLink);
    QCOMPARE(m_interaction->linkPanels.last().url, QStringLiteral("https://example.org/page"));
    // Looks one character further than the caret, so removing the link must reach beyond the place
    // where the caret stands.
    probe.setPosition(3);
    QVERIFY(!probe.charFormat().isAnchor());

    // The command itself posts no snapshot: a cancelled panel leaves the bus quiet.
    snapshotPosts = 0;
    m_interaction->linkAnswer.reset();
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertEditLink);
    // The third panel did open, so the quiet bus is due to the cancelled answer and not to a
    // command that was never handled.
    QCOMPARE(m_interaction->linkPanels.size(), 3);
    QCOMPARE(snapshotPosts, 0);
}

// Without a selection the command widens to the word around the caret. Position 8 falls between
// "be" and "ta", so "beta" is changed and "alpha" is not.
void tst_EditorCommandRouting::caseChangeOfTheWordAtTheCaret()
{
    QuillsteadTextView *view = m_active->textView();
    QTextCursor caret = view->textCursor();
    caret.setPosition(8); // inside "beta"
    view->setTextCursor(caret);
    NotificationCenter::defaultCenter().post(AppCommandEvents::capitalize);
    QCOMPARE(view->document()->firstBlock().text(), QStringLiteral("alpha Beta"));
    // The caret ends up after the word, at 6 plus 4, and not where it stood before.
    QCOMPARE(view->textCursor().position(), 10);
    view->undo();
    QCOMPARE(view->document()->firstBlock().text(), QStringLiteral("alpha beta"));
}

// Follows one insertion over selected text and its undo, and then tries requests that are too
// small, too large and just within the limit.
void tst_EditorCommandRouting::insertTableAsOneStep()
{
    QuillsteadTextView *view = m_active->textView();
    QTextCursor word = view->textCursor();
    // Positions 6 to 10 select "beta", which the table is to replace.
    word.setPosition(6);
    word.setPosition(10, QTextCursor::KeepAnchor);
    view->setTextCursor(word);
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertTable, nullptr,
                                             {{AppCommandEvents::UserInfoKey::tableRows, QStringLiteral("2")}});
    const QList<QTextFrame *> frames = view->document()->rootFrame()->childFrames();
    QCOMPARE(frames.size(), 1);
    auto *table = qobject_cast<QTextTable *>(frames.first());
    QVERIFY(table);
    // The row count was sent as text and the column count left out. Neither gives a usable number,
    // so the table gets its default of three by three and not two rows.
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 3);
    // The first row is filled with numbered headers, so the second column reads "Header 2".
    QCOMPARE(table->cellAt(0, 1).firstCursorPosition().block().text(), QStringLiteral("Header 2"));
    // After the table's empty paragraph, at the start of what followed "beta".
    QCOMPARE(view->textCursor().position(), table->lastPosition() + 2);
    QCOMPARE(view->textCursor().block().text(), QString());
    QCOMPARE(view->textCursor().block().next().text(), QStringLiteral("gamma delta"));
    QVERIFY(!view->document()->toPlainText().contains(QStringLiteral("beta")));
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Insert Table"));
    view->undo();
    QVERIFY(view->document()->rootFrame()->childFrames().isEmpty());
    // Undo brings back the selection together with the word, so the user can carry on from the
    // same state.
    QCOMPARE(view->textCursor().selectedText(), QStringLiteral("beta"));

    // Negative counts insert nothing and record no step.
    const int steps = view->undoStack()->count();
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertTable, nullptr,
                                             {{AppCommandEvents::UserInfoKey::tableRows, -2},
                                              {AppCommandEvents::UserInfoKey::tableCols, 2}});
    // The column count here is valid, so one negative number is enough to stop the insertion.
    QVERIFY(view->document()->rootFrame()->childFrames().isEmpty());
    QCOMPARE(view->undoStack()->count(), steps);

    // Past the cell bound (here 51 × 50) the command beeps and inserts nothing;
    // the largest allowed table still goes in.
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertTable, nullptr,
                                             {{AppCommandEvents::UserInfoKey::tableRows, 51},
                                              {AppCommandEvents::UserInfoKey::tableCols, 50}});
    // 51 times 50 is 2550 cells. The count of one also shows that the negative request before it
    // passed without a beep.
    QCOMPARE(m_interaction->beeps, 1);
    QVERIFY(view->document()->rootFrame()->childFrames().isEmpty());
    QCOMPARE(view->undoStack()->count(), steps);
    // 50 times 50 is 2500 cells and must be accepted, which places the limit between the two
    // requests.
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertTable, nullptr,
                                             {{AppCommandEvents::UserInfoKey::tableRows, 50},
                                              {AppCommandEvents::UserInfoKey::tableCols, 50}});
    QCOMPARE(m_interaction->beeps, 1);
    QCOMPARE(view->document()->rootFrame()->childFrames().size(), 1);
}

// A click into a new table's empty cell and typing there, then Tab to the
// next: each cell holds just the typed text, no blank before or after it.
void tst_EditorCommandRouting::typedCellsHoldOnlyWhatWasTyped()
{
    QuillsteadTextView *view = m_active->textView();
    QTextCursor end = view->textCursor();
    // With the caret at the end, the table becomes the last content of the document, and the
    // lookup below can count back from there.
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertTable, nullptr,
                                             {{AppCommandEvents::UserInfoKey::tableRows, 2},
                                              {AppCommandEvents::UserInfoKey::tableCols, 2}});
    // Two empty paragraphs follow the table and take the last two positions, count minus one and
    // count minus two. Count minus four therefore lies inside the table.
    QTextTable *table = TableEngine::table(view->document(), view->document()->characterCount() - 4);
    QVERIFY(table);
    // Shows that the cell is empty before typing, so a blank found later could not be blamed on
    // the keys.
    QCOMPARE(TableEngine::cellText(table->cellAt(1, 0)), QString());
    // This rectangle is in document coordinates, whereas the cursor rectangle on the next line is
    // already relative to the viewport.
    const QRectF frame = view->document()->documentLayout()->frameBoundingRect(table);
    const QRect cellLine = view->cursorRect(table->cellAt(1, 0).firstCursorPosition());
    // The middle of the cell, where a user clicks.
    const QPoint middle(int(frame.left() + frame.width() / 4) - view->horizontalScrollBar()->value(), cellLine.center().y());
    // Mouse events of a QTextEdit arrive at its viewport, so the click goes there and not to the
    // view itself.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, middle);
    // Makes sure the click landed in the second row before anything is typed, so a miss is
    // reported here and not as wrong cell text.
    QCOMPARE(TableEngine::tableBlock(view->document(), view->textCursor().position()).row(), 1);
    QTest::keyClicks(view, QStringLiteral("c1"));
    // Tab must move to the next cell. If it put a tab character into the text instead, "c2" would
    // end up in the first cell.
    QTest::keyClick(view, Qt::Key_Tab);
    QTest::keyClicks(view, QStringLiteral("c2"));
    QCOMPARE(TableEngine::cellText(table->cellAt(1, 0)), QStringLiteral("c1"));
    QCOMPARE(TableEngine::cellText(table->cellAt(1, 1)), QStringLiteral("c2"));

    // A row added later holds nothing either.
    TableEngine::insertRowAfter(1, view, TableEngine::TableStyle::standard());
    // The table is looked up again from the caret after the change in structure, instead of
    // trusting the earlier pointer.
    table = TableEngine::table(view->document(), view->textCursor().position());
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(TableEngine::cellText(table->cellAt(2, 0)), QString());
    // The new row went in below row 1, so the index of the typed cell is unchanged.
    QCOMPARE(TableEngine::cellText(table->cellAt(1, 0)), QStringLiteral("c1"));
}

// Goes through a small picture, a larger one in another format, a cancelled panel and three files
// that must be refused. Reading happens off the main thread, so results are waited for instead of
// being checked right after the post.
void tst_EditorCommandRouting::insertImageFromTheOpenPanel()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picture.png"));
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
    // The recorder returns this path as the user's choice in the open panel.
    m_interaction->openAnswer = {path};
    QuillsteadTextView *view = m_active->textView();
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertImage);
    QCOMPARE(m_interaction->openPanels.size(), 1);
    QCOMPARE(m_interaction->openPanels.first().title, QStringLiteral("Insert Image"));
    // Every picture is read beside the main thread.
    QTRY_VERIFY(view->document()->toRawText().contains(QChar(0xFFFC)));
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Insert Image"));
    // U+FFFC is the character Qt places in the text for an embedded object, so its absence means
    // that the other editor received no picture.
    QVERIFY(!m_other->textView()->document()->toRawText().contains(QChar(0xFFFC)));

    // A large picture lands where the caret was.
    const QString large = folder.filePath(QStringLiteral("large.tif"));
    QImage photo(800, 500, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QVERIFY(photo.save(large, "TIFF"));
    m_interaction->openAnswer = {large};
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertImage);
    // Straight after the post there is still one picture: the command has returned while the file
    // is being read.
    QCOMPARE(view->document()->toRawText().count(QChar(0xFFFC)), 1);
    // Waiting runs the event loop, which lets the finished picture enter the document.
    QTRY_COMPARE(view->document()->toRawText().count(QChar(0xFFFC)), 2);
    QCOMPARE(view->undoStack()->undoText(), QStringLiteral("Insert Image"));

    // A cancelled panel inserts nothing.
    m_interaction->openAnswer.clear();
    // Serves as the baseline for the cancelled panel and for each refused file below.
    const int steps = view->undoStack()->count();
    NotificationCenter::defaultCenter().post(AppCommandEvents::insertImage);
    QCOMPARE(view->undoStack()->count(), steps);

    // A file that is no image, one larger than a decoder may allocate or no
    // regular file is refused with an alert that says why; its bytes never become a picture.
    const QString text = folder.filePath(QStringLiteral("notes.png"));
    QFile notes(text);
    QVERIFY(notes.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is plain text, so the file has to be judged by its
    // content.
    notes.write("no picture here");
    notes.close();
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    QFile sparse(huge);
    QVERIFY(sparse.open(QIODevice::WriteOnly));
    // Sets the length to one megabyte over the limit without writing that much data. The value is
    // widened to 64 bits before the multiplication.
    QVERIFY(sparse.resize(qint64(ImageDecoding::allocationLimitMB + 1) * 1024 * 1024));
    sparse.close();
    // A FIFO named like a picture would block the window on a plain open.
    const QString pipe = folder.filePath(QStringLiteral("pipe.png"));
    // Access is limited to the current user, and zero means that the pipe was created. Nothing
    // ever writes to it, so a reader that waited for data would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Each file is paired with the part of the message that gives its own reason, so one general
    // error text for all three would not pass.
    const std::pair<QString, QString> refusals[] = {{text, QStringLiteral("isn't a picture")},
                                                    {huge, QStringLiteral("is larger than 512 MB")},
                                                    {pipe, QStringLiteral("it isn't a regular file")}};
    for (const auto &[refused, says] : refusals) {
        m_interaction->openAnswer = {refused};
        // Cleared in each round, so that waiting for one alert means the alert for this file.
        m_interaction->alerts.clear();
        NotificationCenter::defaultCenter().post(AppCommandEvents::insertImage);
        // The refusal comes once the file is read.
        QTRY_COMPARE(m_interaction->alerts.size(), 1);
        QCOMPARE(m_interaction->alerts.first().title, QStringLiteral("Unable to Insert Image"));
        QVERIFY2(m_interaction->alerts.first().message.contains(says), qPrintable(m_interaction->alerts.first().message));
        // The check comes after the alert, when the reading is over, so a late insertion could not
        // slip past it.
        QCOMPARE(view->undoStack()->count(), steps);
    }
}

// Listeners rely on a snapshot after a targeted command even when its values were unusable, so two
// posts without effect must still produce two snapshots.
void tst_EditorCommandRouting::everyCommandEndsWithASnapshotEvenWhenNothingChanged()
{
    int snapshots = 0;
    QObject observer;
    NotificationCenter::defaultCenter().addObserver(EditorSelectionSnapshotNotifications::didChange, &observer,
                                                    [&](const Notification &n) {
                                                        // Both editors post under the same name, so the
                                                        // sender is compared to count those of the active
                                                        // one.
                                                        if (n.sender == m_active->textView())
                                                            ++snapshots;
                                                    });
    // A colour post without a colour and a list style that names no style change nothing…
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setForegroundNSColor, nullptr,
                                             {{Key::targetNoteID, m_activeID}});
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setListStyle, nullptr,
                                             {{Key::targetNoteID, m_activeID}, {Key::listStyle, QStringLiteral("Hexagons")}});
    // An empty undo stack confirms that neither post changed the text, which is what makes the
    // snapshots notable.
    QCOMPARE(m_active->textView()->undoStack()->count(), 0);
    // …but each still reports the selection.
    QCOMPARE(snapshots, 2);
}

// Installing must be repeatable without registering twice, since a doubled observer would run a
// toggle such as bold twice and cancel it out.
void tst_EditorCommandRouting::observersInstallOnceAndReinstallAfterRemoval()
{
    EditorCommandRouter *router = m_active->coordinator()->router();
    const int installed = router->observerCount();
    QVERIFY(installed > 0);
    // Counts the bold observers of the whole notification centre, to which both editors
    // contribute.
    const int boldObservers = NotificationCenter::defaultCenter().observerCount(EditorFormatNotifications::bold);
    router->installFormatObserversIfNeeded();
    QCOMPARE(router->observerCount(), installed);
    router->removeFormatObservers();
    QCOMPARE(router->observerCount(), 0);
    // Just this router's observer is gone; the other editor's stays registered.
    QCOMPARE(NotificationCenter::defaultCenter().observerCount(EditorFormatNotifications::bold), boldObservers - 1);
    router->installFormatObserversIfNeeded();
    // The full set is back, so removal leaves no state behind that would block a later
    // installation.
    QCOMPARE(router->observerCount(), installed);
}

// Destroying an editor must take its observers out of the notification centre; otherwise a later
// post would call into a deleted object.
void tst_EditorCommandRouting::closedEditorLeavesNoObserver()
{
    const int before = NotificationCenter::defaultCenter().observerCount(EditorFormatNotifications::bold);
    delete m_other;
    // The pointer is cleared because the member outlives the deleted editor. The note ID is kept
    // for the post below.
    m_other = nullptr;
    QCOMPARE(NotificationCenter::defaultCenter().observerCount(EditorFormatNotifications::bold), before - 1);
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::bold, nullptr, {{Key::targetNoteID, m_otherID}});
    // A target without an open editor is not the same as no target: the command must not fall back
    // to the active editor.
    QCOMPARE(m_active->textView()->undoStack()->count(), 0);
}

QUILLSTEAD_TEST_MAIN(tst_EditorCommandRouting)
#include "tst_EditorCommandRouting.moc"

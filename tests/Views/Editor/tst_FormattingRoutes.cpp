/*
 * Checks where a formatting command ends up: in the focused title editor, or as a notification for
 * the note's body. init puts a FakeTitleEditor and a QuillsteadTextView into one window and
 * focuses the title; tests then send commands through FormattingToolbarCommands or pick values in
 * the colour and font panels. What reached the title is read from the fake's records or its
 * document, and what went to the note from a PostRecorder. Focus decides the route, so a test that
 * wants the other target has to activate it first.
 */
#include "support/EditorWindowFixture.h"
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"
#include "Views/Binder/TitleEditor/BinderTitleEditorFormattingMode.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Formatting/EditorFontPanelController.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Pane/RichTitleEditing.h"
#include "Views/Editor/Pane/TitleEditorFormattingRoute.h"

#include <QColorDialog>
#include <QDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLayout>
#include <QTextBlock>

namespace Key = EditorFormatNotifications::UserInfoKey;
using TitleMode = BinderTitleEditorFormattingMode::ColorMode;

namespace {

// A rich title editor as the toolbar sees one: it records what reaches it.
class FakeTitleEditor final : public QTextEdit, public RichTitleEditing {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
    QTextEdit *titleTextView() override { return this; }
    // The overrides only record and leave the document alone. A test that finds the document
    // changed therefore knows that the change was made by the route itself and not by the editor.
    void changeColor(const QColor &color) override { colors.append(color); }
    void changeFont(const FontConversion &change) override { fontChanges.append(change); }
    void clearHighlightSelection() override { ++clearedHighlights; }

    QStringList actions;
    QList<QColor> colors;
    QList<FontConversion> fontChanges;
    int clearedHighlights = 0;

public slots:
    // These are slots and not overrides of RichTitleEditing, so they can also be reached by name
    // through the meta-object. The recorded strings match the slot names.
    void toggleBold() { actions.append(QStringLiteral("toggleBold")); }
    void toggleItalic() { actions.append(QStringLiteral("toggleItalic")); }
    void toggleUnderline() { actions.append(QStringLiteral("toggleUnderline")); }
};

// Keeps the editor format posts in the order they arrive, each as its name and its user info. The
// callbacks hold a pointer to the recorder, so it has to stay in place while it listens.
class PostRecorder {
public:
    PostRecorder()
    {
        for (const QString &name : EditorFormatNotifications::allNames()) {
            NotificationCenter::defaultCenter().addObserver(
                name, &m_receiver, [this](const Notification &n) { posts.append({n.name, n.userInfo}); });
        }
    }
    QList<std::pair<QString, QVariantMap>> posts;

private:
    QObject m_receiver;
};

// Text and strike-out of each fragment, "abc|-def" for a struck "def".
QString strikeRuns(const QTextDocument *document)
{
    QStringList runs;
    // A fragment is a stretch of text with one format. Neighbours whose formats become equal merge
    // again, so the result shows real format borders and not the history of edits.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            runs.append((it.fragment().charFormat().fontStrikeOut() ? "-" : "") + it.fragment().text());
    }
    return runs.join('|');
}

// With start equal to end this leaves a bare caret, which the tests use to check what happens to
// text typed next.
void select(QTextEdit *view, int start, int end)
{
    QTextCursor cursor(view->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

} // namespace

class tst_FormattingRoutes : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findsTheFocusedTitleEditor();
    void textCommandsGoToTheTitle();
    void strikethroughFlipsEachRun();
    void fontChangesKeepEachRunsTraits();
    void highlightAndColourPanelForTheTitle();
    void colourPanelPostsForItsNote();
    void colourPanelRetargetsBetweenNoteAndTitle();
    void colourPanelWithoutTextView();
    void fontPanelChangesItsView();

private:
    QWidget *makeWindow();
    void activate(QWidget *window, QWidget *focus);

    std::unique_ptr<FormattingToolbarCommands> m_commands;
    // Owns the windows, and through them the editors inside. The first entry is the one made by
    // init, which is why tests reach it with front().
    std::vector<std::unique_ptr<QWidget>> m_windows;
    // The window owns both editors, so these pointers do not. A test that deletes one sets its
    // pointer to null itself.
    FakeTitleEditor *m_title = nullptr;
    QuillsteadTextView *m_body = nullptr;
    QUuid m_note = QUuid::createUuid();
};

QWidget *tst_FormattingRoutes::makeWindow()
{
    m_windows.push_back(EditorWindowFixture::window(Qt::Vertical));
    return m_windows.back().get();
}

void tst_FormattingRoutes::activate(QWidget *window, QWidget *focus)
{
    EditorWindowFixture::showFocused(*window, {500, 300}, focus);
}

void tst_FormattingRoutes::init()
{
    TestEnvironment::instance().resetDefaults();
    // The last active note is kept outside this class, so a value left by an earlier test would
    // otherwise still be there.
    EditorTextBridge::setLastActiveNoteID(std::nullopt);
    // Without an app state the commands have only the fixed m_note as their target, which the
    // colour panel tests and the body's own note id rely on.
    m_commands = std::make_unique<FormattingToolbarCommands>(nullptr, m_note);
    QWidget *window = makeWindow();
    m_title = new FakeTitleEditor(window);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setPlainText(QStringLiteral("abcdef"));
    m_body = new QuillsteadTextView(window);
    m_body->setEditorNoteID(m_note);
    m_body->setPlainText(QStringLiteral("body text"));
    window->layout()->addWidget(m_title);
    window->layout()->addWidget(m_body);
    // Focus can only be given once both editors are in the layout. The title gets it, so every
    // test starts with commands going there.
    activate(window, m_title);
}

// The shared panels outlive a test, so they are hidden here and do not stay open over the next
// one. Clearing the windows deletes the editors, and the pointers are reset after that.
void tst_FormattingRoutes::cleanup()
{
    EditorColorPanelController::shared().panel()->hide();
    EditorFontPanelController::shared().panel()->hide();
    m_windows.clear();
    m_commands.reset();
    m_title = nullptr;
    m_body = nullptr;
}

void tst_FormattingRoutes::findsTheFocusedTitleEditor()
{
    QCOMPARE(TitleEditorFormattingRoute::focusedTitleEditor(), static_cast<RichTitleEditing *>(m_title));

    // A title in a floating window that is active comes before the main window's.
    QWidget *floating = makeWindow();
    auto *floatingTitle = new FakeTitleEditor(floating);
    floating->layout()->addWidget(floatingTitle);
    activate(floating, floatingTitle);
    QCOMPARE(TitleEditorFormattingRoute::focusedTitleEditor(), static_cast<RichTitleEditing *>(floatingTitle));

    // While a panel is active, the window worked in last still counts.
    QDialog panel;
    // The dialog holds no title editor. Once it is active, the result can only come from the
    // window that was active before it.
    panel.show();
    panel.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    QCOMPARE(TitleEditorFormattingRoute::focusedTitleEditor(), static_cast<RichTitleEditing *>(floatingTitle));
    panel.hide();

    // The floating window still exists and still has its title. The answer is null all the same,
    // because the window now active has its focus in the body.
    activate(m_windows.front().get(), m_body);
    QCOMPARE(TitleEditorFormattingRoute::focusedTitleEditor(), nullptr);
}

void tst_FormattingRoutes::textCommandsGoToTheTitle()
{
    PostRecorder recorder;
    FormattingToolbarCommands &commands = *m_commands;
    // Remembered so that the test can show that the alignment commands leave the title's block as
    // it was.
    const Qt::Alignment alignment = m_title->document()->begin().blockFormat().alignment();
    namespace F = EditorFormatNotifications;
    // Seven names are sent but only three become actions. The four alignments have no effect on a
    // title and, with a title focused, are not posted to the note either.
    for (const QString &name : {F::bold, F::italic, F::underline, F::alignLeft, F::alignCenter, F::alignRight, F::alignJustified})
        commands.postFormat(name);
    QCOMPARE(m_title->actions, (QStringList{"toggleBold", "toggleItalic", "toggleUnderline"}));
    QCOMPARE(m_title->toPlainText(), QStringLiteral("abcdef"));
    QCOMPARE(m_title->document()->begin().blockFormat().alignment(), alignment);
    QVERIFY(recorder.posts.isEmpty());

    // List and role commands always go to the note.
    commands.postParagraphRole(EditorParagraphStyleRole::heading1);
    commands.postListStyle(EditorListStyle::dash);
    QCOMPARE(recorder.posts.size(), 2);

    // With the note's body focused, the bar posts to the note.
    activate(m_windows.front().get(), m_body);
    commands.postFormat(F::bold);
    QCOMPARE(recorder.posts.size(), 3);
    QCOMPARE(recorder.posts.last().first, F::bold);
    // The count is still three, so the last bold went to the note alone and not to the title as
    // well.
    QCOMPARE(m_title->actions.size(), 3);
}

void tst_FormattingRoutes::strikethroughFlipsEachRun()
{
    select(m_title, 0, 3);
    FormattingToolbarCommands &commands = *m_commands;
    commands.postFormat(EditorFormatNotifications::strikethrough);
    QCOMPARE(strikeRuns(m_title->document()), QStringLiteral("-abc|def"));
    // Now the selection covers one struck run and one plain run. Each is flipped by itself, which
    // turns "-abc|def" into "abc|-def"; one common value for the selection would have merged them.
    m_title->selectAll();
    commands.postFormat(EditorFormatNotifications::strikethrough);
    QCOMPARE(strikeRuns(m_title->document()), QStringLiteral("abc|-def"));

    // A caret flips only what is typed next.
    select(m_title, 6, 6);
    commands.postFormat(EditorFormatNotifications::strikethrough);
    QCOMPARE(strikeRuns(m_title->document()), QStringLiteral("abc|-def"));
    // The caret stands after the struck "def", so its typing format was struck too and the command
    // turned it off. The "g" typed next starts a plain run of its own.
    QVERIFY(!m_title->textCursor().charFormat().fontStrikeOut());
    QTest::keyClicks(m_title, QStringLiteral("g"));
    QCOMPARE(strikeRuns(m_title->document()), QStringLiteral("abc|-def|g"));
}

void tst_FormattingRoutes::fontChangesKeepEachRunsTraits()
{
    QStringList families = QFontDatabase::families();
    // The default family is taken out so that the new family differs from the one the title
    // already shows. A machine with no other family installed fails at the check below.
    families.removeAll(m_title->document()->defaultFont().family());
    QVERIFY(!families.isEmpty());
    const QString family = families.first();

    // Bold on "abc" alone splits the title into two runs. After the change both have the same
    // family and size, so it is the weight alone that keeps them apart.
    select(m_title, 0, 3);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    m_title->textCursor().mergeCharFormat(bold);
    m_title->selectAll();
    FormattingToolbarCommands &commands = *m_commands;
    commands.postFontChange(family, 20.0);

    QTextBlock block = m_title->document()->begin();
    QList<QFont> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        runs.append(it.fragment().charFormat().font());
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0).family(), family);
    QCOMPARE(runs.at(1).family(), family);
    QCOMPARE(runs.at(0).pointSizeF(), 20.0);
    QCOMPARE(runs.at(1).pointSizeF(), 20.0);
    QVERIFY(runs.at(0).bold());
    QVERIFY(!runs.at(1).bold());

    // The system sentinel keeps bold and italic.
    QCOMPARE(TitleEditorFormattingRoute::convertedTitleFont(QFont(family, 12, QFont::Bold, true), systemFontSettingName, 15)
                 .family(),
             QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    const QFont system = TitleEditorFormattingRoute::convertedTitleFont(QFont(family, 12, QFont::Bold, true),
                                                                        systemFontSettingName, 15);
    // The sentinel stands for the system font. The conversion replaces the family and the size,
    // here 12 by 15, and carries the traits of the old font over.
    QVERIFY(system.bold() && system.italic());
    QCOMPARE(system.pointSizeF(), 15.0);

    // Without a selection only the typing font changes.
    select(m_title, 6, 6);
    // An empty family means that the family is left alone: the typing font takes the size 30 and
    // keeps the family set before.
    TitleEditorFormattingRoute::applyTitleEditorFontChange(m_title, std::nullopt, 30.0);
    QCOMPARE(m_title->textCursor().charFormat().font().pointSizeF(), 30.0);
    QCOMPARE(m_title->textCursor().charFormat().font().family(), family);
    QCOMPARE(runs.size(), 2);
}

void tst_FormattingRoutes::highlightAndColourPanelForTheTitle()
{
    PostRecorder recorder;
    FormattingToolbarCommands &commands = *m_commands;
    m_title->selectAll();
    // The highlight shows up in the title's document as a background brush, although the fake has
    // no method that sets one. Clearing takes another way, through the editor's own
    // clearHighlightSelection, which the fake only counts.
    commands.postHighlightColor(QColor(Qt::yellow));
    QVERIFY(m_title->document()->begin().begin().fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush));
    commands.postClearHighlight();
    QCOMPARE(m_title->clearedHighlights, 1);

    // The commands present the shared panel, so the test has to watch that one. The tests after
    // this build a controller of their own.
    QColorDialog *panel = EditorColorPanelController::shared().panel();
    commands.presentHighlightColorPanel();
    QCOMPARE(BinderTitleEditorFormattingMode::colorMode(), TitleMode::highlight);
    QVERIFY(panel->isVisible());
    // The mode has to switch while the panel is already open. The colour picked next then reaches
    // changeColor as a text colour.
    commands.presentForegroundColorPanel();
    QCOMPARE(BinderTitleEditorFormattingMode::colorMode(), TitleMode::foreground);
    panel->setCurrentColor(QColor(Qt::blue));
    QCOMPARE(m_title->colors, QList<QColor>{QColor(Qt::blue)});
    QVERIFY(recorder.posts.isEmpty());
}

void tst_FormattingRoutes::colourPanelPostsForItsNote()
{
    PostRecorder recorder;
    EditorColorPanelController controller;
    controller.present(EditorColorPanelController::Mode::foreground, QColor(Qt::red), m_note);
    QColorDialog *panel = controller.panel();
    QVERIFY(panel->isVisible());
    QVERIFY(panel->testOption(QColorDialog::ShowAlphaChannel));
    QCOMPARE(panel->currentColor(), QColor(Qt::red));
    // The panel was given red as its starting colour. That must not count as a pick, or opening it
    // would recolour the selection.
    QVERIFY(recorder.posts.isEmpty());
    // init focused the title, so presenting the panel for the note has moved the focus to the
    // note's text view.
    QVERIFY(m_body->hasFocus());

    // Each change of the panel's colour posts at once, with no need to confirm the dialog: two
    // picks give two posts.
    panel->setCurrentColor(QColor(Qt::blue));
    panel->setCurrentColor(QColor(0, 0, 200));
    QCOMPARE(recorder.posts.size(), 2);
    QCOMPARE(recorder.posts.last().first, EditorFormatNotifications::setForegroundNSColor);
    QCOMPARE(recorder.posts.last().second,
             (QVariantMap{{Key::targetNoteID, QVariant::fromValue(m_note)}, {Key::foregroundNSColor, QColor(0, 0, 200)}}));

    // Without a note the post carries no target key at all, as the exact comparison of the map
    // shows. Presenting again still posts nothing, so the count stays at 2.
    controller.present(EditorColorPanelController::Mode::highlight, QColor(Qt::yellow), std::nullopt);
    QCOMPARE(recorder.posts.size(), 2);
    panel->setCurrentColor(QColor(Qt::green));
    QCOMPARE(recorder.posts.last().first, EditorFormatNotifications::setHighlightNSColor);
    QCOMPARE(recorder.posts.last().second, (QVariantMap{{Key::highlightNSColor, QColor(Qt::green)}}));

    // Closing the panel keeps its target: later picks still post for it.
    panel->hide();
    // This is the fourth post: two for the text colour, one for green, and this one sent by the
    // hidden panel.
    panel->setCurrentColor(QColor(Qt::gray));
    QCOMPARE(recorder.posts.size(), 4);
}

void tst_FormattingRoutes::colourPanelRetargetsBetweenNoteAndTitle()
{
    PostRecorder recorder;
    EditorColorPanelController controller;
    QColorDialog *panel = controller.panel();
    controller.present(EditorColorPanelController::Mode::foreground, QColor(Qt::red), m_note);
    controller.presentForTitleEditor(m_title);
    QCOMPARE(panel->currentColor(), QColor(Qt::red)); // the panel keeps its colour for a title
    panel->setCurrentColor(QColor(Qt::cyan));
    // The pick goes to the title only; the note that the panel served a moment ago gets no post.
    QCOMPARE(m_title->colors, QList<QColor>{QColor(Qt::cyan)});
    QVERIFY(recorder.posts.isEmpty());

    controller.present(EditorColorPanelController::Mode::foreground, QColor(Qt::red), m_note);
    panel->setCurrentColor(QColor(Qt::magenta));
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(m_title->colors.size(), 1);

    // A title that went away takes nothing, and nothing falls through to a note.
    controller.presentForTitleEditor(m_title);
    // The controller still has the title as its target when the title is deleted. The pick after
    // that must be dropped, so the number of posts stays at 1.
    delete m_title;
    m_title = nullptr;
    panel->setCurrentColor(QColor(Qt::darkRed));
    QCOMPARE(recorder.posts.size(), 1);
}

void tst_FormattingRoutes::colourPanelWithoutTextView()
{
    PostRecorder recorder;
    // With the body gone, the bridge has no text view left to offer. The controller then does not
    // show its panel, but it still takes over the mode and the target.
    delete m_body;
    m_body = nullptr;
    QVERIFY(!EditorTextBridge::textView());
    EditorColorPanelController controller;
    const QUuid closedNote = QUuid::createUuid();
    controller.present(EditorColorPanelController::Mode::highlight, QColor(Qt::red), closedNote);
    QVERIFY(!controller.panel()->isVisible());
    QCOMPARE(controller.mode(), EditorColorPanelController::Mode::highlight);
    QCOMPARE(controller.targetNoteID(), std::optional(closedNote));

    // Setting the colour by hand on the hidden panel posts for the closed note, which proves that
    // the stored target is the one used.
    controller.panel()->setCurrentColor(QColor(Qt::blue));
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().second.value(Key::targetNoteID).value<QUuid>(), closedNote);
}

void tst_FormattingRoutes::fontPanelChangesItsView()
{
    EditorFontPanelController controller;
    // The font panel works on the selection of its view, so the text is selected before the panel
    // is presented.
    m_body->selectAll();
    controller.present(m_body);
    QFontDialog *panel = controller.panel();
    QVERIFY(panel->isVisible());
    QCOMPARE(controller.target(), m_body);
    const QString bodyFamily = m_body->document()->begin().begin().fragment().charFormat().font().family();

    // Starts from the panel's own font and alters the size alone. The body must take the new size
    // and keep the family it had before.
    QFont bigger = panel->currentFont();
    bigger.setPointSizeF(31);
    panel->setCurrentFont(bigger);
    const QFont changed = m_body->document()->begin().begin().fragment().charFormat().font();
    QCOMPARE(changed.pointSizeF(), 31.0);
    QCOMPARE(changed.family(), bodyFamily);

    // From the toolbar, a focused title is the panel's view.
    activate(m_windows.front().get(), m_title);
    FormattingToolbarCommands &commands = *m_commands;
    commands.presentNativeFontPanel();
    // The toolbar uses the shared controller, whose target is separate from that of the local
    // controller above.
    QCOMPARE(EditorFontPanelController::shared().target(), static_cast<QTextEdit *>(m_title));
    QFont titleFont = EditorFontPanelController::shared().panel()->currentFont();
    // Flipping italic makes the new font differ from the current one whichever way it started, so
    // the panel has a change to report.
    titleFont.setItalic(!titleFont.italic());
    EditorFontPanelController::shared().panel()->setCurrentFont(titleFont);
    QVERIFY(!m_title->fontChanges.isEmpty());
    QCOMPARE(m_title->fontChanges.last().italic, std::optional(titleFont.italic()));
}

QUILLSTEAD_TEST_MAIN(tst_FormattingRoutes)
#include "tst_FormattingRoutes.moc"

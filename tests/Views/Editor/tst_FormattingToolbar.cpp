/*
 * Checks the formatting bar from both sides: what its controls post, and what it shows when the
 * editor reports a new selection. init prepares clean defaults, an empty bullet library, an
 * AppState and a window; a test then calls makeBar with a note or without one, clicks controls or
 * opens menus, and reads a PostRecorder. In the other direction postSnapshot plays the editor, and
 * the controls are read back. A bar with a note and a bar without one differ in which snapshots
 * they follow and in whether they write defaults.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Utilities/Text/EditorSelectionSnapshot.h"
#include "Utilities/Formatting/ToolbarFontSettingName.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Formatting/EditorToolbarColorSwatch.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/Formatting/FormattingToolbarCommands.h"
#include "Views/Editor/Formatting/ToolbarMenuLabelButton.h"
#include "Views/Editor/Formatting/ToolbarSymbolButton.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QMenu>
#include <QVBoxLayout>

namespace Key = EditorFormatNotifications::UserInfoKey;

namespace {

// A named pair, so that QCOMPARE can look at the name and the user info one at a time.
struct Post {
    QString name;
    QVariantMap userInfo;
};

// Every command the bar can post, as it arrives.
class PostRecorder {
public:
    PostRecorder()
    {
        // Some controls post application commands and not format commands, so three names are
        // added to the list. Without them the find button and "Add Custom…" would seem to do
        // nothing.
        QStringList names = EditorFormatNotifications::allNames();
        names << AppCommandEvents::toggleDocumentFind << AppCommandEvents::openBulletLibrarySettings
              << AppCommandEvents::openSettingsWindow;
        for (const QString &name : std::as_const(names)) {
            NotificationCenter::defaultCenter().addObserver(
                name, &m_receiver, [this](const Notification &n) { posts.append({n.name, n.userInfo}); });
        }
    }
    QList<Post> posts;

private:
    QObject m_receiver;
};

// Runs the menu's fill-in and triggers the first entry with `text`, looking into submenus.
bool triggerMenuEntry(QMenu *menu, const QString &text)
{
    // The tests never open a menu on screen, so the signal is sent by hand to let the menu fill
    // itself. The recursion does the same for each submenu it enters.
    emit menu->aboutToShow();
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        // An entry that opens a submenu is only searched and never matched by its own text.
        // Submenus are entered in order, so the first match in depth wins.
        if (action->menu()) {
            if (triggerMenuEntry(action->menu(), text))
                return true;
        } else if (action->text() == text && !action->isSeparator()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

// Turns a menu into strings that can be compared: "---" for a plain separator, "[Recent]" for a
// separator with a title, and a trailing " ✓" for a checked entry. Submenus appear by their title
// alone.
QStringList menuTexts(QMenu *menu)
{
    emit menu->aboutToShow();
    QStringList texts;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions)
        texts.append(action->isSeparator() ? (action->text().isEmpty() ? QStringLiteral("---") : "[" + action->text() + "]")
                                           : action->text() + (action->isChecked() ? QStringLiteral(" ✓") : QString()));
    return texts;
}

EditorSelectionSnapshot snapshot(const QString &font, double size)
{
    EditorSelectionSnapshot s;
    s.fontName = font;
    s.fontSize = size;
    s.foregroundColor = QColor(Qt::darkGreen);
    return s;
}

// Plays the editor that reports a new selection. Without a note the target key is left out
// altogether, which is a different case from a note that does not match.
void postSnapshot(const EditorSelectionSnapshot &s, const std::optional<QUuid> &note)
{
    QVariantMap userInfo{{EditorSelectionSnapshotNotifications::snapshotKey, QVariant::fromValue(s)}};
    if (note)
        userInfo.insert(EditorSelectionSnapshotNotifications::targetNoteIDKey, QVariant::fromValue(*note));
    NotificationCenter::defaultCenter().post(EditorSelectionSnapshotNotifications::didChange, nullptr, userInfo);
}

} // namespace

class tst_FormattingToolbar : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void controlsPostTheirCommands_data();
    void controlsPostTheirCommands();
    void targetFallsBackToActiveThenSelectedNote();
    void snapshotsShowTheSelection();
    void noteBarFollowsOnlyItsNote();
    void sizeFieldCommits_data();
    void sizeFieldCommits();
    void sizeButtonsClampToTheirRange();
    void sizeChangesWriteDefaultsOnlyWithoutNote();
    void appearingTakesEditorDefaults();
    void recentFonts();
    void fontMenuSections();
    void listMenus();
    void highlightButtonFollowsTheSelection();
    void bulletLibraryOpensSettingsThenPosts();
    void renderedBar();

private:
    FormattingToolbar *makeBar(const std::optional<QUuid> &note);
    // Stops the whole run when a control is missing or has another type. Callers can therefore use
    // the result without checking it.
    template <typename T> T *control(const QString &name) const
    {
        T *widget = m_bar->findChild<T *>(name);
        if (!widget)
            qFatal("no control %s", qPrintable(name));
        return widget;
    }

    // Declared before the window, so it is destroyed after it. The bar in the window holds a
    // pointer to this state.
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<QWidget> m_window;
    // Belongs to the window; cleanup sets it to null before the window goes.
    FormattingToolbar *m_bar = nullptr;
    QUuid m_note = QUuid::createUuid();
};

void tst_FormattingToolbar::init()
{
    TestEnvironment::instance().resetDefaults();
    EditorTextBridge::setLastActiveNoteID(std::nullopt);
    // The library is shared between tests, so bullets added by one would show up in the menus of
    // the next. The loop runs over a copy, because removing from the list while walking it would
    // upset the loop.
    for (const CustomBullet &b : QList<CustomBullet>(CustomBulletLibrary::shared().bullets()))
        CustomBulletLibrary::shared().removeBullet(b.id);
    // The state has to exist before makeBar, which passes its address to the bar.
    m_appState = std::make_unique<AppState>();
    m_window = std::make_unique<QWidget>();
    // The layout is owned by the window it is given, so the result of new is not kept. makeBar
    // gets it back through layout().
    new QVBoxLayout(m_window.get());
    m_window->resize(1100, 120);
}

void tst_FormattingToolbar::cleanup()
{
    m_bar = nullptr;
    // The window goes first and takes the bar with it, while the state that the bar points to is
    // still alive.
    m_window.reset();
    m_appState.reset();
}

// Creates the bar and shows it at once. Showing matters: it is when the bar takes over the editor
// defaults, so a test that needs other defaults sets them before this call.
FormattingToolbar *tst_FormattingToolbar::makeBar(const std::optional<QUuid> &note)
{
    m_bar = new FormattingToolbar(m_appState.get(), note, m_window.get());
    m_window->layout()->addWidget(m_bar);
    // The stretch takes the spare height of the window, so the bar stays at its own height at the
    // top. renderedBar compares that height later.
    static_cast<QVBoxLayout *>(m_window->layout())->addStretch();
    m_window->show();
    return m_bar;
}

void tst_FormattingToolbar::controlsPostTheirCommands_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("menuEntry"); // empty: click the control
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariantMap>("userInfo"); // besides the target

    const auto row = [](const char *tag, const QString &control, const QString &entry, const QString &name,
                        const QVariantMap &info = {}) { QTest::newRow(tag) << control << entry << name << info; };
    namespace F = EditorFormatNotifications;
    // The second value is the object name by which the button is found. An empty entry means that
    // the button itself is clicked.
    row("bold", "bold", {}, F::bold);
    row("italic", "italic", {}, F::italic);
    row("underline", "underline", {}, F::underline);
    row("strikethrough", "strikethrough", {}, F::strikethrough);
    row("align left", "text.alignleft", {}, F::alignLeft);
    row("align center", "text.aligncenter", {}, F::alignCenter);
    row("align right", "text.alignright", {}, F::alignRight);
    row("justify", "text.justify", {}, F::alignJustified);
    row("role", "paragraphRoleMenu", "Heading 2", F::setParagraphRole, {{Key::paragraphRole, "Heading 2"}});
    row("role body", "paragraphRoleMenu", "Body", F::setParagraphRole, {{Key::paragraphRole, "Body"}});
    // The menu shows a readable name, but the post carries the sentinel for the system font. The
    // size goes along unchanged, because a font post holds both values.
    row("family", "fontFamilyMenu", "SF Pro", F::setFont, {{Key::fontName, systemFontSettingName}, {Key::fontSize, 16.0}});
    // A fresh bar starts at size 16, so one step up gives 17 and the row below gives 15. The
    // family is posted with it even though only the size changed.
    row("plus", "fontSizeIncrease", {}, F::setFont, {{Key::fontName, "Georgia"}, {Key::fontSize, 17.0}});
    row("minus", "fontSizeDecrease", {}, F::setFont, {{Key::fontName, "Georgia"}, {Key::fontSize, 15.0}});
    row("preset", "fontSizePresets", "24", F::setFont, {{Key::fontName, "Georgia"}, {Key::fontSize, 24.0}});
    // No selection has been reported yet, so there is no highlight to clear and no earlier colour
    // to repeat. The button falls back to the default swatch.
    row("highlight", "highlight", {}, F::setHighlightNSColor,
        {{Key::highlightNSColor, FormattingToolbarCommands::defaultHighlightSwatch()}});
    row("bullet style", "bulletListMenu", QStringLiteral("\u2605  Star"), F::setListStyle, {{Key::listStyle, "Star"}});
    row("numbered style", "numberedListMenu", "Roman Numerals", F::setListStyle, {{Key::listStyle, "Roman Numerals"}});
    // Find is a command of the application and not of the editor, so this row expects empty user
    // info and no target.
    row("find", "find", {}, AppCommandEvents::toggleDocumentFind);
}

void tst_FormattingToolbar::controlsPostTheirCommands()
{
    QFETCH(QString, control);
    QFETCH(QString, menuEntry);
    QFETCH(QString, name);
    QFETCH(QVariantMap, userInfo);
    makeBar(m_note);
    // Created after the bar, so anything posted while the bar was being built is not counted. The
    // test below expects exactly one post.
    PostRecorder recorder;

    QToolButton *button = control.isEmpty() ? nullptr : m_bar->findChild<QToolButton *>(control);
    QVERIFY(button);
    QVERIFY(!button->accessibleName().isEmpty());
    if (menuEntry.isEmpty())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        QVERIFY(triggerMenuEntry(button->menu(), menuEntry));

    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().name, name);
    // Only posts of the editor format family carry the target note. It is added here so that the
    // rows do not have to repeat it; the map is then compared whole, which also catches keys that
    // should not be there.
    if (name.startsWith(QLatin1String("Quillstead.EditorFormat.")))
        userInfo.insert(Key::targetNoteID, QVariant::fromValue(m_note));
    QCOMPARE(recorder.posts.first().userInfo, userInfo);
}

// A bar without its own note looks for a target at each click: the last active note comes first,
// then the selected one, and with neither the post has no target. The three clicks go up that
// order, from nothing to the strongest source.
void tst_FormattingToolbar::targetFallsBackToActiveThenSelectedNote()
{
    makeBar(std::nullopt);
    PostRecorder recorder;
    auto *bold = control<QToolButton>("bold");

    QTest::mouseClick(bold, Qt::LeftButton);
    QVERIFY(!recorder.posts.last().userInfo.contains(Key::targetNoteID));

    const QUuid selected = QUuid::createUuid();
    m_appState->setSelectedNoteID(selected);
    QTest::mouseClick(bold, Qt::LeftButton);
    QCOMPARE(recorder.posts.last().userInfo.value(Key::targetNoteID).value<QUuid>(), selected);

    EditorTextBridge::setLastActiveNoteID(m_note);
    // The selected note is still set at this point, so this click shows that the last active note
    // wins over it.
    QTest::mouseClick(bold, Qt::LeftButton);
    QCOMPARE(recorder.posts.last().userInfo.value(Key::targetNoteID).value<QUuid>(), m_note);
    QCOMPARE(recorder.posts.size(), 3);
}

void tst_FormattingToolbar::snapshotsShowTheSelection()
{
    makeBar(std::nullopt);
    EditorSelectionSnapshot s = snapshot(systemFontSettingName, 13.5);
    s.paragraphRole = EditorParagraphStyleRole::heading3;
    s.listStyle = EditorListStyle::lowerRoman;
    s.highlightColor = QColor(Qt::cyan);
    // The snapshot is for a note that the bar has never heard of. A bar without a note takes it
    // anyway.
    postSnapshot(s, QUuid::createUuid());

    QCOMPARE(control<ToolbarMenuLabelButton>("paragraphRoleMenu")->title(), QStringLiteral("Heading 3"));
    QCOMPARE(control<ToolbarMenuLabelButton>("fontFamilyMenu")->title(), QStringLiteral("SF Pro"));
    QCOMPARE(control<QLineEdit>("fontSizeField")->text(), QStringLiteral("13.5"));
    QCOMPARE(control<EditorToolbarColorSwatch>("textColor")->fill(), QColor(Qt::darkGreen));
    // The backing behind a list button shows that a list of its kind is active. Lowercase roman
    // lights the numbered button only.
    QCOMPARE(control<ToolbarSymbolButton>("numberedListMenu")->backing().alpha() > 0, true);
    QCOMPARE(control<ToolbarSymbolButton>("bulletListMenu")->backing().alpha(), 0);

    // A checkbox list counts as a bullet style, so the backing moves from the numbered button to
    // the bullet button.
    s.listStyle = EditorListStyle::checkbox;
    s.fontName = QStringLiteral("DejaVu Serif");
    // Beyond the 96 that typed sizes are held to, yet shown as it is: the bar reports the size of
    // the text and does not clamp it.
    s.fontSize = 120;
    postSnapshot(s, std::nullopt); // a bar without a note follows snapshots without one too
    QCOMPARE(control<ToolbarMenuLabelButton>("fontFamilyMenu")->title(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(control<QLineEdit>("fontSizeField")->text(), QStringLiteral("120"));
    QCOMPARE(control<ToolbarSymbolButton>("numberedListMenu")->backing().alpha(), 0);
    QCOMPARE(control<ToolbarSymbolButton>("bulletListMenu")->backing().alpha() > 0, true);

    // A post with a value of the wrong type changes nothing.
    NotificationCenter::defaultCenter().post(EditorSelectionSnapshotNotifications::didChange, nullptr,
                                             {{EditorSelectionSnapshotNotifications::snapshotKey, QStringLiteral("x")}});
    // Still the 120 of the last valid snapshot.
    QCOMPARE(m_bar->commands()->displayedFontSize(), 120.0);
}

// A bar with a note ignores snapshots for another note and also those without a target. Each
// snapshot has its own size, so a wrong one taken over would show up as 20 or 21 where 16 is
// expected.
void tst_FormattingToolbar::noteBarFollowsOnlyItsNote()
{
    makeBar(m_note);
    postSnapshot(snapshot(QStringLiteral("DejaVu Sans"), 20), QUuid::createUuid());
    postSnapshot(snapshot(QStringLiteral("DejaVu Sans"), 21), std::nullopt);
    QCOMPARE(m_bar->commands()->displayedFontSize(), 16.0);
    QCOMPARE(m_bar->commands()->displayedFontFamily(), QStringLiteral("Georgia"));
    postSnapshot(snapshot(QStringLiteral("DejaVu Sans"), 22), m_note);
    QCOMPARE(m_bar->commands()->displayedFontSize(), 22.0);
    QCOMPARE(m_bar->commands()->displayedFontFamily(), QStringLiteral("DejaVu Sans"));
}

void tst_FormattingToolbar::sizeFieldCommits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("applied"); // 0: nothing posted
    QTest::addColumn<QString>("shown");
    QTest::newRow("14") << "14" << 14.0 << "14";
    // Sizes outside the range are moved to its nearer end and posted, not refused: 200 becomes 96,
    // and 3 becomes 8.
    QTest::newRow("above range") << "200" << 96.0 << "96";
    QTest::newRow("below range") << "3" << 8.0 << "8";
    QTest::newRow("fraction below range") << "0.5" << 8.0 << "8";
    QTest::newRow("half size") << "12.5" << 12.5 << "12.5";
    // The field drops characters that cannot belong to a size while they are typed, so the minus
    // is lost and 12 remains. In the next row "1a4 pt" becomes 14 in the same way.
    QTest::newRow("sign dropped") << "-12" << 12.0 << "12";
    QTest::newRow("letters around digits") << "1a4 pt" << 14.0 << "14";
    QTest::newRow("letters only") << "abc" << 0.0 << "16";
    // Points are allowed characters, but this text is not a number. Nothing is posted and the
    // field returns to the current size, 16.
    QTest::newRow("two points") << "1.2.3" << 0.0 << "16";
    QTest::newRow("empty") << "" << 0.0 << "16";
    // Digits of another script are not taken as a size, so the result is the same as for letters.
    QTest::newRow("other script digits") << QStringLiteral("\u0661\u0664") << 0.0 << "16";
}

void tst_FormattingToolbar::sizeFieldCommits()
{
    QFETCH(QString, typed);
    QFETCH(double, applied);
    QFETCH(QString, shown);
    makeBar(m_note);
    PostRecorder recorder;
    auto *field = control<QLineEdit>("fontSizeField");
    // The field starts with the current size in it, so it is emptied first; otherwise the typed
    // characters would be added to "16".
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    for (const QChar c : typed) // as typed, digits of any script included
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Return commits the text. The row with an empty text relies on it, since it sends no other
    // key after the field is cleared.
    QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(field->text(), shown);
    // No row can really apply a size of 0, as the smallest is 8, so 0 is free to mean that no post
    // is expected.
    if (applied == 0) {
        QVERIFY(recorder.posts.isEmpty());
        return;
    }
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().name, EditorFormatNotifications::setFont);
    QCOMPARE(recorder.posts.first().userInfo.value(Key::fontSize), QVariant(applied));
    QCOMPARE(recorder.posts.first().userInfo.value(Key::fontName), QVariant(QStringLiteral("Georgia")));
}

void tst_FormattingToolbar::sizeButtonsClampToTheirRange()
{
    makeBar(m_note);
    PostRecorder recorder;
    FormattingToolbarCommands *commands = m_bar->commands();
    auto *plus = control<QToolButton>("fontSizeIncrease");
    auto *minus = control<QToolButton>("fontSizeDecrease");
    // Setting a size directly may post as well as a click, so the tests look at the last post and
    // not at how many there are.
    const auto lastSize = [&] { return recorder.posts.last().userInfo.value(Key::fontSize).toDouble(); };

    commands->applyToolbarFontSize(8);
    QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(lastSize(), 8.0);
    commands->applyToolbarFontSize(96);
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(lastSize(), 96.0);

    // A snapshot can set a size above the range. Plus then brings it down to 96 instead of raising
    // it to 121.
    postSnapshot(snapshot(QStringLiteral("Georgia"), 120), m_note);
    QTest::mouseClick(plus, Qt::LeftButton);
    QCOMPARE(lastSize(), 96.0);
    // Sent again because the click on plus has changed the size to 96. From 120, minus takes one
    // normal step to 119 and does not jump to the end of the range.
    postSnapshot(snapshot(QStringLiteral("Georgia"), 120), m_note);
    QTest::mouseClick(minus, Qt::LeftButton);
    QCOMPARE(lastSize(), 119.0);
}

void tst_FormattingToolbar::sizeChangesWriteDefaultsOnlyWithoutNote()
{
    UserDefaults &defaults = UserDefaults::standard();
    // The commands work without a bar around them, so the two kinds can be compared directly. A
    // change made for a note must not become the default for others.
    FormattingToolbarCommands noteBar(m_appState.get(), m_note);
    noteBar.applyToolbarFontSize(20);
    noteBar.applyToolbarFontFamily(QStringLiteral("DejaVu Serif"));
    QVERIFY(!defaults.contains(FormattingToolbarCommands::editorFontSizeKey));
    QVERIFY(!defaults.contains(FormattingToolbarCommands::editorFontFamilyKey));

    // The same calls without a note are meant as a choice for the editor as a whole, so they do
    // end up in the defaults.
    FormattingToolbarCommands freeBar(m_appState.get());
    freeBar.applyToolbarFontSize(20);
    freeBar.applyToolbarFontFamily(QStringLiteral("DejaVu Serif"));
    QCOMPARE(defaults.doubleValue(FormattingToolbarCommands::editorFontSizeKey), std::optional(20.0));
    QCOMPARE(defaults.stringValue(FormattingToolbarCommands::editorFontFamilyKey), std::optional(QStringLiteral("DejaVu Serif")));
}

void tst_FormattingToolbar::appearingTakesEditorDefaults()
{
    UserDefaults &defaults = UserDefaults::standard();
    // Written before the bar is made, since the bar reads the defaults when it appears.
    defaults.setDouble(FormattingToolbarCommands::editorFontSizeKey, 13.5);
    defaults.setString(FormattingToolbarCommands::editorFontFamilyKey, QStringLiteral("DejaVu Sans"));
    makeBar(m_note);
    QCOMPARE(control<QLineEdit>("fontSizeField")->text(), QStringLiteral("13.5"));
    QCOMPARE(control<ToolbarMenuLabelButton>("fontFamilyMenu")->title(), QStringLiteral("DejaVu Sans"));

    // Values taken from a snapshot stay when the bar comes on screen again.
    postSnapshot(snapshot(QStringLiteral("DejaVu Serif"), 16), m_note);
    // Hiding and showing makes the bar appear a second time. Size and family turn out differently:
    // the field shows the new default of 13 in place of the snapshot's 16, while the family is
    // still the one from the snapshot.
    m_window->hide();
    defaults.setDouble(FormattingToolbarCommands::editorFontSizeKey, 13);
    m_window->show();
    QCOMPARE(control<QLineEdit>("fontSizeField")->text(), QStringLiteral("13"));
    QCOMPARE(control<ToolbarMenuLabelButton>("fontFamilyMenu")->title(), QStringLiteral("DejaVu Serif"));
}

void tst_FormattingToolbar::recentFonts()
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString key = FormattingToolbarCommands::recentFontsKey;
    defaults.setStringList(key, {"Georgia", "Menlo", "Avenir"});
    FormattingToolbarCommands commands(m_appState.get());
    // The family is already in the list, so it moves to the front and is not entered twice; the
    // others keep their order.
    commands.recordRecentFont(QStringLiteral("Menlo"));
    QCOMPARE(defaults.stringListValue(key), std::optional(QStringList{"Menlo", "Georgia", "Avenir"}));
    // Each new family goes to the front, so the last one recorded comes first. The list holds
    // five: after three additions to three entries, the oldest one drops out.
    for (const char *family : {"A", "B", "C"})
        commands.recordRecentFont(QString::fromLatin1(family));
    QCOMPARE(commands.recentFonts(), (QStringList{"C", "B", "A", "Menlo", "Georgia"}));

    defaults.setStringList(key, {"1", "2", "3", "4", "5", "6", "7", "8"});
    // The limit of five also holds for a stored list that is longer; the first five are kept.
    QCOMPARE(FormattingToolbarCommands::loadRecentFonts(), (QStringList{"1", "2", "3", "4", "5"}));
    // A plain string stored where a list belongs gives an empty result and not a list with one
    // entry.
    defaults.setString(key, QStringLiteral("Georgia"));
    QVERIFY(FormattingToolbarCommands::loadRecentFonts().isEmpty());

    // A change of the default family from anywhere is recorded by a bar on screen.
    defaults.removeObject(key);
    makeBar(std::nullopt);
    defaults.setString(FormattingToolbarCommands::editorFontFamilyKey, QStringLiteral("DejaVu Serif"));
    // The new default was written straight to UserDefaults, not through the commands. The bar must
    // be listening to record it.
    QCOMPARE(m_bar->commands()->recentFonts(), QStringList{"DejaVu Serif"});
}

void tst_FormattingToolbar::fontMenuSections()
{
    const QStringList installed = QFontDatabase::families();
    QVERIFY(!installed.isEmpty());
    // One family that is not installed and one that is. The menu must leave out the first and
    // still show the second under "[Recent]".
    UserDefaults::standard().setStringList(FormattingToolbarCommands::recentFontsKey,
                                           {"Not Installed Family", installed.first()});
    makeBar(std::nullopt);
    QMenu *menu = control<QToolButton>("fontFamilyMenu")->menu();
    QStringList texts = menuTexts(menu);
    QCOMPARE(texts.mid(0, 3), (QStringList{"[Recent]", installed.first(), "---"}));
    QVERIFY(texts.contains("[Recommended]"));
    QVERIFY(texts.contains(QStringLiteral("All Fonts")));
    QCOMPARE(texts.last(), QStringLiteral("Show Font Panel..."));

    // A shown family that is not installed is still offered, checked, under its initial.
    postSnapshot(snapshot(QStringLiteral("Zz Missing"), 12), std::nullopt);
    QMenu *allFonts = nullptr;
    // The menu is filled again so that its submenus know the family from the snapshot. The
    // pointers to the submenus are looked up after that, because filling may replace them.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text() == QStringLiteral("All Fonts"))
            allFonts = action->menu();
    }
    QVERIFY(allFonts);
    QMenu *zGroup = nullptr;
    for (QAction *action : allFonts->actions()) {
        if (action->menu() && action->text() == QStringLiteral("Z"))
            zGroup = action->menu();
    }
    QVERIFY(zGroup);
    // menuTexts sends aboutToShow to the group as well, so the group is filled by the time its
    // entries are read.
    QVERIFY(menuTexts(zGroup).contains(QStringLiteral("Zz Missing ✓")));

    UserDefaults::standard().setStringList(FormattingToolbarCommands::recentFontsKey, {"Not Installed Family"});
    // Makes the commands read the stored list again. With no installed family in it, the section
    // vanishes together with its title, and no empty heading is left.
    m_bar->commands()->appear();
    texts = menuTexts(menu);
    QVERIFY(!texts.contains("[Recent]"));
    QCOMPARE(texts.first(), QStringLiteral("[Recommended]"));
}

void tst_FormattingToolbar::listMenus()
{
    makeBar(m_note);
    QMenu *bullets = control<QToolButton>("bulletListMenu")->menu();
    QMenu *numbered = control<QToolButton>("numberedListMenu")->menu();
    QStringList texts = menuTexts(bullets);
    // Ten built-in styles, a separator and the entry for adding a custom one make twelve. The
    // indexes from 10 on rest on this count.
    QCOMPARE(texts.size(), 12);
    QCOMPARE(texts.first(), QStringLiteral("\u2022  Bullet"));
    QCOMPARE(texts.mid(10), (QStringList{"---", QStringLiteral("Add Custom…")}));
    QCOMPARE(menuTexts(numbered),
             (QStringList{"Numbers", "Roman Numerals", "Lowercase Roman", "Letters", "Lowercase Letters"}));

    // The last field, colorA, is left empty, so this bullet counts as having no colour even though
    // the three fields before it have values.
    CustomBullet rocket{QUuid::createUuid(), QStringLiteral("\U0001F680"), QStringLiteral("Rocket"), 1.0, 0.0, 0.0, {}};
    CustomBulletLibrary::shared().addBullet(rocket);
    // The copy gets a colorA and with it a colour: red 1, green 0, blue 0 and an alpha of 0.5. It
    // also needs an id of its own, since bullets are removed by id.
    rocket.colorA = 0.5;
    rocket.id = QUuid::createUuid();
    rocket.name = QStringLiteral("Red rocket");
    CustomBulletLibrary::shared().addBullet(rocket);
    texts = menuTexts(bullets);
    // Custom bullets get a section of their own after the built-in styles, in the order in which
    // they were added.
    QCOMPARE(texts.mid(10), (QStringList{"---", QStringLiteral("\U0001F680  Rocket"), QStringLiteral("\U0001F680  Red rocket"),
                                         "---", QStringLiteral("Add Custom…")}));

    PostRecorder recorder;
    QVERIFY(triggerMenuEntry(bullets, QStringLiteral("\U0001F680  Rocket")));
    QVERIFY(triggerMenuEntry(bullets, QStringLiteral("\U0001F680  Red rocket")));
    QCOMPARE(recorder.posts.size(), 2);
    const QVariantMap colourless = recorder.posts.at(0).userInfo;
    QCOMPARE(recorder.posts.at(0).name, EditorFormatNotifications::setCustomBullet);
    QCOMPARE(colourless.value(Key::customBulletCharacter).toString(), QStringLiteral("\U0001F680"));
    // The key is missing and not set to some empty colour, so an observer can tell by its absence
    // that the bullet has no colour.
    QVERIFY(!colourless.contains(Key::customBulletColor));
    QCOMPARE(recorder.posts.at(1).userInfo.value(Key::customBulletColor).value<QColor>(),
             QColor::fromRgbF(1, 0, 0, 0.5));

    // The active style is checked.
    EditorSelectionSnapshot s = snapshot(QStringLiteral("Georgia"), 16);
    s.listStyle = EditorListStyle::star;
    postSnapshot(s, m_note);
    QVERIFY(menuTexts(bullets).contains(QStringLiteral("\u2605  Star ✓")));
}

void tst_FormattingToolbar::highlightButtonFollowsTheSelection()
{
    makeBar(m_note);
    PostRecorder recorder;
    auto *button = control<ToolbarSymbolButton>("highlight");
    // The slash means that the selection has no highlight and that a click would apply one. The
    // tool tip says the same in words.
    QVERIFY(button->showsSlash());
    QCOMPARE(button->toolTip(), QStringLiteral("Apply highlight"));

    EditorSelectionSnapshot s = snapshot(QStringLiteral("Georgia"), 16);
    s.highlightColor = QColor(Qt::magenta);
    postSnapshot(s, m_note);
    QVERIFY(!button->showsSlash());
    QCOMPARE(button->toolTip(), QStringLiteral("Clear highlight"));
    QVERIFY(button->backing().alpha() > 0);
    // Clicking on highlighted text asks for the highlight to be removed. The post keeps its usual
    // name and key and carries a null value, so clearing differs from a post that lacks the key.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(recorder.posts.last().name, EditorFormatNotifications::setHighlightNSColor);
    QVERIFY(EditorFormatNotifications::isNullValue(recorder.posts.last().userInfo.value(Key::highlightNSColor)));

    // Without a highlight the last colour is kept for the next "Apply highlight".
    postSnapshot(snapshot(QStringLiteral("Georgia"), 16), m_note);
    QVERIFY(button->showsSlash());
    QCOMPARE(button->backing().alpha(), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    // The snapshot before this had no highlight at all, so magenta can only come from the one
    // before it.
    QCOMPARE(recorder.posts.last().userInfo.value(Key::highlightNSColor).value<QColor>(), QColor(Qt::magenta));
}

void tst_FormattingToolbar::bulletLibraryOpensSettingsThenPosts()
{
    makeBar(m_note);
    PostRecorder recorder;
    // One click leads to two posts. The request for the settings window arrives at once and the
    // request for the bullet library follows through the event loop, so the second check has to
    // wait while the first does not.
    QVERIFY(triggerMenuEntry(control<QToolButton>("bulletListMenu")->menu(), QStringLiteral("Add Custom…")));
    QCOMPARE(recorder.posts.size(), 1);
    QCOMPARE(recorder.posts.first().name, AppCommandEvents::openSettingsWindow);
    QTRY_COMPARE(recorder.posts.size(), 2);
    QCOMPARE(recorder.posts.last().name, AppCommandEvents::openBulletLibrarySettings);
    QVERIFY(recorder.posts.last().userInfo.isEmpty());
}

void tst_FormattingToolbar::renderedBar()
{
    makeBar(m_note);
    EditorSelectionSnapshot s = snapshot(QStringLiteral("DejaVu Serif"), 18);
    s.paragraphRole = EditorParagraphStyleRole::heading2;
    s.highlightColor = QColor(255, 230, 90, 160);
    s.listStyle = EditorListStyle::disc;
    postSnapshot(s, m_note);
    m_window->setStyleSheet(QString());
    m_window->setPalette(QPalette(QColor(236, 236, 238)));
    // The picture is written out to be looked at. The test itself only makes sure that the file
    // exists.
    QVERIFY(QFile::exists(renderToPng(m_window.get(), QStringLiteral("formatting-toolbar"))));

    // Narrow: the bar keeps its height and scrolls sideways.
    const int height = m_bar->height();
    m_window->resize(420, 120);
    // The bar must fill the window less its margins, even if its controls need more room than
    // that. The left margin is counted twice, which takes the right one to be equal.
    QTRY_COMPARE(m_bar->width(), 420 - 2 * m_window->layout()->contentsMargins().left());
    // The same height as before shows that the controls were not wrapped into a second row.
    QCOMPARE(m_bar->height(), height);
    QVERIFY(QFile::exists(renderToPng(m_window.get(), QStringLiteral("formatting-toolbar-narrow"))));

    // The settings change while the bar is on screen, so the bar has to pick them up without being
    // built again.
    UserDefaults::standard().setBool(QStringLiteral("settings.appearance.editorChrome.text.enabled"), true);
    UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editorChrome.text.red"), 0.1);
    UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editorChrome.text.green"), 0.3);
    UserDefaults::standard().setDouble(QStringLiteral("settings.appearance.editorChrome.text.blue"), 0.8);
    UserDefaults::standard().setBool(QStringLiteral("settings.appearance.fmtToolbar.quill.enabled"), false);
    UserDefaults::standard().setBool(QStringLiteral("settings.appearance.fmtToolbar.background.enabled"), true);
    m_window->resize(1100, 120);
    // The expected colour is built from the same parts as the stored settings, 0.1, 0.3 and 0.8,
    // with full opacity, as no alpha was stored.
    QCOMPARE(m_bar->editorChromeTextColor(), QColor::fromRgbF(0.1f, 0.3f, 0.8f, 1.0f));
    QVERIFY(QFile::exists(renderToPng(m_window.get(), QStringLiteral("formatting-toolbar-colored"))));
}

QUILLSTEAD_TEST_MAIN(tst_FormattingToolbar)
#include "tst_FormattingToolbar.moc"

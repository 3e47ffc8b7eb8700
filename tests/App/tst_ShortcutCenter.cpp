/*
 * Sends synthetic key events to small windows and checks whether the shortcut centre posts a
 * notification, does the work itself, or lets the key go on to the menus and the focused widget.
 * Window provides the focus target and a probe that counts presses getting through, while PostLog
 * records what was posted, so a key's fate shows from both sides. The centre, the user defaults,
 * the recording state and the settings bridge are shared by the whole process, so init puts the
 * first three into a known state before a test and cleanup stops the centre afterwards. Further
 * tests cover undo routing, shortcut recording and the translation of Qt keys to stored key codes.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "App/AppUndoRedoRouter.h"
#include "App/SettingsWindowCommandBridge.h"
#include "App/ShortcutCenter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Commands/ShortcutRecordingState.h"
#include "State/Commands/ShortcutStorage.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// Where the key goes: nowhere means the window gets it while no widget has focus.
enum class Focus { nowhere, text, list };

// Counts the key presses that reach a widget after the application's
// filters; QTest presses the modifier keys on their own first, and those
// always pass.
class KeyProbe final : public QObject {
public:
    // Never reset, so it covers the life of one Window. A press the list ignores can travel up to
    // a window that is also watched and count twice, so compare it with zero only.
    int presses = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Releases and ShortcutOverride events pass through here too; counting them would report a
        // key that was never delivered as a press.
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
            break;
        default:
            ++presses;
        }
        // The probe only watches. Returning true would swallow the key before the widget and
        // change what is being tested.
        return false;
    }
};

// A window holding a text view and a list; the key goes to the chosen one, or
// to the window itself with nothing focused.
struct Window {
    // Owns the layout and both views through Qt parenting, so they must not be deleted separately.
    // It lives by value, so it can still be asked isVisible() after it was closed.
    QWidget window;
    QTextEdit *text = nullptr;
    QListWidget *list = nullptr;
    KeyProbe probe;

    // Activation is asynchronous: a test must wait for the window to become active after
    // construction, or focus and application shortcuts may not work yet.
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        text = new QTextEdit(&window);
        list = new QListWidget(&window);
        list->addItems({QStringLiteral("One"), QStringLiteral("Two")});
        layout->addWidget(text);
        layout->addWidget(list);
        window.setFocusPolicy(Qt::NoFocus);
        window.show();
        window.activateWindow();
    }

    // Moves the focus and returns the widget that the key should be sent to. It may be called
    // repeatedly on one Window, as several tests do between keys.
    QWidget *focus(Focus where)
    {
        QWidget *target = where == Focus::text ? static_cast<QWidget *>(text)
            : where == Focus::list             ? static_cast<QWidget *>(list)
                                               : &window;
        // The window takes no focus itself, so the state is reached by clearing whichever widget
        // has it; there may be none, hence the null check.
        if (where == Focus::nowhere) {
            if (QWidget *current = QApplication::focusWidget())
                current->clearFocus();
        } else {
            target->setFocus();
        }
        // Installing the same filter again on a widget moves it instead of adding a second one, so
        // repeated calls do not inflate the count.
        target->installEventFilter(&probe);
        return target;
    }
};

// Every name a key can post.
QStringList observedNames()
{
    // PostLog registers once per entry, so names must be unique here. Two actions can share one:
    // the ⇧⌘F and ⌥⌘G rows both expect projectSearch.
    QStringList names;
    for (ShortcutAction action : ShortcutActions::allCases()) {
        if (const std::optional<QString> name = ShortcutCenter::notification(action); name && !names.contains(*name))
            names.append(*name);
    }
    namespace E = AppCommandEvents;
    // Pane and binder names are added by hand and without the duplicate check, so none of them may
    // also come out of the loop above.
    names << E::collapseLeftPane << E::collapseRightPane << E::restoreThreePaneLayout << E::binderCollapseFolder
          << E::binderExpandFolder << E::binderNextItem << E::binderPreviousItem << E::binderActivateSelection;
    return names;
}

// Records posts in the order they arrive. Both lists grow together, so infos[i] belongs to
// posted[i].
class PostLog final : public QObject {
public:
    QStringList posted;
    QList<QVariantMap> infos;
    explicit PostLog(const QStringList &names)
    {
        for (const QString &name : names) {
            NotificationCenter::defaultCenter().addObserver(name, this, [this](const Notification &n) {
                posted.append(n.name);
                infos.append(n.userInfo);
            });
        }
    }
};

} // namespace

// Lets Focus be a column type in QTest's data tables. The macro has to stand at global scope, so
// it comes after the unnamed namespace.
Q_DECLARE_METATYPE(Focus)

class ShortcutCenterTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row as well as each plain test. Ending the recording matters because
    // the plain letter row of recordingCapturesEveryKey leaves it active, and the next key would
    // be captured instead of handled.
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        ShortcutRecordingState::end();
        ShortcutCenter::shared().start();
    }
    // Also runs after a failed check. startReplacesTheMonitor has already stopped the centre by
    // then, so a second stop must be harmless.
    void cleanup() { ShortcutCenter::shared().stop(); }

    // An empty posted column means that no observed notification may arrive; consumed says whether
    // the key must be kept from both menu and widget. Rows vary the focus because the same key can
    // post from the list and pass in text, as ⌘N does.
    void keysPostOrPass_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<Focus>("focus");
        QTest::addColumn<QByteArray>("overrides");
        QTest::addColumn<QString>("posted");
        QTest::addColumn<bool>("consumed");
        namespace E = AppCommandEvents;
        // Qt::ControlModifier plays the ⌘ key throughout, and Qt::MetaModifier the Control key.
        // The values are ints because a row's types must match its columns exactly.
        const int cmd = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const int alt = Qt::AltModifier;
        const QByteArray none;
        const QString nothing;
        QTest::newRow("new note, nothing focused") << int(Qt::Key_N) << cmd << Focus::nowhere << none << E::newNote << true;
        QTest::newRow("new note passes in text") << int(Qt::Key_N) << cmd << Focus::text << none << nothing << false;
        QTest::newRow("new note from the list") << int(Qt::Key_N) << cmd << Focus::list << none << E::newNote << true;
        QTest::newRow("bold in text") << int(Qt::Key_B) << cmd << Focus::text << none << EditorFormatNotifications::bold << true;
        QTest::newRow("cmd down, binder") << int(Qt::Key_Down) << cmd << Focus::list << none << E::binderNextItem << true;
        QTest::newRow("cmd up, nothing focused") << int(Qt::Key_Up) << cmd << Focus::nowhere << none << E::binderPreviousItem << true;
        QTest::newRow("cmd shift left, binder") << int(Qt::Key_Left) << (cmd | shift) << Focus::list << none << E::binderCollapseFolder << true;
        QTest::newRow("cmd down in text") << int(Qt::Key_Down) << cmd << Focus::text << none << nothing << false;
        QTest::newRow("return, nothing focused") << int(Qt::Key_Return) << 0 << Focus::nowhere << none << E::binderActivateSelection << true;
        // A list opens its own row on Return (the binder's posts the same command).
        QTest::newRow("return on a list") << int(Qt::Key_Return) << 0 << Focus::list << none << nothing << false;
        QTest::newRow("return in text") << int(Qt::Key_Return) << 0 << Focus::text << none << nothing << false;
        QTest::newRow("shift return, binder") << int(Qt::Key_Return) << shift << Focus::list << none << nothing << false;
        // Return needs ⌘ to act in text: the plain Return row above passes there, while this one
        // posts and is kept from the editor.
        QTest::newRow("page break in text") << int(Qt::Key_Return) << cmd << Focus::text << none << E::insertPageBreak << true;
        QTest::newRow("option shift left in text") << int(Qt::Key_Left) << (alt | shift) << Focus::text << none << E::collapseLeftPane << true;
        QTest::newRow("option shift up") << int(Qt::Key_Up) << (alt | shift) << Focus::nowhere << none << E::restoreThreePaneLayout << true;
        QTest::newRow("option shift down is no pane key") << int(Qt::Key_Down) << (alt | shift) << Focus::text << none << nothing << false;
        QTest::newRow("find in binder") << int(Qt::Key_F) << (cmd | shift) << Focus::nowhere << none << E::projectSearch << true;
        // A different key from the row above but the same notification, so the log cannot tell the
        // two actions apart.
        QTest::newRow("project search") << int(Qt::Key_G) << (cmd | alt) << Focus::nowhere << none << E::projectSearch << true;
        QTest::newRow("find in binder passes in text") << int(Qt::Key_F) << (cmd | shift) << Focus::text << none << nothing << false;
        QTest::newRow("project search passes in text") << int(Qt::Key_G) << (cmd | alt) << Focus::text << none << nothing << false;
        // The extra ⌥ must stop the key from being taken for ⌘Z; it has to match exactly and not
        // just contain ⌘.
        QTest::newRow("option cmd z is no undo key") << int(Qt::Key_Z) << (cmd | alt) << Focus::nowhere << none << nothing << false;
        QTest::newRow("typing passes") << int(Qt::Key_A) << 0 << Focus::text << none << nothing << false;
        QTest::newRow("key outside the table") << int(Qt::Key_Eacute) << 0 << Focus::text << none << nothing << false;
        QTest::newRow("letter outside the table, with command") << int(Qt::Key_Eacute) << cmd << Focus::nowhere << none << nothing << false;
        // The keypad's 1 is the 1 a user sees: ⌘ 1 is Heading 1's.
        QTest::newRow("keypad digit") << int(Qt::Key_1) << (cmd | int(Qt::KeypadModifier)) << Focus::text << none << E::applyHeading1 << true;
        // Overrides: the stored binding replaces the default, which then posts nothing.
        const QByteArray boldOnJ = R"({"bold":{"keyCode":38,"modifierFlags":1048576}})";
        // Key code 38 is J and 1048576 (0x100000) is ⌘ alone. This row and the next belong
        // together: the new key works and the old one is given up.
        QTest::newRow("override takes effect") << int(Qt::Key_J) << cmd << Focus::text << boldOnJ << EditorFormatNotifications::bold << true;
        QTest::newRow("overridden default is free") << int(Qt::Key_B) << cmd << Focus::text << boldOnJ << nothing << false;
        // Bold on ⇧⌘F: Find in Binder comes first in case order and wins, so
        // with text focus the key passes.
        const QByteArray boldOnShiftF = R"({"bold":{"keyCode":3,"modifierFlags":1179648}})";
        // 1179648 is 1048576 for ⌘ plus 131072 for ⇧, and key code 3 is F.
        QTest::newRow("first action wins") << int(Qt::Key_F) << (cmd | shift) << Focus::text << boldOnShiftF << nothing << false;
        const QByteArray boldOnComma = R"({"bold":{"keyCode":43,"modifierFlags":1048576}})";
        // Key code 43 is the comma. Even a stored binding that names ⌘, does not make the centre
        // take it, so bold is not posted.
        QTest::newRow("cmd comma stays the menu's") << int(Qt::Key_Comma) << cmd << Focus::text << boldOnComma << nothing << false;
        const QByteArray broken = R"({"bold":{"keyCode":70000,"modifierFlags":1048576},"newNote":[1]})";
        // 70000 does not fit the 16-bit key code, whose largest value is 65535, and newNote holds
        // an array where an object belongs. Bold must then still answer to ⌘B.
        QTest::newRow("bad entries fall back to defaults") << int(Qt::Key_B) << cmd << Focus::text << broken << EditorFormatNotifications::bold << true;
        // Text that is no JSON at all must leave the defaults working, not disable the shortcuts.
        QTest::newRow("unreadable overrides") << int(Qt::Key_N) << cmd << Focus::nowhere << QByteArray("not json") << E::newNote << true;
    }
    void keysPostOrPass()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(Focus, focus);
        QFETCH(QByteArray, overrides);
        QFETCH(QString, posted);
        QFETCH(bool, consumed);
        // Written after init has started the centre, so these rows also require it to honour
        // bindings stored while it is running.
        if (!overrides.isEmpty())
            UserDefaults::standard().setData(ShortcutStorage::preferenceKey, overrides);

        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        QWidget *target = window.focus(focus);
        // What the menus would do with a key the centre passes.
        auto *menuAction = new QAction(&window.window);
        // The action has the very key under test and application context, so it can fire whichever
        // widget has focus.
        menuAction->setShortcut(QKeySequence(key | modifiers));
        menuAction->setShortcutContext(Qt::ApplicationShortcut);
        window.window.addAction(menuAction);
        QSignalSpy menuFired(menuAction, &QAction::triggered);
        // Created after the window is up, so nothing posted during setup is counted.
        PostLog log(observedNames());

        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // Compares the whole list, so a second post of the right name fails as well as a wrong
        // one.
        QCOMPARE(log.posted, posted.isEmpty() ? QStringList() : QStringList{posted});
        // A passed key may end in either place: the text view claims a plain A for itself, so the
        // probe sees it, while ⌘N goes to the menu action. A consumed key must leave both at zero,
        // so the centre has to act before Qt's shortcut handling does.
        const bool passed = menuFired.count() > 0 || window.probe.presses > 0;
        QCOMPARE(passed, !consumed);
    }

    // Covers the two actions that show no notification to log: their effect is a call to the
    // settings bridge or a closed window.
    void closeAndSettingsAreDoneByTheCentre()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        // Settings rebound to ⌘J opens the settings window with no text focus.
        UserDefaults::standard().setData(ShortcutStorage::preferenceKey,
                                         R"({"settings":{"keyCode":38,"modifierFlags":1048576}})");
        QStringList opened;
        SettingsWindowCommandBridge::shared().registerOpenWindowAction(
            [&opened](const QString &scene, const std::optional<QString> &) { opened.append(scene); });
        QTest::keyClick(window.focus(Focus::list), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(opened.size(), 1);
        // In text it passes.
        QTest::keyClick(window.focus(Focus::text), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(opened.size(), 1);
        // The bridge outlives this test and its action refers to the local list, so the action is
        // replaced before the list goes away.
        SettingsWindowCommandBridge::shared().registerOpenWindowAction({});

        // The text case comes first because ⌘W from the list closes the window that both cases
        // need.
        QTest::keyClick(window.focus(Focus::text), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(window.window.isVisible());
        QTest::keyClick(window.focus(Focus::list), Qt::Key_W, Qt::ControlModifier);
        QVERIFY(!window.window.isVisible());
    }

    void popupsAndModalDialogsKeepTheirKeys()
    {
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        QDialog dialog(&window.window);
        dialog.setModal(true);
        // A list on purpose: ⌘N from a list posts newNote in an ordinary window, so here only the
        // modal dialog can be what holds it back.
        auto *field = new QListWidget(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        field->setFocus();
        PostLog log(observedNames());
        // Return posts nothing from a list in any case; the ⌘N below is the more telling key.
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(log.posted, QStringList());
    }

    // Two histories: the focused widget's comes before the window's, a stack
    // seen twice counts once, and with neither able to act the responder
    // chain gets the action.
    void undoRouting()
    {
        RecordingUserInteraction interaction;
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        QUndoStack windowStack, listStack;
        // The property holds a bare QObject pointer and owns nothing, so the stack must be alive
        // whenever the router looks it up.
        window.window.setProperty(AppUndoRedoRouter::undoStackProperty, QVariant::fromValue<QObject *>(&windowStack));
        window.list->setProperty(AppUndoRedoRouter::undoStackProperty, QVariant::fromValue<QObject *>(&listStack));
        // Pushing hands the command to the stack and executes it, so each stack starts with one
        // step to undo and none to redo.
        windowStack.push(new QUndoCommand(QStringLiteral("window step")));
        listStack.push(new QUndoCommand(QStringLiteral("list step")));
        QWidget *list = window.focus(Focus::list);
        QCOMPARE(AppUndoRedoRouter::undoManagers(), (QList<QUndoStack *>{&listStack, &windowStack}));

        // Only the list's history moves, because it comes first and is able to undo.
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!listStack.canUndo());
        QVERIFY(windowStack.canUndo());
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(listStack.canUndo());
        // True asks for redo. ⇧⌘Z has just used up the list's only redo and the window's step was
        // never undone, so there is nothing to do.
        QVERIFY(!AppUndoRedoRouter::perform(true));
        // The first undo takes the list's step; with that history exhausted, the second falls
        // through to the window's.
        QVERIFY(AppUndoRedoRouter::perform(false));
        QVERIFY(AppUndoRedoRouter::perform(false));
        QVERIFY(!listStack.canUndo() && !windowStack.canUndo());
        // Both keys above did something, so neither may reach the list as well.
        QCOMPARE(window.probe.presses, 0);

        // The list now points to the window's stack, so the walk meets the same one twice and must
        // report it once.
        window.list->setProperty(AppUndoRedoRouter::undoStackProperty, QVariant::fromValue<QObject *>(&windowStack));
        QCOMPARE(AppUndoRedoRouter::undoManagers(), QList<QUndoStack *>{&windowStack});

        // Nothing to undo anywhere: the key passes on, to the menu's Undo.
        auto *menuUndo = new QAction(&window.window);
        menuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
        menuUndo->setShortcutContext(Qt::ApplicationShortcut);
        window.window.addAction(menuUndo);
        QSignalSpy menuFired(menuUndo, &QAction::triggered);
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(menuFired.count(), 1);

        // A text field without a stack: undone along the responder chain.
        QLineEdit field(&window.window);
        // A child added to a window that is already showing stays hidden until shown, and a hidden
        // field cannot take focus.
        field.show();
        field.setFocus();
        QTest::keyClicks(&field, QStringLiteral("abc"));
        // The window's stack has nothing left to undo, so a true answer here can only come from
        // the field's own typing history.
        QVERIFY(AppUndoRedoRouter::canPerform(false));
        QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
        // The line edit groups the three typed letters into one undo step, so a single ⌘Z empties
        // it.
        QCOMPARE(field.text(), QString());
        // Still 1 from the earlier key: the menu's Undo must not run on top of the field's.
        QCOMPARE(menuFired.count(), 1);
    }

    // Recording is for italic in every row. The info map is compared whole, so a row without a
    // conflict entry also demands that none is reported.
    void recordingCapturesEveryKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<bool>("stillRecording");
        const QString italic = QStringLiteral("italic");
        // A letter without modifiers is no usable shortcut: it brings up the hint and the
        // recording goes on.
        QTest::newRow("plain letter keeps recording")
            << int(Qt::Key_K) << 0 << ShortcutRecordingState::capturePreview
            << QVariantMap{{"action", italic}, {"display", ShortcutCenter::keepHoldingHint}} << true;
        // 786432 is 0xC0000, the flags of Control and Option together; key code 40 is K.
        QTest::newRow("control option K")
            << int(Qt::Key_K) << int(Qt::MetaModifier | Qt::AltModifier) << ShortcutRecordingState::captureCompleted
            << QVariantMap{{"action", italic}, {"keyCode", 40}, {"modifiers", qlonglong(786432)}} << false;
        // ⌘B is bold's default, yet the recording still completes. The clash is only named in the
        // result and not refused.
        QTest::newRow("cmd B names bold")
            << int(Qt::Key_B) << int(Qt::ControlModifier) << ShortcutRecordingState::captureCompleted
            << QVariantMap{{"action", italic}, {"keyCode", 11}, {"modifiers", qlonglong(0x100000)}, {"conflict", "bold"}}
            << false;
        QTest::newRow("cmd Z is recorded, not undone")
            << int(Qt::Key_Z) << int(Qt::ControlModifier) << ShortcutRecordingState::captureCompleted
            << QVariantMap{{"action", italic}, {"keyCode", 6}, {"modifiers", qlonglong(0x100000)}} << false;
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << 0 << ShortcutRecordingState::captureCancelled
                                        << QVariantMap{} << false;
    }
    void recordingCapturesEveryKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, notification);
        QFETCH(QVariantMap, info);
        QFETCH(bool, stillRecording);
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        QWidget *text = window.focus(Focus::text);
        // The command names are watched too, so a captured ⌘B that also made text bold would show
        // up as an extra entry.
        PostLog log(observedNames() + QStringList{ShortcutRecordingState::captureCompleted,
                                                  ShortcutRecordingState::captureCancelled});
        QStringList previews;
        // Previews get their own list. QTest presses the modifiers first, and any preview posted
        // for those must not disturb the one-entry check on the log.
        NotificationCenter::defaultCenter().addObserver(ShortcutRecordingState::capturePreview, &log,
            [&previews](const Notification &n) { previews.append(n.userInfo.value("display").toString()); });
        ShortcutRecordingState::begin(ShortcutAction::italic);

        QTest::keyClick(text, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        QCOMPARE(ShortcutRecordingState::current().active, stillRecording);
        // Holds for the plain letter as well: while recording, nothing may be typed into the text.
        QCOMPARE(window.probe.presses, 0);
        if (notification == ShortcutRecordingState::capturePreview) {
            QCOMPARE(previews, QStringList{info.value("display").toString()});
            QVERIFY(log.posted.isEmpty());
        } else {
            QCOMPARE(log.posted, QStringList{notification});
            // Safe to take the first entry, since the check above returns early unless exactly one
            // was posted.
            QCOMPARE(log.infos.first(), info);
        }
    }

    void translatesKeysToCodes_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("code");
        // A has code 0, a real code. That is why a missing one is an empty optional and not zero.
        QTest::newRow("a") << int(Qt::Key_A) << 0;
        // A shifted symbol gives the code of the key it is typed on, so ! and 1 share 18.
        QTest::newRow("exclam types on 1") << int(Qt::Key_Exclam) << 18;
        QTest::newRow("comma") << int(Qt::Key_Comma) << 43;
        QTest::newRow("backslash") << int(Qt::Key_Backslash) << 42;
        QTest::newRow("enter is return") << int(Qt::Key_Enter) << 36;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 53;
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << 51;
        QTest::newRow("down") << int(Qt::Key_Down) << 125;
        QTest::newRow("lone control") << int(Qt::Key_Control) << -1;
        QTest::newRow("unknown") << int(Qt::Key_unknown) << -1;
    }
    void translatesKeysToCodes()
    {
        QFETCH(int, key);
        QFETCH(int, code);
        const std::optional<quint16> found = ShortcutData::keyCodeFor(key);
        // -1 lies outside the 16-bit range, so it cannot be mistaken for a code that was found.
        QCOMPARE(found ? int(*found) : -1, code);
        // The keypad flag must add nothing: ⌘ 0x100000, ⇧ 0x20000 and Control with Option 0xC0000
        // already make 0x1E0000. Otherwise ⌘1 on the keypad would not match the stored ⌘1.
        QCOMPARE(ShortcutData::modifierFlagsFor(Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier
                                                | Qt::ShiftModifier | Qt::KeypadModifier),
                 quint64(0x1E0000));
    }

    void startReplacesTheMonitor()
    {
        // The second start in a row, as init has made the first.
        ShortcutCenter::shared().start();
        Window window;
        QVERIFY(QTest::qWaitForWindowActive(&window.window));
        PostLog log(observedNames());
        QTest::keyClick(window.focus(Focus::list), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(log.posted.size(), 1);
        // One stop has to end both starts. A monitor left over from the first would still post for
        // the next key and raise the count to 2.
        ShortcutCenter::shared().stop();
        QTest::keyClick(window.focus(Focus::list), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(log.posted.size(), 1);
    }
};

QUILLSTEAD_TEST_MAIN(ShortcutCenterTest)
#include "tst_ShortcutCenter.moc"

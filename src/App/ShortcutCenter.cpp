#include "ShortcutCenter.h"

#include "App/AppUndoRedoRouter.h"
#include "App/SceneWindow.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Models/Commands/CommandDeclarations.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Commands/ShortcutRecordingState.h"
#include "State/Commands/ShortcutStorage.h"
#include "Views/Commands/CommandPosts.h"
#include "Views/Window/SceneIdentifiers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>

namespace {

bool isFunctionKey(quint16 keyCode)
{
    switch (keyCode) {
    case 96: case 97: case 98: case 99: case 100: case 101: case 103: case 109: case 111: case 118: case 120: case 122:
        return true;
    default:
        return false;
    }
}

constexpr quint16 returnKeyCode = 36;
constexpr quint16 leftArrow = 123;
constexpr quint16 rightArrow = 124;
constexpr quint16 downArrow = 125;
constexpr quint16 upArrow = 126;

constexpr quint64 optionShift = ShortcutData::option | ShortcutData::shift;
// Modifiers other than ⌘ and ⇧ (undo keys), and other than ⌘ (⌘, left to the menu).
constexpr quint64 notCommandOrShift = 0xFFED0000;
constexpr quint64 notCommand = 0xFFEF0000;

// A text view or text field has the keyboard focus.
bool hasTextFocus()
{
    const QWidget *focus = QApplication::focusWidget();
    return qobject_cast<const QTextEdit *>(focus) || qobject_cast<const QPlainTextEdit *>(focus)
        || qobject_cast<const QLineEdit *>(focus);
}

// Return opens the binder's selection from the main window, where no control
// with the keyboard has a Return of its own: a button presses, a list opens
// its current row (the binder's posts the same command), a combo box or spin
// box takes it, and every other window keeps its keys.
bool returnOpensBinderSelection()
{
    const QWidget *focus = QApplication::focusWidget();
    if (qobject_cast<const QAbstractButton *>(focus) || qobject_cast<const QAbstractItemView *>(focus)
        || qobject_cast<const QComboBox *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus))
        return false;
    const auto *scene = qobject_cast<const SceneWindow *>(focus ? focus->window() : QApplication::activeWindow());
    return !scene || scene->sceneID() == SceneIdentifiers::mainDocument;
}

// Whether a key sent to `receiver` is one the keyboard gave: the focused
// control and its ancestors receive those, and the window when no control
// has the focus.
bool reachesFocus(const QWidget *receiver)
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return receiver->isWindow();
    return receiver == focus || receiver->isAncestorOf(focus);
}

// Posts at once on the main thread, else queues the post there.
void fire(const QString &name)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        NotificationCenter::defaultCenter().post(name);
        return;
    }
    QMetaObject::invokeMethod(application, [name] { NotificationCenter::defaultCenter().post(name); },
                              Qt::QueuedConnection);
}

} // namespace

struct ShortcutCenter::Decision {
    enum class Kind { pass, record, undo, redo, post, closeWindow, openSettings };
    Kind kind = Kind::pass;
    QString name;
};

ShortcutCenter &ShortcutCenter::shared()
{
    // Goes with the application; a later application gets a new one.
    static QPointer<ShortcutCenter> center;
    if (!center)
        center = new ShortcutCenter(QCoreApplication::instance());
    return *center;
}

ShortcutCenter::ShortcutCenter(QObject *parent) : QObject(parent) {}

void ShortcutCenter::start()
{
    stop();
    QCoreApplication::instance()->installEventFilter(this);
    m_started = true;
}

void ShortcutCenter::stop()
{
    if (!m_started)
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
    m_started = false;
}

std::optional<ShortcutData> ShortcutCenter::shortcutFor(const QKeyEvent &event)
{
    return ShortcutData::fromKey(event.keyCombination());
}

bool ShortcutCenter::isAcceptable(const ShortcutData &shortcut)
{
    if (shortcut.modifierFlags & (ShortcutData::command | ShortcutData::control | ShortcutData::option))
        return true;
    return (shortcut.modifierFlags & ShortcutData::shift) && isFunctionKey(shortcut.keyCode);
}

std::optional<QString> ShortcutCenter::notification(ShortcutAction action)
{
    const std::optional<CommandPost> post = CommandPosts::forCommand(ShortcutActions::rawValue(action));
    return post ? std::optional(post->name) : std::nullopt;
}

bool ShortcutCenter::isTextAllowed(ShortcutAction action)
{
    return CommandDeclarations::forAction(action).binding->worksInText;
}

bool ShortcutCenter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    // A key sent straight to a control away from the focus (an assistive
    // technology's Press on a list item) is that control's alone; while a
    // shortcut is recorded, every key is the recording's.
    if (watched->isWidgetType() && !ShortcutRecordingState::current().active
        && !reachesFocus(static_cast<const QWidget *>(watched)))
        return false;
    const auto &key = *static_cast<const QKeyEvent *>(event);
    const Decision decision = decide(key);
    if (decision.kind == Decision::Kind::pass)
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Claiming the override keeps menu actions and the focused view's own
        // handling of the key from running; the key press then comes here.
        const bool isUndoKey = decision.kind == Decision::Kind::undo || decision.kind == Decision::Kind::redo;
        if (isUndoKey && !AppUndoRedoRouter::canPerform(decision.kind == Decision::Kind::redo))
            return false;
        event->accept();
        return true;
    }
    if (decision.kind == Decision::Kind::record) {
        handleRecordingKey(key);
        return true;
    }
    return perform(decision);
}

ShortcutCenter::Decision ShortcutCenter::decide(const QKeyEvent &event)
{
    using Kind = Decision::Kind;
    if (ShortcutRecordingState::current().active)
        return {Kind::record, {}};
    // Keys meant for an open menu, popup or modal dialog are theirs alone.
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return {};

    const quint64 flags = ShortcutData::modifierFlagsFor(event.modifiers());
    const bool command = flags & ShortcutData::command;
    if (command && event.key() == Qt::Key_Z && !(flags & notCommandOrShift))
        return {(flags & ShortcutData::shift) ? Kind::redo : Kind::undo, {}};

    const std::optional<quint16> code = ShortcutData::keyCodeFor(event.key());
    if (code && flags == optionShift) {
        if (*code == leftArrow)
            return {Kind::post, AppCommandEvents::collapseLeftPane};
        if (*code == rightArrow)
            return {Kind::post, AppCommandEvents::collapseRightPane};
        if (*code == upArrow)
            return {Kind::post, AppCommandEvents::restoreThreePaneLayout};
    }
    if (command && event.key() == Qt::Key_Comma && !(flags & notCommand))
        return {};
    if (!code)
        return {};

    const bool textFocus = hasTextFocus();
    if (!textFocus) {
        if (command) {
            switch (*code) {
            case leftArrow: return {Kind::post, AppCommandEvents::binderCollapseFolder};
            case rightArrow: return {Kind::post, AppCommandEvents::binderExpandFolder};
            case downArrow: return {Kind::post, AppCommandEvents::binderNextItem};
            case upArrow: return {Kind::post, AppCommandEvents::binderPreviousItem};
            default: break;
            }
        }
        if (*code == returnKeyCode && flags == 0 && returnOpensBinderSelection())
            return {Kind::post, AppCommandEvents::binderActivateSelection};
    }

    const ShortcutStorage::Overrides overrides = ShortcutStorage::loadOverrides();
    for (ShortcutAction action : ShortcutActions::allCases()) {
        const ShortcutData binding = ShortcutStorage::effectiveShortcut(action, overrides);
        if (binding.keyCode != *code || (binding.modifierFlags & ShortcutData::modifierMask) != flags)
            continue;
        if (textFocus && !isTextAllowed(action))
            return {};
        if (action == ShortcutAction::closeWindow)
            return {Kind::closeWindow, {}};
        if (action == ShortcutAction::settings)
            return {Kind::openSettings, {}};
        return {Kind::post, notification(action).value_or(QString())};
    }
    return {};
}

bool ShortcutCenter::perform(const Decision &decision)
{
    using Kind = Decision::Kind;
    switch (decision.kind) {
    case Kind::undo:
    case Kind::redo:
        return AppUndoRedoRouter::perform(decision.kind == Kind::redo);
    case Kind::post:
        fire(decision.name);
        return true;
    case Kind::closeWindow:
        // Consumed even without a window to close.
        if (QWidget *window = QApplication::activeWindow())
            window->close();
        return true;
    case Kind::openSettings:
        SettingsWindowCommandBridge::shared().openSettingsWindow();
        return true;
    case Kind::pass:
    case Kind::record:
        break;
    }
    return false;
}

void ShortcutCenter::handleRecordingKey(const QKeyEvent &event)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (event.key() == Qt::Key_Escape) {
        ShortcutRecordingState::end();
        center.post(ShortcutRecordingState::captureCancelled);
        return;
    }
    const ShortcutRecordingState::Snapshot recording = ShortcutRecordingState::current();
    if (!recording.recordingAction)
        return;
    const QString action = ShortcutActions::rawValue(*recording.recordingAction);
    std::optional<ShortcutData> pressed = shortcutFor(event);
    // A lone modifier key is no key press to record.
    if (!pressed)
        return;
    if (!isAcceptable(*pressed)) {
        center.post(ShortcutRecordingState::capturePreview, nullptr,
                    {{QStringLiteral("action"), action}, {QStringLiteral("display"), keepHoldingHint}});
        return;
    }
    center.post(ShortcutRecordingState::capturePreview, nullptr,
                {{QStringLiteral("action"), action}, {QStringLiteral("display"), pressed->displayString()}});
    ShortcutRecordingState::end();
    QVariantMap info{{QStringLiteral("action"), action},
                     {QStringLiteral("keyCode"), int(pressed->keyCode)},
                     {QStringLiteral("modifiers"), qlonglong(pressed->modifierFlags)}};
    const ShortcutStorage::Overrides overrides = ShortcutStorage::loadOverrides();
    for (ShortcutAction other : ShortcutActions::allCases()) {
        if (other == *recording.recordingAction)
            continue;
        // A conflict is the same key a user sees: stored flags beyond the
        // four modifiers (from an older build) do not hide one.
        const ShortcutData binding = ShortcutStorage::effectiveShortcut(other, overrides);
        if (binding.keyCode == pressed->keyCode && (binding.modifierFlags & ShortcutData::modifierMask) == pressed->modifierFlags) {
            info.insert(QStringLiteral("conflict"), ShortcutActions::rawValue(other));
            break;
        }
    }
    center.post(ShortcutRecordingState::captureCompleted, nullptr, info);
}

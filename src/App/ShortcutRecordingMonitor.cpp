/*
 * Turns key events into shortcut bindings while a recording is active, and lets them through
 * untouched otherwise. The application-wide event filter claims the shortcut override first, then
 * handles the key press that follows. That press is translated to a key code and modifier flags,
 * checked for acceptability and compared with the effective shortcuts of the other actions.
 * Progress and outcome leave as notifications, and the active recording is read from and cleared
 * in the shared recording state.
 */
#include "ShortcutRecordingMonitor.h"

#include "Platform/NotificationCenter.h"
#include "State/ShortcutRecordingState.h"
#include "State/ShortcutStorage.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>

namespace {

// Qt keys to the ANSI virtual key codes the stored bindings use. Shifted
// symbols sit on the key that types them on a US layout.
const QHash<int, quint16> &virtualKeyCodes()
{
    // Several Qt keys may share a code, so a shifted symbol records as its base key: Shift+1
    // arrives as Key_Exclam and still gives 18. Return (36) and Enter (76) stay distinct.
    static const QHash<int, quint16> codes = {
        {Qt::Key_A, 0}, {Qt::Key_S, 1}, {Qt::Key_D, 2}, {Qt::Key_F, 3}, {Qt::Key_H, 4}, {Qt::Key_G, 5},
        {Qt::Key_Z, 6}, {Qt::Key_X, 7}, {Qt::Key_C, 8}, {Qt::Key_V, 9}, {Qt::Key_B, 11}, {Qt::Key_Q, 12},
        {Qt::Key_W, 13}, {Qt::Key_E, 14}, {Qt::Key_R, 15}, {Qt::Key_Y, 16}, {Qt::Key_T, 17},
        {Qt::Key_1, 18}, {Qt::Key_Exclam, 18}, {Qt::Key_2, 19}, {Qt::Key_At, 19}, {Qt::Key_3, 20},
        {Qt::Key_NumberSign, 20}, {Qt::Key_4, 21}, {Qt::Key_Dollar, 21}, {Qt::Key_6, 22},
        {Qt::Key_AsciiCircum, 22}, {Qt::Key_5, 23}, {Qt::Key_Percent, 23}, {Qt::Key_Equal, 24}, {Qt::Key_Plus, 24},
        {Qt::Key_9, 25}, {Qt::Key_ParenLeft, 25}, {Qt::Key_7, 26}, {Qt::Key_Ampersand, 26}, {Qt::Key_Minus, 27},
        {Qt::Key_Underscore, 27}, {Qt::Key_8, 28}, {Qt::Key_Asterisk, 28}, {Qt::Key_0, 29},
        {Qt::Key_ParenRight, 29}, {Qt::Key_BracketRight, 30}, {Qt::Key_BraceRight, 30}, {Qt::Key_O, 31},
        {Qt::Key_U, 32}, {Qt::Key_BracketLeft, 33}, {Qt::Key_BraceLeft, 33}, {Qt::Key_I, 34}, {Qt::Key_P, 35},
        {Qt::Key_Return, 36}, {Qt::Key_L, 37}, {Qt::Key_J, 38}, {Qt::Key_Apostrophe, 39}, {Qt::Key_QuoteDbl, 39},
        {Qt::Key_K, 40}, {Qt::Key_Semicolon, 41}, {Qt::Key_Colon, 41}, {Qt::Key_Backslash, 42}, {Qt::Key_Bar, 42},
        {Qt::Key_Comma, 43}, {Qt::Key_Less, 43}, {Qt::Key_Slash, 44}, {Qt::Key_Question, 44}, {Qt::Key_N, 45},
        {Qt::Key_M, 46}, {Qt::Key_Period, 47}, {Qt::Key_Greater, 47}, {Qt::Key_Tab, 48}, {Qt::Key_Backtab, 48},
        {Qt::Key_Space, 49}, {Qt::Key_QuoteLeft, 50}, {Qt::Key_AsciiTilde, 50}, {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53}, {Qt::Key_Enter, 76}, {Qt::Key_F5, 96}, {Qt::Key_F6, 97}, {Qt::Key_F7, 98},
        {Qt::Key_F3, 99}, {Qt::Key_F8, 100}, {Qt::Key_F9, 101}, {Qt::Key_F11, 103}, {Qt::Key_F10, 109},
        {Qt::Key_F12, 111}, {Qt::Key_Home, 115}, {Qt::Key_PageUp, 116}, {Qt::Key_Delete, 117}, {Qt::Key_F4, 118},
        {Qt::Key_End, 119}, {Qt::Key_F2, 120}, {Qt::Key_PageDown, 121}, {Qt::Key_F1, 122}, {Qt::Key_Left, 123},
        {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
    };
    return codes;
}

// The codes of F1 to F12 in the table above. They are not contiguous: Home (115) and End (119) lie
// among them, so a range check would let in other keys.
bool isFunctionKey(quint16 keyCode)
{
    switch (keyCode) {
    case 96: case 97: case 98: case 99: case 100: case 101: case 103: case 109: case 111: case 118: case 120: case 122:
        return true;
    default:
        return false;
    }
}

constexpr quint16 escapeKeyCode = 53;

} // namespace

ShortcutRecordingMonitor::ShortcutRecordingMonitor(QObject *parent) : QObject(parent)
{
    // Filtering on the application object shows this monitor events before their receivers get
    // them.
    QCoreApplication::instance()->installEventFilter(this);
}

ShortcutRecordingMonitor::~ShortcutRecordingMonitor()
{
    // The application may already be gone when the monitor is destroyed.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

std::optional<ShortcutData> ShortcutRecordingMonitor::shortcutFor(const QKeyEvent &event)
{
    // Modifier keys have no entry, so holding Ctrl alone yields nothing.
    const auto found = virtualKeyCodes().constFind(event.key());
    if (found == virtualKeyCodes().constEnd())
        return std::nullopt;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    // Built bit by bit, so the keypad bit is dropped. Ctrl+Shift+1 becomes code 18 with command
    // and shift.
    quint64 flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= ShortcutData::command;
    if (modifiers & Qt::MetaModifier)
        flags |= ShortcutData::control;
    if (modifiers & Qt::AltModifier)
        flags |= ShortcutData::option;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShortcutData::shift;
    return ShortcutData{*found, flags};
}

// Plain A or Shift+A is refused, while Ctrl+A and Shift+F5 pass.
bool ShortcutRecordingMonitor::isAcceptable(const ShortcutData &shortcut)
{
    if (shortcut.modifierFlags & (ShortcutData::command | ShortcutData::control | ShortcutData::option))
        return true;
    return (shortcut.modifierFlags & ShortcutData::shift) && isFunctionKey(shortcut.keyCode);
}

bool ShortcutRecordingMonitor::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    // Outside a recording, keys take their normal route.
    if (!ShortcutRecordingState::current().active)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed, so no action's shortcut fires; the key press then comes here.
        event->accept();
        return true;
    }
    handleKeyPress(*static_cast<QKeyEvent *>(event));
    // Consumed even when the handler records nothing, so no key reaches a control during a
    // recording.
    return true;
}

void ShortcutRecordingMonitor::handleKeyPress(const QKeyEvent &event)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Only the key is tested, so Escape cancels with modifiers held too and can't be recorded
    // itself.
    if (event.key() == Qt::Key_Escape) {
        ShortcutRecordingState::clear();
        center.post(ShortcutRecordingState::captureCancelled);
        return;
    }
    const ShortcutRecordingState::Snapshot recording = ShortcutRecordingState::current();
    if (!recording.recordingAction)
        return;
    const QString action = ShortcutActions::rawValue(*recording.recordingAction);
    const std::optional<ShortcutData> pressed = shortcutFor(event);
    // A lone modifier key is no key press to record.
    if (!pressed || pressed->keyCode == escapeKeyCode)
        return;
    // The recording stays active after the hint, so the user can try another combination.
    if (!isAcceptable(*pressed)) {
        center.post(ShortcutRecordingState::capturePreview, nullptr,
                    {{QStringLiteral("action"), action}, {QStringLiteral("display"), keepHoldingHint}});
        return;
    }
    center.post(ShortcutRecordingState::capturePreview, nullptr,
                {{QStringLiteral("action"), action}, {QStringLiteral("display"), pressed->displayString()}});
    // Ended before completion is posted, so listeners find no recording active. The local snapshot
    // still holds the action needed below.
    ShortcutRecordingState::clear();
    QVariantMap info{{QStringLiteral("action"), action},
                     {QStringLiteral("keyCode"), int(pressed->keyCode)},
                     {QStringLiteral("modifiers"), qlonglong(pressed->modifierFlags)}};
    // Loaded once, so every action is compared against the same overrides.
    const ShortcutStorage::Overrides overrides = ShortcutStorage::loadOverrides();
    for (ShortcutAction other : ShortcutActions::allCases()) {
        // Pressing an action's present shortcut again is no conflict with itself.
        if (other == *recording.recordingAction)
            continue;
        if (ShortcutStorage::effectiveShortcut(other, overrides) == *pressed) {
            // Only the first clash in declaration order is reported; without one the key is absent
            // from the map.
            info.insert(QStringLiteral("conflict"), ShortcutActions::rawValue(other));
            break;
        }
    }
    // Posted with or without a conflict, leaving the decision to the listeners.
    center.post(ShortcutRecordingState::captureCompleted, nullptr, info);
}

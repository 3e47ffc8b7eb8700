#include "ShortcutCenter.h"

#include "App/AppUndoRedoRouter.h"
#include "App/SettingsWindowCommandBridge.h"
#include "Platform/NotificationCenter.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Commands/ShortcutRecordingState.h"
#include "State/Commands/ShortcutStorage.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThread>

namespace {

// Qt keys to the ANSI virtual key codes the stored bindings use. Shifted
// symbols sit on the key that types them on a US layout.
const QHash<int, quint16> &virtualKeyCodes()
{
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
        {Qt::Key_Escape, 53}, {Qt::Key_Enter, 36}, {Qt::Key_F5, 96}, {Qt::Key_F6, 97}, {Qt::Key_F7, 98},
        {Qt::Key_F3, 99}, {Qt::Key_F8, 100}, {Qt::Key_F9, 101}, {Qt::Key_F11, 103}, {Qt::Key_F10, 109},
        {Qt::Key_F12, 111}, {Qt::Key_Home, 115}, {Qt::Key_PageUp, 116}, {Qt::Key_Delete, 117}, {Qt::Key_F4, 118},
        {Qt::Key_End, 119}, {Qt::Key_F2, 120}, {Qt::Key_PageDown, 121}, {Qt::Key_F1, 122}, {Qt::Key_Left, 123},
        {Qt::Key_Right, 124}, {Qt::Key_Down, 125}, {Qt::Key_Up, 126},
    };
    return codes;
}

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

std::optional<quint16> ShortcutCenter::keyCodeFor(int qtKey)
{
    const auto found = virtualKeyCodes().constFind(qtKey);
    return found == virtualKeyCodes().constEnd() ? std::nullopt : std::optional(*found);
}

quint64 ShortcutCenter::modifierFlagsFor(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers & Qt::ControlModifier)
        flags |= ShortcutData::command;
    if (modifiers & Qt::MetaModifier)
        flags |= ShortcutData::control;
    if (modifiers & Qt::AltModifier)
        flags |= ShortcutData::option;
    if (modifiers & Qt::ShiftModifier)
        flags |= ShortcutData::shift;
    return flags;
}

std::optional<ShortcutData> ShortcutCenter::shortcutFor(const QKeyEvent &event)
{
    const std::optional<quint16> code = keyCodeFor(event.key());
    if (!code)
        return std::nullopt;
    return ShortcutData{*code, modifierFlagsFor(event.modifiers())};
}

bool ShortcutCenter::isAcceptable(const ShortcutData &shortcut)
{
    if (shortcut.modifierFlags & (ShortcutData::command | ShortcutData::control | ShortcutData::option))
        return true;
    return (shortcut.modifierFlags & ShortcutData::shift) && isFunctionKey(shortcut.keyCode);
}

std::optional<QString> ShortcutCenter::notification(ShortcutAction action)
{
    namespace Events = AppCommandEvents;
    switch (action) {
    case ShortcutAction::newNote: return Events::newNote;
    case ShortcutAction::newFolder: return Events::newFolder;
    case ShortcutAction::newWindow: return Events::openMainDocumentWindow;
    case ShortcutAction::newNoteFromTemplate: return Events::newNoteFromTemplate;
    case ShortcutAction::saveDocument: return Events::saveDocument;
    case ShortcutAction::saveAsTemplate: return Events::saveCurrentNoteAsTemplate;
    case ShortcutAction::exportPDF: return Events::exportCurrentNoteAsPDF;
    case ShortcutAction::exportPlainText: return Events::exportCurrentNoteAsPlainText;
    case ShortcutAction::exportMarkdown: return Events::exportCurrentNoteAsMarkdown;
    case ShortcutAction::printDocument: return Events::printCurrentNote;
    case ShortcutAction::showInFinder: return Events::openNotesLibrary;
    case ShortcutAction::showProjects: return Events::showProjects;
    case ShortcutAction::versionHistory: return Events::openVersionHistoryFolder;
    case ShortcutAction::shareNote: return Events::shareCurrentNote;
    case ShortcutAction::closeWindow: return std::nullopt;
    case ShortcutAction::settings: return std::nullopt;
    case ShortcutAction::findInNote: return Events::toggleDocumentFind;
    case ShortcutAction::findInBinder: return Events::projectSearch;
    case ShortcutAction::projectSearch: return Events::projectSearch;
    case ShortcutAction::insertEditLink: return Events::insertEditLink;
    case ShortcutAction::openQuillClipboard: return Events::openQuillClipboard;
    case ShortcutAction::openBrainMap: return Events::openBrainMap;
    case ShortcutAction::bold: return EditorFormatNotifications::bold;
    case ShortcutAction::italic: return EditorFormatNotifications::italic;
    case ShortcutAction::underline: return EditorFormatNotifications::underline;
    case ShortcutAction::strikethrough: return EditorFormatNotifications::strikethrough;
    case ShortcutAction::toggleFormattingBar: return Events::toggleFormattingBar;
    case ShortcutAction::toggleBinder: return Events::toggleBinder;
    case ShortcutAction::toggleInspector: return Events::toggleInspector;
    case ShortcutAction::focusBinder: return Events::focusBinder;
    case ShortcutAction::heading1: return Events::applyHeading1;
    case ShortcutAction::heading2: return Events::applyHeading2;
    case ShortcutAction::heading3: return Events::applyHeading3;
    case ShortcutAction::heading4: return Events::applyHeading4;
    case ShortcutAction::heading5: return Events::applyHeading5;
    case ShortcutAction::heading6: return Events::applyHeading6;
    case ShortcutAction::colorRing: return Events::showColorRing;
    case ShortcutAction::bulletRing: return Events::showBulletRing;
    case ShortcutAction::makeUppercase: return Events::makeUppercase;
    case ShortcutAction::makeLowercase: return Events::makeLowercase;
    case ShortcutAction::capitalize: return Events::capitalize;
    case ShortcutAction::toggleRuler: return Events::toggleRuler;
    case ShortcutAction::togglePageView: return Events::togglePageView;
    case ShortcutAction::insertPageBreak: return Events::insertPageBreak;
    }
    return std::nullopt;
}

bool ShortcutCenter::isTextAllowed(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::saveDocument: case ShortcutAction::exportPDF: case ShortcutAction::exportPlainText:
    case ShortcutAction::exportMarkdown: case ShortcutAction::printDocument: case ShortcutAction::findInNote:
    case ShortcutAction::insertEditLink: case ShortcutAction::openQuillClipboard: case ShortcutAction::bold:
    case ShortcutAction::italic: case ShortcutAction::underline: case ShortcutAction::strikethrough:
    case ShortcutAction::heading1: case ShortcutAction::heading2: case ShortcutAction::heading3:
    case ShortcutAction::heading4: case ShortcutAction::heading5: case ShortcutAction::heading6:
    case ShortcutAction::colorRing: case ShortcutAction::bulletRing: case ShortcutAction::makeUppercase:
    case ShortcutAction::makeLowercase: case ShortcutAction::capitalize: case ShortcutAction::toggleRuler:
    case ShortcutAction::togglePageView: case ShortcutAction::insertPageBreak:
        return true;
    default:
        return false;
    }
}

bool ShortcutCenter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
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

    const quint64 flags = modifierFlagsFor(event.modifiers());
    const bool command = flags & ShortcutData::command;
    if (command && event.key() == Qt::Key_Z && !(flags & notCommandOrShift))
        return {(flags & ShortcutData::shift) ? Kind::redo : Kind::undo, {}};

    const std::optional<quint16> code = keyCodeFor(event.key());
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
        if (*code == returnKeyCode && flags == 0)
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

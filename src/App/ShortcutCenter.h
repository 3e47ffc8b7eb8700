#pragma once

#include "Models/Commands/ShortcutAction.h"

#include <QObject>

#include <optional>

class QKeyEvent;

// The application-wide key-down monitor. It sees every key press before any
// window or menu action does and, in this order: captures the keys of a
// binding being recorded; routes ⌘Z and ⇧⌘Z to the undo router; handles the
// fixed pane and binder keys; and posts the command of the first bindable
// action whose effective shortcut (stored override, else default, read afresh
// on every press) matches. A key it consumes reaches nothing else; a key it
// passes goes on to the focused widget and the menus' key equivalents.
//
// ⌘ is the Ctrl key here, ⌃ Meta, ⌥ Alt.
class ShortcutCenter final : public QObject {
    Q_OBJECT
public:
    static ShortcutCenter &shared();

    // Installs the monitor on the application; a second call replaces it.
    void start();
    void stop();
    bool isStarted() const { return m_started; }

    static inline const QString keepHoldingHint = QStringLiteral("Hold Ctrl, Alt, Meta, or Shift, then press a key");

    // The binding a key press stands for; absent when the key has no code.
    static std::optional<ShortcutData> shortcutFor(const QKeyEvent &event);
    // Whether a recorded binding can be stored: it needs ⌘, ⌃ or ⌥, or Shift on
    // a function key, so plain typing never turns into a command.
    static bool isAcceptable(const ShortcutData &shortcut);

    // The command-bus name an action posts; absent for closeWindow and
    // settings, which the centre performs itself.
    static std::optional<QString> notification(ShortcutAction action);
    // Whether the action still fires while a text view or field has focus.
    static bool isTextAllowed(ShortcutAction action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ShortcutCenter(QObject *parent = nullptr);

    struct Decision;
    static Decision decide(const QKeyEvent &event);
    static bool perform(const Decision &decision);
    static void handleRecordingKey(const QKeyEvent &event);

    bool m_started = false;
};

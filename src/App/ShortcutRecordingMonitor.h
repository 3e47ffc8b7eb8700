#pragma once

#include "Models/ShortcutData.h"

#include <QObject>

#include <optional>

class QKeyEvent;

// The application-wide key-down monitor's recording part: while a binding is
// being recorded it takes every key press before any window or action sees
// it, and reports the captured binding over the command bus. It stores
// nothing itself.
class ShortcutRecordingMonitor final : public QObject {
    Q_OBJECT
public:
    // Installs itself on the application.
    explicit ShortcutRecordingMonitor(QObject *parent = nullptr);
    ~ShortcutRecordingMonitor() override;

    static inline const QString keepHoldingHint = QStringLiteral("Hold ⌘, ⌥, ⌃, or ⇧, then press a key");

    // The binding a key press stands for: Ctrl is ⌘, Meta ⌃, Alt ⌥. Only
    // those and Shift count; keypad and other bits never do. Absent for a
    // key with no virtual key code here.
    static std::optional<ShortcutData> shortcutFor(const QKeyEvent &event);
    // Whether a binding can be stored: it needs ⌘, ⌃ or ⌥, or Shift on a
    // function key.
    static bool isAcceptable(const ShortcutData &shortcut);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handleKeyPress(const QKeyEvent &event);
};

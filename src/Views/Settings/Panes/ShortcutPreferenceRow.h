#pragma once

#include "Models/Commands/ShortcutAction.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
struct Notification;

// One action of the Shortcuts list: its title, its binding and "Record". A
// recording is started here and finished by the key-down monitor, whose
// notifications this row answers; the result is stored through
// ShortcutStorage, without an entry while it equals the default.
class ShortcutPreferenceRow final : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutPreferenceRow(ShortcutAction action, QWidget *parent = nullptr);

    ShortcutAction action() const { return m_action; }
    const ShortcutData &shortcut() const { return m_shortcut; }
    bool isRecording() const { return m_recording; }
    std::optional<QString> conflictMessage() const { return m_conflictMessage; }
    // The box's text: the binding, the monitor's preview, or "Press keys…".
    QString displayText() const;

    void startRecording();
    // Ends this row's recording as "Cancel" does: the shared state is cleared
    // when it still names this action.
    void cancelRecording();
    // Leaves the recording look only; the shared state now names another row.
    void dropRecordingLook();

signals:
    void recordingStarted();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void capturePreview(const Notification &notification);
    void captureCompleted(const Notification &notification);
    void captureCancelled();
    void reload();
    void setShortcut(const ShortcutData &shortcut);
    void persist(const ShortcutData &shortcut);
    void refresh();
    // The box's border and text in the colours of the moment.
    void styleBox();

    const ShortcutAction m_action;
    ShortcutData m_shortcut;
    bool m_recording = false;
    std::optional<QString> m_conflictMessage;
    QString m_liveDisplay;

    QLabel *m_box = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_conflict = nullptr;
};

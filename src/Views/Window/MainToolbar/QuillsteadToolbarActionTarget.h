#pragma once

#include "Models/Commands/MainToolbarItemID.h"

#include <QObject>

#include <functional>

// What the main toolbar's command items do: each posts the command-bus name
// of the command that declares it, except Dictation, which runs the
// toolbar's own dictation switch, and Settings, which asks the main window.
class QuillsteadToolbarActionTarget final : public QObject {
    Q_OBJECT
public:
    static inline const QString dictationHintShownKey = QStringLiteral("dictation.firstUseHintShown");

    explicit QuillsteadToolbarActionTarget(QObject *parent = nullptr);

    // Called after the target changes what the toolbar shows (dictation).
    std::function<void()> onToolbarStateChanged;
    bool isDictationActive() const { return m_dictationActive; }

    // Menus, bubbles and structure items do nothing here.
    void perform(MainToolbarItemID id);

    void customizeToolbar();
    void openSettings();
    // First click: the one-time tip, then dictation starts. Second click: an
    // Escape press goes to the focused widget of the active window.
    void startDictation();

private:
    void showDictationHintAlert();

    bool m_dictationActive = false;
};

#pragma once

#include "State/Appearance/PanePresetCollection.h"
#include "Views/Window/WindowColorScheme.h"

#include "Platform/SceneStorage.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace PasteboardRichText {
struct Read;
}

class AppState;
class QButtonGroup;
class QLineEdit;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QuickSettingsToolbarConfigurator;
class WindowLocalEditorQuickSettingsOverlay;

// The clipboard pad: one scratch text with a title, kept across restarts in
// the preferences, that the user pastes into, copies out of and saves into
// the open project as a new note. Another writer of the text (the PDF
// viewer's send-to-clipboard) shows in an open pad at once. Its look (glass,
// sheet, background, presets) is the window's own, kept with its scene.
class QuillClipboardView final : public QWidget {
    Q_OBJECT
public:
    static inline const QString textKey = QStringLiteral("clipboard.pad.text");
    static inline const QString titleKey = QStringLiteral("clipboard.pad.title");
    static inline const QString appearanceModeKey = QStringLiteral("clipboard.pad.appearanceMode");
    // Typing is written this long after the last keystroke, and always before
    // the window closes or the application quits.
    static constexpr int textSaveDelayMs = 300;

    enum class ClipboardAppearanceMode { system, light, dark };
    static QString rawValue(ClipboardAppearanceMode mode);
    // Exact, case-sensitive; anything else is no mode.
    static std::optional<ClipboardAppearanceMode> appearanceMode(const QString &rawValue);

    explicit QuillClipboardView(AppState *appState, QWidget *parent = nullptr);
    ~QuillClipboardView() override;

    // Plain text, else RTF, else HTML as plain text (an attachment as a space,
    // a line separator as a line feed); empty when none of them reads.
    // `read`, when given, says what was read of the rich text, and why it gave none.
    static QString clipboardPlainText(const QMimeData *mime, PasteboardRichText::Read *read = nullptr);

    void pasteFromSystemClipboard();
    void copyAllToSystemClipboard();
    void saveAsNewNote();
    // Asks first; the title, the look and the quick settings stay.
    void clearWithConfirmation();

    QString clipboardText() const;
    WindowColorScheme::Scheme effectiveColorScheme() const;
    QColor paperColor() const;
    QColor clipboardBackgroundColor() const;
    QColor textColor() const;
    QColor sheetBorderColor() const;
    const PanePresetCollection &presetCollection() const { return m_presetCollection; }
    bool showQuickSettings() const { return m_showQuickSettings; }
    void setShowQuickSettings(bool show);

    QLineEdit *titleField() const { return m_titleField; }
    QPushButton *appearanceSegment(ClipboardAppearanceMode mode) const;
    QPushButton *button(const QString &title) const;
    QPlainTextEdit *textEditor() const { return m_textEditor; }
    WindowLocalEditorQuickSettingsOverlay *quickSettingsOverlay() const { return m_overlay; }
    QuickSettingsToolbarConfigurator *toolbarConfigurator() const { return m_toolbarConfigurator; }

    // Writes typing that is still waiting.
    void flushText();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Text pasted from the clipboard, added to the pad; `read` says why none was.
    void addPastedText(const QString &plain, const PasteboardRichText::Read &read);
    QWidget *buildHeader();
    QWidget *buildSheet();
    void storeText();
    void setClipboardText(const QString &text);
    void appendToClipboardText(const QString &text);
    void storedTextChanged();
    void applyAppearance();
    void loadPresetCollectionIfNeeded();
    void persistPresetCollection();
    void quickSettingsEdited();

    QPointer<AppState> m_appState;
    SceneStorage m_scene;
    PanePresetCollection m_presetCollection;
    bool m_showQuickSettings = false;
    bool m_writingText = false;
    bool m_applyingAppearance = false;

    QLineEdit *m_titleField = nullptr;
    QButtonGroup *m_appearanceGroup = nullptr;
    QList<QPushButton *> m_buttons;
    QWidget *m_sheet = nullptr;
    QPlainTextEdit *m_textEditor = nullptr;
    QTimer *m_textSaveTimer = nullptr;
    WindowLocalEditorQuickSettingsOverlay *m_overlay = nullptr;
    QuickSettingsToolbarConfigurator *m_toolbarConfigurator = nullptr;
};

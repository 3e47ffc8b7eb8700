#pragma once

#include "Models/Editor/EditorListStyle.h"
#include "Models/Editor/EditorParagraphStyleRole.h"
#include "Models/Editor/CustomBullet.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUuid>

#include <optional>

class AppState;
class QTextEdit;
struct Notification;

// The command layer of the formatting toolbar: which note a command is for,
// one command-bus post per control, and the values the bar shows, kept in
// step with the editor's selection snapshots. The editor bridge of the note
// does the formatting; while a rich title editor has the focus, text, font and
// colour commands format that title instead. Main thread only.
class FormattingToolbarCommands final : public QObject {
    Q_OBJECT
public:
    static inline const QString recentFontsKey = QStringLiteral("formattingToolbar.recentFonts");
    static inline const QString editorFontFamilyKey = QStringLiteral("settings.editor.fontFamily");
    static inline const QString editorFontSizeKey = QStringLiteral("settings.editor.fontSize");
    static inline const QString defaultFontFamily = QStringLiteral("Georgia");
    static constexpr double defaultFontSize = 16;
    static constexpr int maximumRecentFonts = 5;
    // The range the size buttons and field apply; a size shown from a snapshot may lie outside it.
    static constexpr double minimumFontSize = 8;
    static constexpr double maximumFontSize = 96;
    // After the settings window is asked to open, so it can show the bullet section.
    static constexpr int bulletLibraryPostDelayMs = 180;

    static const QList<double> &presetFontSizes();
    static QColor defaultHighlightSwatch();

    // `targetNoteID` is the note the bar serves; without one the bar follows
    // whichever note editor is active. The workspace store gives the note
    // selected in the binder, the last fallback target; without a store there
    // is no such fallback.
    explicit FormattingToolbarCommands(AppState *appState, const std::optional<QUuid> &targetNoteID = std::nullopt,
                                       QObject *parent = nullptr);

    std::optional<QUuid> targetNoteID() const { return m_targetNoteID; }
    // The main window's bar serves the selected note, so it follows the selection.
    void setTargetNoteID(const std::optional<QUuid> &noteID) { m_targetNoteID = noteID; }
    // The bar's own note, else the last active editor's, else the selected one.
    std::optional<QUuid> currentTargetNoteID() const;
    // The text view of the target note; without a bar note, the current note text view.
    QTextEdit *targetTextView() const;

    // Shown values.
    EditorParagraphStyleRole paragraphRole() const { return m_paragraphRole; }
    QString displayedFontFamily() const { return m_displayedFontFamily; }
    double displayedFontSize() const { return m_displayedFontSize; }
    QString fontSizeDraft() const { return m_fontSizeDraft; }
    QColor inkSwatch() const { return m_inkSwatch; }
    QColor highlightSwatch() const { return m_highlightSwatch; }
    bool highlightActive() const { return m_highlightActive; }
    std::optional<EditorListStyle> activeListStyle() const { return m_activeListStyle; }
    QStringList recentFonts() const { return m_recentFonts; }

    // The bar came on screen: it takes the editor defaults while it still
    // shows its initial values, and reloads the recent fonts.
    void appear();
    void applySelectionSnapshot(const Notification &notification);

    void postFormat(const QString &name);
    void postParagraphRole(EditorParagraphStyleRole role);
    // The role menu's choice: shown at once, then posted.
    void setParagraphRole(EditorParagraphStyleRole role);
    void postListStyle(EditorListStyle style);
    void postCustomBullet(const CustomBullet &bullet);
    void postFontChange(const std::optional<QString> &familyName, const std::optional<double> &size);
    void postHighlightColor(const QColor &color);
    void postClearHighlight();
    void postToggleDocumentFind();

    void applyToolbarFontFamily(const QString &family);
    void applyToolbarFontSize(double size);
    void setFontSizeDraft(const QString &draft);
    void commitToolbarFontSizeDraft();
    void stepFontSize(int direction);

    static QString fontSizeString(double size);
    static QStringList loadRecentFonts();
    void recordRecentFont(const QString &family);

    void presentForegroundColorPanel();
    void presentHighlightColorPanel();
    void presentNativeFontPanel();
    static void openBulletLibrarySettings();

signals:
    // Any shown value changed.
    void stateChanged();

private:
    void post(const QString &name, QVariantMap userInfo);

    QPointer<AppState> m_appState;
    std::optional<QUuid> m_targetNoteID;

    EditorParagraphStyleRole m_paragraphRole = EditorParagraphStyleRole::body;
    QString m_displayedFontFamily = defaultFontFamily;
    double m_displayedFontSize = defaultFontSize;
    QString m_fontSizeDraft = QStringLiteral("16");
    QColor m_inkSwatch;
    QColor m_highlightSwatch = defaultHighlightSwatch();
    bool m_highlightActive = false;
    std::optional<EditorListStyle> m_activeListStyle;
    QStringList m_recentFonts;
};

#pragma once

#include "Models/Records/NoteRecord.h"
#include "State/Appearance/PanePresetCollection.h"
#include "Views/QuickSettings/WindowLocalEditorQuickSettingsOverlay.h"

#include <QByteArray>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <memory>
#include <optional>

class AppState;
class DeferredRichContent;
class OverlongNoteView;
class PdfNoteView;
class FormattingToolbar;
class PaneNavigationEntry;
class EditorRings;
class QLabel;
class QTimer;
class QuickSettingsToolbarConfigurator;
class RichTextViewRepresentable;
class RogueEditorArea;
class EditorFindStrip;
class RogueEditorStatusBar;
class RogueEditorWindowConfigurator;
struct RichTextPieces;
struct RichTextViewInputs;
struct RogueEditorWindowState;

// The root of a floating ("rogue") editor window: a scratch editor with its
// own text, appearance, find strip, formatting bar and quick settings, kept in
// the floating-editor session of AppState under its window id and never
// written into a note. A window opened from a note shows a copy of it; the
// first edit detaches it from the note. A PDF note is shown as the note itself
// for as long as the window refers to it.
//
// Appearance changes save the window's record at once; text edits keep the
// plain body at once and save the record (with its RTF and rich payload,
// encoded then) a moment after the last keystroke, and always before the
// window closes, the project changes or the application quits.
class RogueEditorWindowView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int persistDelayMs = 250;
    // Counting a long text takes longer than a keystroke: the status bar
    // counts once typing pauses.
    static constexpr int wordCountIdleMs = 300;

    RogueEditorWindowView(AppState *appState, const QString &windowID, QWidget *parent = nullptr);
    // The window disappears: pending text is saved and the record marked closed
    // (unless the application is quitting).
    ~RogueEditorWindowView() override;

    QString windowID() const { return m_windowID; }
    // The identity of the window's text view on the editor command bus; no note's id.
    QUuid rogueNoteID() const { return m_rogueNoteID; }
    const QString &plainBody();
    std::optional<QUuid> sourceNoteID() const { return m_sourceNoteID; }
    const std::optional<NoteRecord> &loadedImportedNote() const { return m_loadedImportedNote; }
    qint64 wordCount() const { return m_wordCount; }

    // Loads the note of a file entry chosen in the quick settings' choosers
    // as the window's new document; a base entry changes nothing.
    void openImportedEntry(const PaneNavigationEntry &entry);

    WindowLocalEditorQuickSettingsOverlay::Values quickSettingsValues() const;
    // What the quick-settings overlay edits: saved at once, except the typing
    // colour and the presets, which live as long as the window.
    void setQuickSettingsValues(const WindowLocalEditorQuickSettingsOverlay::Values &values);
    bool showQuickSettings() const { return m_showQuickSettings; }
    void setShowQuickSettings(bool show);

    bool showFindStrip() const { return m_showFindStrip; }
    QString findQuery() const { return m_findQuery; }
    QString replaceQuery() const { return m_replaceQuery; }
    bool showReplaceControls() const { return m_showReplaceControls; }
    bool colorRingPresented() const;
    bool bulletRingPresented() const;
    // The window as its window reader last reported it; null until then.
    QWidget *hostWindow() const { return m_hostWindow; }
    // That window is the application's key window.
    bool isKeyFloatingWindow() const;

    void restoreFromSavedState();
    // Writes the window's record into the session now.
    void persistWindowState();
    bool hasPendingPersist() const;

    // The derived colours, worked out afresh from the window's values and the preferences.
    QColor typingColor() const;
    QColor fallbackCanvasColor() const;
    QColor editorCanvasBackground() const;
    QColor deskBackground() const;
    bool pagePaperUsesGlass() const;
    QColor pagePaperBackground() const;
    // "settings.appearance.rogueEditor.displayZoom" held to 0.75…2.
    static double visualZoom();
    // The editor's width with fixed layout on: 612 × the held zoom. A window
    // narrower than that narrows it, and the zoom the text is shown at with it.
    static double fixedLayoutEditorWidth();

    FormattingToolbar *formattingToolbar() const;
    EditorFindStrip *findStrip() const { return m_findStrip; }
    // The text editor, or none while a PDF note is shown.
    RichTextViewRepresentable *editor() const;
    PdfNoteView *pdfView() const;
    RogueEditorStatusBar *statusBar() const { return m_statusBar; }
    WindowLocalEditorQuickSettingsOverlay *quickSettingsOverlay() const { return m_overlay; }
    QuickSettingsToolbarConfigurator *toolbarConfigurator() const { return m_toolbarConfigurator; }
    RogueEditorWindowConfigurator *windowConfigurator() const { return m_windowConfigurator; }

public slots:
    void handleShowColorRing();
    void handleShowBulletRing();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void appear();
    void finishShowingRecord();
    void applySavedState(const RogueEditorWindowState &record);
    void observeCommands();
    void toggleFindStripInKeyWindow();
    void dismissFindStrip();
    void contentChanged(const std::shared_ptr<DeferredRichContent> &content);
    void schedulePersist();
    void refreshWordCount();
    void readPendingContent();
    // The whole forms of the text written last, joined from its pieces.
    void joinText();
    void projectChanged();
    RichTextViewInputs editorInputs();
    void rebuildFormattingToolbar();
    // Re-reads the preferences and the window's values into every part.
    void refresh();
    void refreshEditorArea();
    // The zoom the text is shown at: with fixed layout on, as much as its
    // column, narrowed to the window, holds.
    double shownZoom() const;
    // With fixed layout on, the status bar is as wide as the column, less 24.
    void fitStatusBar();
    // The window's own text is longer than a note is edited with: it is shown
    // read-only, as such a note is.
    void checkOverlongBody();
    // The PDF note to show, found in the project open now.
    void showPdfNote(const NoteRecord &note);
    // Shows the source note when the open project holds it as a PDF; false otherwise.
    bool findSourcePdf();

    QPointer<AppState> m_appState;
    QString m_windowID;
    QUuid m_rogueNoteID = QUuid::createUuid();
    QString m_plainBody;
    std::optional<QByteArray> m_bodyRTF;
    std::optional<QByteArray> m_richBody;
    std::optional<QByteArray> m_typingAttributesPayload;
    std::optional<QUuid> m_sourceNoteID;
    std::optional<NoteRecord> m_loadedImportedNote;
    // The window shows (or waits for) its source note as a PDF.
    bool m_sourceIsPDF = false;
    bool m_shieldEnabled = true;
    double m_shieldStrength = 1.0;
    bool m_quillEnabled = true;
    double m_quillStrength = 0.92;
    double m_backgroundRed = 0;
    double m_backgroundGreen = 0;
    double m_backgroundBlue = 0;
    double m_backgroundAlpha = 1.0;
    bool m_paneLocked = false;
    QColor m_cursorColor = Qt::white;
    PanePresetCollection m_presetCollection;
    bool m_showFindStrip = false;
    bool m_showReplaceControls = false;
    bool m_showQuickSettings = false;
    QString m_findQuery;
    QString m_replaceQuery;
    QPointer<QWidget> m_hostWindow;
    qint64 m_wordCount = 0;
    std::optional<QUuid> m_projectID;
    bool m_appeared = false;
    // Its record is marked as being shown until the window first draws it.
    bool m_showingRecord = false;

    // Text edits reported but not yet written into the session.
    std::shared_ptr<DeferredRichContent> m_pendingContent;
    // The text written last, as pieces handed to the session as they are; the
    // three whole forms above are joined from them only when read.
    std::shared_ptr<const RichTextPieces> m_text;
    QTimer *m_persistTimer = nullptr;
    QTimer *m_wordCountTimer = nullptr;

    QWidget *m_column = nullptr;
    QPointer<FormattingToolbar> m_formattingToolbar;
    EditorFindStrip *m_findStrip = nullptr;
    RogueEditorArea *m_editorArea = nullptr;
    QPointer<RichTextViewRepresentable> m_editor;
    QPointer<PdfNoteView> m_pdfView;
    QPointer<OverlongNoteView> m_overlongView;
    // Shown in place of the PDF while no open project holds it.
    QPointer<QLabel> m_pdfWaitingView;
    bool m_overlongBody = false;
    // Coalesces the text's refits while the window is resized.
    QTimer *m_columnFitTimer = nullptr;
    // The project the shown PDF note was found in.
    std::optional<QString> m_pdfProjectRootURL;
    RogueEditorStatusBar *m_statusBar = nullptr;
    EditorRings *m_rings = nullptr;
    WindowLocalEditorQuickSettingsOverlay *m_overlay = nullptr;
    QuickSettingsToolbarConfigurator *m_toolbarConfigurator = nullptr;
    RogueEditorWindowConfigurator *m_windowConfigurator = nullptr;
};

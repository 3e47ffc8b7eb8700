#pragma once

#include "RichTextViewInputs.h"

#include <QPointer>
#include <QWidget>

class AppState;
class CoalescedCall;
class EditorPaneCommandHandlers;
class EditorContentUnavailableView;
class EditorDraftController;
class EditorNoteSurface;
class EditorTitleLine;
class QuillPDFEditorView;
class QStackedLayout;
class QTimer;
class RichTextViewRepresentable;
class TeleprompterController;
class TeleprompterView;
struct NoteRecord;

// The editor pane: edits the note selected in AppState through a draft that
// is written back after a pause in typing, on Save, and before the note or
// the project changes. With a note selected it shows the note view (find
// strip, title line, content, status bar); a PDF note shows no title line and
// no status bar; a note that plays as a teleprompter shows only the playback
// view; with nothing to edit it shows its empty state.
class EditorPaneView final : public QWidget {
    Q_OBJECT
public:
    enum class Presentation { emptyState, note, pdfNote, teleprompter };
    // How long typing must pause before the status bar counts the words again.
    static constexpr int wordCountIdleMilliseconds = 300;

    explicit EditorPaneView(AppState *appState, QWidget *parent = nullptr,
                            TeleprompterController *teleprompter = nullptr);
    ~EditorPaneView() override;

    Presentation presentation() const { return m_presentation; }
    EditorDraftController *draftController() const { return m_draft; }
    EditorNoteSurface *noteSurface() const { return m_noteSurface; }
    EditorContentUnavailableView *emptyState() const { return m_emptyState; }
    // The note's title above its text; hidden for a PDF note.
    EditorTitleLine *titleOnBlackCanvas() const { return m_titleLine; }
    // The note's text editor while one is shown, else null.
    RichTextViewRepresentable *editor() const { return m_editor; }
    // The PDF note's viewer while one is shown, else null.
    QuillPDFEditorView *pdfView() const;
    // The playback view while the selected note plays, else null.
    TeleprompterView *teleprompterView() const;
    // Teleprompter mode is on and its active file plays the selected note.
    bool isTeleprompterModeForCurrentNote() const;

    // The view toggles, the picker rings and linking the selection to a note.
    EditorPaneCommandHandlers *commandHandlers() const { return m_commands; }

    bool showFindStrip() const { return m_showFindStrip; }
    QString findQuery() const { return m_findQuery; }
    QString replaceQuery() const { return m_replaceQuery; }
    bool showReplaceControls() const { return m_showReplaceControls; }

    // What the note's text editor is built from: the draft while it belongs to
    // the selected note, else the stored note, and the pane's preferences.
    RichTextViewInputs mainRichTextEditorInputs(const NoteRecord &note) const;

public slots:
    void refresh();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // A Plain Text or Markdown edit leaves the draft without shapes; the view
    // then stops showing what the next write will not keep.
    void dropShapesLeftOutOfDraft(const QUuid &noteID) const;
    void showNote(const NoteRecord &note);
    void showPdfNote(const NoteRecord &note);
    void showTeleprompter(const NoteRecord &note);
    void showEmptyState();
    void refreshWordCount();
    void scheduleWordCount();
    void toggleFindStripInKeyWindow();
    void resetFindUI();
    void takeFindStateFromStrip();
    void applyFindState();

    QPointer<AppState> m_appState;
    EditorDraftController *m_draft = nullptr;
    EditorPaneCommandHandlers *m_commands = nullptr;
    QStackedLayout *m_stack = nullptr;
    EditorContentUnavailableView *m_emptyState = nullptr;
    EditorNoteSurface *m_noteSurface = nullptr;
    EditorTitleLine *m_titleLine = nullptr;
    QPointer<RichTextViewRepresentable> m_editor;
    QPointer<QuillPDFEditorView> m_pdfView;
    QPointer<TeleprompterController> m_teleprompter;
    QPointer<TeleprompterView> m_teleprompterView;
    // Counting a long note takes milliseconds, so typing counts once it pauses.
    QTimer *m_wordCountTimer = nullptr;
    Presentation m_presentation = Presentation::emptyState;
    CoalescedCall *m_settingsRefresh = nullptr;

    bool m_showFindStrip = false;
    QString m_findQuery;
    QString m_replaceQuery;
    bool m_showReplaceControls = false;
};

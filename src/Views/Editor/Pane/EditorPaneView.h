#pragma once

#include "Views/Editor/TextView/RichTextViewInputs.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class AppState;
class CoalescedCall;
class EditorPaneCommandHandlers;
class EditorContentUnavailableView;
class EditorDraftController;
class EditorNoteSurface;
class EditorTitleLine;
class FolderOutlineView;
class ProjectOutlineView;
class PdfNoteView;
class QStackedLayout;
class QTimer;
class RichTextViewRepresentable;
class TeleprompterController;
class OverlongNoteView;
class TeleprompterView;
struct FolderRecord;
struct NoteRecord;
struct QuillProjectRecord;

// The editor pane: edits the note selected in AppState through a draft that
// is written back after a pause in typing, on Save, and before the note or
// the project changes. With a note selected it shows the note view (find
// strip, title line, content, status bar); a PDF note shows no title line and
// no status bar; a note that plays as a teleprompter shows only the playback
// view. Without a note it shows the selected folder's outline page, or the
// project's when the project root is selected, and otherwise its empty state.
class EditorPaneView final : public QWidget {
    Q_OBJECT
public:
    enum class Presentation { emptyState, note, overlongNote, pdfNote, teleprompter, folderOutline, projectOutline };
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
    // Gives the keyboard to the text of the note the pane shows, when that is
    // `noteID`; in an inactive window it waits there for the window's return.
    void focusNoteText(const QUuid &noteID);
    // The same, a PDF's pages taking it where the note is a PDF.
    void focusNote(const QUuid &noteID);
    // The outline pages while one is shown, else null.
    FolderOutlineView *folderOutline() const;
    ProjectOutlineView *projectOutline() const;
    // The PDF note's viewer while one is shown, else null.
    PdfNoteView *pdfView() const;
    // The playback view while the selected note plays, else null.
    TeleprompterView *teleprompterView() const;
    // Teleprompter mode is on and its active file plays the selected note.
    bool isTeleprompterModeForCurrentNote() const;

    // The view toggles, the picker rings and linking the selection to a note.
    EditorPaneCommandHandlers *commandHandlers() const { return m_commands; }
    // The window that shows the pane, as last reported by its window reader;
    // null until the first report, so commands skip a pane not yet placed.
    QWidget *hostWindow() const { return m_hostWindow; }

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
    void changeEvent(QEvent *event) override;

private:
    // A Plain Text or Markdown edit leaves the draft without shapes; the view
    // then stops showing what the next write will not keep.
    void dropShapesLeftOutOfDraft() const;
    void showNote(const NoteRecord &note);
    void showPdfNote(const NoteRecord &note);
    void showOverlongNote(const NoteRecord &note);
    void showTeleprompter(const NoteRecord &note);
    void showEmptyState();
    void showFolderOutline(const FolderRecord &folder);
    void showProjectOutline(const QuillProjectRecord &project);
    // The folder the pane shows a page for, or the project when its root is selected.
    const FolderRecord *selectedOutlineFolder() const;
    bool showsProjectRoot() const;
    // The note views leave the pane with their note; the next note gets new ones.
    void releaseNoteViews();
    bool outlinePageHasKeyboard() const;
    // The script takes the keyboard as teleprompter mode opens, and what had
    // it before has it again once the mode ends.
    void passKeyboardAroundTeleprompter(bool wasShowingTeleprompter);
    // Drops the outline pages other than `keep`.
    void dropOutlinePages(QWidget *keep = nullptr);
    bool showsNoteSurface() const;
    void refreshWordCount();
    void scheduleWordCount();
    void toggleFindStripInKeyWindow();
    void resetFindUI();
    void takeFindStateFromStrip();
    void applyFindState();

    QPointer<AppState> m_appState;
    EditorDraftController *m_draft = nullptr;
    EditorPaneCommandHandlers *m_commands = nullptr;
    QPointer<QWidget> m_hostWindow;
    QStackedLayout *m_stack = nullptr;
    EditorContentUnavailableView *m_emptyState = nullptr;
    EditorNoteSurface *m_noteSurface = nullptr;
    EditorTitleLine *m_titleLine = nullptr;
    QPointer<RichTextViewRepresentable> m_editor;
    QPointer<PdfNoteView> m_pdfView;
    QPointer<TeleprompterController> m_teleprompter;
    QPointer<TeleprompterView> m_teleprompterView;
    QPointer<OverlongNoteView> m_overlongView;
    QPointer<FolderOutlineView> m_folderOutline;
    QPointer<ProjectOutlineView> m_projectOutline;
    // Counting a long note takes milliseconds, so typing counts once it pauses.
    QTimer *m_wordCountTimer = nullptr;
    Presentation m_presentation = Presentation::emptyState;
    // Set as teleprompter mode opens or changes file, until the script shows.
    bool m_teleprompterTakesKeyboard = false;
    QPointer<QWidget> m_keyboardBeforeTeleprompter;
    // Set when a project opens: the first note it shows takes the keyboard.
    bool m_focusNextNote = true;
    std::optional<QUuid> m_focusedProjectID;
    CoalescedCall *m_settingsRefresh = nullptr;

    bool m_showFindStrip = false;
    QString m_findQuery;
    QString m_replaceQuery;
    bool m_showReplaceControls = false;
};

#pragma once

#include "EditorDraft.h"

#include "Utilities/RichText/RichTextPieces.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

class AppState;
class DeferredRichContent;
struct NoteRecord;

namespace NoteVersionHistoryStore {
class QueuedSnapshot;
}

// The editor pane's draft of the selected note: loaded when the selection
// changes, dirtied by the editor's reports, written back through AppState
// after a pause in editing, on an explicit Save, before a switch of note or
// project, when its pane is closed, and at termination. A draft is marked
// clean only once written.
// A rich edit's RTF and payload are encoded only when the draft is read or
// written, not on every keystroke. A long note's forms are joined beside the
// window from pieces shared with the editor's document (its paragraphs'
// encodings, its pictures' bytes) and then written; the draft stays dirty
// until they are, and a switch back to the note, a flush asked for, a
// project change, a quit or the pane's going waits for them. A long note
// left before its forms are readied is readied on from the document it
// keeps, and joined once it is.
// The first edit as plain text or Markdown that removes the note's
// formatting (its RTF, rich payload and shapes) first keeps the note as it
// was in its version history, labelled "Before Plain Text" or "Before
// Markdown": the edit is held until that snapshot is on disk. Where the
// history cannot hold it (too large, or its folder cannot be written), the
// user is asked once whether to drop the formatting or switch the editor to
// Rich Text, and the edit waits for the answer.
class EditorDraftController final : public QObject {
    Q_OBJECT
public:
    explicit EditorDraftController(AppState *appState, QObject *parent = nullptr);
    // A pane that goes away writes its dirty draft first.
    ~EditorDraftController() override;

    // Reads a pending edit's text first.
    const EditorDraft &draft();
    // The draft as it stands, a pending edit's text unread: its id, title,
    // typing attributes and shapes are current, its body may lag.
    const EditorDraft &draftWithoutPendingText() const { return m_draft; }
    std::optional<QUuid> lastStableEditingNoteID() const { return m_lastStableEditingNoteID; }
    bool isAutosavePending() const { return m_autosaveTimer.isActive(); }

    // The selected note's record, looked up afresh; null when none.
    const NoteRecord *activeNote() const;
    bool currentDraftMatchesSelection() const;
    // Moves on each time the stored note replaced a clean draft with other text.
    quint64 storedContentGeneration() const { return m_storedContentGeneration; }
    QString currentTitle() const;
    QString currentBodyPlain() const;

    void syncDraftsFromSelection(bool resetFindUI);
    // True when the draft was written into the note.
    // With `beside`, a long edit's forms may still be joined once it returns.
    bool flushDraftToDisk(const QUuid &noteID, bool beside = false);
    // Writes a dirty draft now, in place of the pending autosave.
    void flushPendingDraft();

    // The editor's reports, each for the note whose text it was made from;
    // a report for any note but the selected one is dropped.
    // `content` is the edited text, read on demand: in "Rich Text" mode the
    // plain text, RTF and payload are read when the draft is read or written.
    void updateDraftContent(const QUuid &noteID, const std::shared_ptr<DeferredRichContent> &content);
    void updateDraftTypingAttributes(const QUuid &noteID, const std::optional<QByteArray> &payload);
    void handleBodyShapesChange(const QUuid &noteID, const std::optional<QByteArray> &payload);
    // The title line's edit: the draft follows without being dirtied.
    void setDraftTitle(const QString &title);

    void scheduleAutosave();
    void runAutosaveToDisk();
    void saveFromExplicitCommand();

signals:
    // The draft was replaced from the store or emptied: the editor reloads.
    void draftLoaded();
    // The draft's content changed through a report (the word count follows).
    void draftEdited();
    void findUIResetRequested();

private:
    // Whether a report for `noteID` may change the draft; if so the draft is
    // the selected note's.
    bool adoptReportFor(const QUuid &noteID);
    void handleSelectedNoteChanged();
    void handleNotesChanged();
    void handleTermination();
    void readPendingContent();
    // Writes the draft; with `beside`, a long rich edit is joined beside the
    // window and written once joined. True when written or handed over.
    bool writeDraft(const QUuid &noteID, bool beside);
    // A join under way is written now, waited for if need be.
    void settleJoin();
    // Joins the long edit's pieces beside the window, then writes them.
    void joinBeside(RichTextPieces pieces);
    // A long edit left while still readied is joined once it is.
    void joinOnceReadied();
    // A long edit is still readied or joined.
    bool joinUnderWay() const;
    // The draft changed and waits to be written.
    void markDirty();
    // The draft's text changed: marked for the next write and told.
    void contentEdited();
    bool holdsFormatting() const;
    void dropFormatting();
    // Queues a snapshot of the note as the draft holds it; the held edit is
    // taken once it is on disk. False when none could be queued.
    bool keepFormattingBeforeDropping(const QUuid &noteID, const QString &mode);
    void formattingSnapshotFinished(const QUuid &noteID, quint64 wait, bool written);
    // Before the draft is written: a held edit whose snapshot is under way
    // waits for it (a switch cannot wait for an answer).
    void settleHeldEdit();
    // The same as a quit begins, which can: a held edit whose snapshot
    // failed, or could not be queued, is asked about rather than dropped.
    void settleHeldEditAsking();
    // The held plain edit replaces the formatted text.
    void takeHeldEdit();
    void askBeforeDroppingFormatting(const QUuid &noteID);
    QString storedTitle(const NoteRecord &note) const;
    // The stored title, text and rich body are the ones the clean draft holds.
    bool storedContentMatchesDraft(const NoteRecord &note) const;
    void logEditorSelection(const QString &reason) const;

    QPointer<AppState> m_appState;
    EditorDraft m_draft;
    // The last rich edit, not yet read into the draft's plain text, RTF and payload.
    std::shared_ptr<DeferredRichContent> m_pendingContent;
    // The plain text of an edit waiting for its snapshot to be written, or
    // for the answer to whether the formatting may go.
    std::optional<QString> m_heldPlainEdit;
    // The snapshot the held edit waits for, and which wait it is.
    std::shared_ptr<NoteVersionHistoryStore::QueuedSnapshot> m_keepingSnapshot;
    quint64 m_snapshotWaits = 0;
    // The question whether the formatting may go is up.
    bool m_askingBeforeDroppingFormatting = false;
    std::optional<QUuid> m_lastStableEditingNoteID;
    std::optional<QUuid> m_previousSelection;
    std::optional<QDateTime> m_observedUpdatedAt;
    quint64 m_storedContentGeneration = 0;
    QTimer m_autosaveTimer;
    // Counts the draft's changes, so a write can tell whether it holds the last.
    quint64 m_edits = 0;
    struct Join;
    std::unique_ptr<Join> m_join;
    quint64 m_joins = 0;
    QTimer m_readiedCheck;
};

#include "EditorDraftController.h"

#include "DeferredRichContent.h"
#include "EditorPaneSettings.h"
#include "PerNoteEditorProfiles.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/Diagnostics.h"
#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/AppStateSupport.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "Models/Store/PersistenceController.h"
#include "Utilities/Process/DetachedWork.h"
#include "Utilities/RichText/BinderRTF.h"

#include <cmath>
#include <future>
#include <utility>

using AppStateSupport::graphemeCount;
using AppStateSupport::sensitiveField;
using AppStateSupport::uuidOrNil;

namespace {

struct JoinedForms {
    QString plain;
    std::optional<QByteArray> rtf;
    std::optional<QByteArray> payload;
};

} // namespace

// A long edit's forms being joined beside the window, and what goes with them.
struct EditorDraftController::Join {
    quint64 number = 0;
    QUuid noteID;
    // The report joined (told apart, not held: an editor reloaded with
    // another note need not keep it), and the draft's changes when it was taken.
    std::weak_ptr<DeferredRichContent> content;
    // A report left while its forms were still readied, held until they
    // are: the forms are then joined.
    std::shared_ptr<DeferredRichContent> readied;
    quint64 edits = 0;
    std::optional<QByteArray> typingAttributes;
    std::optional<QByteArray> shapes;
    std::future<JoinedForms> forms;
};

EditorDraftController::EditorDraftController(AppState *appState, QObject *parent)
    : QObject(parent)
    , m_appState(appState)
{
    assertMainThread();
    m_autosaveTimer.setSingleShot(true);
    connect(&m_autosaveTimer, &QTimer::timeout, this, &EditorDraftController::runAutosaveToDisk);
    constexpr int readiedCheckMilliseconds = 25;
    m_readiedCheck.setInterval(readiedCheckMilliseconds);
    connect(&m_readiedCheck, &QTimer::timeout, this, &EditorDraftController::joinOnceReadied);
    connect(m_appState, &AppState::projectWillChange, this, &EditorDraftController::flushPendingDraft);
    connect(m_appState, &AppState::noteDraftsFlushRequested, this, [this](const QUuid &noteID) {
        if (m_draft.noteID != noteID)
            return;
        m_autosaveTimer.stop();
        flushDraftToDisk(noteID);
    });
    connect(m_appState, &AppState::selectedNoteIDChanged, this, &EditorDraftController::handleSelectedNoteChanged);
    connect(m_appState, &AppState::notesChanged, this, &EditorDraftController::handleNotesChanged);
    connect(m_appState, &AppState::isAppTerminatingChanged, this, &EditorDraftController::handleTermination);
    // A long draft's row that could not be written is written again.
    connect(m_appState, &AppState::noteWriteFailed, this, [this](const QUuid &noteID) {
        if (m_draft.noteID == noteID)
            markDirty();
    });
    // Each note keeps the mode and font it was last edited with.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key != EditorPaneSettings::editorMode && key != EditorPaneSettings::fontFamily &&
            key != EditorPaneSettings::fontSize)
            return;
        if (const std::optional<QUuid> selected = m_appState->selectedNoteID())
            PerNoteEditorProfiles::recordCurrentSettings(*selected);
    });
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::saveDocument, this,
                                                    [this](const Notification &) { saveFromExplicitCommand(); });

    m_previousSelection = m_appState->selectedNoteID();
    syncDraftsFromSelection(true);
}

EditorDraftController::~EditorDraftController()
{
    if (m_appState && m_draft.noteID)
        flushDraftToDisk(*m_draft.noteID);
    if (m_appState)
        settleJoin();
}

const EditorDraft &EditorDraftController::draft()
{
    readPendingContent();
    return m_draft;
}

void EditorDraftController::readPendingContent()
{
    if (!m_pendingContent)
        return;
    m_draft.bodyPlain = m_pendingContent->plainText();
    if (m_pendingContent->isRich()) {
        const DeferredRichContent::Encoded &encoded = m_pendingContent->encoded();
        m_draft.bodyRTF = encoded.rtf;
        m_draft.bodyRich = encoded.payload;
    }
    m_pendingContent.reset();
}

const NoteRecord *EditorDraftController::activeNote() const
{
    const std::optional<QUuid> selected = m_appState->selectedNoteID();
    // Asked several times a refresh: a walk over a million notes each time held the window.
    return selected ? m_appState->findNote(*selected) : nullptr;
}

bool EditorDraftController::currentDraftMatchesSelection() const
{
    return m_draft.noteID == m_appState->selectedNoteID();
}

QString EditorDraftController::storedTitle(const NoteRecord &note) const
{
    if (!note.title.trimmed().isEmpty())
        return note.title;
    return BinderRTF::plainString(note.titleRTF).value_or(QString());
}

QString EditorDraftController::currentTitle() const
{
    if (currentDraftMatchesSelection())
        return m_draft.title;
    const NoteRecord *note = activeNote();
    return note ? storedTitle(*note) : QString();
}

QString EditorDraftController::currentBodyPlain() const
{
    if (currentDraftMatchesSelection())
        return m_pendingContent ? m_pendingContent->plainText() : m_draft.bodyPlain;
    const NoteRecord *note = activeNote();
    return note ? note->body : QString();
}

void EditorDraftController::syncDraftsFromSelection(bool resetFindUI)
{
    // The note's last edit is in it before it is shown again.
    if (m_join && m_join->noteID == m_appState->selectedNoteID())
        settleJoin();
    if (resetFindUI)
        emit findUIResetRequested();
    m_pendingContent.reset();
    m_heldPlainEdit.reset();
    m_keepingSnapshot.reset();
    if (const NoteRecord *note = activeNote()) {
        m_draft = EditorDraft{note->id,
                              storedTitle(*note),
                              note->body,
                              note->bodyRTF,
                              note->richContentPayload,
                              note->editorTypingAttributesPayload,
                              note->shapesPayload,
                              false};
        m_observedUpdatedAt = note->updatedAt;
        m_lastStableEditingNoteID = note->id;
        PerNoteEditorProfiles::apply(note->id);
        logEditorSelection(QStringLiteral("syncDraftsFromSelection.loaded"));
    } else {
        m_draft = EditorDraft::empty();
        m_observedUpdatedAt.reset();
        logEditorSelection(QStringLiteral("syncDraftsFromSelection.empty"));
    }
    emit draftLoaded();
}

bool EditorDraftController::writeDraft(const QUuid &noteID, bool beside)
{
    // The draft goes only into the note it was made for.
    if (m_draft.noteID != noteID)
        return false;
    // Writes reach the store in the order they were made.
    settleJoin();
    if (beside && m_pendingContent && m_pendingContent->isRich()) {
        // A long note left right after it was shown: what is not readied yet
        // is readied on, a part per turn, and joined once it is.
        const bool readying = m_pendingContent->wantsDocumentKept();
        RichTextPieces pieces = readying ? RichTextPieces() : m_pendingContent->pieces();
        if (readying || pieces.size() >= PersistenceController::largeRowBytes) {
            m_join = std::make_unique<Join>();
            m_join->number = ++m_joins;
            m_join->noteID = noteID;
            m_join->content = m_pendingContent;
            m_join->edits = m_edits;
            m_join->typingAttributes = m_draft.editorTypingAttributesPayload;
            m_join->shapes = m_draft.shapesPayload;
            if (readying) {
                m_join->readied = m_pendingContent;
                m_readiedCheck.start();
            } else {
                joinBeside(std::move(pieces));
            }
            return true;
        }
    }
    readPendingContent();
    const bool written = m_appState->updateNote(noteID, m_draft.title, m_draft.bodyPlain, m_draft.bodyRTF,
                                                m_draft.bodyRich, m_draft.editorTypingAttributesPayload,
                                                m_draft.shapesPayload);
    // A draft that could not be written stays dirty, so a later flush can retry.
    if (written)
        m_draft.isDirty = false;
    return written;
}

void EditorDraftController::joinBeside(RichTextPieces pieces)
{
    const quint64 number = m_join->number;
    auto delivery = std::make_shared<DetachedWork::Delivery>(this);
    m_join->forms = std::async(std::launch::async, [pieces = std::move(pieces), delivery, number, this] {
        BackgroundPriority::applyToCurrentThread(BackgroundPriority::Wait::user);
        JoinedForms forms;
        pieces.joinInto(forms.plain, forms.rtf, forms.payload);
        // Unless that join was settled meanwhile, by a flush or another write.
        delivery->post([this, number] {
            if (m_join && m_join->number == number)
                settleJoin();
        });
        return forms;
    });
}

void EditorDraftController::joinOnceReadied()
{
    if (!m_join || !m_join->readied) {
        m_readiedCheck.stop();
        return;
    }
    if (m_join->readied->isReadying())
        return;
    m_readiedCheck.stop();
    // The report goes with the document it kept once its pieces are taken.
    const std::shared_ptr<DeferredRichContent> readied = std::exchange(m_join->readied, nullptr);
    joinBeside(readied->pieces());
}

bool EditorDraftController::joinUnderWay() const
{
    return m_join && (m_join->readied || m_join->forms.wait_for(std::chrono::seconds(0)) != std::future_status::ready);
}

void EditorDraftController::settleJoin()
{
    if (!m_join)
        return;
    const std::unique_ptr<Join> join = std::move(m_join);
    JoinedForms forms;
    // Still readied: what is left is encoded now, as the write cannot wait.
    if (join->readied) {
        m_readiedCheck.stop();
        join->readied->pieces().joinInto(forms.plain, forms.rtf, forms.payload);
    } else {
        forms = join->forms.get();
    }
    const bool sameNote = m_draft.noteID == join->noteID;
    // The joined forms are the draft's own unless it moved on since.
    if (sameNote && m_pendingContent && m_pendingContent == join->content.lock()) {
        m_pendingContent.reset();
        m_draft.bodyPlain = forms.plain;
        m_draft.bodyRTF = forms.rtf;
        m_draft.bodyRich = forms.payload;
    }
    // A rename made meanwhile is the title the note keeps.
    const NoteRecord *stored = sameNote ? nullptr : m_appState->findNote(join->noteID);
    const QString title = sameNote ? m_draft.title : stored ? storedTitle(*stored) : QString();
    const bool written = m_appState->updateNote(join->noteID, title, forms.plain, forms.rtf, forms.payload,
                                                join->typingAttributes, join->shapes);
    if (written && sameNote && m_edits == join->edits)
        m_draft.isDirty = false;
    if (written)
        logEditorSelection(QStringLiteral("joinedDraftWritten"));
}

bool EditorDraftController::flushDraftToDisk(const QUuid &noteID, bool beside)
{
    if (m_draft.noteID == noteID)
        settleHeldEdit();
    if (!m_draft.isDirty || m_draft.noteID != noteID) {
        // A switch leaves a join under way to end in its own time.
        if (!beside)
            settleJoin();
        return false;
    }
    const bool written = writeDraft(noteID, beside);
    if (written)
        logEditorSelection(QStringLiteral("flushDraftToDisk"));
    // Only a switch of note lets the write finish beside the window.
    if (!beside)
        settleJoin();
    return written;
}

void EditorDraftController::handleSelectedNoteChanged()
{
    const std::optional<QUuid> previous = m_previousSelection;
    const std::optional<QUuid> current = m_appState->selectedNoteID();
    m_previousSelection = current;
    if (m_appState->isAppTerminating())
        return;
    if (const std::optional<QUuid> target = m_draft.noteID ? m_draft.noteID
                                             : previous   ? previous
                                                          : m_lastStableEditingNoteID)
        flushDraftToDisk(*target, true);
    m_autosaveTimer.stop();
    syncDraftsFromSelection(true);
    logEditorSelection(QStringLiteral("selectedNoteID.changed ") + uuidOrNil(previous) + QStringLiteral("->") +
                       uuidOrNil(current));
}

void EditorDraftController::handleNotesChanged()
{
    const NoteRecord *note = activeNote();
    if (!note || m_draft.noteID != note->id) {
        m_observedUpdatedAt = note ? std::optional<QDateTime>(note->updatedAt) : std::nullopt;
        return;
    }
    if (m_draft.isDirty) {
        // A rename made elsewhere must survive the next save of the draft.
        m_draft.title = storedTitle(*note);
        m_observedUpdatedAt = note->updatedAt;
        return;
    }
    // Two writes within one clock tick (a flush, then a restore) keep the
    // time; the content still tells that the stored note moved on.
    const bool contentMoved = !storedContentMatchesDraft(*note);
    if (m_observedUpdatedAt == note->updatedAt && !contentMoved)
        return;
    // The clean draft is what the editor shows; new stored text must reach it.
    if (contentMoved)
        ++m_storedContentGeneration;
    syncDraftsFromSelection(false);
}

bool EditorDraftController::storedContentMatchesDraft(const NoteRecord &note) const
{
    return storedTitle(note) == m_draft.title && note.body == m_draft.bodyPlain && note.bodyRTF == m_draft.bodyRTF
        && note.richContentPayload == m_draft.bodyRich;
}

void EditorDraftController::flushPendingDraft()
{
    m_autosaveTimer.stop();
    if (const std::optional<QUuid> target = m_draft.noteID ? m_draft.noteID : m_lastStableEditingNoteID)
        flushDraftToDisk(*target);
}

void EditorDraftController::handleTermination()
{
    if (!m_appState->isAppTerminating())
        return;
    settleHeldEditAsking();
    flushPendingDraft();
}

bool EditorDraftController::adoptReportFor(const QUuid &noteID)
{
    // Only the selected note's text may change the draft. A report made from
    // another note's text (an editor not yet reloaded after a switch) would
    // put that text into the selected note, so it is dropped.
    const std::optional<QUuid> selected = m_appState->selectedNoteID();
    if (!selected || *selected != noteID) {
        logEditorSelection(QStringLiteral("report.dropped noteID=") + uuidOrNil(noteID));
        return false;
    }
    if (!currentDraftMatchesSelection())
        syncDraftsFromSelection(false);
    m_draft.noteID = noteID;
    m_lastStableEditingNoteID = noteID;
    return true;
}

void EditorDraftController::updateDraftContent(const QUuid &noteID, const std::shared_ptr<DeferredRichContent> &content)
{
    if (!adoptReportFor(noteID))
        return;
    const QString mode = EditorPaneSettings::stringValue(EditorPaneSettings::editorMode);
    if (mode == EditorPaneSettings::richTextMode) {
        // An edit held for the question is superseded by the text in rich text.
        m_heldPlainEdit.reset();
        m_pendingContent = content;
        // A note just shown, or a long paste, is readied before its autosave is due.
        content->readyInParts();
        if (!content->isRich()) {
            m_draft.bodyRTF.reset();
            m_draft.bodyRich.reset();
        }
    } else {
        // Plain text and Markdown store the note as plain text only. The
        // report is read now: the next edit changes the text it reads.
        readPendingContent();
        const QString &plain = content->plainText();
        // The formatting's snapshot is being written, or the user asked
        // whether it may go: the edit waits with it.
        if (m_heldPlainEdit) {
            m_heldPlainEdit = plain;
            return;
        }
        if (m_draft.bodyPlain != plain) {
            if (holdsFormatting()) {
                m_heldPlainEdit = plain;
                if (!keepFormattingBeforeDropping(noteID, mode))
                    QMetaObject::invokeMethod(this, [this, noteID] { askBeforeDroppingFormatting(noteID); },
                                              Qt::QueuedConnection);
                return;
            }
            dropFormatting();
        }
        m_draft.bodyPlain = plain;
    }
    contentEdited();
}

void EditorDraftController::markDirty()
{
    m_draft.isDirty = true;
    ++m_edits;
}

void EditorDraftController::contentEdited()
{
    markDirty();
    logEditorSelection(QStringLiteral("contentChanged"));
    emit draftEdited();
}

bool EditorDraftController::holdsFormatting() const
{
    return m_draft.bodyRTF || m_draft.bodyRich || m_draft.shapesPayload;
}

void EditorDraftController::dropFormatting()
{
    m_draft.bodyRTF.reset();
    m_draft.bodyRich.reset();
    m_draft.editorTypingAttributesPayload.reset();
    m_draft.shapesPayload.reset();
}

bool EditorDraftController::keepFormattingBeforeDropping(const QUuid &noteID, const QString &mode)
{
    // The note as the draft holds it, its latest rich edits included.
    NoteRecord asItWas;
    asItWas.id = noteID;
    asItWas.title = m_draft.title;
    asItWas.body = m_draft.bodyPlain;
    asItWas.bodyRTF = m_draft.bodyRTF;
    asItWas.richContentPayload = m_draft.bodyRich;
    asItWas.shapesPayload = m_draft.shapesPayload;
    using NoteVersionHistoryStore::ShapesKept;
    const QString label =
        mode == EditorPaneSettings::markdownMode ? QStringLiteral("Before Markdown") : QStringLiteral("Before Plain Text");
    // Written beside the main thread; the edit is taken once it is on disk.
    const quint64 wait = ++m_snapshotWaits;
    m_keepingSnapshot = !NoteVersionHistoryStore::fitsBeforePlainSnapshot(asItWas, ShapesKept::yes)
        ? nullptr
        : NoteVersionHistoryStore::appendSnapshotAndTell(
              asItWas, m_appState->currentProjectRootURL(), label, ShapesKept::yes, this,
              [this, noteID, wait](bool written) { formattingSnapshotFinished(noteID, wait, written); });
    if (!m_keepingSnapshot)
        Diagnostics::printLine(QStringLiteral("Quillstead version history can't take note %1 as it was (too large, or "
                                              "its history folder is refused): asking before its formatting goes.")
                                   .arg(JsonCodec::uuidString(noteID)));
    return m_keepingSnapshot != nullptr;
}

void EditorDraftController::formattingSnapshotFinished(const QUuid &noteID, quint64 wait, bool written)
{
    // Settled meanwhile, or the draft moved on to another note.
    if (wait != m_snapshotWaits || !m_keepingSnapshot)
        return;
    m_keepingSnapshot.reset();
    if (!m_heldPlainEdit || m_draft.noteID != noteID)
        return;
    if (EditorPaneSettings::editsRichText()) {
        m_heldPlainEdit.reset();
        return;
    }
    if (!written) {
        askBeforeDroppingFormatting(noteID);
        return;
    }
    takeHeldEdit();
    scheduleAutosave();
}

void EditorDraftController::settleHeldEdit()
{
    const std::shared_ptr<NoteVersionHistoryStore::QueuedSnapshot> snapshot = std::exchange(m_keepingSnapshot, nullptr);
    if (!snapshot || !m_heldPlainEdit)
        return;
    if (snapshot->wait() == NoteVersionHistoryStore::QueuedSnapshot::Outcome::written) {
        takeHeldEdit();
        return;
    }
    // Nobody can be asked now: the note keeps its formatting, without the held keys.
    m_heldPlainEdit.reset();
    Diagnostics::printLine(QStringLiteral("Quillstead editor: an edit that removed a note's formatting was not kept, "
                                          "as its version history couldn't keep the note as it was."));
}

void EditorDraftController::settleHeldEditAsking()
{
    if (!m_heldPlainEdit || !m_draft.noteID)
        return;
    const std::shared_ptr<NoteVersionHistoryStore::QueuedSnapshot> snapshot = std::exchange(m_keepingSnapshot, nullptr);
    if (snapshot && snapshot->wait() == NoteVersionHistoryStore::QueuedSnapshot::Outcome::written) {
        takeHeldEdit();
        return;
    }
    askBeforeDroppingFormatting(*m_draft.noteID);
}

void EditorDraftController::takeHeldEdit()
{
    dropFormatting();
    m_draft.bodyPlain = *std::exchange(m_heldPlainEdit, std::nullopt);
    contentEdited();
}

void EditorDraftController::askBeforeDroppingFormatting(const QUuid &noteID)
{
    // Asked once: a quit asks in place of the question still to come.
    if (!m_heldPlainEdit || m_draft.noteID != noteID || m_askingBeforeDroppingFormatting)
        return;
    if (EditorPaneSettings::editsRichText()) {
        m_heldPlainEdit.reset();
        return;
    }
    const QString mode = EditorPaneSettings::editorModeLabel();
    UserInteraction::Confirmation question;
    question.title = QStringLiteral("Remove Formatting from “%1”?")
                         .arg(NoteRecord::titleForList(std::nullopt, m_draft.title, m_draft.bodyPlain));
    question.message = QStringLiteral("Version History can't keep a copy of this note with its formatting: the note "
                                      "is too large for it, or its folder can't be written. Editing the note in %1 "
                                      "removes its formatting, pictures and shapes for good. Keep Formatting switches "
                                      "the editor to Rich Text and leaves the note as it was.")
                           .arg(mode);
    question.confirmLabel = QStringLiteral("Remove Formatting");
    question.cancelLabel = QStringLiteral("Keep Formatting");
    question.destructive = true;
    question.window = parent();
    m_askingBeforeDroppingFormatting = true;
    const bool dropConfirmed = UserInteraction::current().confirm(question);
    m_askingBeforeDroppingFormatting = false;
    // The question's own loop may have moved the draft to another note or mode.
    if (!m_heldPlainEdit || m_draft.noteID != noteID || EditorPaneSettings::editsRichText())
        return;
    if (!dropConfirmed) {
        // The editor reloads the note, formatted, from the draft; the held edit is not made.
        m_heldPlainEdit.reset();
        UserDefaults::standard().setString(EditorPaneSettings::editorMode, EditorPaneSettings::richTextMode);
        return;
    }
    takeHeldEdit();
    scheduleAutosave();
}

void EditorDraftController::updateDraftTypingAttributes(const QUuid &noteID, const std::optional<QByteArray> &payload)
{
    if (!adoptReportFor(noteID) || payload == m_draft.editorTypingAttributesPayload)
        return;
    m_draft.editorTypingAttributesPayload = payload;
    markDirty();
    logEditorSelection(QStringLiteral("typingAttributesChanged"));
}

void EditorDraftController::handleBodyShapesChange(const QUuid &noteID, const std::optional<QByteArray> &payload)
{
    if (!adoptReportFor(noteID))
        return;
    m_draft.shapesPayload = payload;
    markDirty();
    scheduleAutosave();
}

void EditorDraftController::setDraftTitle(const QString &title)
{
    m_draft.title = title;
}

void EditorDraftController::scheduleAutosave()
{
    m_autosaveTimer.stop();
    if (!EditorPaneSettings::boolValue(EditorPaneSettings::autosaveEnabled))
        return;
    const double seconds = EditorPaneSettings::autosaveDelaySeconds();
    m_autosaveTimer.start(int(std::lround(seconds * 1000)));
}

void EditorDraftController::runAutosaveToDisk()
{
    const std::optional<QUuid> selected = m_appState->selectedNoteID();
    if (!m_draft.isDirty || !selected || m_draft.noteID != selected)
        return;
    // The last long write is still joined or written, or the edit is still
    // readied: this one waits its turn rather than holding the window.
    if (joinUnderWay() || m_appState->storeWritesUnderWay() || (m_pendingContent && m_pendingContent->isReadying())) {
        // Soon again: the edit is due now.
        constexpr int retryMilliseconds = 100;
        if (!m_join || m_edits != m_join->edits)
            m_autosaveTimer.start(retryMilliseconds);
        return;
    }
    settleJoin();
    if (!m_draft.isDirty)
        return;
    if (writeDraft(*selected, true))
        logEditorSelection(QStringLiteral("autosave"));
}

void EditorDraftController::saveFromExplicitCommand()
{
    const NoteRecord *note = activeNote();
    if (!note || m_draft.noteID != note->id)
        return;
    const QUuid id = note->id;
    m_autosaveTimer.stop();
    settleHeldEdit();
    if (!writeDraft(id, false))
        return;
    m_appState->appendVersionSnapshot(id, QStringLiteral("Manual Save"));
    logEditorSelection(QStringLiteral("manualSave"));
    NotificationCenter::defaultCenter().post(AppCommandEvents::manualSaveCompleted);
}

void EditorDraftController::logEditorSelection(const QString &reason) const
{
    if (!lcSelectionSync().isDebugEnabled())
        return;
    const NoteRecord *note = activeNote();
    const std::optional<QUuid> loaded =
        currentDraftMatchesSelection() ? m_draft.noteID : m_appState->selectedNoteID();
    qCDebug(lcSelectionSync).noquote()
        << QStringLiteral("editorSelection reason=%1 selectedDocumentID=%2 selectedDocumentTitle=%3 "
                          "editorLoadedDocumentID=%4 bodyChars=%5")
               .arg(reason, uuidOrNil(m_appState->selectedNoteID()),
                    note ? sensitiveField(lcSelectionSync(), note->titleForList()) : QStringLiteral("nil"),
                    uuidOrNil(loaded))
               .arg(graphemeCount(currentBodyPlain()));
}

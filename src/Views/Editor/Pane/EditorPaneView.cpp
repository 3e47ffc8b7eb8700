#include "EditorPaneView.h"

#include "EditorContentUnavailableView.h"
#include "EditorDraftController.h"
#include "EditorPaneCommandHandlers.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "EditorNoteSurface.h"
#include "EditorPageHost.h"
#include "EditorPaneCanvas.h"
#include "EditorPaneSettings.h"
#include "EditorStatusBar.h"
#include "EditorTitleLine.h"
#include "OverlongNoteView.h"
#include "Views/Editor/Objects/NoteShapesLayer.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/Pdf/PdfNoteView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Teleprompter/TeleprompterScrollingTextView.h"
#include "Views/Teleprompter/TeleprompterView.h"

#include "Views/Outline/FolderOutlineView.h"
#include "Views/Outline/ProjectOutlineView.h"
#include "Views/Window/HostingWindowReader.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/MainThread.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/NotificationCenter.h"
#include "Utilities/Process/CoalescedCall.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Teleprompter/TeleprompterController.h"

#include <QApplication>
#include <QHideEvent>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>
#include <utility>

using namespace EditorPaneSettings;

EditorPaneView::EditorPaneView(AppState *appState, QWidget *parent, TeleprompterController *teleprompter)
    : QWidget(parent)
    , m_appState(appState)
    , m_teleprompter(teleprompter)
{
    assertMainThread();
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(tr("Editor"));

    // The draft reacts to a change of selection before the views do, so a
    // dirty draft is written into its own note before the next one shows.
    m_draft = new EditorDraftController(appState, this);

    m_stack = new QStackedLayout(this);
    m_emptyState = new EditorContentUnavailableView(QStringLiteral("note.text"), tr("No Note Selected"),
                                                    tr("Create a note or select one from the list."), this);
    m_noteSurface = new EditorNoteSurface(this);
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_noteSurface);

    EditorDraftController *draft = m_draft;
    m_titleLine = new EditorTitleLine(
        appState,
        {[draft] { return draft->currentDraftMatchesSelection(); },
         [draft] { draft->syncDraftsFromSelection(false); },
         [draft](const QUuid &, const QString &title) { draft->setDraftTitle(title); }},
        m_noteSurface);
    m_noteSurface->titleSlot()->addWidget(m_titleLine);

    connect(m_draft, &EditorDraftController::draftLoaded, this, &EditorPaneView::refresh);
    m_wordCountTimer = new QTimer(this);
    m_wordCountTimer->setSingleShot(true);
    m_wordCountTimer->setInterval(wordCountIdleMilliseconds);
    connect(m_wordCountTimer, &QTimer::timeout, this, &EditorPaneView::refreshWordCount);
    connect(m_draft, &EditorDraftController::draftEdited, this, [this] {
        dropShapesLeftOutOfDraft();
        scheduleWordCount();
    });
    connect(m_draft, &EditorDraftController::findUIResetRequested, this, &EditorPaneView::resetFindUI);
    if (appState && appState->currentProject())
        m_focusedProjectID = appState->currentProject()->id;
    // Before the refreshes, which show the project's note. The project's record
    // also changes with every edit (its update time): only another project counts.
    connect(appState, &AppState::currentProjectChanged, this, [this] {
        const std::optional<QUuid> project =
            m_appState && m_appState->currentProject() ? std::optional(m_appState->currentProject()->id) : std::nullopt;
        if (project != m_focusedProjectID) {
            m_focusedProjectID = project;
            m_focusNextNote = true;
        }
    });
    for (auto signal : {&AppState::notesChanged, &AppState::selectedNoteIDChanged, &AppState::selectedFolderIDChanged,
                        &AppState::foldersChanged, &AppState::currentProjectChanged, &AppState::selectedProjectIDChanged})
        connect(appState, signal, this, &EditorPaneView::refresh);
    // On the next pass: a menu or sheet that asked for the note hands the
    // keyboard back as it closes, which would undo an earlier move.
    connect(appState, &AppState::noteCreated, this, [this](const QUuid &noteID) {
        QTimer::singleShot(0, this, [this, noteID] { focusNoteText(noteID); });
    });
    m_settingsRefresh = new CoalescedCall(this, [this] { refresh(); });
    // A pane narrower than the zoomed column lays the note out anew at its width.
    connect(m_noteSurface->pageHost(), &EditorPageHost::columnWidthChanged, this, [this] {
        if (m_presentation == Presentation::note)
            m_settingsRefresh->schedule();
    });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("settings.")))
            m_settingsRefresh->schedule();
    });
    // Play state and speed are the playback view's own concern.
    if (teleprompter) {
        // Before the refresh that shows the script.
        const auto opened = [this] { m_teleprompterTakesKeyboard = m_teleprompter && m_teleprompter->isActive(); };
        connect(teleprompter, &TeleprompterController::isActiveChanged, this, opened);
        connect(teleprompter, &TeleprompterController::activeFileIDChanged, this, opened);
        for (auto signal : {&TeleprompterController::isActiveChanged, &TeleprompterController::activeFileIDChanged,
                            &TeleprompterController::libraryChanged})
            connect(teleprompter, signal, this, &EditorPaneView::refresh);
    }

    EditorFindStrip *strip = m_noteSurface->findStrip();
    connect(strip, &EditorFindStrip::stateEdited, this, &EditorPaneView::takeFindStateFromStrip);
    connect(strip, &EditorFindStrip::dismissed, this, &EditorPaneView::resetFindUI);
    NotificationCenter::defaultCenter().addObserver(AppCommandEvents::toggleDocumentFind, this,
                                                    [this](const Notification &) { toggleFindStripInKeyWindow(); });
    HostingWindowReader::placeBehind(this, [this](QWidget *window) { m_hostWindow = window; });
    m_commands = new EditorPaneCommandHandlers(this, appState, [this]() -> QWidget * {
        if (m_editor && m_editor->textView())
            return m_editor->textView();
        return showsNoteSurface() ? m_noteSurface : nullptr;
    });

    resetFindUI();
    refresh();
}

EditorPaneView::~EditorPaneView()
{
    // The editor reports into the draft, so it goes first; the draft then
    // writes what is still dirty, with this pane no longer listening.
    if (m_appState)
        disconnect(m_appState, nullptr, this, nullptr);
    delete m_editor;
    delete m_draft;
}

void EditorPaneView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_commands->paneShown();
}

void EditorPaneView::hideEvent(QHideEvent *event)
{
    // A ring left open in a closed window would go on taking keys unseen.
    m_commands->closeRings();
    // Hidden by the program, not minimised: the window is closing or the
    // workspace is leaving. The typing is written while everything the write
    // notifies is still whole, not later from the teardown.
    if (!event->spontaneous())
        m_draft->flushPendingDraft();
    QWidget::hideEvent(event);
}

void EditorPaneView::focusNoteText(const QUuid &noteID)
{
    const NoteRecord *note = m_draft->activeNote();
    if (!note || note->id != noteID || m_presentation != Presentation::note || !m_editor)
        return;
    if (QuillsteadTextView *text = m_editor->textView())
        text->setFocus(Qt::OtherFocusReason);
}

void EditorPaneView::focusNote(const QUuid &noteID)
{
    const NoteRecord *note = m_draft->activeNote();
    if (note && note->id == noteID && m_presentation == Presentation::pdfNote && m_pdfView)
        m_pdfView->setFocus(Qt::OtherFocusReason);
    else
        focusNoteText(noteID);
}

void EditorPaneView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The text and canvas colours fall back on the palette, which a theme changes.
    if (event->type() == QEvent::PaletteChange)
        m_settingsRefresh->schedule();
}

RichTextViewInputs EditorPaneView::mainRichTextEditorInputs(const NoteRecord &note) const
{
    const bool fromDraft = m_draft->currentDraftMatchesSelection();
    const EditorDraft &draft = m_draft->draft();
    const bool pageView = boolValue(pageViewEnabled);
    // The zoom the column is laid out at: lower than the preference when the pane is narrower.
    const double zoom = m_noteSurface->pageHost()->columnWidth() / baseColumnWidth;

    RichTextViewInputs inputs;
    inputs.noteID = note.id;
    inputs.contentGeneration = m_draft->storedContentGeneration();
    inputs.rtfData = fromDraft ? draft.bodyRTF : note.bodyRTF;
    inputs.richContentPayload = fromDraft ? draft.bodyRich : note.richContentPayload;
    inputs.plainFallback = m_draft->currentBodyPlain();
    inputs.editorTypingAttributesData =
        fromDraft ? draft.editorTypingAttributesPayload : note.editorTypingAttributesPayload;
    inputs.shapesPayload = fromDraft ? draft.shapesPayload : note.shapesPayload;
    applyTextPreferences(inputs);
    inputs.rulerVisible = boolValue(rulerVisible);
    inputs.textColor = EditorPaneCanvas::typingColor(palette());
    inputs.cursorColor = EditorPaneCanvas::cursorColor(palette());
    inputs.backgroundColor =
        pageView ? EditorPaneCanvas::pagePaperBackground() : EditorPaneCanvas::editorCanvasBackground(false, palette());
    // The column is laid out at the base width and magnified: it wraps the same at every zoom.
    inputs.visualZoom = zoom;
    inputs.fixedLayoutWidth = baseColumnWidth;
    inputs.fixedLayoutHorizontalMargin = 72;
    inputs.fixedLayoutVerticalMargin = 72;
    inputs.appState = m_appState;
    EditorDraftController *controller = m_draft;
    inputs.onContentChange = [controller](const QUuid &noteID, const std::shared_ptr<DeferredRichContent> &content) {
        controller->updateDraftContent(noteID, content);
        controller->scheduleAutosave();
    };
    inputs.onTypingAttributesChange = [controller](const QUuid &noteID, const std::optional<QByteArray> &payload) {
        controller->updateDraftTypingAttributes(noteID, payload);
        controller->scheduleAutosave();
    };
    // It schedules the autosave itself.
    inputs.onShapesChange = [controller](const QUuid &noteID, const std::optional<QByteArray> &payload) {
        controller->handleBodyShapesChange(noteID, payload);
    };
    return inputs;
}

void EditorPaneView::dropShapesLeftOutOfDraft() const
{
    QuillsteadTextView *view = m_editor ? m_editor->textView() : nullptr;
    if (!view)
        return;
    NoteShapesLayer *layer = view->shapesLayer();
    // Called on every edit: the edit's text stays unread.
    const EditorDraft &draft = m_draft->draftWithoutPendingText();
    if (draft.noteID && layer->shapesNoteID() == draft.noteID && !layer->shapes().isEmpty() && !draft.shapesPayload)
        layer->dropShapes();
}

void EditorPaneView::refresh()
{
    const bool wasShowingTeleprompter = m_presentation == Presentation::teleprompter;
    if (const NoteRecord *note = m_draft->activeNote()) {
        if (isTeleprompterModeForCurrentNote())
            showTeleprompter(*note);
        else if (note->isEmbeddedPDF())
            showPdfNote(*note);
        else if (OverlongNoteView::isOverlong(*note, EditorPaneSettings::editsRichText()))
            showOverlongNote(*note);
        else
            showNote(*note);
    } else if (const FolderRecord *folder = selectedOutlineFolder()) {
        showFolderOutline(*folder);
    } else if (showsProjectRoot()) {
        showProjectOutline(*m_appState->currentProject());
    } else {
        showEmptyState();
    }
    passKeyboardAroundTeleprompter(wasShowingTeleprompter);
    applyFindState();
    refreshWordCount();
    // Only what a project shows first takes the keyboard, never a later pick.
    if (m_appState && m_appState->currentProject())
        m_focusNextNote = false;
}

void EditorPaneView::showNote(const NoteRecord &note)
{
    RichTextViewInputs inputs = mainRichTextEditorInputs(note);
    EditorPageHost *host = m_noteSurface->pageHost();
    if (m_editor) {
        m_editor->update(std::move(inputs));
        host->refresh();
    } else {
        m_editor = new RichTextViewRepresentable(std::move(inputs));
        host->setContent(m_editor, EditorPageHost::Sizing::textColumn);
        m_pdfView = nullptr;
        m_teleprompterView = nullptr;
        m_overlongView = nullptr;
    }
    m_titleLine->update({note.id, note.titleRTF, m_draft->currentTitle(), EditorPaneCanvas::typingColor(palette()),
                         EditorPaneCanvas::textSurfaceColor(palette()), doubleValue(displayZoom)});
    m_titleLine->setVisible(true);
    m_noteSurface->setStatusBarVisible(true);
    // Tab reads down the note: its title, its text, then the bar below it.
    FocusChain::order({m_titleLine, m_editor, m_noteSurface->statusBar()});
    m_noteSurface->setTeleprompterMode(false);
    m_noteSurface->update();
    // A note picked on an outline page: the page's keyboard would fall to
    // whatever the stack finds first as the page goes (the title line, where
    // typing renames the note); the note's text takes it.
    const bool pickedOnPage = outlinePageHasKeyboard();
    m_presentation = Presentation::note;
    m_stack->setCurrentWidget(m_noteSurface);
    dropOutlinePages();
    if (pickedOnPage)
        focusNoteText(note.id);
    if (m_focusNextNote)
        QTimer::singleShot(0, this, [this, id = note.id] { focusNoteText(id); });
}

void EditorPaneView::passKeyboardAroundTeleprompter(bool wasShowingTeleprompter)
{
    // The window's, active or not: a prompt over it may have the keyboard now.
    QWidget *focus = window()->focusWidget();
    if (m_presentation == Presentation::teleprompter) {
        // Opened from the toolbar, its menu or by an assistive technology's
        // press: Escape and the playback keys must reach the script.
        if (!std::exchange(m_teleprompterTakesKeyboard, false) || !m_teleprompterView)
            return;
        if (!m_teleprompterView->isAncestorOf(focus)) {
            m_keyboardBeforeTeleprompter = focus;
            m_teleprompterView->scrollingView()->setFocus(Qt::OtherFocusReason);
        }
        return;
    }
    m_teleprompterTakesKeyboard = false;
    if (!wasShowingTeleprompter)
        return;
    const QPointer<QWidget> before = std::exchange(m_keyboardBeforeTeleprompter, nullptr);
    // Left alone when the user took the keyboard elsewhere meanwhile. The
    // note's text, gone with the mode, is handed on to the new text.
    if (before && before->isVisible() && before->window() == window() && (!focus || m_noteSurface->isAncestorOf(focus)))
        before->setFocus(Qt::OtherFocusReason);
}

bool EditorPaneView::outlinePageHasKeyboard() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    for (const QWidget *page : {static_cast<const QWidget *>(m_folderOutline.data()), static_cast<const QWidget *>(m_projectOutline.data())}) {
        if (page && page->isVisible() && page->isAncestorOf(focus))
            return true;
    }
    return false;
}

PdfNoteView *EditorPaneView::pdfView() const
{
    return m_pdfView;
}

void EditorPaneView::showPdfNote(const NoteRecord &note)
{
    if (!m_pdfView) {
        m_pdfView = PdfNoteView::createEditor(m_appState);
        m_noteSurface->pageHost()->setContent(m_pdfView, EditorPageHost::Sizing::fill);
        m_editor = nullptr;
        m_teleprompterView = nullptr;
        m_overlongView = nullptr;
    }
    m_titleLine->setVisible(false);
    m_noteSurface->setStatusBarVisible(false);
    m_noteSurface->setTeleprompterMode(false);
    m_presentation = Presentation::pdfNote;
    m_stack->setCurrentWidget(m_noteSurface);
    // Laid out before the PDF loads: its reading position is restored into
    // the size the pane shows it at.
    m_pdfView->configure(note, m_appState ? m_appState->currentProjectRootURL() : std::nullopt);
    dropOutlinePages();
}

void EditorPaneView::showOverlongNote(const NoteRecord &note)
{
    if (!m_overlongView) {
        m_overlongView = new OverlongNoteView;
        m_noteSurface->pageHost()->setContent(m_overlongView, EditorPageHost::Sizing::textColumn);
        m_editor = nullptr;
        m_pdfView = nullptr;
        m_teleprompterView = nullptr;
    }
    m_overlongView->setNote(note, EditorPaneSettings::editsRichText());
    m_titleLine->update({note.id, note.titleRTF, m_draft->currentTitle(), EditorPaneCanvas::typingColor(palette()),
                         EditorPaneCanvas::textSurfaceColor(palette()), doubleValue(displayZoom)});
    m_titleLine->setVisible(true);
    m_noteSurface->setStatusBarVisible(false);
    m_noteSurface->setTeleprompterMode(false);
    m_presentation = Presentation::overlongNote;
    m_stack->setCurrentWidget(m_noteSurface);
    dropOutlinePages();
}

TeleprompterView *EditorPaneView::teleprompterView() const
{
    return m_teleprompterView;
}

bool EditorPaneView::isTeleprompterModeForCurrentNote() const
{
    if (!m_teleprompter || !m_appState || !m_teleprompter->isActive() || !m_teleprompter->activeFileID())
        return false;
    const auto file = m_teleprompter->fileWithID(*m_teleprompter->activeFileID());
    return file && m_appState->selectedNoteID() == file->noteID;
}

void EditorPaneView::showTeleprompter(const NoteRecord &note)
{
    if (m_teleprompterView) {
        m_teleprompterView->setNote(note);
    } else {
        m_teleprompterView = new TeleprompterView(m_teleprompter, note);
        m_noteSurface->pageHost()->setContent(m_teleprompterView, EditorPageHost::Sizing::whole);
        m_editor = nullptr;
        m_pdfView = nullptr;
        m_overlongView = nullptr;
    }
    m_titleLine->setVisible(false);
    m_noteSurface->setStatusBarVisible(false);
    m_noteSurface->setTeleprompterMode(true);
    m_presentation = Presentation::teleprompter;
    m_stack->setCurrentWidget(m_noteSurface);
    dropOutlinePages();
}

void EditorPaneView::releaseNoteViews()
{
    m_noteSurface->pageHost()->setContent(nullptr, EditorPageHost::Sizing::fill);
    m_editor = nullptr;
    m_pdfView = nullptr;
    m_teleprompterView = nullptr;
    m_overlongView = nullptr;
}

void EditorPaneView::showEmptyState()
{
    releaseNoteViews();
    m_presentation = Presentation::emptyState;
    m_stack->setCurrentWidget(m_emptyState);
    dropOutlinePages();
}

const FolderRecord *EditorPaneView::selectedOutlineFolder() const
{
    const std::optional<QUuid> selected = m_appState ? m_appState->selectedFolderID() : std::nullopt;
    if (!selected)
        return nullptr;
    for (const FolderRecord &folder : m_appState->folders()) {
        if (folder.id == *selected)
            return &folder;
    }
    return nullptr;
}

bool EditorPaneView::showsProjectRoot() const
{
    if (!m_appState || !m_appState->currentProject())
        return false;
    return m_appState->selectedProjectID() == std::optional<QUuid>(m_appState->currentProject()->id)
           && !m_appState->selectedFolderID() && !m_appState->selectedNoteID();
}

FolderOutlineView *EditorPaneView::folderOutline() const
{
    return m_folderOutline;
}

ProjectOutlineView *EditorPaneView::projectOutline() const
{
    return m_projectOutline;
}

void EditorPaneView::showFolderOutline(const FolderRecord &folder)
{
    releaseNoteViews();
    if (m_folderOutline) {
        m_folderOutline->setFolder(folder);
    } else {
        m_folderOutline = new FolderOutlineView(m_appState, folder, this);
        m_stack->addWidget(m_folderOutline);
    }
    m_presentation = Presentation::folderOutline;
    m_stack->setCurrentWidget(m_folderOutline);
    dropOutlinePages(m_folderOutline);
}

void EditorPaneView::showProjectOutline(const QuillProjectRecord &project)
{
    releaseNoteViews();
    if (m_projectOutline) {
        m_projectOutline->setProject(project);
    } else {
        m_projectOutline = new ProjectOutlineView(m_appState, project, this);
        m_stack->addWidget(m_projectOutline);
    }
    m_presentation = Presentation::projectOutline;
    m_stack->setCurrentWidget(m_projectOutline);
    dropOutlinePages(m_projectOutline);
}

void EditorPaneView::dropOutlinePages(QWidget *keep)
{
    // A page can be what asked for the switch (a click on one of its rows),
    // so it goes once that event is over.
    for (QWidget *page : {static_cast<QWidget *>(m_folderOutline.data()), static_cast<QWidget *>(m_projectOutline.data())}) {
        if (!page || page == keep)
            continue;
        m_stack->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    if (static_cast<QWidget *>(m_folderOutline.data()) != keep)
        m_folderOutline = nullptr;
    if (static_cast<QWidget *>(m_projectOutline.data()) != keep)
        m_projectOutline = nullptr;
}

bool EditorPaneView::showsNoteSurface() const
{
    return m_presentation == Presentation::note || m_presentation == Presentation::overlongNote
           || m_presentation == Presentation::pdfNote
           || m_presentation == Presentation::teleprompter;
}

void EditorPaneView::scheduleWordCount()
{
    m_wordCountTimer->start();
}

void EditorPaneView::refreshWordCount()
{
    m_wordCountTimer->stop();
    // An overlong note shows no status bar: its megabytes are not counted.
    if (m_presentation == Presentation::overlongNote) {
        m_noteSurface->statusBar()->setBodyText(QString());
        return;
    }
    const QString text = m_draft->currentBodyPlain();
    // The stored note's own text is counted once for all its showings.
    const NoteRecord *note = m_draft->activeNote();
    if (note && m_appState && text.isSharedWith(note->body))
        m_noteSurface->statusBar()->setBodyText(text, m_appState->wordCount(*note));
    else
        m_noteSurface->statusBar()->setBodyText(text);
}

void EditorPaneView::toggleFindStripInKeyWindow()
{
    if (!m_commands->isInKeyWindow())
        return;
    m_showFindStrip = !m_showFindStrip;
    applyFindState();
}

void EditorPaneView::resetFindUI()
{
    m_showFindStrip = false;
    m_findQuery.clear();
    m_replaceQuery.clear();
    m_showReplaceControls = false;
    applyFindState();
}

void EditorPaneView::takeFindStateFromStrip()
{
    const EditorFindStrip *strip = m_noteSurface->findStrip();
    m_findQuery = strip->query();
    m_replaceQuery = strip->replacement();
    m_showReplaceControls = strip->showsReplace();
}

void EditorPaneView::applyFindState()
{
    const bool visible = m_showFindStrip && showsNoteSurface() && m_presentation != Presentation::teleprompter
        && m_presentation != Presentation::overlongNote;
    if (visible && !m_noteSurface->isFindStripVisible())
        m_noteSurface->findStrip()->setState(m_findQuery, m_replaceQuery, m_showReplaceControls);
    m_noteSurface->setFindStripVisible(visible);
}

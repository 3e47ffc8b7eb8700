/*
 * Runs a floating editor window: it loads a saved record or a chosen note into members, shows them
 * in one of four views and saves them back to AppState. appear() starts this at the first show.
 * Edits come back through contentChanged() and wait in m_pendingContent; readPendingContent()
 * turns them into the pieces of m_text, and joinText() turns those into the whole body members, so
 * the newest text is the first of the three that is set. Loading ends in refresh(), which picks
 * the view and fits the status bar to the column.
 */
#include "RogueEditorWindowView.h"

#include "RogueEditorArea.h"
#include "RogueEditorStatusBar.h"
#include "RogueEditorWindowConfigurator.h"

#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"
#include "State/Rings/BulletRingController.h"
#include "State/Rings/ColorRingController.h"
#include "State/Workspace/History/NoteVersionHistoryStore.h"
#include "State/Panes/PaneNavigationEntry.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "Views/Editor/Pane/DeferredRichContent.h"
#include "Views/Editor/Pane/OverlongNoteView.h"
#include "Views/Editor/Pdf/PdfNoteView.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/TextView/EditorTextBridge.h"
#include "Views/Editor/Formatting/FormattingToolbar.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Editor/Rings/EditorRings.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/RichText/RichTextPieces.h"
#include "Views/Window/HostingWindowReader.h"
#include "Views/QuickSettings/QuickSettingsToolbarConfigurator.h"
#include "Views/Window/WindowColorScheme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

namespace Settings = EditorPaneSettings;

const QString fixedLayoutEnabledKey = QStringLiteral("settings.appearance.rogueEditor.fixedLayoutEnabled");
const QString displayZoomKey = QStringLiteral("settings.appearance.rogueEditor.displayZoom");
// Width of the fixed column at zoom 1; the zoom limits of 0.75 and 2 put the wanted column between
// 459 and 1224.
constexpr double baseWidth = 612;

// The floating windows' own zoom, held to the range the fixed layout caps at.
double rogueZoom(double lo)
{
    return UserDefaults::standard().boundedDouble(displayZoomKey, 1.0, lo, 2.0);
}

double clamped01(double value)
{
    // std::clamp lets NaN through, so values that are not finite are caught first; infinity too
    // gives 0, not 1.
    return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

QColor rgba(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(clamped01(red)), float(clamped01(green)), float(clamped01(blue)),
                            float(clamped01(alpha)));
}

} // namespace

// Builds and wires the parts without loading any text; appear() does that at the first show, which
// is why the handlers for notes and settings check m_appeared.
RogueEditorWindowView::RogueEditorWindowView(AppState *appState, const QString &windowID, QWidget *parent)
    : QWidget(parent), m_appState(appState), m_windowID(windowID),
      m_presetCollection(QuickSettingsDefaults::defaultPresetCollection(QuickSettingsPane::editor))
{
    assertMainThread();
    setObjectName(QStringLiteral("RogueEditorWindowView"));
    setAccessibleName(tr("Doduz Arazuz"));
    // White typing on glass: the window's chrome is dark to match.
    setPalette(WindowColorScheme::palette(WindowColorScheme::Scheme::dark));

    // Each start() restarts the countdown, so a run of quick changes ends in one save after the
    // last of them.
    m_persistTimer = new QTimer(this);
    m_persistTimer->setSingleShot(true);
    m_persistTimer->setInterval(persistDelayMs);
    connect(m_persistTimer, &QTimer::timeout, this, &RogueEditorWindowView::persistWindowState);
    m_wordCountTimer = new QTimer(this);
    m_wordCountTimer->setSingleShot(true);
    m_wordCountTimer->setInterval(wordCountIdleMs);
    connect(m_wordCountTimer, &QTimer::timeout, this, &RogueEditorWindowView::refreshWordCount);
    // Fires on the next turn of the event loop. The area reports a new column width from inside
    // its own layout, also before refreshEditorArea() has chosen a view, so updating the editor
    // there and then would run in the middle of that work. Several reports in a row also collapse
    // into one update.
    m_columnFitTimer = new QTimer(this);
    m_columnFitTimer->setSingleShot(true);
    m_columnFitTimer->setInterval(0);
    connect(m_columnFitTimer, &QTimer::timeout, this, [this] {
        fitStatusBar();
        if (m_editor)
            m_editor->update(editorInputs());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_findStrip = new EditorFindStrip(this, EditorFindStrip::Kind::floatingWindow);
    m_findStrip->hide();
    m_editorArea = new RogueEditorArea(this);
    m_statusBar = new RogueEditorStatusBar(this);
    layout->addWidget(m_findStrip);
    layout->addWidget(m_editorArea, 1);
    layout->addWidget(m_statusBar, 0, Qt::AlignHCenter);
    connect(m_editorArea, &RogueEditorArea::fixedColumnWidthChanged, m_columnFitTimer, qOverload<>(&QTimer::start));
    connect(m_findStrip, &EditorFindStrip::stateEdited, this, [this] {
        m_findQuery = m_findStrip->query();
        m_replaceQuery = m_findStrip->replacement();
        m_showReplaceControls = m_findStrip->showsReplace();
    });
    connect(m_findStrip, &EditorFindStrip::dismissed, this, &RogueEditorWindowView::dismissFindStrip);

    m_rings = new EditorRings(this);
    // A floating window never reads a project's palette file: seeding the
    // global palette is the editor pane's.
    m_rings->colorRing()->reloadPalette(std::nullopt);

    m_overlay = new WindowLocalEditorQuickSettingsOverlay(
        appState, {true, [this](const PaneNavigationEntry &entry) { openImportedEntry(entry); }}, this);
    connect(m_overlay, &WindowLocalEditorQuickSettingsOverlay::valuesEdited, this,
            &RogueEditorWindowView::setQuickSettingsValues);
    connect(m_overlay, &WindowLocalEditorQuickSettingsOverlay::dismissed, this,
            [this] { setShowQuickSettings(false); });

    m_toolbarConfigurator = new QuickSettingsToolbarConfigurator(
        {QStringLiteral("Quillstead.RogueEditorToolbar"), QStringLiteral("Quillstead.RogueEditorQuickSettings")}, this);
    connect(m_toolbarConfigurator, &QuickSettingsToolbarConfigurator::toggled, this,
            [this] { setShowQuickSettings(!m_showQuickSettings); });
    m_windowConfigurator = new RogueEditorWindowConfigurator(this);
    HostingWindowReader::placeBehind(this, [this](QWidget *window) { m_hostWindow = window; });

    // Writes out a waiting save at once, so the timer does not fire it after the project has
    // changed.
    connect(appState, &AppState::projectWillChange, this, [this] {
        if (hasPendingPersist())
            persistWindowState();
    });
    connect(appState, &AppState::currentProjectChanged, this, &RogueEditorWindowView::projectChanged);
    // A project's notes arrive after it opens: a PDF the window waits for may be among them.
    connect(appState, &AppState::notesChanged, this, [this] {
        // findSourcePdf() comes last because it changes state: it stores the note it finds. The
        // tests before it keep it to windows still waiting.
        if (m_appeared && m_sourceIsPDF && !m_loadedImportedNote && findSourcePdf())
            refreshEditorArea();
    });
    connect(appState, &AppState::isAppTerminatingChanged, this, [this] {
        // The session is saved right after this; the window's edits go with it.
        if (m_appState->isAppTerminating() && hasPendingPersist())
            persistWindowState();
    });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (m_appeared && key.startsWith(QLatin1String("settings.")))
            refresh();
    });
    m_projectID = appState->currentProject() ? std::optional<QUuid>(appState->currentProject()->id) : std::nullopt;
}

RogueEditorWindowView::~RogueEditorWindowView()
{
    // A view that was not shown has registered nothing with AppState, so there is nothing to undo.
    if (!m_appeared || !m_appState)
        return;
    finishShowingRecord();
    if (hasPendingPersist())
        persistWindowState();
    // The editor reports into this view; it goes while the view is whole.
    delete m_editor;
    // Last, because persistWindowState() saves the record with isOpen set to true; marking the
    // window closed before it would be undone.
    m_appState->markRogueEditorWindowClosed(m_windowID);
}

void RogueEditorWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example on restoring a minimized
    // window, and needs no set-up.
    if (event->spontaneous())
        return;
    // The window's chrome (its toolbar) takes the view's look.
    window()->setPalette(palette());
    if (auto *mainWindow = qobject_cast<QMainWindow *>(window()))
        m_toolbarConfigurator->attachToolbarIfNeeded(mainWindow);
    if (window() != this && m_appState)
        m_windowConfigurator->applyInitialSizeIfNeeded(window(), m_windowID, m_appState->rogueEditorPreferredSize());
    if (!m_appeared)
        appear();
}

// Order matters: the record is announced as being shown and open before its text is loaded, and
// the commands are observed after that, when the views they act on exist. With a PDF, a waiting
// notice or an overlong text there is no editor to focus.
void RogueEditorWindowView::appear()
{
    m_appeared = true;
    m_appState->beginShowingRogueEditorRecord(m_windowID);
    m_showingRecord = true;
    m_appState->markRogueEditorWindowOpen(m_windowID);
    restoreFromSavedState();
    observeCommands();
    if (m_editor)
        m_editor->textView()->setFocus(Qt::OtherFocusReason);
}

void RogueEditorWindowView::observeCommands()
{
    // Commands go out through a shared center, so the handlers test whether this window is the
    // active one. The toolbar command flips the stored setting, which refreshEditorArea() reads to
    // show or hide the bar.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(AppCommandEvents::toggleFormattingBar, this, [this](const Notification &) {
        if (isKeyFloatingWindow())
            UserDefaults::standard().setBool(Settings::showFormattingToolbar,
                                             !Settings::boolValue(Settings::showFormattingToolbar));
    });
    center.addObserver(AppCommandEvents::toggleDocumentFind, this,
                       [this](const Notification &) { toggleFindStripInKeyWindow(); });
    center.addObserver(AppCommandEvents::showColorRing, this, [this](const Notification &) { handleShowColorRing(); });
    center.addObserver(AppCommandEvents::showBulletRing, this, [this](const Notification &) { handleShowBulletRing(); });
}

FormattingToolbar *RogueEditorWindowView::formattingToolbar() const { return m_formattingToolbar; }
RichTextViewRepresentable *RogueEditorWindowView::editor() const { return m_editor; }
PdfNoteView *RogueEditorWindowView::pdfView() const { return m_pdfView; }

bool RogueEditorWindowView::isKeyFloatingWindow() const
{
    return m_hostWindow && m_hostWindow == QApplication::activeWindow();
}

void RogueEditorWindowView::restoreFromSavedState()
{
    // A window without a record saves its defaults at once, so that one exists from then on. The
    // count and the toolbar come before refresh(), which shows the count and sets the toolbar's
    // visibility.
    const std::optional<RogueEditorWindowState> record = m_appState->rogueEditorWindowState(m_windowID);
    if (record)
        applySavedState(*record);
    else
        persistWindowState();
    refreshWordCount();
    rebuildFormattingToolbar();
    refresh();
}

void RogueEditorWindowView::applySavedState(const RogueEditorWindowState &record)
{
    m_sourceNoteID = record.sourceNoteID;
    m_sourceIsPDF = m_sourceNoteID && record.sourceIsPDF.value_or(false);
    // Cleared before the search, whose result it would otherwise wipe. findSourcePdf() may find
    // the note and set the PDF mark itself; if it finds none, a window whose record carries the
    // mark waits for its PDF.
    m_loadedImportedNote.reset();
    findSourcePdf();
    // A new identity: the text view loads the restored content as a new document.
    m_rogueNoteID = QUuid::createUuid();
    // Both hold text newer than the body members: left in place, a later joinText() or
    // readPendingContent() would lead to the restored body being overwritten. The stopped timer
    // belongs to the old text as well.
    m_pendingContent.reset();
    m_text.reset();
    m_persistTimer->stop();
    m_plainBody = record.plainBody;
    m_bodyRTF = record.bodyRTF;
    m_richBody = record.richBody;
    m_typingAttributesPayload = record.typingAttributesPayload;
    checkOverlongBody();
    // Fields the record lacks keep the window's current values.
    m_shieldEnabled = record.shieldEnabled.value_or(m_shieldEnabled);
    m_shieldStrength = record.shieldStrength.value_or(m_shieldStrength);
    m_quillEnabled = record.quillEnabled.value_or(m_quillEnabled);
    m_quillStrength = record.quillStrength.value_or(m_quillStrength);
    m_paneLocked = record.paneLocked.value_or(m_paneLocked);
    m_backgroundRed = record.backgroundRed.value_or(m_backgroundRed);
    m_backgroundGreen = record.backgroundGreen.value_or(m_backgroundGreen);
    m_backgroundBlue = record.backgroundBlue.value_or(m_backgroundBlue);
    m_backgroundAlpha = record.backgroundAlpha.value_or(m_backgroundAlpha);
}

const QString &RogueEditorWindowView::plainBody()
{
    // The pending edit is read without being consumed, so it can still be saved later with its
    // rich form.
    if (m_pendingContent)
        return m_pendingContent->plainText();
    joinText();
    return m_plainBody;
}

// Moves the latest edit into m_text. From here until joinText() the body members are out of date.
void RogueEditorWindowView::readPendingContent()
{
    if (!m_pendingContent)
        return;
    m_text = std::make_shared<const RichTextPieces>(m_pendingContent->pieces());
    m_pendingContent.reset();
}

void RogueEditorWindowView::joinText()
{
    if (!m_text)
        return;
    // Overwrites the three body members from the pieces. A pending edit is not looked at, so a
    // caller that needs it in the joined text must call readPendingContent() first.
    m_text->joinInto(m_plainBody, m_bodyRTF, m_richBody);
    // Whole forms are handed on as cheaply as their pieces.
    m_text.reset();
}

bool RogueEditorWindowView::hasPendingPersist() const
{
    return m_persistTimer->isActive();
}

void RogueEditorWindowView::persistWindowState()
{
    if (!m_appState)
        return;
    // Stopping the timer makes a direct call stand in for the scheduled one, and
    // hasPendingPersist() turns false.
    m_persistTimer->stop();
    readPendingContent();
    RogueEditorWindowState state;
    state.id = m_windowID;
    state.sourceNoteID = m_sourceNoteID;
    if (m_sourceIsPDF)
        state.sourceIsPDF = true;
    // With pieces at hand the body members are stale, so they stay out of the record and the
    // pieces go along as a separate argument, which spares this view from joining a long text at
    // each save.
    if (!m_text) {
        state.plainBody = m_plainBody;
        state.bodyRTF = m_bodyRTF;
        state.richBody = m_richBody;
    }
    state.typingAttributesPayload = m_typingAttributesPayload;
    state.isOpen = true;
    state.shieldEnabled = m_shieldEnabled;
    state.shieldStrength = m_shieldStrength;
    state.quillEnabled = m_quillEnabled;
    state.quillStrength = m_quillStrength;
    state.paneLocked = m_paneLocked;
    state.backgroundRed = m_backgroundRed;
    state.backgroundGreen = m_backgroundGreen;
    state.backgroundBlue = m_backgroundBlue;
    state.backgroundAlpha = m_backgroundAlpha;
    m_appState->saveRogueEditorWindowState(state, m_text);
}

void RogueEditorWindowView::schedulePersist()
{
    m_persistTimer->start();
}

void RogueEditorWindowView::refreshWordCount()
{
    m_wordCountTimer->stop();
    // Its count is not shown, and counting it would hold the window.
    if (m_overlongBody)
        return;
    // A pending edit is newer than the pieces, so it takes the other branch and plainBody()
    // supplies its text.
    if (m_text && !m_pendingContent) {
        // No word runs across a line feed: the paragraphs are counted as they
        // are, without joining a long text.
        m_wordCount = 0;
        // The callback gets a stretch of a larger string; one that spans the whole string is
        // counted directly, which saves the copy made by sliced(). Pieces of 2 and 3 words add up
        // to 5.
        m_text->plainText.forEachPiece([this](const QString &text, qsizetype from, qsizetype size) {
            m_wordCount += NoteVersionHistoryStore::wordCount(from == 0 && size == text.size() ? text : text.sliced(from, size));
        });
    } else {
        m_wordCount = NoteVersionHistoryStore::wordCount(plainBody());
    }
    m_statusBar->setWordCount(m_wordCount);
}

void RogueEditorWindowView::contentChanged(const std::shared_ptr<DeferredRichContent> &content)
{
    // The first edit detaches the window from the note it came from.
    m_loadedImportedNote.reset();
    m_sourceNoteID.reset();
    m_sourceIsPDF = false;
    // Replaces an earlier edit that has not been read yet; just the latest matters, as it carries
    // the full text.
    m_pendingContent = content;
    // Plain content brings no formatted forms, so the old ones are dropped here; otherwise they
    // would linger beside the new text.
    if (!content->isRich()) {
        m_text.reset();
        m_bodyRTF.reset();
        m_richBody.reset();
    }
    m_wordCountTimer->start();
    schedulePersist();
}

void RogueEditorWindowView::openImportedEntry(const PaneNavigationEntry &entry)
{
    if (!entry.isFile())
        return;
    // The choosers hand over outline records; a window given one without its
    // content would show, and then save, an empty copy.
    const std::optional<NoteRecord> withContent =
        entry.note().contentLoaded ? std::optional(entry.note()) : m_appState->noteWithContent(entry.note().id);
    if (!withContent) {
        UserInteraction::current().beep();
        return;
    }
    const NoteRecord &note = *withContent;
    m_sourceNoteID = note.id;
    m_loadedImportedNote.reset();
    // Cleared first, since showPdfNote() sets the mark again for a PDF.
    m_sourceIsPDF = false;
    if (note.isEmbeddedPDF())
        showPdfNote(note);
    // A new identity: the text view loads the note as a new document.
    m_rogueNoteID = QUuid::createUuid();
    m_pendingContent.reset();
    m_text.reset();
    m_plainBody = note.body;
    m_bodyRTF = note.bodyRTF;
    m_richBody = note.richContentPayload;
    m_typingAttributesPayload = note.editorTypingAttributesPayload;
    checkOverlongBody();
    // Saved at once, not by the timer, which this also stops: its save would have belonged to the
    // text just replaced.
    persistWindowState();
    refreshWordCount();
    rebuildFormattingToolbar();
    refresh();
}

WindowLocalEditorQuickSettingsOverlay::Values RogueEditorWindowView::quickSettingsValues() const
{
    // The braces fill Values by position, so this order must follow its declaration.
    return {m_presetCollection,
            m_shieldEnabled,
            m_quillEnabled,
            m_quillStrength,
            {m_backgroundRed, m_backgroundGreen, m_backgroundBlue, m_backgroundAlpha},
            m_paneLocked,
            m_cursorColor,
            m_shieldStrength};
}

void RogueEditorWindowView::setQuickSettingsValues(const WindowLocalEditorQuickSettingsOverlay::Values &values)
{
    const WindowLocalEditorQuickSettingsOverlay::Values before = quickSettingsValues();
    if (values == before)
        return;
    // The presets and the typing colour live as long as this window.
    m_presetCollection = values.presetCollection;
    m_cursorColor = values.cursorColor;
    m_shieldEnabled = values.shieldEnabled;
    m_quillEnabled = values.quillEnabled;
    m_quillStrength = values.quillStrength;
    m_backgroundRed = values.backgroundColor.red;
    m_backgroundGreen = values.backgroundColor.green;
    m_backgroundBlue = values.backgroundColor.blue;
    m_backgroundAlpha = values.backgroundColor.alpha;
    m_paneLocked = values.paneLocked;
    m_shieldStrength = values.shieldStrength;
    // These are the values the record holds. A new preset collection or typing colour alone
    // refreshes the view without a save.
    const bool saved = before.shieldEnabled != values.shieldEnabled || before.shieldStrength != values.shieldStrength || before.quillEnabled != values.quillEnabled
                       || before.quillStrength != values.quillStrength
                       || before.backgroundColor != values.backgroundColor || before.paneLocked != values.paneLocked;
    if (saved)
        persistWindowState();
    refresh();
}

void RogueEditorWindowView::setShowQuickSettings(bool show)
{
    m_showQuickSettings = show;
    m_toolbarConfigurator->setOpen(show);
    m_overlay->setValues(quickSettingsValues());
    m_overlay->setVisible(show);
    if (show)
        m_overlay->raise();
}

void RogueEditorWindowView::toggleFindStripInKeyWindow()
{
    if (!isKeyFloatingWindow())
        return;
    // Hiding by the command keeps the query, the replacement and the replace controls for the next
    // opening; dismissFindStrip() clears them.
    m_showFindStrip = !m_showFindStrip;
    if (m_showFindStrip)
        m_findStrip->setState(m_findQuery, m_replaceQuery, m_showReplaceControls);
    m_findStrip->setVisible(m_showFindStrip);
    if (m_showFindStrip)
        m_findStrip->findField()->setFocus(Qt::OtherFocusReason);
}

void RogueEditorWindowView::dismissFindStrip()
{
    m_showFindStrip = false;
    m_findQuery.clear();
    m_replaceQuery.clear();
    m_showReplaceControls = false;
    m_findStrip->setState(m_findQuery, m_replaceQuery, m_showReplaceControls);
    m_findStrip->hide();
}

void RogueEditorWindowView::handleShowColorRing()
{
    // When this window is not the active one, or has no text view, the command closes its ring, so
    // that asking for a ring elsewhere leaves none open here.
    if (!isKeyFloatingWindow() || !m_editor || !m_editor->textView()) {
        m_rings->colorRing()->setPresented(false);
        return;
    }
    m_rings->toggleColorRing(m_editor->textView());
}

bool RogueEditorWindowView::colorRingPresented() const { return m_rings->colorRing()->isPresented(); }

bool RogueEditorWindowView::bulletRingPresented() const { return m_rings->bulletRing()->isPresented(); }

void RogueEditorWindowView::handleShowBulletRing()
{
    if (!isKeyFloatingWindow() || !m_editor || !m_editor->textView()) {
        m_rings->bulletRing()->setPresented(false);
        return;
    }
    m_rings->toggleBulletRing(m_editor->textView());
}

void RogueEditorWindowView::projectChanged()
{
    const std::optional<QUuid> current =
        m_appState->currentProject() ? std::optional<QUuid>(m_appState->currentProject()->id) : std::nullopt;
    if (current == m_projectID)
        return;
    m_projectID = current;
    m_rings->closeRings();
    m_rings->colorRing()->reloadPalette(std::nullopt);
    // A window still waiting for its PDF says what is open now.
    const bool waitingForPdf = m_sourceIsPDF && !m_loadedImportedNote;
    // waitingForPdf was taken before findSourcePdf() can change it. The search stands first so
    // that it runs in either case: a PDF already shown is taken anew from the new project if found
    // there, and stays as it is if not.
    if (findSourcePdf() || waitingForPdf)
        refreshEditorArea();
}

// Besides answering, stores the note it finds through showPdfNote(). On false nothing has changed,
// so a PDF loaded earlier stays.
bool RogueEditorWindowView::findSourcePdf()
{
    if (!m_sourceNoteID)
        return false;
    const NoteRecord *note = m_appState->findNote(*m_sourceNoteID);
    if (!note || !note->isEmbeddedPDF())
        return false;
    showPdfNote(*note);
    return true;
}

double RogueEditorWindowView::visualZoom()
{
    // The lower limit of 0.75 matches the narrowest column set in refreshEditorArea(): 612 × 0.75
    // = 459.
    return rogueZoom(0.75);
}

double RogueEditorWindowView::fixedLayoutEditorWidth()
{
    // Held as the text's zoom is: a narrower column would cut the text off.
    return baseWidth * visualZoom();
}

double RogueEditorWindowView::shownZoom() const
{
    const std::optional<int> column = m_editorArea->fixedColumnWidth();
    // The column may be narrower than the stored zoom asks for, so the zoom is worked back from
    // it: a column of 500 gives 500 / 612, about 0.82.
    return column ? *column / baseWidth : visualZoom();
}

void RogueEditorWindowView::fitStatusBar()
{
    // A column of 612 gives a bar of 588. Without a fixed column nothing is set here; refresh()
    // lifts an earlier fixed width.
    if (const std::optional<int> column = m_editorArea->fixedColumnWidth())
        m_statusBar->setFixedWidth(std::max(0, *column - 24));
}

// Looks at m_plainBody alone, so the body must be loaded and no newer text waiting. It runs on
// loading, not on typing, so an editor in use is not replaced as its text grows.
void RogueEditorWindowView::checkOverlongBody()
{
    NoteRecord body;
    body.body = m_plainBody;
    m_overlongBody = OverlongNoteView::isOverlong(body, Settings::editsRichText());
}

QColor RogueEditorWindowView::typingColor() const
{
    return m_cursorColor;
}

QColor RogueEditorWindowView::fallbackCanvasColor() const
{
    // The limit of 0.03 is the one paintEvent() uses: below it no glass is painted, so the canvas
    // turns black rather than transparent.
    return m_quillEnabled && clamped01(m_quillStrength) >= 0.03 ? QColor(Qt::transparent) : QColor(Qt::black);
}

QColor RogueEditorWindowView::editorCanvasBackground() const
{
    if (!m_quillEnabled)
        return rgba(m_backgroundRed, m_backgroundGreen, m_backgroundBlue, m_backgroundAlpha);
    return fallbackCanvasColor();
}

QColor RogueEditorWindowView::deskBackground() const
{
    if (!Settings::boolValue(Settings::pageViewEnabled))
        return editorCanvasBackground();
    // In page view the desk has its own grey, apart from the paper: translucent over the glass,
    // opaque without it.
    return m_quillEnabled ? QColor::fromRgbF(0.15f, 0.15f, 0.17f, 0.4f) : QColor::fromRgbF(0.22f, 0.22f, 0.24f, 1.0f);
}

bool RogueEditorWindowView::pagePaperUsesGlass() const
{
    return Settings::boolValue(Settings::pageViewEnabled) && m_quillEnabled
        && Settings::boolValue(Settings::pagePaperQuillEnabled);
}

QColor RogueEditorWindowView::pagePaperBackground() const
{
    const bool enabled = Settings::colorEnabled(Settings::pagePaperBackground);
    const QColor stored = Settings::clampedColor(Settings::pagePaperBackground);
    QColor paper = enabled ? QColor::fromRgbF(stored.redF(), stored.greenF(), stored.blueF(), 1) : QColor(Qt::white);
    const bool glass = m_quillEnabled && Settings::boolValue(Settings::pagePaperQuillEnabled);
    // A chosen paper colour keeps its own alpha even over glass. Otherwise a glass strength of 0.4
    // gives the white paper alpha 0.4, and without glass it is opaque.
    paper.setAlphaF(enabled ? stored.alphaF() : glass ? float(clamped01(m_quillStrength)) : 1.0f);
    return paper;
}

RichTextViewInputs RogueEditorWindowView::editorInputs()
{
    using namespace EditorPaneSettings;
    const bool pageView = boolValue(pageViewEnabled);
    // Must come before the body members are read below, as they are out of date while m_text holds
    // pieces.
    joinText();
    RichTextViewInputs inputs;
    inputs.noteID = m_rogueNoteID;
    inputs.rtfData = m_bodyRTF;
    inputs.richContentPayload = m_richBody;
    inputs.plainFallback = plainBody();
    inputs.editorTypingAttributesData = m_typingAttributesPayload;
    // The shared preferences go in first, so the colours and zoom set below have the last word.
    applyTextPreferences(inputs);
    inputs.textColor = typingColor();
    inputs.cursorColor = typingColor();
    inputs.backgroundColor = pageView ? pagePaperBackground() : editorCanvasBackground();
    inputs.visualZoom = shownZoom();
    if (UserDefaults::standard().boolValue(fixedLayoutEnabledKey, false)) {
        // The unscaled width. shownZoom() is the column divided by this same number, so width
        // times zoom gives the column.
        inputs.fixedLayoutWidth = baseWidth;
        inputs.fixedLayoutHorizontalMargin = 72;
        inputs.fixedLayoutVerticalMargin = 72;
    }
    inputs.appState = m_appState;
    // A report of text loaded under an earlier identity is stale.
    inputs.onContentChange = [this](const QUuid &noteID, const std::shared_ptr<DeferredRichContent> &content) {
        if (noteID == m_rogueNoteID)
            contentChanged(content);
    };
    inputs.onTypingAttributesChange = [this](const QUuid &noteID, const std::optional<QByteArray> &payload) {
        if (noteID != m_rogueNoteID)
            return;
        m_typingAttributesPayload = payload;
        schedulePersist();
    };
    return inputs;
}

void RogueEditorWindowView::rebuildFormattingToolbar()
{
    // The bar serves this window's text view alone, by its identity.
    delete m_formattingToolbar;
    // Needs the identity of the text being loaded, so it is rebuilt after m_rogueNoteID changes.
    // It goes above the find strip, and refreshEditorArea() sets its visibility afterwards.
    m_formattingToolbar = new FormattingToolbar(m_appState, m_rogueNoteID, this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_formattingToolbar);
}

void RogueEditorWindowView::refresh()
{
    const bool fixedLayout = UserDefaults::standard().boolValue(fixedLayoutEnabledKey, false);
    // fitStatusBar() fixes the width through the minimum and the maximum, so both are released
    // when the fixed layout is off.
    if (!fixedLayout) {
        m_statusBar->setMinimumWidth(0);
        m_statusBar->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Centred, the bar keeps its own width; an empty alignment lets the layout stretch it across
    // the window.
    static_cast<QVBoxLayout *>(layout())->setAlignment(m_statusBar, fixedLayout ? Qt::AlignHCenter : Qt::Alignment());
    m_statusBar->setWordCount(m_wordCount);
    // Sets the arrangement, from which fitStatusBar() then reads the column.
    refreshEditorArea();
    fitStatusBar();
    update();
}

void RogueEditorWindowView::showPdfNote(const NoteRecord &note)
{
    // Keeps a copy, independent of the project's note. Nothing is redrawn here; the callers follow
    // with a refresh where one is needed.
    m_loadedImportedNote = note;
    m_sourceIsPDF = true;
    // Its files stay where they are found now: a switch to a project
    // without the note keeps showing it.
    m_pdfProjectRootURL = m_appState ? m_appState->currentProjectRootURL() : std::nullopt;
}

// Shows, in order of preference, the loaded PDF, the notice of a missing one, the overlong view or
// the editor. A branch builds its view when its pointer is null; setContent() then retires the old
// view, so the other three pointers are cleared with it. That keeps one of the four set, and a
// later refresh updates that view instead of building it anew.
void RogueEditorWindowView::refreshEditorArea()
{
    const bool pdf = m_loadedImportedNote && m_loadedImportedNote->isEmbeddedPDF();
    const bool pageView = Settings::boolValue(Settings::pageViewEnabled);
    RogueEditorArea::Arrangement arrangement;
    arrangement.pdf = pdf;
    arrangement.pageView = pageView && !pdf;
    arrangement.pageGlass = pagePaperUsesGlass();
    arrangement.glassStrength = m_quillStrength;
    if (UserDefaults::standard().boolValue(fixedLayoutEnabledKey, false) && !pdf) {
        arrangement.fixedWidth = int(std::lround(fixedLayoutEditorWidth()));
        // Never below the column of the smallest zoom, which the text cannot go under.
        arrangement.narrowestFixedWidth = int(std::lround(baseWidth * 0.75));
    }
    // The text's zoom follows the column it is laid out in.
    m_editorArea->setArrangement(arrangement);
    // While the window waits for its PDF there is no text to format.
    if (m_formattingToolbar)
        m_formattingToolbar->setVisible(Settings::boolValue(Settings::showFormattingToolbar) && (pdf || !m_sourceIsPDF));

    if (pdf) {
        // The note itself, in the viewer the pane uses: pages, zoom,
        // selection and annotations, saved to the same file and sidecar.
        if (!m_pdfView) {
            m_pdfView = PdfNoteView::createEditor(m_appState);
            m_editorArea->setContent(m_pdfView);
            m_editor = nullptr;
            m_overlongView = nullptr;
            m_pdfWaitingView = nullptr;
        }
        m_pdfView->configure(*m_loadedImportedNote, m_pdfProjectRootURL);
        m_statusBar->hide();
    } else if (m_sourceIsPDF) {
        // The text saved with a PDF note is no document of its own: a
        // keystroke in it would part the window from its PDF for good.
        if (!m_pdfWaitingView) {
            m_pdfWaitingView = new QLabel;
            m_pdfWaitingView->setObjectName(QStringLiteral("RogueEditorPdfWaiting"));
            m_pdfWaitingView->setAlignment(Qt::AlignCenter);
            m_pdfWaitingView->setWordWrap(true);
            m_pdfWaitingView->setMargin(24);
            m_editorArea->setContent(m_pdfWaitingView);
            m_editor = nullptr;
            m_pdfView = nullptr;
            m_overlongView = nullptr;
        }
        m_pdfWaitingView->setText(m_appState && m_appState->currentProject()
                                      ? tr("The PDF note shown in this window is not in this project. It appears "
                                           "here when the project that holds it is opened.")
                                      : tr("The PDF note shown in this window appears here when the project that "
                                           "holds it is opened."));
        m_pdfWaitingView->setAccessibleName(m_pdfWaitingView->text());
        m_statusBar->hide();
    } else if (m_overlongBody) {
        if (!m_overlongView) {
            m_overlongView = new OverlongNoteView;
            m_editorArea->setContent(m_overlongView);
            m_editor = nullptr;
            m_pdfView = nullptr;
            m_pdfWaitingView = nullptr;
        }
        NoteRecord shown;
        shown.body = m_plainBody;
        m_overlongView->setNote(shown, Settings::editsRichText());
        m_statusBar->hide();
    } else if (m_editor) {
        // editorInputs() reads the zoom from the column that setArrangement() has just laid out,
        // so it must come after that call.
        m_editor->update(editorInputs());
        m_statusBar->show();
    } else {
        m_editor = new RichTextViewRepresentable(editorInputs());
        m_editorArea->setContent(m_editor);
        m_pdfView = nullptr;
        m_overlongView = nullptr;
        m_pdfWaitingView = nullptr;
        m_statusBar->show();
    }
}

void RogueEditorWindowView::finishShowingRecord()
{
    // Both the timer and the destructor end up here; the exchange lets the first one through and
    // makes later calls do nothing.
    if (!std::exchange(m_showingRecord, false))
        return;
    m_appState->finishShowingRogueEditorRecord(m_windowID);
}

void RogueEditorWindowView::paintEvent(QPaintEvent *)
{
    // The text is drawn right after this view, in the same pass; the record
    // counts as shown once that pass is over.
    if (m_showingRecord)
        QTimer::singleShot(0, this, &RogueEditorWindowView::finishShowingRecord);
    QPainter painter(this);
    // The glass stands in for the desktop showing through the window.
    if (m_quillEnabled && clamped01(m_quillStrength) >= 0.03) {
        painter.fillRect(rect(), palette().color(QPalette::Window).darker(140));
        QPainterPath shape;
        shape.addRect(QRectF(rect()));
        GlassPainter::paint(painter, shape, palette(), clamped01(m_quillStrength));
    }
    // Laid over the glass, so its alpha decides how much of it shows: the page view's desk at 0.4
    // lets 60 % through.
    painter.fillRect(rect(), deskBackground());
}

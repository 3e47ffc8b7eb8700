/*
 * Builds one side pane and keeps its history, its visible content, the workspace's note id and the
 * stored preferences in step. Notes picked in a chooser, dropped as a PDF or named by a
 * notification go through performOpen, which pushes an entry onto the navigation controller. The
 * controller's currentIndexChanged then writes the note id back and has showCurrentEntry swap the
 * base content and the read-only view. Visibility, lock and appearance follow the UserDefaults
 * valueChanged signal. A delayed open carries the m_generation it was scheduled under and is
 * dropped if a restore, close or project change has bumped it since.
 */
#include "SidePaneHost.h"

#include "PaneBottomRail.h"
#include "Views/Window/PaneFileLauncher/PaneFileChooserView.h"
#include "PaneGlowControlButton.h"
#include "Views/Window/PaneFileLauncher/PaneHistoryControls.h"
#include "Views/Window/PaneFileLauncher/PaneLauncherBubble.h"
#include "PaneLockBubble.h"
#include "Views/Window/PaneFileLauncher/PanePDFChooserView.h"
#include "Views/Window/PaneFileLauncher/PanePDFDropOverlay.h"
#include "Views/Window/PaneFileLauncher/PanePDFDropTarget.h"
#include "Views/Window/PaneFileLauncher/PaneReadOnlyNoteView.h"
#include "PaneTopRail.h"
#include "SlidingPaneTrack.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/KeyboardReturn.h"
#include "Views/Binder/BinderFocusController.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppState.h"
#include "State/Panes/PaneNavigationController.h"
#include "State/Panes/SplitPaneLayoutModel.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Views/Window/WindowColorScheme.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

const QString quillEnabledKey = QStringLiteral("settings.appearance.quill.enabled");
constexpr int baseLiftPoints = 22;
constexpr int chooserSideInset = 10;
constexpr int chooserBottomInset = 54;

// Over a mostly opaque colour of the user's (a theme's pane colour), texts
// and controls take the light or dark look that reads on it; over glass or
// the material they keep the application's.
WindowColorScheme::Scheme surfaceScheme(const SlidingPaneTrack::Surface &surface)
{
    // The stored colour shows only when the surface comes out solid, so the same four inputs that
    // decide how the track is painted decide it here too.
    const bool solid = QuillPaneSurface::look(surface.quillEnabled, surface.paneQuillAllowed,
                                              QuillPaneSurface::reducesTransparency(), surface.paneOpacity)
                       == QuillPaneSurface::Look::solid;
    const std::optional<QColor> &fill = surface.solidFallbackColor;
    // The test for a missing fill comes before the first dereference. A fill with alpha 0.4 keeps
    // the application's scheme whatever its lightness, since what lies behind shows through.
    if (!solid || !fill || fill->alphaF() < 0.5)
        return WindowColorScheme::applicationScheme();
    // An opaque fill of lightness 0.3 gives the dark scheme, one of 0.5 or more the light one.
    return fill->lightnessF() < 0.5 ? WindowColorScheme::Scheme::dark : WindowColorScheme::Scheme::light;
}

// Clicks on it close the chooser; it is all but transparent.
class ChooserBackdrop final : public QWidget {
public:
    explicit ChooserBackdrop(std::function<void()> onTap, QWidget *parent)
        : QWidget(parent), m_onTap(std::move(onTap))
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepted, so that the press does not travel on to the widgets the overlay covers.
        event->accept();
        // Comes last: the callback hides the overlay this widget sits in and queues its deletion.
        // As that is a deleteLater, the widget still exists when the handler returns.
        m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// What a chooser lies on: while it is open, Tab goes round its controls
// alone, and as it goes the keyboard goes back to where it was before.
class ChooserOverlay final : public QWidget {
public:
    explicit ChooserOverlay(QWidget *parent) : QWidget(parent) { KeyboardReturn::keepFor(this); }

protected:
    bool focusNextPrevChild(bool next) override
    {
        // The card is a direct child of the overlay, so the search goes no deeper. With no card
        // there, Tab follows Qt's usual chain.
        auto *chooser = findChild<PaneChooserCard *>(QString(), Qt::FindDirectChildrenOnly);
        return chooser ? FocusChain::moveWithin(chooser, next) : QWidget::focusNextPrevChild(next);
    }
};

} // namespace

// Builds from the inside out (pane column, track, bottom rail, crease), then connects the signals,
// and only then applies the stored visibility, look and lock. The workspace's note is not read
// here but at the first showEvent.
SidePaneHost::SidePaneHost(const Config &config, AppState *appState, SplitPaneLayoutModel *paneLayout,
                           QWidget *baseContent, QWidget *parent)
    : QWidget(parent), m_config(config), m_appState(appState), m_paneLayout(paneLayout),
      m_navigation(new PaneNavigationController(this)), m_baseContent(baseContent)
{
    setAttribute(Qt::WA_TranslucentBackground);

    // The pane column: the top rail over the stage that shows the base
    // content or the launched note.
    auto *paneColumn = new QWidget;
    auto *paneLayoutColumn = new QVBoxLayout(paneColumn);
    paneLayoutColumn->setContentsMargins(0, 0, 0, 0);
    paneLayoutColumn->setSpacing(0);
    m_historyControls = new PaneHistoryControls(m_navigation);
    m_topRail = new PaneTopRail(m_historyControls, paneColumn);
    // Both side panes carry these buttons: each says which pane it acts on.
    const QString paneName = config.kind == PaneHostKind::inspector ? tr("Inspector pane") : tr("Binder pane");
    m_historyControls->backButton()->setAccessibleName(tr("Back in %1").arg(paneName));
    m_historyControls->forwardButton()->setAccessibleName(tr("Forward in %1").arg(paneName));
    m_topRail->closeButton()->setAccessibleName(tr("Close file in %1").arg(paneName));
    m_topRail->setTopCornerRadius(SlidingPaneTrack::cornerRadius);
    paneLayoutColumn->addWidget(m_topRail);
    m_stage = new QWidget(paneColumn);
    m_stage->installEventFilter(this);
    // Changing the parent leaves a widget hidden. The showCurrentEntry call at the end of the
    // constructor shows it again. It is in no layout, so placeStage has to size it.
    baseContent->setParent(m_stage);
    paneLayoutColumn->addWidget(m_stage, 1);

    m_trackColumn = new QWidget(this);
    m_trackColumn->installEventFilter(this);
    auto *trackColumnLayout = new QVBoxLayout(m_trackColumn);
    trackColumnLayout->setContentsMargins(0, 0, 0, 0);
    trackColumnLayout->setSpacing(0);
    // The track makes paneColumn its child, which gives the column, created without a parent, its
    // owner.
    m_track = new SlidingPaneTrack(paneColumn, config.hiddenXOffsetSign, config.appliesOffscreenOffsetWhenHidden,
                                   m_trackColumn);
    m_track->installEventFilter(this);
    trackColumnLayout->addWidget(m_track, 1);

    auto *bubbles = new QWidget;
    auto *bubbleRow = new QHBoxLayout(bubbles);
    // The bubbles' shadow margins already part them by more than 8 points.
    bubbleRow->setContentsMargins(0, 0, 0, 0);
    bubbleRow->setSpacing(0);
    m_fileBubble = new PaneLauncherBubble(config.openFileTitle, QStringLiteral("square.and.arrow.down"), bubbles);
    m_pdfBubble = new PaneLauncherBubble(config.importPDFTitle, QStringLiteral("doc.richtext"), bubbles);
    m_lockBubble = new PaneLockBubble(config.lockTitle, false, bubbles);
    bubbleRow->addWidget(m_fileBubble);
    bubbleRow->addWidget(m_pdfBubble);
    bubbleRow->addStretch(1);
    bubbleRow->addWidget(m_lockBubble);
    m_bottomRail = new PaneBottomRail(bubbles, m_trackColumn);
    trackColumnLayout->addWidget(m_bottomRail);

    m_crease = new InterPaneCreaseStrip(this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The crease lies on the side facing the rest of the window. Only the track column has a
    // stretch factor, so it takes up changes of width.
    if (config.trackBeforeCrease) {
        row->addWidget(m_trackColumn, 1);
        row->addWidget(m_crease);
    } else {
        row->addWidget(m_crease);
        row->addWidget(m_trackColumn, 1);
    }

    // A child of the track but in no layout: eventFilter gives it the track's size.
    m_dropOverlay = new PanePDFDropOverlay(config.dropLabel, m_track);
    m_dropTarget = new PanePDFDropTarget(m_track, [this](const QString &path) { importDroppedPDF(path); });
    connect(m_dropTarget, &PanePDFDropTarget::targetedChanged, m_dropOverlay, &PanePDFDropOverlay::setTargeted);

    // One animation serves every opening. This connection moves the base content, while
    // setOpeningFromBase adds another for its opacity.
    m_baseFade = new QVariantAnimation(this);
    m_baseFade->setDuration(baseFadeMs);
    m_baseFade->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_baseFade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_baseLift = value.toDouble();
        placeStage();
    });

    connect(m_topRail, &PaneTopRail::closeRequested, this, &SidePaneHost::closeCurrentFile);
    connect(m_fileBubble, &QAbstractButton::clicked, this, &SidePaneHost::openChooserFromRail);
    connect(m_pdfBubble, &QAbstractButton::clicked, this, &SidePaneHost::openPDFChooserFromRail);
    connect(m_lockBubble, &QAbstractButton::clicked, this, &SidePaneHost::toggleLock);
    // Every move in the history arrives here, so code that pushes or resets has no need to save
    // the note id or refresh the stage itself.
    connect(m_navigation, &PaneNavigationController::currentIndexChanged, this, [this] {
        syncPaneStateToWorkspace();
        showCurrentEntry();
    });

    // A write from anywhere reaches the pane through this handler. performOpen relies on it: it
    // only sets the visibility key and leaves it to this to slide the track in.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == m_config.visibilityKey)
            setPaneVisible();
        else if (key == m_config.lockKey)
            refreshLock();
        else if (key.startsWith(QLatin1String("settings.appearance.")))
            refreshAppearance();
    });
    if (appState) {
        // Remembers the project present at construction, so that a later signal naming the same
        // one is not taken for a change.
        m_lastProjectID = appState->currentProject() ? std::optional<QUuid>(appState->currentProject()->id) : std::nullopt;
        connect(appState, &AppState::currentProjectChanged, this, [this] {
            const std::optional<QUuid> id =
                m_appState->currentProject() ? std::optional<QUuid>(m_appState->currentProject()->id) : std::nullopt;
            // The signal may come again for an unchanged project. Restoring then would throw away
            // the history of the notes open in the pane.
            if (id == m_lastProjectID)
                return;
            m_lastProjectID = id;
            // Nothing scheduled for the old project may land in the new one.
            ++m_generation;
            // The store fills the notes and pane ids after it names the
            // project; restore once it is done.
            QTimer::singleShot(0, this, &SidePaneHost::restorePaneStateFromWorkspace);
        });
    }
    NotificationCenter::defaultCenter().addObserver(config.openNoteCommand, this, [this](const Notification &post) {
        // Only a real QUuid is accepted; a missing value or an id sent as a string is ignored. So
        // is an id that is not among the current project's notes.
        const QVariant value = post.userInfo.value(QStringLiteral("paneNoteID"));
        if (!m_appState || value.metaType() != QMetaType::fromType<QUuid>())
            return;
        const QUuid id = value.toUuid();
        const QList<NoteRecord> &notes = m_appState->notes();
        const auto found = std::find_if(notes.cbegin(), notes.cend(), [&id](const NoteRecord &note) { return note.id == id; });
        if (found == notes.cend())
            return;
        performOpen(PaneNavigationEntry::file(*found, QStringLiteral("Binder Context Menu")));
    });

    // The stored state is applied without animation, so the pane does not slide as the window
    // first appears.
    m_track->setPaneVisible(isPaneVisible(), false);
    refreshAppearance();
    refreshLock();
    showCurrentEntry();
}

SidePaneHost::~SidePaneHost() = default;

// A pane 500 points tall gives 280. One of 300 would give 168 and is raised to 220, one of 800
// would give 448 and is cut to 360.
double SidePaneHost::chooserHeight(double paneHeight)
{
    return std::min(std::max(paneHeight * 0.56, 220.0), 360.0);
}

bool SidePaneHost::isShowingFile() const
{
    return m_navigation->currentEntry().isFile();
}

bool SidePaneHost::isPaneVisible() const
{
    // Anything but a Boolean counts as visible.
    return SettingsKeyRegistry::boolValue(m_config.visibilityKey);
}

std::optional<QColor> SidePaneHost::fallbackColor() const
{
    const UserDefaults &defaults = UserDefaults::standard();
    // For the pane "binder" the red component's key is settings.appearance.binder.background.red.
    const QString background = QStringLiteral("settings.appearance.%1.background.").arg(m_config.pane);
    if (!defaults.boolValue(background + QStringLiteral("enabled"), true))
        return std::nullopt;
    const QColor window = palette().color(QPalette::Window);
    // A component that is not stored falls back to the host's own window colour, and alpha to
    // fully opaque, so a partly stored background still gives a complete colour.
    const auto component = [&](const char *name, double fallback) {
        return float(defaults.boundedDouble(background + QLatin1String(name), fallback, 0, 1));
    };
    return QColor::fromRgbF(component("red", window.redF()), component("green", window.greenF()),
                            component("blue", window.blueF()), component("alpha", 1.0));
}

// Each kind of pane has its own id in the workspace, so binder and inspector can show different
// notes. Without an app state there is none.
std::optional<QUuid> SidePaneHost::paneNoteID() const
{
    if (!m_appState)
        return std::nullopt;
    return m_config.kind == PaneHostKind::inspector ? m_appState->inspectorPaneNoteID() : m_appState->binderPaneNoteID();
}

void SidePaneHost::setPaneNoteID(const std::optional<QUuid> &id)
{
    if (!m_appState)
        return;
    if (m_config.kind == PaneHostKind::inspector)
        m_appState->setInspectorPaneNoteID(id);
    else
        m_appState->setBinderPaneNoteID(id);
}

// Starts from an empty history and pushes at most one entry, the workspace's note; earlier steps
// of the history are not brought back. The generation is bumped first, so an open still waiting on
// its timer cannot land on top of the restored note.
void SidePaneHost::restorePaneStateFromWorkspace()
{
    ++m_generation;
    closeChoosers();
    setOpeningFromBase(false);
    m_navigation->reset();
    const std::optional<QUuid> id = paneNoteID();
    if (!id)
        return;
    // The id may outlive its note. When the note cannot be read the id is cleared, so the next
    // restore does not look for it again.
    const std::optional<NoteRecord> note = m_appState ? m_appState->noteWithContent(*id) : std::nullopt;
    if (note)
        m_navigation->push(PaneNavigationEntry::file(*note, QStringLiteral("Restored Session")));
    else
        setPaneNoteID(std::nullopt);
}

// Returning to the base content clears the stored id, so a later restore leaves the pane on its
// own content.
void SidePaneHost::syncPaneStateToWorkspace()
{
    const PaneNavigationEntry &entry = m_navigation->currentEntry();
    setPaneNoteID(entry.isFile() ? std::optional<QUuid>(entry.note().id) : std::nullopt);
}

// Entries for the base content, notes already loaded and hosts without an app state pass through
// unchanged. If the read yields nothing the entry is used as it came, and the source label is kept
// either way.
PaneNavigationEntry SidePaneHost::withContent(const PaneNavigationEntry &entry) const
{
    if (!entry.isFile() || entry.note().contentLoaded || !m_appState)
        return entry;
    const std::optional<NoteRecord> note = m_appState->noteWithContent(entry.note().id);
    return note ? PaneNavigationEntry::file(*note, entry.sourceLabel()) : entry;
}

// Opens at once when a file is already showing. From the base content it waits 160 ms, just longer
// than the 150 ms fade, so the note arrives once the content has lifted away.
void SidePaneHost::performOpen(const PaneNavigationEntry &requested)
{
    const PaneNavigationEntry entry = withContent(requested);
    closeChoosers();
    // Opening a note into a hidden pane brings the pane back, and the change is stored like one
    // made by the user.
    if (!isPaneVisible())
        UserDefaults::standard().setBool(m_config.visibilityKey, true);
    if (m_navigation->currentEntry().isFile()) {
        m_navigation->push(entry);
        return;
    }
    // The base content lifts away first; the note follows a moment later.
    setOpeningFromBase(true);
    // The timer's lambda holds copies of the entry and the generation, as the caller's reference
    // may be gone when it runs. Opening does not bump the generation itself, so two opens within
    // the delay are both pushed, in order.
    const quint64 generation = m_generation;
    QTimer::singleShot(openFromBaseDelayMs, this, [this, entry, generation] {
        if (generation != m_generation)
            return;
        // Pushed before the lift is undone: the push makes showCurrentEntry hide the base content,
        // which would otherwise flash back into place under the note.
        m_navigation->push(entry);
        setOpeningFromBase(false);
    });
}

// The history is reset before the view is deleted, so that an index change lets showCurrentEntry
// move the keyboard out of the view while it still exists. The pointer must be cleared with it:
// showCurrentEntry builds a new view when it finds none.
void SidePaneHost::closeCurrentFile()
{
    ++m_generation;
    closeChoosers();
    setOpeningFromBase(false);
    m_navigation->reset();
    // A closed pane keeps no private copies of what it showed.
    delete m_readOnlyView;
    m_readOnlyView = nullptr;
}

void SidePaneHost::openChooserFromRail()
{
    openChooser(false);
}

void SidePaneHost::openPDFChooserFromRail()
{
    openChooser(true);
}

// Opens one of the two choosers. Asking for the one already open does nothing; asking for the
// other replaces it.
void SidePaneHost::openChooser(bool pdf)
{
    if (m_chooser && m_showPDFChooser == pdf)
        return;
    // Leaves the two flags alone, so they are set after it for the new chooser.
    dismissChooser();
    m_showChooser = !pdf;
    m_showPDFChooser = pdf;
    // Parented to the whole column, not the track, so it covers the bottom rail as well. The
    // backdrop is made before the card and therefore lies beneath it.
    m_chooserOverlay = new ChooserOverlay(m_trackColumn);
    auto *backdrop = new ChooserBackdrop([this] { closeChoosers(); }, m_chooserOverlay);
    backdrop->setObjectName(QStringLiteral("ChooserBackdrop"));
    const auto open = [this](const PaneNavigationEntry &entry) { performOpen(entry); };
    if (pdf)
        m_chooser = new PanePDFChooserView(m_appState, m_config.kind, open, m_chooserOverlay);
    else
        m_chooser = new PaneFileChooserView(m_appState, m_config.kind, open, m_chooserOverlay);
    connect(m_chooser, &PaneChooserCard::closeRequested, this, &SidePaneHost::closeChoosers);
    // The overlay is in no layout. It gets its size here, and from placeChooser whenever the
    // column is resized.
    m_chooserOverlay->setGeometry(m_trackColumn->rect());
    backdrop->setGeometry(m_chooserOverlay->rect());
    placeChooser();
    m_chooserOverlay->show();
    m_chooserOverlay->raise();
    FocusChain::moveWithin(m_chooser, true);
    // It rises from the bottom edge.
    const QRect target = m_chooser->geometry();
    // placeChooser has already set the final geometry, which serves as the end point. In a column
    // 500 points tall the card moves from y 500, just out of sight, to 166. The animation belongs
    // to the card and goes with it if the chooser closes midway.
    auto *rise = new QPropertyAnimation(m_chooser, "pos", m_chooser);
    rise->setDuration(chooserTransitionMs);
    rise->setEasingCurve(QEasingCurve::InOutQuad);
    rise->setStartValue(QPoint(target.x(), m_chooserOverlay->height()));
    rise->setEndValue(target.topLeft());
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}

// Clears both flags as well as the widgets. openChooser uses dismissChooser alone, as it sets the
// flags itself.
void SidePaneHost::closeChoosers()
{
    m_showChooser = false;
    m_showPDFChooser = false;
    dismissChooser();
}

void SidePaneHost::dismissChooser()
{
    if (!m_chooserOverlay)
        return;
    // Deleted later: the chooser may be the one asking to close.
    m_chooserOverlay->hide();
    m_chooserOverlay->deleteLater();
    // Cleared at once, though the widgets live until the event loop deletes them. A new chooser
    // can then be opened straight away, and a resize in between finds nothing to place.
    m_chooserOverlay = nullptr;
    m_chooser = nullptr;
}

void SidePaneHost::placeChooser()
{
    if (!m_chooserOverlay || !m_chooser)
        return;
    m_chooserOverlay->setGeometry(m_trackColumn->rect());
    for (QWidget *child : m_chooserOverlay->findChildren<QWidget *>(QStringLiteral("ChooserBackdrop"), Qt::FindDirectChildrenOnly))
        child->setGeometry(m_chooserOverlay->rect());
    // At a height of 500 the card is 280 tall and its top lies at 500 - 54 - 280 = 166. A column
    // 300 wide leaves it 280, and the width never goes below 0.
    const int chooserHeightPoints = int(chooserHeight(height()));
    m_chooser->setGeometry(chooserSideInset, m_chooserOverlay->height() - chooserBottomInset - chooserHeightPoints,
                           std::max(0, m_chooserOverlay->width() - 2 * chooserSideInset), chooserHeightPoints);
}

void SidePaneHost::importDroppedPDF(const QString &pdfPath)
{
    if (!m_appState) {
        UserInteraction::current().beep();
        return;
    }
    // The note arrives in the callback, so the pane may have changed meanwhile. performOpen looks
    // at the state afresh, and shows the pane if it has been hidden. A failed import beeps and
    // leaves the pane as it is.
    m_appState->startPDFImport(pdfPath, std::nullopt, this, [this](const Result<NoteRecord> &note) {
        if (!note) {
            UserInteraction::current().beep();
            return;
        }
        performOpen(PaneNavigationEntry::file(note.value(), QStringLiteral("Dropped PDF")));
    });
}

void SidePaneHost::toggleLock()
{
    // The new state is the opposite of the stored preference, not of what the bubble shows. The
    // layout model may be absent; the preference is still written.
    const bool locked = !SettingsKeyRegistry::boolValue(m_config.lockKey);
    UserDefaults::standard().setBool(m_config.lockKey, locked);
    if (m_paneLayout) {
        if (m_config.kind == PaneHostKind::inspector)
            m_paneLayout->setInspectorLocked(locked);
        else
            m_paneLayout->setBinderLocked(locked);
    }
    refreshLock();
}

void SidePaneHost::setPaneVisible()
{
    m_track->setPaneVisible(isPaneVisible());
}

void SidePaneHost::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The crease is made last: before it, the pane is still being built.
    if (event->type() == QEvent::PaletteChange && m_crease)
        refreshAppearance();
}

// Reads every appearance preference again rather than only the changed one, so it can serve any
// key and palette changes alike.
void SidePaneHost::refreshAppearance()
{
    const UserDefaults &defaults = UserDefaults::standard();
    const bool quillEnabled = defaults.boolValue(quillEnabledKey, true);
    SlidingPaneTrack::Surface surface;
    surface.quillEnabled = quillEnabled;
    surface.paneQuillAllowed = defaults.boolValue(QStringLiteral("settings.appearance.quill.") + m_config.pane, true);
    surface.paneOpacity = defaults.doubleValue(QStringLiteral("settings.appearance.quill.opacity.") + m_config.pane, 0.92);
    surface.solidFallbackColor = fallbackColor();
    surface.roundsBottomCorners = false;
    m_track->setSurface(surface);
    const WindowColorScheme::Scheme scheme = surfaceScheme(surface);
    // An empty palette removes the column's own, so it inherits the application's again. The
    // palette goes on the column and not on the host: the host's stays the source for
    // fallbackColor, and its changeEvent is not set off again from here.
    m_trackColumn->setPalette(scheme == WindowColorScheme::applicationScheme() ? QPalette()
                                                                               : WindowColorScheme::palette(scheme));
    m_topRail->setLook(PaneRailLook::fromDefaults(m_config.topRailPrefix, quillEnabled));
    m_bottomRail->setLook(PaneRailLook::fromDefaults(m_config.railPrefix, quillEnabled));
    // Hidden, the strip takes no room in the row and the track column fills its width.
    m_crease->setVisible(quillEnabled);
}

void SidePaneHost::refreshLock()
{
    const bool locked = SettingsKeyRegistry::boolValue(m_config.lockKey);
    m_lockBubble->setLocked(locked, locked ? m_config.unlockTitle : m_config.lockTitle);
}

// Turning it on fades and lifts the base content; turning it off stops the fade and puts the
// content back in one step. A call that changes nothing returns early, so a fade under way does
// not start over.
void SidePaneHost::setOpeningFromBase(bool opening)
{
    if (m_openingFromBase == opening)
        return;
    m_openingFromBase = opening;
    m_baseFade->stop();
    if (opening) {
        auto *fade = new QGraphicsOpacityEffect(m_baseContent);
        m_baseContent->setGraphicsEffect(fade);
        // The effect is the connection's context object, so the connection ends when the effect is
        // deleted and a later fade cannot reach it.
        connect(m_baseFade, &QVariantAnimation::valueChanged, fade,
                [fade](const QVariant &value) { fade->setOpacity(1 - value.toDouble()); });
        m_baseFade->setStartValue(m_baseLift);
        m_baseFade->setEndValue(1.0);
        m_baseFade->start();
        return;
    }
    m_baseLift = 0;
    // Removing the effect also deletes it.
    m_baseContent->setGraphicsEffect(nullptr);
    placeStage();
}

// Makes the stage match the current history entry. In both directions the new part is shown first,
// the keyboard is moved second and the old part is hidden last.
void SidePaneHost::showCurrentEntry()
{
    const PaneNavigationEntry &entry = m_navigation->currentEntry();
    // The keyboard in a part about to go moves before it goes: hidden with the
    // keyboard, a part lets Qt hand it to the window's next control (the
    // toolbar's first button), or to no control at all.
    QWidget *focus = window()->focusWidget();
    const auto holds = [focus](const QWidget *part) { return focus && part && (part == focus || part->isAncestorOf(focus)); };
    // Shown before the keyboard is handed back, because giveKeyboardToBase accepts only a visible
    // widget. The close button and the note view go after that, as either may have held the
    // keyboard.
    if (entry.isBase()) {
        const bool giveBack = holds(m_readOnlyView) || holds(m_topRail);
        m_baseContent->show();
        placeStage();
        if (giveBack)
            giveKeyboardToBase();
        m_topRail->setShowsClose(false);
        if (m_readOnlyView)
            m_readOnlyView->hide();
        return;
    }
    // isHidden tells whether the content itself was hidden, not whether it can be seen, so it also
    // answers correctly while the whole pane is off screen. Going from one file to another leaves
    // m_keyboardBeforeFile as it was.
    const bool fromBase = !m_baseContent->isHidden();
    if (fromBase)
        m_keyboardBeforeFile = focus;
    // One view is kept and given each new note, until closeCurrentFile deletes it.
    if (!m_readOnlyView)
        m_readOnlyView = new PaneReadOnlyNoteView(m_appState, m_stage);
    m_readOnlyView->setNote(entry.note(), entry.sourceLabel());
    m_topRail->setShowsClose(true);
    m_readOnlyView->show();
    m_readOnlyView->raise();
    // The note takes the keyboard only from the base content. Focus elsewhere in the window, in an
    // editor for instance, stays where it is.
    if (fromBase && holds(m_baseContent))
        m_readOnlyView->setFocus(Qt::OtherFocusReason);
    m_baseContent->hide();
    placeStage();
    // The note rises in from the bottom edge.
    auto *rise = new QPropertyAnimation(m_readOnlyView, "pos", m_readOnlyView);
    rise->setDuration(transitionMs);
    rise->setEasingCurve(QEasingCurve::InOutQuad);
    // In a stage 600 points tall the note rises 40 points; in one only 30 tall it starts at 30.
    rise->setStartValue(QPoint(0, std::min(m_stage->height(), 40)));
    rise->setEndValue(QPoint(0, 0));
    rise->start(QAbstractAnimation::DeleteWhenStopped);
}

void SidePaneHost::giveKeyboardToBase()
{
    // Back to where it was before the pane showed a file, else into the
    // pane's own content: the binder's rows, or its first control.
    QWidget *before = m_keyboardBeforeFile;
    // A widget of the top rail or the note view is no place to return to, since both are being
    // left.
    const bool beforeInFile = before && (m_topRail->isAncestorOf(before) || (m_readOnlyView && m_readOnlyView->isAncestorOf(before)));
    if (before && !beforeInFile && before->isVisible() && before->isEnabled()) {
        before->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus view is shared by the application, so it counts only when it lies inside this
    // pane's content. In a pane that does not contain it, the first control gets the keyboard.
    if (QWidget *binder = BinderFocusController::focusView(); binder && m_baseContent->isAncestorOf(binder) && binder->isVisible()) {
        binder->setFocus(Qt::OtherFocusReason);
        return;
    }
    FocusChain::moveWithin(m_baseContent, true);
}

// At a lift of 0.5 the base content sits 11 points higher, at 1.0 the full 22. Its size stays that
// of the stage, and the note view is not lifted.
void SidePaneHost::placeStage()
{
    const QRect area = m_stage->rect();
    m_baseContent->setGeometry(area.translated(0, -int(baseLiftPoints * m_baseLift)));
    if (m_readOnlyView)
        m_readOnlyView->setGeometry(area);
}

void SidePaneHost::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show restores. Showing the window again keeps the history as it is, and a
    // change of project has its own path to the restore.
    if (m_restoredOnShow)
        return;
    m_restoredOnShow = true;
    restorePaneStateFromWorkspace();
}

bool SidePaneHost::eventFilter(QObject *watched, QEvent *event)
{
    // These children are placed by hand, so each resize of the widget they lie on must be passed
    // on. The event is only observed and goes on to its target.
    if (event->type() == QEvent::Resize) {
        if (watched == m_stage)
            placeStage();
        else if (watched == m_trackColumn)
            placeChooser();
        else if (watched == m_track)
            m_dropOverlay->setGeometry(m_track->rect());
    }
    return QWidget::eventFilter(watched, event);
}

/*
 * Assembles the workspace of a main window from the stores it is given: split panes, the overlays
 * above them, and helpers for saved state, commands and the toolbar. The constructor builds and
 * wires these once; afterwards the widget reacts to resizing, showing, preference changes and
 * posted teleprompter commands. It places its children by hand from its own rectangle and paints
 * the scene behind them from stored appearance keys. Work that needs the top-level window, such as
 * its minimum size and toolbar, waits for the show event.
 */
#include "ContentView.h"

#include "MainWindowCommandDispatcher.h"
#include "Views/Projects/ProjectSearchResultsPanel.h"
#include "State/Workspace/AppState.h"
#include "Views/GoogleDrive/GoogleDriveCommands.h"
#include "NoteOutputActions.h"
#include "Views/Window/Layout/WorkspaceStatePersistence.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Widgets/FocusChain.h"
#include "Platform/Widgets/ScreenFit.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Utilities/Painting/SplitLayoutEngine.h"
#include "Views/Projects/ProjectsWindowConfigurator.h"
#include "Views/Binder/BinderChromeHeader.h"
#include "Views/Binder/BinderSearchControl.h"
#include "Views/Binder/BinderView.h"
#include "Views/Editor/Pane/EditorPaneView.h"
#include "Views/Editor/TextView/RichTextViewRepresentable.h"
#include "Views/Window/SidePanes/BinderPaneRoot.h"
#include "Views/Window/DeskMatConfigurator.h"
#include "Views/Window/Layout/EditorColumnRoot.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/PaintInTiles.h"
#include "Views/Window/SidePanes/InspectorPaneRoot.h"
#include "Views/Window/MainToolbar/QuillsteadToolbarConfigurator.h"
#include "Views/QuickSettings/QuickSettingsOverlay.h"
#include "Views/Window/Layout/QuillsteadRootSplitContainer.h"
#include "Views/Window/Layout/QuillsteadSplitViewController.h"
#include "Views/Window/SavedToast.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The appearance keys of the scene's layers: a strength or colour component, 0…1.
double preferenceDouble(const char *key)
{
    return SettingsKeyRegistry::boundedDoubleValue(QLatin1String(key));
}

bool preferenceBool(const char *key)
{
    return SettingsKeyRegistry::boolValue(QLatin1String(key));
}

// Matches the keys that paintEvent reads. A key newly read there must be matched here too, or a
// change to it stays unseen until something else causes a repaint.
bool repaintsScene(const QString &key)
{
    return key.startsWith(QLatin1String("settings.appearance.windowBackdrop."))
        || key == QLatin1String("settings.appearance.quill.enabled")
        || key.startsWith(QLatin1String("settings.appearance.shield."));
}

} // namespace

// The body reads m_stores throughout, because the parameter has already been moved from.
ContentView::ContentView(MainWindowStores stores, QWidget *parent) : QWidget(parent), m_stores(std::move(stores))
{
    assertMainThread();
    setObjectName(QStringLiteral("ContentView"));
    auto *binderPane = new BinderPaneRoot(m_stores.appState, m_stores.paneLayout, m_stores.projectSearch);
    auto *editorColumn = new EditorColumnRoot(m_stores.appState, m_stores.teleprompter);
    auto *controller = new QuillsteadSplitViewController(m_stores.paneLayout, binderPane, editorColumn,
                                                         new InspectorPaneRoot(m_stores.appState, m_stores.paneLayout));
    // Created before the overlay, toast and search panel, since later siblings stack above earlier
    // ones.
    m_splitContainer = new QuillsteadRootSplitContainer(controller, m_stores.paneLayout, this);

    // The overlay needs all three stores. Without one of them it is not built, which is why
    // resizeEvent tests the pointer.
    if (m_stores.appState && m_stores.paneLayout && m_stores.quickSettings)
        m_quickSettingsOverlay =
            new QuickSettingsOverlay(m_stores.appState, m_stores.paneLayout, m_stores.quickSettings, this);
    m_savedToast = new SavedToast(this);
    // An explicit hide keeps the toast out of sight when the parent is shown; otherwise Qt would
    // show it along with the other children.
    m_savedToast->hide();
    m_searchPanel = new ProjectSearchResultsPanel(m_stores.appState, m_stores.projectSearch, this);
    if (BinderChromeHeader *header = binderPane->binder()->chromeHeader())
        m_searchPanel->setSearchField(header->searchControl()->field());
    // The editor column is the connection's context, so the connection ends with it and the
    // captured pointer is not used afterwards.
    connect(m_searchPanel, &ProjectSearchResultsPanel::noteOpenedFromKeyboard, editorColumn, [editorColumn](const QUuid &note) {
        editorColumn->editorPane()->focusNote(note);
    });
    // Tab reads the binder's search, what it found, then the panes left to right.
    FocusChain::setParts(this, [this, binder = QPointer<BinderView>(binderPane->binder())] {
        // The list is built on request, so the binder is held weakly: once it is destroyed, the
        // search entry becomes null and the other two parts remain.
        QWidget *search = binder ? binder->chromeHeader()->searchControl() : nullptr;
        return QList<QWidget *>{search, m_searchPanel, m_splitContainer};
    });

    // Persistence observers first, then the commands, as the scene attaches them.
    m_persistence = new WorkspaceStatePersistence(m_stores.appState, m_stores.paneLayout, m_stores.quickSettings, this,
                                                  m_stores.teleprompter);
    m_dispatcher = new MainWindowCommandDispatcher(m_stores.appState, m_stores.openWindow, this);
    if (m_stores.network)
        new GoogleDriveCommands(m_stores.appState, m_stores.network, this);
    // The toolbar lives as long as the workspace is shown.
    if (m_stores.toolbarStore)
        m_toolbarConfigurator = new QuillsteadToolbarConfigurator(
            {m_stores.appState, m_stores.toolbarStore, m_stores.quickSettings, m_stores.teleprompter}, this);
    // Made after the dispatcher and then handed to it, so the dispatcher has no output actions
    // until the next line has run.
    m_outputActions = new NoteOutputActions(m_stores.appState, this);
    m_dispatcher->setNoteOutputActions(m_outputActions);
    connect(m_dispatcher, &MainWindowCommandDispatcher::savedToastChanged, this, [this](bool shown) {
        m_savedToast->setVisible(shown);
        if (shown) {
            // Placed at each showing because its size hint may have changed since the last one,
            // then raised above its siblings.
            placeSavedToast();
            m_savedToast->raise();
        }
    });
    observeTeleprompterCommands();
    new DeskMatConfigurator(this);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        // The page width feeds the window's minimum size, so that is recomputed at once. Scene
        // keys need only update(), which Qt merges, so a run of changes usually costs one paint.
        if (key == QLatin1String("settings.appearance.editorPageWidth"))
            applyWindowMinimumSize();
        else if (repaintsScene(key))
            update();
    });
}

ContentView::~ContentView() = default;

void ContentView::observeTeleprompterCommands()
{
    // With either store absent no observer is registered, and this view ignores both commands.
    if (!m_stores.teleprompter || !m_stores.appState)
        return;
    // The posts carry no window: the active main window acts, or this one
    // when none is active.
    const auto isTarget = [this] {
        const QWidget *active = QApplication::activeWindow();
        return !active || active == window();
    };
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // After the post has returned: what it starts may ask something first,
    // and a menu or assistive technology that posted is not held meanwhile.
    center.addObserver(AppCommandEvents::toggleTeleprompter, this, [this, isTarget](const Notification &) {
        // The target is decided while the post is being delivered, not in the queued call, by
        // which time another window may be active.
        if (!isTarget())
            return;
        // This object is the context, so the queued call is dropped if the view is destroyed
        // first. The stores are tested again because other events may run in between.
        QMetaObject::invokeMethod(this, [this] {
            if (m_stores.teleprompter && m_stores.appState)
                m_stores.teleprompter->handleToolbarLeftClick(window(), *m_stores.appState);
        }, Qt::QueuedConnection);
    });
    center.addObserver(AppCommandEvents::openTeleprompterFile, this, [this, isTarget](const Notification &post) {
        const QVariant value = post.userInfo.value(AppCommandEvents::UserInfoKey::teleprompterFileID);
        // The id may arrive as a QUuid or as text. Text that yields no id leaves the optional
        // empty, and the command is ignored.
        const auto id = value.typeId() == QMetaType::QUuid ? std::optional<QUuid>(value.toUuid())
                                                           : JsonCodec::parseUuid(value.toString());
        // Runs directly in the observer, unlike the toggle above, which is queued.
        if (id && isTarget() && m_stores.teleprompter && m_stores.appState)
            m_stores.teleprompter->openFile(*id, *m_stores.appState);
    });
}

QuillsteadSplitViewController *ContentView::splitController() const
{
    return m_splitContainer->splitController();
}

// Returns the two ends of the backdrop gradient. With the gradient on, (0.14, 0.14, 0.17) ends at
// (0.18, 0.19, 0.25); each sum stops at 1.0, so a blue of 0.95 gives 1.0 rather than 1.03. With it
// off both ends are equal, and the caller's gradient paints a flat colour.
std::pair<QColor, QColor> ContentView::backdropColors(double red, double green, double blue, bool useGradient)
{
    const QColor first = QColor::fromRgbF(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
    if (!useGradient)
        return {first, first};
    const auto lift = [](double component, double amount) { return static_cast<float>(std::min(component + amount, 1.0)); };
    return {first, QColor::fromRgbF(lift(red, 0.04), lift(green, 0.05), lift(blue, 0.08))};
}

QSize ContentView::contentMinimumSize(double editorPageWidth)
{
    // Rounded up because a truncated width could fall just short of what the layout needs: 900.2
    // becomes 901. The height does not depend on the page width.
    return {static_cast<int>(std::ceil(SplitLayoutEngine::workspaceContentMinimumWidth(editorPageWidth))), 480};
}

void ContentView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Preferences are read afresh at each paint and before the tiles, so a change needs only
    // update() and all tiles of one paint share the same values.
    const bool shield = preferenceBool("settings.appearance.shield.enabled");
    const double strength = preferenceDouble("settings.appearance.shield.strength");
    // The backdrop shows only with the glass off.
    std::optional<QLinearGradient> backdrop;
    if (!preferenceBool("settings.appearance.quill.enabled")) {
        const auto [first, second] = backdropColors(preferenceDouble("settings.appearance.windowBackdrop.red"),
                                                    preferenceDouble("settings.appearance.windowBackdrop.green"),
                                                    preferenceDouble("settings.appearance.windowBackdrop.blue"),
                                                    preferenceBool("settings.appearance.windowBackdrop.useGradient"));
        // Runs corner to corner of the whole widget, not of the exposed area, so partial repaints
        // join up with what is already on screen.
        backdrop.emplace(rect().topLeft(), rect().bottomRight());
        backdrop->setColorAt(0, first);
        backdrop->setColorAt(1, second);
    }
    // The glass is likewise given the full rectangle; a path cut to the exposed area would draw
    // its edge in the middle of the scene.
    QPainterPath whole;
    whole.addRect(QRectF(rect()));
    // Repainted under every list that changes while notes arrive: a row is a
    // span of the fill and two of the glass's edge.
    PaintInTiles::paint(painter, event->rect(), QSize(0, 32), [&] {
        // The shield: the glass at its stored strength, or nothing.
        if (shield)
            GlassPainter::paint(painter, whole, palette(), strength);
        if (backdrop)
            painter.fillRect(rect(), *backdrop);
    });
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_splitContainer->setGeometry(rect());
    if (m_quickSettingsOverlay)
        m_quickSettingsOverlay->setGeometry(rect());
    // The toast hangs from the right edge, so it has to move whenever the width changes.
    placeSavedToast();
}

void ContentView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Done on showing, since the constructor may run before this widget has been put in its
    // window. It repeats at every show, so each step here must bear being run again.
    applyWindowMinimumSize();
    ProjectsWindowConfigurator::schedule(this, RootPresentationMode::editor);
    if (m_toolbarConfigurator)
        m_toolbarConfigurator->attachToolbarIfNeeded(qobject_cast<QMainWindow *>(window()));
    // The toolbar, then the workspace as it reads, whatever was built when.
    FocusChain::keepReadingOrder(window());
    // Comes last, when the minimum size, toolbar and tab order have been dealt with.
    m_persistence->sceneShown();
}

void ContentView::applyWindowMinimumSize()
{
    QWidget *top = window();
    // Without a parent window() is the widget itself, and no minimum is set.
    if (top == this)
        return;
    ScreenFit::setMinimumSize(top, contentMinimumSize(QuillsteadSplitViewController::storedEditorPageWidth()));
}

void ContentView::placeSavedToast()
{
    const QSize size = m_savedToast->sizeHint();
    // Keeps 20 pixels free on the right and 6 at the top: in a view 1000 wide, a toast 160 wide
    // starts at x = 820.
    m_savedToast->setGeometry(width() - 20 - size.width(), 6, size.width(), size.height());
}

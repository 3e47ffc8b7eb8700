#include "BrainMapWindowView.h"

#include "BrainMapGraphView.h"
#include "BrainMapNodeInfoBar.h"
#include "BrainMapPanelTransition.h"
#include "BrainMapSettingsPanel.h"
#include "BrainMapSymbolButton.h"
#include "BrainMapTagIndexPanel.h"
#include "BrainMapToolbarPanel.h"

#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/ColorExtensions.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/TagColorPalette.h"
#include "Views/Window/QuillGlassCardView.h"
#include "Views/Window/X11WindowStacking.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace {

// The canvas draws white edges and light labels, so the window and its
// cards take a dark look whatever the application's palette.
const QColor darkSurface(0x1E, 0x20, 0x26);

QPalette brainMapPalette(QPalette palette)
{
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, darkSurface);
        palette.setColor(group, QPalette::WindowText, QColor(0xF2, 0xF3, 0xF5));
        palette.setColor(group, QPalette::Text, QColor(0xF2, 0xF3, 0xF5));
        palette.setColor(group, QPalette::Button, QColor(0x3A, 0x3D, 0x45));
        palette.setColor(group, QPalette::ButtonText, QColor(0xF2, 0xF3, 0xF5));
        palette.setColor(group, QPalette::Base, QColor(0x2A, 0x2C, 0x33));
    }
    return palette;
}

// A stored component as 0…1; absent, NaN or of another type gives the default.
double unitValue(const UserDefaults &defaults, const QString &key, double fallback)
{
    const double value = defaults.doubleValue(key, fallback);
    if (std::isnan(value))
        return fallback;
    return std::clamp(value, 0.0, 1.0);
}

constexpr int panelInset = 12;
// Every card's rim at its strong end.
constexpr double cardStrokeOpacity = 0.16;
constexpr int panelTop = 8;
constexpr int infoBarBottom = 10;
// The springs' response times: the toolbar and the info bar, then the side
// panels.
constexpr int columnTransitionMs = 300;
constexpr int sidePanelTransitionMs = 350;

} // namespace

BrainMapWindowView::BrainMapWindowView(AppState *appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_vm(new BrainMapViewModel(this))
{
    setAccessibleName(tr("Brain Map"));
    // Set before the panels are made: they derive their muted text colours
    // from the palette they start with.
    setPalette(brainMapPalette(palette()));
    setAutoFillBackground(false);
    // The window must be translucent before its native window exists: Qt
    // cannot switch it later. Without a compositor the desktop shows black.
    if (parent) {
        QWidget *window = parent->window();
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAttribute(Qt::WA_NoSystemBackground);
    }

    m_graphView = new BrainMapGraphView(m_vm, this);
    m_toolbar = new BrainMapToolbarPanel(m_vm, this);
    m_tagIndex = new BrainMapTagIndexPanel(m_vm, this);
    m_infoBar = new BrainMapNodeInfoBar(m_vm, this);
    m_settings = new BrainMapSettingsPanel(m_vm, appState, this);
    m_toolbarCard = new QuillGlassCardView(m_toolbar, 18, cardStrokeOpacity, this);
    m_tagIndexCard = new QuillGlassCardView(m_tagIndex, 16, cardStrokeOpacity, this);
    m_infoBarCard = new QuillGlassCardView(m_infoBar, 14, cardStrokeOpacity, this);
    m_settingsCard = new QuillGlassCardView(m_settings, 16, cardStrokeOpacity, this);
    auto *showToolbar =
        new BrainMapSymbolButton(QStringLiteral("chevron.down.circle.fill"), tr("Show Toolbar"), 40, 20, this);
    connect(showToolbar, &QAbstractButton::clicked, this, [this] { m_vm->setShowToolbar(true); });
    m_showToolbarCard = new QuillGlassCardView(showToolbar, 22, cardStrokeOpacity, this);

    using Edge = BrainMapPanelTransition::Edge;
    m_toolbarMove = new BrainMapPanelTransition(m_toolbarCard, Edge::top, columnTransitionMs, this);
    m_showToolbarFade = new BrainMapPanelTransition(m_showToolbarCard, Edge::none, columnTransitionMs, this);
    m_tagIndexMove = new BrainMapPanelTransition(m_tagIndexCard, Edge::leading, sidePanelTransitionMs, this);
    m_settingsMove = new BrainMapPanelTransition(m_settingsCard, Edge::trailing, sidePanelTransitionMs, this);
    m_infoBarMove = new BrainMapPanelTransition(m_infoBarCard, Edge::bottom, columnTransitionMs, this);

    m_toolbar->setOnRebuild([this] { rebuildGraph(); });

    connect(appState, &AppState::notesChanged, this, &BrainMapWindowView::notesChanged);
    connect(appState, &AppState::tagColorHexesChanged, this, &BrainMapWindowView::rebuildGraph);
    connect(m_vm, &BrainMapViewModel::panelVisibilityChanged, this, &BrainMapWindowView::refreshPanels);
    connect(m_vm, &BrainMapViewModel::selectedNodeIDChanged, this, &BrainMapWindowView::refreshPanels);
    // A rebuild can drop or restore the selected node; layout frames keep
    // the node set, so the bar's presence only needs checking on rebuilds.
    connect(m_vm, &BrainMapViewModel::edgesChanged, this, &BrainMapWindowView::refreshPanels);
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key.startsWith(QLatin1String("settings.appearance.brainMap.")))
            update();
    });
    refreshPanels();
}

BrainMapWindowView::~BrainMapWindowView()
{
    m_vm->cancelLayout();
}

QColor BrainMapWindowView::tagColor(const AppState &appState, const QString &tagName)
{
    const auto found = appState.tagColorHexes().constFind(tagName.toLower());
    if (found != appState.tagColorHexes().constEnd()) {
        if (const std::optional<QColor> color = ColorExtensions::colorFromHex(*found))
            return *color;
    }
    return TagColorPalette::autoColor(tagName);
}

std::optional<QColor> BrainMapWindowView::backgroundColor(const UserDefaults &defaults)
{
    if (!defaults.boolValue(backgroundEnabledKey, false))
        return std::nullopt;
    return QColor::fromRgbF(static_cast<float>(unitValue(defaults, backgroundRedKey, 0)),
                            static_cast<float>(unitValue(defaults, backgroundGreenKey, 0)),
                            static_cast<float>(unitValue(defaults, backgroundBlueKey, 0)),
                            static_cast<float>(unitValue(defaults, backgroundAlphaKey, 0.45)));
}

QColor BrainMapWindowView::canvasColor(const UserDefaults &defaults, const QPalette &palette)
{
    const QColor surface = palette.color(QPalette::Window);
    const std::optional<QColor> background = backgroundColor(defaults);
    return background ? ColorContrast::composited(*background, surface) : surface;
}

std::optional<double> BrainMapWindowView::glassOpacity(const UserDefaults &defaults)
{
    if (!defaults.boolValue(quillEnabledKey, true))
        return std::nullopt;
    double strength = defaults.doubleValue(quillStrengthKey, 1.0);
    if (std::isnan(strength))
        strength = 1.0;
    const double t = std::clamp((strength - 0.05) / 0.95, 0.0, 1.0);
    return 0.38 + 0.58 * t;
}

void BrainMapWindowView::rebuildGraph()
{
    const AppState *appState = m_appState;
    m_vm->rebuild(appState->notes(), [appState](const QString &tag) { return tagColor(*appState, tag); });
}

void BrainMapWindowView::notesChanged()
{
    // Edits that keep every (note, tag) pair leave the graph and its layout
    // be. The ids are formed as a rebuild forms them (Trash notes left out):
    // counting those would rebuild on every autosave while one exists.
    if (!m_vm->hasNodesFor(m_appState->notes()))
        rebuildGraph();
}

void BrainMapWindowView::refreshPanels()
{
    const bool toolbar = m_vm->showToolbar();
    m_toolbarMove->setShown(toolbar);
    m_showToolbarFade->setShown(!toolbar);
    m_tagIndexMove->setShown(m_vm->showTagIndex());
    const bool settings = m_vm->showSettings();
    // Each showing starts the panel afresh.
    if (settings && !m_settingsMove->isShown())
        m_settings->reset();
    m_settingsMove->setShown(settings);
    const bool selected = m_vm->selectedNode().has_value();
    if (selected)
        m_infoBar->refresh();
    m_infoBarMove->setShown(selected);
    layoutPanels();
}

void BrainMapWindowView::finishPanelTransitions()
{
    for (BrainMapPanelTransition *move : {m_toolbarMove, m_showToolbarFade, m_tagIndexMove, m_settingsMove, m_infoBarMove})
        move->finish();
}

void BrainMapWindowView::layoutPanels()
{
    // Card geometry includes the shadow margin; the insets are the cards'
    // visible edges.
    const QMargins shadow = QuillGlassCardView::shadowMargins();
    const int side = shadow.left();
    const int above = shadow.top();
    const int below = shadow.bottom();
    const int inset = panelInset - side;
    const int width = this->width();
    const QRect toolbar(inset, panelTop - above, std::max(0, width - 2 * inset), m_toolbarCard->sizeHint().height());
    m_toolbarMove->setRestGeometry(toolbar);
    const QRect chevron(QPoint(inset, panelTop - above), m_showToolbarCard->sizeHint());
    m_showToolbarFade->setRestGeometry(chevron);
    const QRect &top = m_vm->showToolbar() ? toolbar : chevron;
    const int rowTop = top.bottom() + 1 - below + panelTop - above;

    const int barHeight = m_infoBarCard->sizeHint().height();
    const int barTop = height() - infoBarBottom + below - barHeight;
    m_infoBarMove->setRestGeometry(QRect(inset, barTop, std::max(0, width - 2 * inset), barHeight));

    const int room = std::max(0, (m_infoBarMove->isShown() ? barTop : height()) - rowTop);
    // Asked of the panels themselves: a card's layout keeps a stale hint
    // when rows come and go.
    const int indexHeight = std::min(m_tagIndex->sizeHint().height() + above + below, room);
    const int indexWidth = m_tagIndexCard->sizeHint().width();
    m_tagIndexMove->setRestGeometry(QRect(inset, rowTop, indexWidth, indexHeight));
    const int settingsWidth = BrainMapSettingsPanel::panelWidth + 2 * side;
    const int settingsHeight = std::min(m_settings->sizeHint().height() + above + below, room);
    m_settingsMove->setRestGeometry(QRect(width - inset - settingsWidth, rowTop, settingsWidth, settingsHeight));
}

bool BrainMapWindowView::event(QEvent *event)
{
    // The cards have no layout above them: a panel that grows or shrinks (a
    // section opened, rows added) asks here.
    if (event->type() == QEvent::LayoutRequest)
        layoutPanels();
    return QWidget::event(event);
}

void BrainMapWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window is translucent: where the window manager can, the desktop behind it is blurred.
    if (window() != this)
        X11WindowStacking::requestBlurBehind(window()->windowHandle());
    rebuildGraph();
}

void BrainMapWindowView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_vm->cancelLayout();
}

void BrainMapWindowView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_windowSize = size();
    m_toolbar->setCanvasSize(QSizeF(m_windowSize));
    m_graphView->setGeometry(rect());
    layoutPanels();
}

void BrainMapWindowView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const UserDefaults &defaults = UserDefaults::standard();
    if (const std::optional<QColor> background = backgroundColor(defaults))
        painter.fillRect(rect(), *background);
    if (const std::optional<double> opacity = glassOpacity(defaults)) {
        QPainterPath shape;
        shape.addRect(QRectF(rect()).adjusted(-1, -1, 1, 1));
        GlassPainter::paint(painter, shape, palette(), *opacity);
    }
}

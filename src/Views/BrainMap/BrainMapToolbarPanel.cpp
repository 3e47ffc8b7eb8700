/*
 * Builds the toolbar once in the constructor, then only updates its labels, symbols and
 * visibility. Clicks call the view model, and its signals lead back to refreshCounts() and
 * refreshStates(), which read the current values again, so a change made elsewhere shows here too.
 * Two things come from outside the view model: the canvas size used by Fit All and the callback
 * run by Rebuild Graph.
 */
#include "BrainMapToolbarPanel.h"

#include "BrainMapPanelHeader.h"
#include "BrainMapSymbolButton.h"

#include "Platform/SystemSymbolIcons.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "State/BrainMap/BrainMapViewModel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int buttonSide = 30;
constexpr int buttonIconSize = 15;

QFrame *separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::VLine);
    line->setFixedHeight(18);
    line->setContentsMargins(2, 0, 2, 0);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 90);"));
    return line;
}

// The size is applied in pixels. Plain text format keeps the label from reading its text as
// markup.
QLabel *secondaryLabel(const QString &text, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pointSize);
    label->setFont(font);
    keepBrainMapFadedText(label, 0.6);
    return label;
}

// The title symbol, filled with the brain map's violet-to-blue gradient.
QPixmap brainSymbol(qreal dpr)
{
    QPixmap glyph = SystemSymbolIcons::icon(QStringLiteral("brain.head.profile")).pixmap(QSize(15, 15), dpr);
    // A painter cannot draw on a null pixmap, so a missing symbol is handed back as it is and the
    // title shows without one.
    if (glyph.isNull())
        return glyph;
    QPainter painter(&glyph);
    // SourceIn keeps the glyph's alpha and replaces its colour, so the fill below tints the shape
    // and leaves its surroundings transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in logical units: a glyph 30 pixels wide at a ratio of 2 is 15 wide here,
    // so the gradient runs exactly from corner to corner.
    const QSizeF size = QSizeF(glyph.size()) / glyph.devicePixelRatio();
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, QColor::fromRgbF(0.55f, 0.37f, 1.0f));
    gradient.setColorAt(1, QColor::fromRgbF(0.33f, 0.63f, 1.0f));
    painter.fillRect(QRectF(QPointF(0, 0), size), gradient);
    return glyph;
}

} // namespace

BrainMapToolbarPanel::BrainMapToolbarPanel(BrainMapViewModel *vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
{
    setAccessibleName(tr("Brain Map Toolbar"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 9, 14, 9);
    row->setSpacing(10);

    m_tagIndexButton = makeButton(QStringLiteral("sidebar.left"), tr("Tag Index"),
                                  [this] { m_vm->setShowTagIndex(!m_vm->showTagIndex()); });
    row->addWidget(m_tagIndexButton);
    row->addWidget(separator());

    // The labels made without a parent are adopted by the panel when this layout is added to the
    // row below.
    auto *title = new QHBoxLayout;
    title->setSpacing(6);
    auto *symbol = new QLabel;
    symbol->setPixmap(brainSymbol(devicePixelRatioF()));
    title->addWidget(symbol);
    auto *name = new QLabel(tr("Brain Map"));
    QFont nameFont = name->font();
    nameFont.setPixelSize(13);
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    title->addWidget(name);
    title->addWidget(secondaryLabel(QStringLiteral("\u00B7"), 13, this));
    // Both count labels start empty and get their text from refreshCounts() at the end of the
    // constructor.
    m_nodeCount = secondaryLabel(QString(), 11, this);
    m_edgeCount = secondaryLabel(QString(), 11, this);
    title->addWidget(m_nodeCount);
    title->addWidget(m_edgeCount);
    // This dot separates the counts from the clear link, so refreshStates() shows and hides the
    // two together.
    m_highlightDot = secondaryLabel(QStringLiteral("\u00B7"), 13, this);
    title->addWidget(m_highlightDot);
    m_clearHighlight = new QPushButton(tr("Clear Highlight"));
    m_clearHighlight->setFlat(true);
    m_clearHighlight->setCursor(Qt::PointingHandCursor);
    QFont linkFont = m_clearHighlight->font();
    linkFont.setPixelSize(11);
    linkFont.setWeight(QFont::Medium);
    m_clearHighlight->setFont(linkFont);
    m_clearHighlight->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; }"));
    // The accent, lightened where it would not read on the card.
    PaletteFollowing::keepTextColor(m_clearHighlight,
                                    [](const QPalette &card) { return brainMapReadable(card.color(QPalette::Highlight), card); });
    connect(m_clearHighlight, &QPushButton::clicked, this, [this] { m_vm->setHighlight(std::nullopt); });
    title->addWidget(m_clearHighlight);
    row->addLayout(title);
    // Takes up the spare width, which holds the title at the left and the controls at the right.
    row->addStretch(1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(2);
    m_settingsButton = makeButton(QStringLiteral("slider.horizontal.3"), tr("Graph Settings"),
                                  [this] { m_vm->setShowSettings(!m_vm->showSettings()); });
    controls->addWidget(m_settingsButton);
    controls->addWidget(separator());
    controls->addWidget(makeButton(QStringLiteral("plus.magnifyingglass"), tr("Zoom In"), [this] { m_vm->zoomIn(); }));
    controls->addWidget(makeButton(QStringLiteral("minus.magnifyingglass"), tr("Zoom Out"), [this] { m_vm->zoomOut(); }));
    // The size is read at the click, so the last setCanvasSize() counts; until one is made the
    // default of 1400 by 900 is used.
    controls->addWidget(makeButton(QStringLiteral("arrow.up.left.and.arrow.down.right"), tr("Fit All"),
                                   [this] { m_vm->zoomToFit(m_canvasSize); }));
    controls->addWidget(makeButton(QStringLiteral("arrow.counterclockwise"), tr("Rebuild Graph"), [this] {
        // Calling an empty std::function throws, so the check is needed for as long as no action
        // has been set.
        if (m_onRebuild)
            m_onRebuild();
    }));
    controls->addWidget(makeButton(QStringLiteral("forward.end.fill"), tr("Settle Now / Skip Animation"),
                                   [this] { m_vm->runLayout(320, 320, false); }));
    controls->addWidget(separator());
    // One button serves both directions and decides at the click which one applies. The symbol and
    // tip given here are only a start, as refreshStates() sets both to match the simulation.
    m_playButton = makeButton(QStringLiteral("play.fill"), tr("Resume Simulation"), [this] {
        if (m_vm->isSimulating())
            m_vm->cancelLayout();
        else
            m_vm->runLayout(560, 8, true);
    });
    controls->addWidget(m_playButton);
    controls->addWidget(separator());
    controls->addWidget(makeButton(QStringLiteral("chevron.up.circle"), tr("Hide Toolbar"),
                                   [this] { m_vm->setShowToolbar(false); }));
    row->addLayout(controls);

    // Counts change with a rebuild or the shown edge types, never per layout
    // frame, so the labels are not touched while nodes move.
    connect(vm, &BrainMapViewModel::edgesChanged, this, &BrainMapToolbarPanel::refreshCounts);
    connect(vm, &BrainMapViewModel::activeRenderEdgesChanged, this, &BrainMapToolbarPanel::refreshCounts);
    connect(vm, &BrainMapViewModel::highlightedTagChanged, this, &BrainMapToolbarPanel::refreshStates);
    connect(vm, &BrainMapViewModel::isSimulatingChanged, this, &BrainMapToolbarPanel::refreshStates);
    connect(vm, &BrainMapViewModel::panelVisibilityChanged, this, &BrainMapToolbarPanel::refreshStates);
    // Both refreshes use the labels and buttons without null checks, so they must come after all
    // of these have been made.
    refreshCounts();
    refreshStates();
}

// The panel is the button's parent and owns it; m_buttons only lists it for button(). The panel is
// also the connection's context, so an action that captures it is not called once the panel is
// gone.
BrainMapSymbolButton *BrainMapToolbarPanel::makeButton(const QString &symbol, const QString &tip,
                                                       const std::function<void()> &action)
{
    auto *button = new BrainMapSymbolButton(symbol, tip, buttonSide, buttonIconSize, this);
    connect(button, &QAbstractButton::clicked, this, action);
    m_buttons.append(button);
    return button;
}

BrainMapSymbolButton *BrainMapToolbarPanel::button(const QString &tip) const
{
    for (BrainMapSymbolButton *candidate : m_buttons) {
        // Compares with the present, translated tip. The play button's tip is swapped by
        // refreshStates(), so it must be looked up by the one that fits its current state.
        if (candidate->toolTip() == tip)
            return candidate;
    }
    return nullptr;
}

void BrainMapToolbarPanel::refreshCounts()
{
    // %L1 writes the number in the default locale's style, so 1234 reads "1,234" in US English.
    m_nodeCount->setText(tr("%L1 nodes").arg(m_vm->nodes().size()));
    // Counts the edges being rendered, so the number can change with the shown edge types while
    // the nodes stay the same.
    m_edgeCount->setText(tr("%L1 edges").arg(m_vm->activeRenderEdges().size()));
}

void BrainMapToolbarPanel::refreshStates()
{
    m_tagIndexButton->setActive(m_vm->showTagIndex());
    m_settingsButton->setActive(m_vm->showSettings());
    const bool running = m_vm->isSimulating();
    m_playButton->setActive(running);
    // The symbol and the tip name what a click will do, not the present state: pause while
    // running, play while stopped.
    m_playButton->setSymbol(running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    m_playButton->setTip(running ? tr("Pause Simulation") : tr("Resume Simulation"));
    const bool highlighted = m_vm->highlightedTag().has_value();
    m_highlightDot->setVisible(highlighted);
    m_clearHighlight->setVisible(highlighted);
}

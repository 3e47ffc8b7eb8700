#include "BrainMapWindowView.h"

#include "BrainMapGraphView.h"

#include "State/AppState.h"
#include "State/BrainMapViewModel.h"
#include "Utilities/ColorExtensions.h"
#include "Utilities/TagColorPalette.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The canvas draws white labels and edges; until the window has its own
// appearance settings it sits on this dark surface.
const QColor backgroundColor(0x1E, 0x20, 0x26);

} // namespace

BrainMapWindowView::BrainMapWindowView(AppState *appState, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState)
    , m_vm(new BrainMapViewModel(this))
    , m_graphView(new BrainMapGraphView(m_vm, this))
{
    setAccessibleName(tr("Brain Map"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_graphView);

    connect(appState, &AppState::notesChanged, this, &BrainMapWindowView::notesChanged);
    connect(appState, &AppState::tagColorHexesChanged, this, &BrainMapWindowView::rebuildGraph);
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

void BrainMapWindowView::rebuildGraph()
{
    const AppState *appState = m_appState;
    m_vm->rebuild(appState->notes(), [appState](const QString &tag) { return tagColor(*appState, tag); });
}

void BrainMapWindowView::notesChanged()
{
    // Edits that keep every (note, tag) pair leave the graph and its layout be.
    QSet<QString> current;
    current.reserve(m_vm->nodes().size());
    for (const BrainMapNode &node : m_vm->nodes())
        current.insert(node.id);
    if (BrainMapViewModel::nodeIDs(m_appState->notes()) != current)
        rebuildGraph();
}

void BrainMapWindowView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    rebuildGraph();
}

void BrainMapWindowView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_vm->cancelLayout();
}

void BrainMapWindowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor);
}

/*
 * Shows a row of toolbar items in a scroll area, either as the editable field or as the default
 * set. setItems() rebuilds the whole row: in the field an insertion slot stands before each tile
 * and a wider one ends the row, while the default set has tiles alone. Tiles and slots share one
 * numbering, the position in the item list, and setDropTargetIndex() lights those that carry the
 * given index. Presses on the strip's own surface matter only in the default set.
 */
#include "ToolbarStrip.h"

#include "MainToolbarCustomizationView.h"
#include "ToolbarInsertionSlot.h"
#include "ToolbarPreviewTile.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/SemanticFont.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Platform/Widgets/FocusChain.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

ToolbarStrip::ToolbarStrip(MainToolbarCustomizationView *view, bool isDefaultStrip, QWidget *parent)
    : ToolbarDropArea(view, 0, parent), m_isDefaultStrip(isDefaultStrip)
{
    // Only the field takes drops on the strip itself; the default set's tiles do on their own.
    setAcceptDrops(!isDefaultStrip);
    setAccessibleName(isDefaultStrip ? QStringLiteral("Default Set") : QStringLiteral("Main Toolbar"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(m_scroll);
    // Stretches a short row to the full width, where the stretch at its end takes the spare room.
    // A longer row runs past the edge without showing a bar.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_row = new QWidget(m_scroll);
    m_rowLayout = new QHBoxLayout(m_row);
    const int padding = isDefaultStrip ? 10 : 14;
    m_rowLayout->setContentsMargins(padding, padding, padding, padding);
    m_rowLayout->setSpacing(isDefaultStrip ? 8 : 3);
    m_scroll->setWidget(m_row);
    // One row of tiles (58 high, with room for the remove buttons) and the padding.
    m_scroll->setFixedHeight(64 + 2 * padding);
    // The strip paints its own rounded surface behind the row.
    m_row->setAutoFillBackground(false);
    outer->addWidget(m_scroll);
    // The field's row is 64 + 2 * 14 = 92 high, so this leaves at least 12 points of surface
    // beyond it.
    if (!isDefaultStrip)
        setMinimumHeight(104);
    else
        setToolTip(QStringLiteral("Drag the strip into the toolbar field, or click it to restore the original default."));
}

void ToolbarStrip::setItems(const QList<MainToolbarItemID> &items, MainToolbarDisplayMode mode)
{
    // Widgets may be in the middle of their own drag event: delete them later.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden now to keep it from
            // showing beside the new row.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands over the layout item, and deleting it doesn't delete the widget it held.
        delete item;
    }
    // Emptied at once, so setDropTargetIndex() can't reach widgets that are waiting to be deleted.
    m_tiles.clear();
    m_slots.clear();
    m_emptyLabel = nullptr;
    // A drop on the strip's bare surface counts as one after the last item.
    setTargetIndex(items.size());

    if (items.isEmpty() && !m_isDefaultStrip) {
        m_emptyLabel = new QLabel(QStringLiteral("Drop toolbar items here"), m_row);
        m_emptyLabel->setFont(SemanticFont::font(SemanticFont::Role::callout, QFont::DemiBold));
        m_emptyLabel->setForegroundRole(QPalette::PlaceholderText);
        m_emptyLabel->setAlignment(Qt::AlignCenter);
        m_emptyLabel->setMinimumSize(820, 62);
        m_rowLayout->addWidget(m_emptyLabel);
        m_rowLayout->addStretch(1);
        return;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const std::optional<MainToolbarItemDefinition> definition = MainToolbarRegistry::definition(items.at(i));
        // An item without a definition gets no tile but still uses up its index, so the others
        // keep their place in the list: if the second of three is unknown, the tiles have 0 and 2
        // and the end slot 3.
        if (!definition)
            continue;
        if (!m_isDefaultStrip) {
            // Has the same index as the tile after it, so a drop on either one means the place
            // before that tile.
            auto *slot = new ToolbarInsertionSlot(m_view, i, false, m_row);
            m_slots.append(slot);
            m_rowLayout->addWidget(slot);
        }
        auto *tile = new ToolbarPreviewTile(m_view, *definition, mode, m_isDefaultStrip, i, m_row);
        m_tiles.append(tile);
        m_rowLayout->addWidget(tile);
    }
    if (!m_isDefaultStrip) {
        auto *end = new ToolbarInsertionSlot(m_view, items.size(), true, m_row);
        m_slots.append(end);
        m_rowLayout->addWidget(end);
    }
    m_rowLayout->addStretch(1);
}

void ToolbarStrip::setDropTargetIndex(std::optional<qsizetype> index)
{
    if (m_isDefaultStrip)
        return;
    // An empty index equals no position, so passing none turns off every highlight. A slot and its
    // tile light up together, as they share an index.
    for (ToolbarInsertionSlot *slot : m_slots)
        slot->setActive(index == slot->targetIndex());
    for (ToolbarPreviewTile *tile : m_tiles)
        tile->setDropTarget(index == tile->targetIndex());
}

void ToolbarStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = m_isDefaultStrip ? 12 : 18;
    QPainterPath shape;
    // Inset by half of the thicker 1.5-point outline, so that it isn't clipped.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    shape.addRoundedRect(box, radius, radius);
    GlassPainter::paint(painter, shape, palette(), 0.45);
    QColor outline = m_isDefaultStrip ? palette().color(QPalette::Text) : palette().color(QPalette::Highlight);
    outline.setAlphaF(m_isDefaultStrip ? 0.12f : 0.45f);
    painter.strokePath(shape, QPen(outline, m_isDefaultStrip ? 1.0 : 1.5));
}

void ToolbarStrip::mousePressEvent(QMouseEvent *event)
{
    // The field never records a press, and as moving and releasing both need one, it can't be
    // dragged as a whole or restore the defaults by a click.
    if (m_isDefaultStrip && event->button() == Qt::LeftButton)
        m_pressPosition = event->position().toPoint();
    event->accept();
}

void ToolbarStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressPosition || !m_view
        || (event->position().toPoint() - *m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag runs, so the release can't restore the default set on top of it.
    m_pressPosition.reset();
    m_view->runDrag(m_view->beginDefaultSetDrag(), this);
}

void ToolbarStrip::mouseReleaseEvent(QMouseEvent *event)
{
    // Serves clicks beside the tiles; a default tile accepts its own mouse events and makes the
    // same request itself.
    if (m_pressPosition && m_view && rect().contains(event->position().toPoint()))
        m_view->restoreDefaultSet();
    m_pressPosition.reset();
    event->accept();
}

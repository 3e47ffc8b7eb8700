/*
 * Draws the brain map's canvas and turns mouse, pinch, wheel and key input into calls on the view
 * model, which holds the positions, selection, zoom and pan. Zooming, panning, dragging and
 * selecting change the model first; its signals then come back here, where stale layers and the
 * hit grid are dropped and a repaint is asked for. The zoom and pan drawn are a copy that may
 * trail the model's during an animation, and both painting and hit testing use that copy. A press,
 * a waiting click and the keyboard focus remember node ids, and look the index up again when they
 * act.
 */
#include "BrainMapGraphView.h"

#include "BrainMapAccessibility.h"
#include "BrainMapCanvasGeometry.h"
#include "BrainMapEdgeLayer.h"
#include "BrainMapWindowView.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/BrainMap/BrainMapEvents.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/FocusRing.h"
#include "Views/Window/KeyboardFocusRing.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

BrainMapGraphView::BrainMapGraphView(BrainMapViewModel *vm, QWidget *parent)
    : QWidget(parent)
    , m_vm(vm)
    , m_drawnZoom(vm->zoom())
    , m_drawnPan(vm->panOffset())
    , m_transformAnimation(new QVariantAnimation(this))
    , m_clickTimer(new QTimer(this))
{
    BrainMapAccessibility::install();
    setAccessibleName(tr("Brain Map"));
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The focused chip is ringed, not the whole canvas.
    setProperty(KeyboardFocusRing::drawsOwnFocusProperty, true);
    setAttribute(Qt::WA_AcceptTouchEvents, false);

    // Started by a release on a chip and stopped by a double click, so opening a note leaves the
    // selection as it was.
    m_clickTimer->setSingleShot(true);
    connect(m_clickTimer, &QTimer::timeout, this, [this] { toggleSelection(m_clickedNodeID); });

    // The animated value is only progress from 0 to 1. easeToStoreTransform maps it onto zoom and
    // pan, so both move at the same eased pace.
    m_transformAnimation->setStartValue(0.0);
    m_transformAnimation->setEndValue(1.0);
    m_transformAnimation->setEasingCurve(QEasingCurve::OutCubic);

    connect(vm, &BrainMapViewModel::nodesChanged, this, &BrainMapGraphView::graphChanged);
    // Connected after graphChanged, and slots run in the order they were connected: the old hit
    // grid and an out-of-range hover are gone before accessibility hears of the new nodes.
    connect(vm, &BrainMapViewModel::nodesChanged, this, [this] { BrainMapAccessibility::nodesChanged(this); });
    connect(vm, &BrainMapViewModel::activeRenderEdgesChanged, this, &BrainMapGraphView::graphChanged);
    connect(vm, &BrainMapViewModel::settingsChanged, this, &BrainMapGraphView::graphChanged);
    connect(vm, &BrainMapViewModel::highlightedTagChanged, this, &BrainMapGraphView::graphChanged);
    connect(vm, &BrainMapViewModel::selectedNodeIDChanged, this, &BrainMapGraphView::selectionChanged);
    // With nothing pending, a change is drawn at once, and one that arrives while an animation
    // runs ends that animation.
    const auto transformChanged = [this] {
        // The zoom buttons and fit ease there once the store has its new values.
        if (m_pendingAnimationMs == 0)
            snapToStoreTransform();
    };
    connect(vm, &BrainMapViewModel::zoomChanged, this, transformChanged);
    connect(vm, &BrainMapViewModel::panOffsetChanged, this, transformChanged);
    // Zero means no animation is pending, hence the minimum of 1. The request has to come before
    // the new values, since the pending duration is what holds back the snap; the queued call then
    // runs from the event loop, after the caller has set both zoom and pan.
    connect(vm, &BrainMapViewModel::transformAnimationRequested, this, [this](int durationMs) {
        m_pendingAnimationMs = std::max(durationMs, 1);
        QMetaObject::invokeMethod(this, &BrainMapGraphView::easeToStoreTransform, Qt::QueuedConnection);
    });
}

BrainMapGraphView::~BrainMapGraphView() = default;

// A bad index gives the point (0, 0), which is also a real place on the canvas, so a caller has to
// check the index itself.
QPointF BrainMapGraphView::screenPoint(int nodeIndex) const
{
    if (!m_vm || nodeIndex < 0 || nodeIndex >= m_vm->nodes().size())
        return QPointF();
    return BrainMapCanvasGeometry::screenPoint(m_vm->nodes()[nodeIndex].position, size(), m_drawnZoom,
                                               pixelAlignedPan());
}

QPointF BrainMapGraphView::pixelAlignedPan() const
{
    // The kept layers move by whole device pixels, so the canvas is drawn
    // and hit at pans on that grid: a fraction left over would show the
    // picture half a pixel from where a fresh drawing puts it.
    const qreal dpr = devicePixelRatioF();
    // At a pixel ratio of 2, a pan of 10.3 is 20.6 device pixels, rounds to 21 and comes back as
    // 10.5.
    return QPointF(std::round(m_drawnPan.x() * dpr) / dpr, std::round(m_drawnPan.y() * dpr) / dpr);
}

// Expects a valid index: chipRect checks it before calling, as the node list is read here without
// a test.
BrainMapNodeChip::Focus BrainMapGraphView::focusOf(int nodeIndex) const
{
    BrainMapNodeChip::Focus focus;
    focus.hovered = nodeIndex == m_hoveredNode;
    focus.selected = m_vm && m_vm->selectedNodeID() && *m_vm->selectedNodeID() == m_vm->nodes()[nodeIndex].id;
    return focus;
}

QRectF BrainMapGraphView::chipRect(int nodeIndex)
{
    if (!m_vm || nodeIndex < 0 || nodeIndex >= m_vm->nodes().size())
        return QRectF();
    return m_chips.chipRect(m_vm->nodes()[nodeIndex], *m_vm, screenPoint(nodeIndex), focusOf(nodeIndex));
}

void BrainMapGraphView::ensureHitGrid()
{
    // Built on the first lookup after a change, so a run of pans or animation frames without a
    // lookup pays for no rebuild.
    if (m_hitGridValid || !m_vm)
        return;
    QList<QRectF> rects;
    // One rectangle per node, in node order, so that the item the grid finds is directly a node
    // index.
    rects.reserve(m_vm->nodes().size());
    for (int i = 0; i < m_vm->nodes().size(); ++i)
        rects.append(chipRect(i));
    m_hitGrid.rebuild(rects, QRectF(rect()));
    m_hitGridValid = true;
}

int BrainMapGraphView::nodeAt(QPointF point)
{
    ensureHitGrid();
    return m_hitGrid.itemAt(point);
}

void BrainMapGraphView::graphChanged()
{
    m_edgeLayer.invalidate();
    m_chipLayer.invalidate();
    // Looked up afresh because a changed node list can put the selected node at another index.
    m_selectedNode = m_vm && m_vm->selectedNodeID() ? m_vm->indexOfNode(*m_vm->selectedNodeID()) : -1;
    chipsChanged();
}

void BrainMapGraphView::selectionChanged()
{
    const int selected = m_vm->selectedNodeID() ? m_vm->indexOfNode(*m_vm->selectedNodeID()) : -1;
    // The model already holds the new selection here, so the chip to draw unselected is known only
    // from m_selectedNode. Either index may be -1, which invalidateChip ignores.
    invalidateChip(m_selectedNode);
    invalidateChip(selected);
    m_selectedNode = selected;
    chipsChanged();
}

void BrainMapGraphView::invalidateChip(int nodeIndex)
{
    // A layer not yet drawn has no part to redraw.
    if (!m_vm || nodeIndex < 0 || nodeIndex >= m_vm->nodes().size() || !m_chipLayer.isDrawn())
        return;
    // Placed with the pan the layer was drawn at, not the current one: the area marked must match
    // the picture as it lies in the layer, which may have been moved since.
    const QPointF center = BrainMapCanvasGeometry::screenPoint(m_vm->nodes()[nodeIndex].position, size(), m_drawnZoom,
                                                               m_chipLayer.pan());
    // The extent is relative to a chip's centre and the same for every node. One reaching 60
    // points to each side, around a centre at x = 100, marks 40 to 160.
    m_chipLayer.invalidate(m_chips.paintExtent(*m_vm).translated(center));
}

void BrainMapGraphView::chipsChanged()
{
    // The grid holds screen rectangles, so even a plain pan makes it stale.
    m_hitGridValid = false;
    // With 5 nodes left, a hover on index 5 or above is dropped before anything reads the list
    // with it.
    if (m_vm && m_hoveredNode >= m_vm->nodes().size())
        m_hoveredNode = -1;
    update();
}

void BrainMapGraphView::snapToStoreTransform()
{
    if (!m_vm)
        return;
    // Does nothing when called from the animation's own end; otherwise it keeps a later frame from
    // overwriting the store's values.
    m_transformAnimation->stop();
    setDrawnTransform(m_vm->zoom(), m_vm->panOffset());
}

// The exact comparison is enough for an animation that only pans: start plus zero times progress
// is the start zoom again, so each frame stays on the cheap path and redraws no layer.
void BrainMapGraphView::setDrawnTransform(double zoom, QPointF pan)
{
    // A pan only moves the layers.
    const bool rescaled = zoom != m_drawnZoom;
    m_drawnZoom = zoom;
    m_drawnPan = pan;
    if (rescaled)
        graphChanged();
    else
        chipsChanged();
}

void BrainMapGraphView::easeToStoreTransform()
{
    // Several requests before the event loop runs queue several calls. The first takes the latest
    // duration and clears it, and the others find 0 and return.
    const int duration = m_pendingAnimationMs;
    m_pendingAnimationMs = 0;
    if (!m_vm || duration == 0)
        return;
    m_transformAnimation->stop();
    // Drops the last run's handlers, which hold that run's start values. Left connected, they
    // would set a second transform on every frame.
    m_transformAnimation->disconnect(this);
    // Starting from what is drawn lets an interrupted animation carry on from where it stands,
    // without a jump.
    const double startZoom = m_drawnZoom;
    const QPointF startPan = m_drawnPan;
    connect(m_transformAnimation, &QVariantAnimation::valueChanged, this, [this, startZoom, startPan](const QVariant &value) {
        // The target is read from the store on each frame. From zoom 1 to 2, an eased progress of
        // 0.25 draws 1.25.
        const double t = value.toDouble();
        setDrawnTransform(startZoom + (m_vm->zoom() - startZoom) * t, startPan + (m_vm->panOffset() - startPan) * t);
    });
    // Ends on the store's exact values, with no rounding left from the interpolation.
    connect(m_transformAnimation, &QVariantAnimation::finished, this, &BrainMapGraphView::snapToStoreTransform);
    m_transformAnimation->setDuration(duration);
    m_transformAnimation->start();
}

void BrainMapGraphView::paintEvent(QPaintEvent *)
{
    if (!m_vm)
        return;
    QPainter painter(this);
    const qreal dpr = devicePixelRatioF();
    const QSizeF viewSize = size();
    const QPointF alignedPan = pixelAlignedPan();
    // The callback draws with the area and pan the layer hands it, which need not be the whole
    // view.
    m_edgeLayer.draw(painter, viewSize, alignedPan, dpr, [this, viewSize](QPainter &layer, const QRectF &area, QPointF pan) {
        BrainMapEdgeLayer::render(layer, *m_vm, viewSize, area, m_drawnZoom, pan);
    });
    const QColor canvas = BrainMapWindowView::canvasColor(UserDefaults::standard(), palette());
    // Has to come before the chip layer is drawn, so that this same paint shows the chips made for
    // the new canvas colour. The edges are kept.
    if (m_chips.setCanvas(canvas))
        m_chipLayer.invalidate();
    m_chipLayer.draw(painter, viewSize, alignedPan, dpr,
                     [this](QPainter &layer, const QRectF &area, QPointF pan) { paintChips(layer, area, pan); });
    // Over the layers, so the focus moving redraws no chip; shown once the
    // keyboard has moved in the window, as every control's ring is.
    const bool keyboard = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (const int focused = focusedNode(); keyboard && focused >= 0) {
        // Half the grown height as radius makes the ring a pill: a chip of 100 by 24 gets a ring
        // of 108 by 32 with radius 16.
        const QRectF chip = chipRect(focused).adjusted(-4, -4, 4, 4);
        FocusRing::paint(painter, chip, chip.height() / 2, FocusRing::colorAgainst(palette(), {canvas}));
    }
}

void BrainMapGraphView::paintChips(QPainter &painter, const QRectF &area, QPointF pan)
{
    // The chips whose extent, placed at their point, meets the area.
    const QRectF extent = m_chips.paintExtent(*m_vm);
    // The area is widened by the opposite sides of the extent, so testing a chip's centre is
    // enough. With an extent from -60 to 60 and an area from 0 to 200, centres from -60 to 260 are
    // painted.
    const QRectF reach(area.left() - extent.right(), area.top() - extent.bottom(), area.width() + extent.width(),
                       area.height() + extent.height());
    const qreal dpr = devicePixelRatioF();
    const QList<BrainMapNode> &nodes = m_vm->nodes();
    // Later nodes are painted over earlier ones, so the list's order is the stacking order.
    for (int i = 0; i < nodes.size(); ++i) {
        const QPointF center = BrainMapCanvasGeometry::screenPoint(nodes[i].position, size(), m_drawnZoom, pan);
        if (reach.contains(center))
            m_chips.paint(painter, nodes[i], *m_vm, center, {i == m_selectedNode, i == m_hoveredNode}, dpr);
    }
}

void BrainMapGraphView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Screen points are worked out from the view's size, so a resize can move every edge and chip.
    graphChanged();
}

void BrainMapGraphView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        // Cleared before the redraw is asked for, so no chip is drawn from what was cached for the
        // old font or palette.
        m_chips.clearCache();
        graphChanged();
    }
}

bool BrainMapGraphView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture && m_vm) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture:
            // The first zoom event starts a pinch and the end event closes it; the base zoom stays
            // fixed in between.
            if (!m_pinchActive) {
                m_pinchActive = true;
                m_pinchBase = m_vm->zoom();
                m_pinchScale = 1;
            }
            // Each event carries the change since the last one.
            m_pinchScale *= 1 + gesture->value();
            // From zoom 1, two events of 0.1 give 1.21. The product itself is not clamped, so
            // after a pinch past the limit the fingers must come back as far before the zoom moves
            // again.
            applyZoom(m_pinchBase * m_pinchScale);
            return true;
        case Qt::EndNativeGesture:
            if (m_pinchActive) {
                applyZoom(m_pinchBase * m_pinchScale);
                m_pinchActive = false;
            }
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void BrainMapGraphView::applyZoom(double zoom)
{
    // Clamping would let a NaN through, because every comparison with it is false.
    if (!std::isfinite(zoom))
        return;
    m_vm->setZoom(std::clamp(zoom, BrainMapViewModel::minimumZoom, BrainMapViewModel::maximumZoom));
}

void BrainMapGraphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_vm) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A press takes over from a running animation. The snap comes before the hit test, so the chip
    // found is the one at its final place; an animation still queued is left to start.
    m_transformAnimation->stop();
    if (m_pendingAnimationMs == 0 && (m_drawnZoom != m_vm->zoom() || m_drawnPan != m_vm->panOffset()))
        snapToStoreTransform();
    Press press;
    press.position = event->position();
    press.node = nodeAt(event->position());
    if (press.node >= 0) {
        press.nodeID = m_vm->nodes()[press.node].id;
        // The keyboard goes on from the chip last clicked.
        m_focusedNodeID = press.nodeID;
    }
    m_press = press;
}

void BrainMapGraphView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_vm)
        return;
    // Without a held left press the move only updates the hover, so the hover stays put during a
    // drag.
    if (!m_press || !(event->buttons() & Qt::LeftButton)) {
        setHovered(nodeAt(event->position()));
        return;
    }
    const QPointF translation = event->position() - m_press->position;
    const double distance = std::hypot(translation.x(), translation.y());
    if (m_press->node >= 0) {
        if (!m_press->moved) {
            // A move of (2, 2) is 2.83 points and still a click; (3, 0) starts the drag. The
            // second press of a double click never drags.
            if (distance < dragThreshold || m_press->doubleClick)
                return;
            const int index = m_vm->indexOfNode(m_press->nodeID);
            // The node may have left the graph since the press.
            if (index < 0)
                return;
            m_press->moved = true;
            m_press->worldPosAtDragStart = m_vm->nodes()[index].position;
        }
        const double zoom = m_vm->zoom();
        // Measured from the press, not from the last event, so rounding does not add up. View
        // points become map units: 50 points at zoom 2 move the node by 25.
        m_vm->moveNode(m_press->nodeID, m_press->worldPosAtDragStart + translation / zoom);
        return;
    }
    if (!m_press->moved) {
        if (distance < panThreshold)
            return;
        m_press->moved = true;
        m_press->panBase = m_vm->panOffset();
    }
    // The pan is itself in view points, so unlike a node's move it is not divided by the zoom.
    m_vm->setPanOffset(m_press->panBase + translation);
}

void BrainMapGraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_press || !m_vm) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Press press = *m_press;
    // Cleared before the model is called, so its signals find no press in progress.
    m_press.reset();
    // Once moved, a press stays moved: dragging back to where it began does not count as a click.
    if (press.moved || press.doubleClick)
        return;
    if (press.node >= 0) {
        m_clickedNodeID = press.nodeID;
        m_clickTimer->start(QApplication::doubleClickInterval());
    } else {
        // Empty canvas has no double-click action to wait for, so the selection clears at once.
        m_vm->setSelectedNodeID(std::nullopt);
    }
}

void BrainMapGraphView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_vm) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const int node = nodeAt(event->position());
    if (node < 0) {
        // A second click on empty canvas is one more tap.
        mousePressEvent(event);
        return;
    }
    // Qt sends this in place of the second press, after the first release has already started the
    // timer.
    m_clickTimer->stop();
    Press press;
    press.position = event->position();
    press.node = node;
    press.nodeID = m_vm->nodes()[node].id;
    // Makes the release that follows do nothing, where it would otherwise start the click timer
    // again.
    press.doubleClick = true;
    m_press = press;
    openNote(press.nodeID);
}

void BrainMapGraphView::wheelEvent(QWheelEvent *event)
{
    if (!m_vm || !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    // One notch of a common wheel is 120. Two notches up from zoom 1 give 1.21, and two down lead
    // back to 1; a finer wheel's 60 counts as half a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        applyZoom(m_vm->zoom() * std::pow(wheelZoomFactor, steps));
    event->accept();
}

void BrainMapGraphView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool byKeyboard = event->reason() == QContextMenuEvent::Keyboard;
    const int node = byKeyboard ? focusedNode() : nodeAt(event->pos());
    if (node < 0) {
        event->ignore();
        return;
    }
    // popup returns at once, so the menu must outlive this call; it deletes itself on closing.
    QMenu *menu = contextMenuForNode(node, this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(byKeyboard ? mapToGlobal(chipRect(node).center().toPoint()) : event->globalPos());
}

int BrainMapGraphView::focusedNode() const
{
    if (!m_vm || m_vm->nodes().isEmpty())
        return -1;
    // The remembered id wins while its node exists. Otherwise the selection, then the first node,
    // stands in, without being stored.
    if (const int kept = m_vm->indexOfNode(m_focusedNodeID); kept >= 0)
        return kept;
    const int selected = m_vm->selectedNodeID() ? m_vm->indexOfNode(*m_vm->selectedNodeID()) : -1;
    return selected >= 0 ? selected : 0;
}

void BrainMapGraphView::setFocusedNode(const QString &nodeID)
{
    if (!m_vm || m_vm->indexOfNode(nodeID) < 0 || nodeID == m_focusedNodeID)
        return;
    // Stored before the announcement, which reads it back through focusedNode.
    m_focusedNodeID = nodeID;
    update();
    announceFocus();
}

void BrainMapGraphView::announceFocus()
{
    const int focused = focusedNode();
    if (!hasFocus() || focused < 0 || !QAccessible::isActive())
        return;
    QAccessibleEvent event(this, QAccessible::Focus);
    // The child number is the node's index, so the accessibility interface has to list the chips
    // in node order.
    event.setChild(focused);
    QAccessible::updateAccessibility(&event);
}

int BrainMapGraphView::nodeTowards(int key) const
{
    const int from = focusedNode();
    if (from < 0)
        return -1;
    const QPointF origin = screenPoint(from);
    const QPointF direction = key == Qt::Key_Left ? QPointF(-1, 0)
                            : key == Qt::Key_Right ? QPointF(1, 0)
                            : key == Qt::Key_Up    ? QPointF(0, -1)
                                                   : QPointF(0, 1);
    int best = -1;
    double bestCost = 0;
    for (int i = 0; i < m_vm->nodes().size(); ++i) {
        const QPointF offset = screenPoint(i) - origin;
        const double along = QPointF::dotProduct(offset, direction);
        // Leaves out chips behind the origin or level with it, which are not in the arrow's
        // direction.
        if (i == from || along <= 0.5)
            continue;
        // Straight ahead beats off to the side.
        const double across = std::abs(offset.x() * direction.y() - offset.y() * direction.x());
        // Distance aside counts double: a chip 100 points straight ahead costs 100 and beats one
        // 60 ahead and 30 aside, which costs 120. On a tie the earlier node stays.
        const double cost = along + 2 * across;
        if (best < 0 || cost < bestCost) {
            best = i;
            bestCost = cost;
        }
    }
    return best;
}

void BrainMapGraphView::keyPressEvent(QKeyEvent *event)
{
    const int focused = focusedNode();
    // Shortcuts with a modifier go on to the base class. The keypad flag is let through because it
    // only tells where the key sits.
    if (focused < 0 || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QString id = m_vm->nodes()[focused].id;
    // The arrows move the keyboard in the map as Tab does between controls.
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right || event->key() == Qt::Key_Up
        || event->key() == Qt::Key_Down)
        window()->setAttribute(Qt::WA_KeyboardFocusChange);
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // With no chip that way the focus stays, and the key still counts as handled.
        if (const int next = nodeTowards(event->key()); next >= 0)
            setFocusedNode(m_vm->nodes()[next].id);
        break;
    case Qt::Key_Space:
        toggleSelection(id);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openNote(id);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void BrainMapGraphView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    update();
    announceFocus();
}

void BrainMapGraphView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

QMenu *BrainMapGraphView::contextMenuForNode(int nodeIndex, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // A bad index gives an empty menu, not null.
    if (!m_vm || nodeIndex < 0 || nodeIndex >= m_vm->nodes().size())
        return menu;
    const BrainMapNode &node = m_vm->nodes()[nodeIndex];
    // The actions hold copies, since the node reference may no longer be valid when one is chosen.
    const QString id = node.id;
    const QString tag = node.tagName;
    BrainMapViewModel *vm = m_vm;
    menu->addAction(node.isPinned ? tr("Unpin Node") : tr("Pin Node"), this, [vm, id] { vm->togglePin(id); });
    // Compares with the highlight at the time of the click, so choosing the tag already
    // highlighted turns it off.
    menu->addAction(LabelText::literal(tr("Highlight Tag \"%1\"").arg(tag)), this, [vm, tag] {
        if (vm->highlightedTag() == tag)
            vm->setHighlight(std::nullopt);
        else
            vm->setHighlight(tag);
    });
    menu->addSeparator();
    menu->addAction(tr("Open Note"), this, [this, id] { openNote(id); });
    return menu;
}

void BrainMapGraphView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setHovered(-1);
}

void BrainMapGraphView::setHovered(int nodeIndex)
{
    if (m_hoveredNode == nodeIndex)
        return;
    invalidateChip(m_hoveredNode);
    invalidateChip(nodeIndex);
    m_hoveredNode = nodeIndex;
    // The hit grid goes stale too, because chipRect is asked with the hover state.
    chipsChanged();
}

void BrainMapGraphView::toggleSelection(const QString &nodeID)
{
    if (!m_vm || nodeID.isEmpty())
        return;
    // An empty selection equals no id, so it falls through to selecting. The redraw follows from
    // the model's signal.
    if (m_vm->selectedNodeID() == nodeID)
        m_vm->setSelectedNodeID(std::nullopt);
    else
        m_vm->setSelectedNodeID(nodeID);
}

void BrainMapGraphView::openNote(const QString &nodeID)
{
    if (!m_vm)
        return;
    // Looked up only now, as the node can disappear between the click or menu and this call. What
    // is posted is the node's note id, not the node id.
    const int index = m_vm->indexOfNode(nodeID);
    if (index < 0)
        return;
    NotificationCenter::defaultCenter().post(
        BrainMapEvents::openNote, nullptr,
        {{AppCommandEvents::UserInfoKey::noteID, QVariant::fromValue(m_vm->nodes()[index].noteID)}});
}

#pragma once

#include "BrainMapCanvasLayer.h"
#include "BrainMapChipHitGrid.h"
#include "BrainMapNodeChip.h"

#include <QPointF>
#include <QWidget>

#include <optional>

class BrainMapViewModel;
class QMenu;
class QTimer;
class QVariantAnimation;

// The brain map's canvas: the edges and one chip per node, placed by the
// store's zoom and pan. Edges and chips are kept as two layers that a pan
// only moves; the graph, the zoom, a setting or the theme changing draws
// them again, a chip's hover or selection only that chip's part. Dragging
// empty canvas pans, Ctrl+wheel or a pinch zooms, a click on empty canvas
// clears the selection. A chip is hovered, clicked to select, double-clicked
// to open its note, dragged to move its node, and offers pin, highlight and
// open in its context menu.
//
// By keyboard one chip has the focus (ringed while the canvas has it): the
// arrow keys move it to the nearest chip that way, Space selects it as a
// click does, Return opens its note and the Menu key offers its menu.
class BrainMapGraphView final : public QWidget {
    Q_OBJECT
public:
    // A press must move this far (points) before it pans, or drags a chip.
    static constexpr double panThreshold = 4;
    static constexpr double dragThreshold = 3;
    // The zoom factor of one Ctrl+wheel step.
    static constexpr double wheelZoomFactor = 1.1;

    explicit BrainMapGraphView(BrainMapViewModel *vm, QWidget *parent = nullptr);
    ~BrainMapGraphView() override;

    BrainMapViewModel *viewModel() const { return m_vm; }
    // The transform as drawn; after the zoom buttons and fit it eases towards
    // the store's.
    double drawnZoom() const { return m_drawnZoom; }
    QPointF drawnPan() const { return m_drawnPan; }
    QPointF screenPoint(int nodeIndex) const;
    // The chip under the point (the topmost), or -1.
    int nodeAt(QPointF point);
    QRectF chipRect(int nodeIndex);
    int hoveredNode() const { return m_hoveredNode; }
    // The chip's context menu; the caller owns it.
    QMenu *contextMenuForNode(int nodeIndex, QWidget *parent = nullptr);
    // What a click on a chip does once no second click follows, and a double click.
    void toggleSelection(const QString &nodeID);
    void openNote(const QString &nodeID);
    // The chip the keyboard acts on: the selected one, else the first, until
    // the arrow keys or the accessibility interface move it.
    int focusedNode() const;
    void setFocusedNode(const QString &nodeID);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Press {
        QPointF position;
        int node = -1;
        QString nodeID;
        bool doubleClick = false;
        bool moved = false;
        QPointF panBase;
        QPointF worldPosAtDragStart;
    };

    BrainMapNodeChip::Focus focusOf(int nodeIndex) const;
    // Everything drawn changed.
    void graphChanged();
    // The chips lie elsewhere on screen, or some look different.
    void chipsChanged();
    void selectionChanged();
    // Draws again the part of the chip layer that node's chip can cover.
    void invalidateChip(int nodeIndex);
    void paintChips(QPainter &painter, const QRectF &area, QPointF pan);
    void setDrawnTransform(double zoom, QPointF pan);
    QPointF pixelAlignedPan() const;
    void snapToStoreTransform();
    void easeToStoreTransform();
    void setHovered(int nodeIndex);
    void ensureHitGrid();
    void applyZoom(double zoom);
    // The nearest chip from the focused one in the arrow key's direction.
    int nodeTowards(int key) const;
    void announceFocus();

    // Outlives the view (the window owns both).
    BrainMapViewModel *m_vm;
    BrainMapCanvasLayer m_edgeLayer;
    BrainMapCanvasLayer m_chipLayer;
    BrainMapNodeChip m_chips;
    BrainMapChipHitGrid m_hitGrid;
    bool m_hitGridValid = false;
    double m_drawnZoom = 1;
    QPointF m_drawnPan;
    int m_pendingAnimationMs = 0;
    QVariantAnimation *m_transformAnimation = nullptr;
    int m_hoveredNode = -1;
    // The node drawn selected in the chip layer, or -1.
    int m_selectedNode = -1;
    std::optional<Press> m_press;
    // A click selects only once no second click can follow.
    QTimer *m_clickTimer = nullptr;
    QString m_clickedNodeID;
    QString m_focusedNodeID;
    bool m_pinchActive = false;
    double m_pinchBase = 1;
    double m_pinchScale = 1;
};

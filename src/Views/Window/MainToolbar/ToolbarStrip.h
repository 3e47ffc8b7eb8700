#pragma once

#include "ToolbarDropArea.h"

#include "Models/Commands/MainToolbarConfiguration.h"

#include <QList>

#include <optional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class ToolbarInsertionSlot;
class ToolbarPreviewTile;

// A row of preview tiles in the customisation sheet: the toolbar field
// (slots between the tiles, an end slot, and a drop anywhere on it appends)
// or the default set (a click restores it, a drag carries it).
class ToolbarStrip final : public ToolbarDropArea {
    Q_OBJECT
public:
    ToolbarStrip(MainToolbarCustomizationView *view, bool isDefaultStrip, QWidget *parent = nullptr);

    void setItems(const QList<MainToolbarItemID> &items, MainToolbarDisplayMode mode);
    // Lights the slot and tile with the index, or none.
    void setDropTargetIndex(std::optional<qsizetype> index);

    QList<ToolbarPreviewTile *> tiles() const { return m_tiles; }
    QList<ToolbarInsertionSlot *> insertionSlots() const { return m_slots; }
    QLabel *emptyLabel() const { return m_emptyLabel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_isDefaultStrip;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_rowLayout = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QList<ToolbarPreviewTile *> m_tiles;
    QList<ToolbarInsertionSlot *> m_slots;
    std::optional<QPoint> m_pressPosition;
};

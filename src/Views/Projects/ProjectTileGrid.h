#pragma once

#include <QListView>

// The projects browser's grid of tiles, used by keyboard as by pointer: the
// arrow keys move between tiles, Return, Enter or Space opens the current
// one (activated, as a double click), and the Menu key offers the current
// tile's menu where a right click offers the menu of the tile under it.
class ProjectTileGrid final : public QListView {
    Q_OBJECT
public:
    explicit ProjectTileGrid(QWidget *parent = nullptr);

signals:
    // At `globalPosition`, for the tile at `index` (invalid off every tile).
    void tileMenuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};

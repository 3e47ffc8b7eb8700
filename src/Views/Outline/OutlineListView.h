#pragma once

#include "OutlineRowDelegate.h"

#include <QListView>
#include <QSet>
#include <QUuid>

#include <optional>
#include <vector>

class FirstRowInView;
class OutlineListModel;

// The list of an outline page: rows act like buttons (a click anywhere on
// the line, or Return on the keyboard's row), note rows offer a context
// menu, and where the page allows it a row can be dragged to a new place
// within its own section.
//
// The list places its rows itself, one under the other at the height of
// their kind, instead of by QListView's layout, which asks the delegate for
// every row's size: laid out again at every part of a long project's
// arriving rows, that held the event loop for 4-5 ms at a hundred thousand.
class OutlineListView final : public QListView {
    Q_OBJECT
public:
    static constexpr auto moveMimeType = "application/x-quillstead-outline-move";

    explicit OutlineListView(OutlineListModel *model, QWidget *parent = nullptr);

    OutlineListModel *outlineModel() const { return m_model; }
    void doItemsLayout() override;
    QRect visualRect(const QModelIndex &index) const override;
    QModelIndex indexAt(const QPoint &point) const override;
    void setReorderable(bool reorderable) { m_reorderable = reorderable; }

    // What dragging the folder or note row carries: it names this list, the
    // row's section and its offset, and is taken by this list only.
    QMimeData *moveMimeData(int row) const;

signals:
    void rowActivated(int row);
    void rowContextMenuRequested(int row, const QPoint &globalPosition);
    // Offsets in the section as shown; `toOffset` counts positions before
    // the move (the first of three moved to the end gives 3).
    void moveRequested(int section, const QSet<int> &fromOffsets, int toOffset);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updateGeometries() override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Move {
        int section = 0;
        int fromOffset = 0;
    };
    struct Drop {
        int section = 0;
        int toOffset = 0;
        // Where the insertion line goes, in viewport coordinates.
        int lineY = 0;
    };

    // A row's place in the list's contents; invalid for a row not laid out.
    // The laid-out forms do not lay the list out first.
    QRect contentsRect(int row) const;
    QRect laidOutContentsRect(int row) const;
    // The rows that meet `area`, in contents coordinates, from first to last.
    std::pair<int, int> rowsIn(const QRect &area) const;
    std::pair<int, int> laidOutRowsIn(const QRect &area) const;
    // Of `rows`, the one whose middle is nearest `target`'s.
    int nearestRow(const QRect &target, std::pair<int, int> rows) const;
    QModelIndex pageFrom(const QModelIndex &current, bool down);
    void paintRows(const QRect &area);
    // Whether the row is painted as the keyboard's place.
    bool paintsFocusAt(const QModelIndex &index) const;
    std::optional<int> itemRowAt(const QPoint &position) const;
    // Rows laid out before their previews were read get them as they come into view.
    // True when a row lost its detail line and a layout is to come.
    bool completeRowsIn(const QRect &area);
    std::optional<Move> moveFrom(const QMimeData *mime) const;
    // Where a row of `move` would land for a pointer at `position`; none
    // over another section or outside the list's rows.
    std::optional<Drop> dropAt(const QPoint &position, const Move &move) const;
    void startRowDrag(int row);
    void setDropLine(std::optional<int> lineY);

    OutlineListModel *m_model = nullptr;
    OutlineRowDelegate *m_delegate = nullptr;
    // Where each row starts, and after the last one the contents' height.
    std::vector<int> m_rowTops;
    OutlineRowDelegate::RowHeights m_rowHeights;
    // The rows in view as the last paint of the whole viewport showed them:
    // a layout that leaves them so asks for no repaint.
    struct ShownRow {
        OutlineRow row;
        QRect rect;
        bool focused = false;
        bool operator==(const ShownRow &other) const = default;
    };
    std::vector<ShownRow> rowsInView() const;
    std::optional<std::vector<ShownRow>> m_shownRows;
    FirstRowInView *m_firstRow = nullptr;
    bool m_reorderable = false;
    const QUuid m_dragToken = QUuid::createUuid();
    std::optional<int> m_pressedRow;
    QPoint m_pressPosition;
    bool m_dragStarted = false;
    std::optional<int> m_dropLineY;
};

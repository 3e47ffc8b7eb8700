#pragma once

#include <QListView>
#include <QSet>
#include <QUuid>

#include <optional>

class FirstRowInView;
class OutlineListModel;

// The list of an outline page: rows act like buttons (a click anywhere on
// the line, or Return on the keyboard's row), note rows offer a context
// menu, and where the page allows it a row can be dragged to a new place
// within its own section.
class OutlineListView final : public QListView {
    Q_OBJECT
public:
    static constexpr auto moveMimeType = "application/x-quillstead-outline-move";

    explicit OutlineListView(OutlineListModel *model, QWidget *parent = nullptr);

    OutlineListModel *outlineModel() const { return m_model; }
    // A row not laid out yet, while a long list is laid out in batches, is
    // laid out with the rest first.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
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

private:
    // A longer list is laid out a batch of this many rows per turn of the
    // event loop: a hundred thousand rows fit in a frame, a million do not.
    static constexpr int rowsLaidOutPerTurn = 131072;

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

    std::optional<int> itemRowAt(const QPoint &position) const;
    // Rows laid out before their previews were read get them as they come into view.
    void completeRowsIn(const QRect &area);
    std::optional<Move> moveFrom(const QMimeData *mime) const;
    // Where a row of `move` would land for a pointer at `position`; none
    // over another section or outside the list's rows.
    std::optional<Drop> dropAt(const QPoint &position, const Move &move) const;
    void startRowDrag(int row);
    void setDropLine(std::optional<int> lineY);

    OutlineListModel *m_model = nullptr;
    FirstRowInView *m_firstRow = nullptr;
    bool m_reorderable = false;
    const QUuid m_dragToken = QUuid::createUuid();
    std::optional<int> m_pressedRow;
    QPoint m_pressPosition;
    bool m_dragStarted = false;
    std::optional<int> m_dropLineY;
};

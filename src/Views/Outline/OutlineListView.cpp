#include "OutlineListView.h"

#include "FirstRowInView.h"
#include "OutlineListModel.h"
#include "OutlineRowDelegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

using Kind = OutlineRow::Kind;

OutlineListView::OutlineListView(OutlineListModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    // Set before the model: set after, it lays out every row at once, and the
    // model's rows would be completed then, not when the list is first shown.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setLayoutMode(QListView::Batched);
    setBatchSize(rowsLaidOutPerTurn);
    setModel(model);
    // Laid out in the turn that took them, instead of by the view's timer in
    // the next turn: there the layout of a hundred thousand rows (6 ms) fell
    // beside the next slice of rows, and the two held the loop for a frame.
    // A hidden list is laid out when shown, as the view's timer would.
    connect(model, &OutlineListModel::partTaken, this, [this] {
        if (isVisible())
            executeDelayedItemsLayout();
    });
    // Notes arriving in folders above, previews read for rows there, or a
    // rebuild (a folder above gone to the Trash) do not move what the user
    // looks at: after a rebuild the row at the top is found again by what it is.
    m_firstRow = new FirstRowInView(this, [this](const QModelIndex &row) {
        return [this, held = m_model->rowForLayout(row.row())] { return m_model->indexOfSameRow(held); };
    });
    setItemDelegate(new OutlineRowDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    // The pane's surface shows through.
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

std::optional<int> OutlineListView::itemRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !m_model->row(index.row()).isItem())
        return std::nullopt;
    return index.row();
}

void OutlineListView::mousePressEvent(QMouseEvent *event)
{
    m_dragStarted = false;
    m_pressedRow.reset();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressedRow = itemRowAt(event->position().toPoint());
    m_pressPosition = event->position().toPoint();
    if (m_pressedRow)
        setCurrentIndex(m_model->index(*m_pressedRow));
    event->accept();
}

void OutlineListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_reorderable || !m_pressedRow || m_dragStarted || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragStarted = true;
    startRowDrag(*m_pressedRow);
}

void OutlineListView::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<int> pressed = m_pressedRow;
    m_pressedRow.reset();
    if (event->button() != Qt::LeftButton || m_dragStarted || !pressed)
        return;
    if (itemRowAt(event->position().toPoint()) == pressed)
        emit rowActivated(*pressed);
}

void OutlineListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The first click already acted.
    event->accept();
}

void OutlineListView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && currentIndex().isValid()
        && m_model->row(currentIndex().row()).isItem()) {
        emit rowActivated(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void OutlineListView::contextMenuEvent(QContextMenuEvent *event)
{
    if (const std::optional<int> row = itemRowAt(event->pos()))
        emit rowContextMenuRequested(*row, event->globalPos());
}

QMimeData *OutlineListView::moveMimeData(int row) const
{
    const OutlineRow &item = m_model->row(row);
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(moveMimeType),
                  m_dragToken.toByteArray(QUuid::WithoutBraces) + ' ' + QByteArray::number(item.section) + ' '
                      + QByteArray::number(item.offset));
    return mime;
}

void OutlineListView::startRowDrag(int row)
{
    auto *drag = new QDrag(this);
    drag->setMimeData(moveMimeData(row));
    const QRect itemRect = visualRect(m_model->index(row));
    drag->setPixmap(viewport()->grab(itemRect));
    drag->setHotSpot(m_pressPosition - itemRect.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    setDropLine(std::nullopt);
}

std::optional<OutlineListView::Move> OutlineListView::moveFrom(const QMimeData *mime) const
{
    if (!m_reorderable || !mime)
        return std::nullopt;
    const QList<QByteArray> parts = mime->data(QString::fromLatin1(moveMimeType)).split(' ');
    if (parts.size() != 3 || QUuid(parts.at(0)) != m_dragToken)
        return std::nullopt;
    bool sectionOK = false;
    bool offsetOK = false;
    const Move move{parts.at(1).toInt(&sectionOK), parts.at(2).toInt(&offsetOK)};
    if (!sectionOK || !offsetOK || move.fromOffset < 0 || move.fromOffset >= m_model->itemCount(move.section))
        return std::nullopt;
    return move;
}

std::optional<OutlineListView::Drop> OutlineListView::dropAt(const QPoint &position, const Move &move) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) {
        // Below the last row: the end of the last section.
        const int last = m_model->rowCount() - 1;
        if (last < 0 || position.y() < visualRect(m_model->index(last)).bottom())
            return std::nullopt;
        const OutlineRow &row = m_model->row(last);
        if (!row.isItem() || row.section != move.section)
            return std::nullopt;
        return Drop{move.section, row.offset + 1, visualRect(m_model->index(last)).bottom() + 1};
    }
    const OutlineRow &row = m_model->row(index.row());
    if (row.section != move.section)
        return std::nullopt;
    const QRect rect = visualRect(index);
    if (row.kind == Kind::sectionHeader)
        return Drop{move.section, 0, rect.bottom() + 1};
    if (!row.isItem())
        return std::nullopt;
    if (position.y() < rect.center().y())
        return Drop{move.section, row.offset, rect.top()};
    return Drop{move.section, row.offset + 1, rect.bottom() + 1};
}

void OutlineListView::setDropLine(std::optional<int> lineY)
{
    if (m_dropLineY == lineY)
        return;
    m_dropLineY = lineY;
    viewport()->update();
}

void OutlineListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (moveFrom(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void OutlineListView::dragMoveEvent(QDragMoveEvent *event)
{
    const std::optional<Move> move = moveFrom(event->mimeData());
    const std::optional<Drop> drop = move ? dropAt(event->position().toPoint(), *move) : std::nullopt;
    setDropLine(drop ? std::optional<int>(drop->lineY) : std::nullopt);
    if (drop) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void OutlineListView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropLine(std::nullopt);
    event->accept();
}

void OutlineListView::dropEvent(QDropEvent *event)
{
    setDropLine(std::nullopt);
    const std::optional<Move> move = moveFrom(event->mimeData());
    const std::optional<Drop> drop = move ? dropAt(event->position().toPoint(), *move) : std::nullopt;
    if (!drop) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // Dropped where it stands: nothing moves.
    if (drop->toOffset == move->fromOffset || drop->toOffset == move->fromOffset + 1)
        return;
    emit moveRequested(move->section, {move->fromOffset}, drop->toOffset);
}

void OutlineListView::completeRowsIn(const QRect &area)
{
    const QModelIndex first = indexAt(QPoint(viewport()->width() / 2, area.top()));
    if (!first.isValid())
        return;
    int last = first.row();
    while (last + 1 < m_model->rowCount() && visualRect(m_model->index(last + 1)).top() <= area.bottom())
        ++last;
    // A row whose preview turned out empty is shorter: laid out again.
    if (m_model->completeRows(first.row(), last))
        scheduleDelayedItemsLayout();
}

void OutlineListView::paintEvent(QPaintEvent *event)
{
    if (m_model->hasPendingRows())
        completeRowsIn(event->rect());
    QListView::paintEvent(event);
    if (!m_dropLineY)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
    const int inset = OutlineRowDelegate::sideInset;
    painter.drawLine(QPointF(inset, *m_dropLineY), QPointF(viewport()->width() - inset, *m_dropLineY));
}

void OutlineListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (index.isValid() && !rectForIndex(index).isValid()) {
        setLayoutMode(QListView::SinglePass);
        doItemsLayout();
        setLayoutMode(QListView::Batched);
    }
    QListView::scrollTo(index, hint);
}

void OutlineListView::updateGeometries()
{
    QScrollBar *const bar = verticalScrollBar();
    const int place = bar->value();
    const int reach = bar->maximum();
    QListView::updateGeometries();
    // Rows arriving lay a long list out again from its top, a batch per
    // turn: until the last batch is in, the list keeps its length and the
    // place it was scrolled to, instead of jumping back to the rows laid out.
    const int rows = m_model->rowCount();
    if (rows > batchSize() && !rectForIndex(m_model->index(rows - 1)).isValid()) {
        bar->setRange(0, std::max(reach, bar->maximum()));
        bar->setValue(place);
    }
    // Also called while the list is being made.
    if (m_firstRow)
        m_firstRow->keep();
}

#include "OutlineListView.h"

#include "FirstRowInView.h"
#include "OutlineListModel.h"
#include "OutlineRowDelegate.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QPainter>

#include <algorithm>
#include <limits>

using Kind = OutlineRow::Kind;

OutlineListView::OutlineListView(OutlineListModel *model, QWidget *parent)
    : QListView(parent), m_model(model), m_delegate(new OutlineRowDelegate(this))
{
    // Set before the model: set after, the scroll bar's update asks for the
    // first row's size, and the model's rows would be completed then, not
    // when the list is first shown.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(m_delegate);
    setModel(model);
    // Laid out in the turn that took them, instead of by the view's timer in
    // the next turn, beside the next slice of rows. A hidden list is laid out
    // when shown, as the view's timer would.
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

void OutlineListView::doItemsLayout()
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    m_rowHeights = m_delegate->rowHeights(option.fontMetrics);
    // Also asked before the model is set.
    static const QList<OutlineRow> none;
    const QList<OutlineRow> &rows = model() == m_model ? m_model->rowsForLayout() : none;
    m_rowTops.resize(std::size_t(rows.size()) + 1);
    int top = 0;
    auto place = m_rowTops.begin();
    for (const OutlineRow &row : rows) {
        *place++ = top;
        top += m_rowHeights.of(row);
    }
    *place = top;
    // The scroll bar appearing resizes the viewport, which is no reason to
    // lay the rows out again.
    const State oldState = state();
    setState(ExpandingState);
    updateGeometries();
    setState(oldState);
    // Most parts of a long project's arriving rows land out of view: the
    // repaint, with the pane's glass under the list, was most of their turn.
    if (!m_shownRows || *m_shownRows != rowsInView())
        viewport()->update();
}

std::vector<OutlineListView::ShownRow> OutlineListView::rowsInView() const
{
    std::vector<ShownRow> shown;
    const auto [first, last] = laidOutRowsIn(viewport()->rect().translated(horizontalOffset(), verticalOffset()));
    for (int row = first; row <= last; ++row)
        shown.push_back({m_model->rowForLayout(row), laidOutContentsRect(row).translated(-horizontalOffset(), -verticalOffset()),
                         paintsFocusAt(m_model->index(row))});
    return shown;
}

QRect OutlineListView::contentsRect(int row) const
{
    const_cast<OutlineListView *>(this)->executeDelayedItemsLayout();
    return laidOutContentsRect(row);
}

QRect OutlineListView::laidOutContentsRect(int row) const
{
    if (row < 0 || std::size_t(row) + 1 >= m_rowTops.size() || row >= m_model->rowCount())
        return {};
    // As wide as the view; as tall as the row is now, which a completed row
    // may have changed until the list is laid out again.
    const int width = std::max(viewport()->width(), contentsSize().width());
    return QRect(0, m_rowTops[std::size_t(row)], width, m_rowHeights.of(m_model->rowForLayout(row)));
}

QRect OutlineListView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != m_model)
        return {};
    const QRect rect = contentsRect(index.row());
    return rect.isValid() ? rect.translated(-horizontalOffset(), -verticalOffset()) : rect;
}

std::pair<int, int> OutlineListView::rowsIn(const QRect &area) const
{
    const_cast<OutlineListView *>(this)->executeDelayedItemsLayout();
    return laidOutRowsIn(area);
}

std::pair<int, int> OutlineListView::laidOutRowsIn(const QRect &area) const
{
    const std::pair<int, int> none{0, -1};
    if (m_rowTops.size() < 2 || area.right() < 0 || area.top() > m_rowTops.back())
        return none;
    const auto laidOut = m_rowTops.cend() - 1;
    // The row whose place holds the area's top (or the first), to the last that starts in it.
    const auto first = std::upper_bound(m_rowTops.cbegin(), laidOut, area.top());
    const auto last = std::upper_bound(m_rowTops.cbegin(), laidOut, area.bottom());
    return {int(std::max(first - 1, m_rowTops.cbegin()) - m_rowTops.cbegin()), int(last - m_rowTops.cbegin()) - 1};
}

QModelIndex OutlineListView::indexAt(const QPoint &point) const
{
    const int y = point.y() + verticalOffset();
    const auto [first, last] = rowsIn(QRect(point.x() + horizontalOffset(), y, 1, 1));
    if (first > last)
        return {};
    const QModelIndex index = m_model->index(last);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

int OutlineListView::nearestRow(const QRect &target, std::pair<int, int> rows) const
{
    int nearest = -1;
    int shortest = std::numeric_limits<int>::max();
    for (int row = rows.first; row <= rows.second; ++row) {
        const int distance = std::abs(contentsRect(row).center().y() - target.center().y());
        if (distance < shortest) {
            shortest = distance;
            nearest = row;
        }
    }
    return nearest;
}

QModelIndex OutlineListView::pageFrom(const QModelIndex &current, bool down)
{
    // A page as QListView turns one: to the row a viewport away, or the
    // nearest to it still within a page of the current row.
    const QRect initial = contentsRect(current.row());
    const int page = viewport()->height();
    if (initial.height() >= page)
        return QListView::moveCursor(down ? MoveDown : MoveUp, Qt::NoModifier);
    const int contentsHeight = contentsSize().height();
    QRect rect = initial;
    std::pair<int, int> rows{0, -1};
    int found = current.row();
    if (down) {
        rect.moveTop(rect.top() + page - 1);
        if (rect.bottom() > contentsHeight - rect.height()) {
            rect.setTop(contentsHeight - 1);
            rect.setBottom(contentsHeight);
        }
        while (rows.first > rows.second || contentsRect(found).bottom() >= page + initial.top()
               || rect.bottom() > contentsHeight) {
            rect.translate(0, -1);
            if (rect.top() >= contentsHeight)
                return current;
            rows = rowsIn(rect);
            found = nearestRow(initial, rows);
        }
    } else {
        rect.moveTop(rect.top() - page + 1);
        if (rect.top() < rect.height()) {
            rect.setTop(0);
            rect.setBottom(1);
        }
        while (rows.first > rows.second || contentsRect(found).top() <= initial.bottom() - page || rect.top() <= 0) {
            rect.translate(0, 1);
            if (rect.bottom() <= 0)
                return current;
            rows = rowsIn(rect);
            found = nearestRow(initial, rows);
        }
    }
    return m_model->index(found);
}

QModelIndex OutlineListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    // A step up or down, and the first move, need no place.
    if (!current.isValid())
        return QListView::moveCursor(cursorAction, modifiers);
    switch (cursorAction) {
    case MoveLeft:
    case MoveRight:
        return current;
    case MoveHome:
        return m_model->index(0);
    case MoveEnd:
        return m_model->index(m_model->rowCount() - 1);
    case MovePageUp:
    case MovePageDown:
        return pageFrom(current, cursorAction == MovePageDown);
    case MoveUp:
    case MoveDown:
    case MoveNext:
    case MovePrevious:
        break;
    }
    return QListView::moveCursor(cursorAction, modifiers);
}

void OutlineListView::scrollContentsBy(int dx, int dy)
{
    m_shownRows.reset();
    viewport()->scroll(isRightToLeft() ? -dx : dx, dy);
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

bool OutlineListView::completeRowsIn(const QRect &area)
{
    const auto [first, last] = rowsIn(area.translated(horizontalOffset(), verticalOffset()));
    // A row whose preview turned out empty is shorter: laid out again.
    if (first > last || !m_model->completeRows(first, last))
        return false;
    scheduleDelayedItemsLayout();
    return true;
}

bool OutlineListView::paintsFocusAt(const QModelIndex &index) const
{
    return (hasFocus() || viewport()->hasFocus()) && index.isValid() && currentIndex() == index;
}

void OutlineListView::paintRows(const QRect &area)
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QPainter painter(viewport());
    const QStyle::State state = option.state;
    const bool enabled = state & QStyle::State_Enabled;
    const auto [first, last] = rowsIn(area.translated(horizontalOffset(), verticalOffset()));
    // Rows have no selection and no hover look of their own.
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = m_model->index(row);
        option.rect = visualRect(index);
        option.state = state;
        if (enabled) {
            const bool rowEnabled = m_model->flags(index) & Qt::ItemIsEnabled;
            option.state.setFlag(QStyle::State_Enabled, rowEnabled);
            option.palette.setCurrentColorGroup(rowEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (paintsFocusAt(index))
            option.state |= QStyle::State_HasFocus;
        m_delegate->paint(&painter, option, index);
    }
}

void OutlineListView::paintEvent(QPaintEvent *event)
{
    const bool layoutToCome = m_model->hasPendingRows() && completeRowsIn(event->rect());
    paintRows(event->rect());
    if (!layoutToCome && (QRegion(viewport()->rect()) - event->region()).isEmpty())
        m_shownRows = rowsInView();
    else
        m_shownRows.reset();
    if (!m_dropLineY)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2, Qt::SolidLine, Qt::RoundCap));
    const int inset = OutlineRowDelegate::sideInset;
    painter.drawLine(QPointF(inset, *m_dropLineY), QPointF(viewport()->width() - inset, *m_dropLineY));
}

void OutlineListView::updateGeometries()
{
    // QListView sets the scroll bar from the contents' size.
    resizeContents(viewport()->width(), m_rowTops.empty() ? 0 : m_rowTops.back());
    QListView::updateGeometries();
    // Also called while the list is being made.
    if (m_firstRow)
        m_firstRow->keep();
}

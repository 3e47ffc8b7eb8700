#include "BinderListView.h"

#include "Views/Binder/BinderAppearance.h"
#include "BinderDragPayload.h"
#include "Views/Binder/BinderFocusController.h"
#include "BinderListAccessibility.h"
#include "BinderListModel.h"
#include "BinderRowDelegate.h"
#include "BinderRowDropDelegate.h"

#include "Utilities/Process/CoalescedCall.h"
#include "Views/Outline/FirstRowInView.h"
#include "Platform/UserDefaults.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Widgets/PopupAccessibility.h"
#include "State/Workspace/AppCommandEvents.h"
#include "State/Workspace/AppState.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>

using Kind = BinderListRow::Kind;

BinderListView::BinderListView(BinderListModel *model, QWidget *parent) : QListView(parent), m_model(model)
{
    // Before the list has a model: that already asks for its interface.
    BinderListAccessibility::install();
    setModel(model);
    setItemDelegate(new BinderRowDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(tr("Binder"));

    // Told once per turn: a rebuild ending by dropping rows is one change.
    m_rowsChanged = new CoalescedCall(this, [this] { BinderListAccessibility::rowsChanged(this); });
    // Notes arriving in an open folder above, or a rebuild, do not move what
    // the user looks at: the row at the top is found again by what it shows.
    // The current row is the selected one, which a folder filling above it must not push away.
    m_firstRow = new FirstRowInView(
        this,
        [this](const QModelIndex &row) {
            return [this, held = m_model->row(row.row())] { return m_model->indexOfSameRow(held); };
        },
        FirstRowInView::Held::CurrentRowInView);
    // The keys on a row of widgets (the Trash opened with Space) stay on it
    // through the rebuild that row's button starts; only the rows before it
    // are certain to be the same, so it is looked for where it was.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        m_keyboardRowBeforeReset.reset();
        if (current.isValid() && hasFocus() && m_model->row(current.row()).hasRowWidget())
            m_keyboardRowBeforeReset = std::pair(current.row(), m_model->row(current.row()));
    });
    // After the row held through a reset is back in its place: a row newly
    // selected meanwhile (a note made while the notes arrive) is then
    // brought into view over it, not scrolled away again.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        BinderListAccessibility::rowsReplaced(this, 0, std::numeric_limits<int>::max());
        m_widgetRows.clear();
        refreshRowWidgets();
        m_rowsChanged->schedule();
        const bool selectionMoved = m_selectionMoved;
        followSelectedRow(true);
        if (const auto kept = std::exchange(m_keyboardRowBeforeReset, std::nullopt);
            kept && !selectionMoved && kept->first < m_model->rowCount() && m_model->row(kept->first).sameRowAs(kept->second))
            selectionModel()->setCurrentIndex(m_model->index(kept->first), QItemSelectionModel::NoUpdate);
    });
    // Rows changed in place, or a long list's coming in a part at a time.
    // Only the rows inserted or changed can need a widget: the others keep theirs.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        BinderListAccessibility::rowsInserted(this, first, last);
        refreshRowWidgets(first, last);
        // Rows kept their flags: with none followed, only a new one can be the selected one.
        followSelectedRow(false, first, last);
        m_rowsChanged->schedule();
    });
    connect(model, &BinderListModel::rowsArrived, m_rowsChanged, &CoalescedCall::schedule);
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        BinderListAccessibility::rowsRemoved(this, first, last);
        forgetRemovedRowWidgets();
        followSelectedRow(false);
        m_rowsChanged->schedule();
    });
    if (AppState *state = model->appState()) {
        const auto selection = [state] {
            return std::tuple(state->selectedProjectID(), state->selectedFolderID(), state->selectedNoteID());
        };
        m_seenSelection = selection();
        // The workspace also publishes a selection unchanged: only a move to
        // another row brings a row into view over the one the user looks at.
        for (auto signal : {&AppState::selectedProjectIDChanged, &AppState::selectedFolderIDChanged, &AppState::selectedNoteIDChanged})
            connect(state, signal, this, [this, selection] {
                if (auto now = selection(); now != m_seenSelection) {
                    m_seenSelection = std::move(now);
                    m_selectionMoved = true;
                }
            });
    }
    // Scrolled by hand before the newly selected row came: the user looks elsewhere.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { m_selectionMoved = false; });
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
        BinderListAccessibility::rowsReplaced(this, topLeft.row(), bottomRight.row());
        refreshRowWidgets(topLeft.row(), bottomRight.row());
        followSelectedRow(false);
        m_rowsChanged->schedule();
    });
    // The row widgets are built in the colours of their time.
    m_recolor = new CoalescedCall(this, [this] {
        m_widgetRows.clear();
        refreshRowWidgets();
        viewport()->update();
    });
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (BinderAppearance::isTextColorKey(key))
            m_recolor->schedule();
    });
    // The rows may have been built before the list: the keys start from the
    // selected one, which the list shows when it is first shown.
    m_selectionMoved = true;
    followSelectedRow(true);
    BinderFocusController::setFocusView(this);
}

void BinderListView::followSelectedRow(bool rowsRebuilt, int first, int last)
{
    if (const QModelIndex current = currentIndex(); !rowsRebuilt && m_followedRow) {
        // The current index moves with its row: while that row is still the
        // selected one, rows coming or going elsewhere need no walk over them all.
        if (current.isValid() && m_model->row(current.row()).isSelected && m_model->row(current.row()).sameRowAs(*m_followedRow))
            return;
        first = 0;
        last = std::numeric_limits<int>::max();
    }
    const QList<BinderListRow> &rows = m_model->rows();
    const auto begin = rows.cbegin() + std::clamp<qsizetype>(first, 0, rows.size());
    const auto end = rows.cbegin() + std::clamp<qsizetype>(qsizetype(last) + 1, 0, rows.size());
    const auto selected = std::find_if(begin, end, [](const BinderListRow &row) { return row.isSelected; });
    if (selected == end) {
        m_followedRow.reset();
        return;
    }
    const BinderListRow followed = *selected;
    if (!rowsRebuilt && m_followedRow && m_followedRow->sameRowAs(followed))
        return;
    m_followedRow = followed;
    // The selected row found again where rows came or went stays where it
    // is on screen, or off it: a long project's arriving rows move it often.
    const QScopedValueRollback reveal(m_revealCurrent, std::exchange(m_selectionMoved, false));
    selectionModel()->setCurrentIndex(m_model->index(int(selected - rows.cbegin())), QItemSelectionModel::NoUpdate);
}

void BinderListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Qt brings a new current row into view, also one it moved itself when
    // rows went: only a move the user asked for scrolls the list.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(autoScroll && m_revealCurrent);
    // Past QListView's, which tells assistive technology the new current row
    // has the focus wherever the keyboard is: the row follows the workspace's
    // selection, so a screen reader read out a binder row as a note opened
    // from elsewhere took the keyboard. It is told only while the list has it.
    QAbstractItemView::currentChanged(current, previous);
    setAutoScroll(autoScroll);
    if (current.isValid() && QAccessible::isActive() && PopupAccessibility::holdsKeyboard(this)) {
        QAccessibleEvent focused(this, QAccessible::Focus);
        focused.setChild(current.row());
        QAccessible::updateAccessibility(&focused);
    }
}

void BinderListView::updateGeometries()
{
    QListView::updateGeometries();
    // Also called while the list is being made.
    if (m_firstRow)
        m_firstRow->keep();
    const auto [first, last] = rowsNearView();
    refreshRowWidgets(first, last);
}

void BinderListView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    if (m_firstRow)
        m_firstRow->hold();
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void BinderListView::resizeEvent(QResizeEvent *event)
{
    // The binder's pane settles its height after the selected row was
    // brought into view at launch: a row shown whole stays whole. The
    // event is the viewport's.
    const QRect current = visualRect(currentIndex());
    const QRect before(QPoint(0, 0), event->oldSize());
    if (current.isValid() && before.contains(current) && !viewport()->rect().contains(current))
        scrollTo(currentIndex());
    QListView::resizeEvent(event);
}

void BinderListView::changeEvent(QEvent *event)
{
    QListView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_recolor)
        m_recolor->schedule();
}

void BinderListView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    BinderFocusController::setFocusView(this);
}

void BinderListView::keyPressEvent(QKeyEvent *event)
{
    // The application's key monitor, when installed, takes these keys before
    // any widget sees them; only without it do they arrive here, so each key
    // posts once either way.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    QString command;
    if (modifiers & Qt::ControlModifier) {
        switch (event->key()) {
        case Qt::Key_Up: command = AppCommandEvents::binderPreviousItem; break;
        case Qt::Key_Down: command = AppCommandEvents::binderNextItem; break;
        case Qt::Key_Right: command = AppCommandEvents::binderExpandFolder; break;
        case Qt::Key_Left: command = AppCommandEvents::binderCollapseFolder; break;
        default: break;
        }
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && modifiers == Qt::NoModifier
               && pressRowWidget(*event)) {
        return;
    } else if (event->key() == Qt::Key_Return && modifiers == Qt::NoModifier) {
        command = AppCommandEvents::binderActivateSelection;
    } else if (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
        // The row's menu at the row, as the Menu key opens it.
        event->accept();
        showRowMenu(currentIndex().row());
        return;
    } else if ((event->key() == Qt::Key_F2 || event->key() == Qt::Key_Delete) && modifiers == Qt::NoModifier) {
        event->accept();
        if (event->key() == Qt::Key_F2)
            emit renameRequested();
        else
            emit trashRequested();
        return;
    }
    if (command.isEmpty()) {
        const int before = currentIndex().row();
        // The arrow keys and the page keys move the keyboard's row into view.
        const QScopedValueRollback reveal(m_revealCurrent, true);
        QListView::keyPressEvent(event);
        if (modifiers == Qt::NoModifier && movesBetweenRows(event->key()) && currentIndex().row() != before)
            selectKeyboardRow();
        return;
    }
    event->accept();
    NotificationCenter::defaultCenter().post(command);
}

bool BinderListView::movesBetweenRows(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp
           || key == Qt::Key_PageDown;
}

void BinderListView::selectKeyboardRow()
{
    // As in any list, the row the keys reach is selected, as a click on it
    // selects it. A tag's row would filter and the Trash's rows select
    // nothing: there the keys only move the keyboard's row.
    const int row = currentIndex().row();
    const Kind kind = m_model->row(row).kind;
    if (kind == Kind::projectRoot || kind == Kind::folder || kind == Kind::note)
        emit rowClicked(row, false);
}

bool BinderListView::pressRowWidget(QKeyEvent &event)
{
    // A selection just moved by Ctrl+arrows moves the keyboard's row once
    // the rows are rebuilt: rebuild them first.
    m_model->ensureCurrent();
    const QModelIndex current = currentIndex();
    QWidget *widget = current.isValid() ? rowWidget(current.row()) : nullptr;
    if (!widget)
        return false;
    // Its first button (Put Back, Empty Trash…, Clear, the eye of the Tags
    // header); a row that is itself the control (the Trash's disclosure)
    // takes the key.
    const QList<QAbstractButton *> buttons = widget->findChildren<QAbstractButton *>();
    const auto shown = std::find_if(buttons.cbegin(), buttons.cend(),
                                    [](const QAbstractButton *button) { return button->isVisible() && button->isEnabled(); });
    if (shown != buttons.cend())
        (*shown)->animateClick();
    else
        QApplication::sendEvent(widget, &event);
    event.accept();
    return true;
}

void BinderListView::pressRow(int row, bool onChevron)
{
    if (row >= 0 && row < m_model->rowCount())
        emit rowClicked(row, onChevron);
}

void BinderListView::showRowMenu(int row)
{
    if (row >= 0 && row < m_model->rowCount())
        emit rowContextMenuRequested(row, viewport()->mapToGlobal(visualRect(m_model->index(row)).center()));
}

void BinderListView::setRowWidgetFactory(RowWidgetFactory factory)
{
    m_rowWidgetFactory = std::move(factory);
    m_widgetRows.clear();
    refreshRowWidgets();
}

void BinderListView::refreshRowWidgets(int first, int last)
{
    if (!m_rowWidgetFactory)
        return;
    last = std::min(last, m_model->rowCount() - 1);
    std::optional<std::pair<int, int>> near;
    for (int i = std::max(first, 0); i <= last; ++i) {
        const BinderListRow &row = m_model->row(i);
        if (!row.hasRowWidget())
            continue;
        if (row.kind == BinderListRow::Kind::trashedNote && !indexWidget(m_model->index(i))) {
            if (!near)
                near = rowsNearView();
            if (i < near->first || i > near->second)
                continue;
        }
        makeRowWidget(i);
    }
}

const BinderListRow *BinderListView::rowOfWidget(const QWidget *widget) const
{
    const auto made = m_widgetRows.constFind(widget);
    return made == m_widgetRows.cend() ? nullptr : &*made;
}

void BinderListView::makeRowWidget(int row)
{
    const BinderListRow &rowShown = m_model->row(row);
    const QModelIndex index = m_model->index(row);
    const QWidget *made = indexWidget(index);
    if (const auto madeFrom = m_widgetRows.constFind(made); made && madeFrom != m_widgetRows.cend() && *madeFrom == rowShown)
        return;
    m_widgetRows.remove(made);
    QWidget *widget = m_rowWidgetFactory(rowShown);
    widget->setAutoFillBackground(false);
    m_widgetRows.insert(widget, rowShown);
    setIndexWidget(index, widget);
}

QWidget *BinderListView::rowWidget(int row)
{
    if (row < 0 || row >= m_model->rowCount() || !m_model->row(row).hasRowWidget())
        return nullptr;
    if (m_rowWidgetFactory)
        makeRowWidget(row);
    return indexWidget(m_model->index(row));
}

std::pair<int, int> BinderListView::rowsNearView() const
{
    const QRect area = viewport()->rect();
    const QModelIndex top = indexAt(QPoint(area.left() + 1, area.top()));
    const QModelIndex bottom = indexAt(QPoint(area.left() + 1, area.bottom()));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : m_model->rowCount() - 1;
    const int screen = last - first + 1;
    return {first - screen, last + screen};
}

void BinderListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    const auto [first, last] = rowsNearView();
    refreshRowWidgets(first, last);
}

void BinderListView::forgetRemovedRowWidgets()
{
    QHash<const QWidget *, BinderListRow> kept;
    for (int i = 0; i < m_model->rowCount() && kept.size() < m_widgetRows.size(); ++i) {
        const QWidget *widget = m_model->row(i).hasRowWidget() ? indexWidget(m_model->index(i)) : nullptr;
        if (const auto madeFrom = m_widgetRows.constFind(widget); widget && madeFrom != m_widgetRows.cend())
            kept.insert(widget, *madeFrom);
    }
    m_widgetRows = std::move(kept);
}

std::optional<int> BinderListView::dropRowAt(const QPoint &position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid())
        return std::nullopt;
    const BinderListRow &row = m_model->row(index.row());
    if (!row.isOutlineRow() && row.kind != Kind::projectRoot)
        return std::nullopt;
    return index.row();
}

void BinderListView::mousePressEvent(QMouseEvent *event)
{
    m_dragStarted = false;
    m_pressedRow.reset();
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid())
        m_pressedRow = index.row();
    m_pressPosition = event->position().toPoint();
    event->accept();
}

void BinderListView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressedRow || m_dragStarted || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return;
    if (*m_pressedRow < m_model->rowCount() && m_model->row(*m_pressedRow).isOutlineRow()) {
        m_dragStarted = true;
        startRowDrag(*m_pressedRow);
    }
}

void BinderListView::mouseReleaseEvent(QMouseEvent *event)
{
    const std::optional<int> pressed = m_pressedRow;
    m_pressedRow.reset();
    if (event->button() != Qt::LeftButton || m_dragStarted || !pressed)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || index.row() != *pressed)
        return;
    const BinderListRow &row = m_model->row(index.row());
    const QRect itemRect = visualRect(index);
    if (!BinderRowDelegate::backgroundRect(itemRect, row.kind).contains(event->position().toPoint()))
        return;
    const bool onChevron = row.kind == Kind::folder && row.hasChevron
                           && BinderRowDelegate::chevronRect(itemRect, row).adjusted(-4, -6, 4, 6).contains(
                               event->position().toPoint());
    emit rowClicked(index.row(), onChevron);
}

void BinderListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Each click of a double click already acted; nothing more to do.
    event->accept();
}

void BinderListView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    emit rowContextMenuRequested(index.row(), event->globalPos());
}

void BinderListView::startRowDrag(int rowNumber)
{
    const BinderListRow &row = m_model->row(rowNumber);
    const QString payload = row.kind == Kind::folder ? BinderDragPayload::folderPayload(row.id)
                                                     : BinderDragPayload::notePayload(row.id);
    auto *drag = new QDrag(this);
    drag->setMimeData(BinderDragPayload::makeMimeData(payload));
    const QRect itemRect = visualRect(m_model->index(rowNumber));
    drag->setPixmap(viewport()->grab(itemRect));
    drag->setHotSpot(m_pressPosition - itemRect.topLeft());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void BinderListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (BinderDragPayload::fromMimeData(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BinderListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (BinderDragPayload::fromMimeData(event->mimeData()) && dropRowAt(event->position().toPoint())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void BinderListView::dropEvent(QDropEvent *event)
{
    const std::optional<int> rowNumber = dropRowAt(event->position().toPoint());
    if (!rowNumber) {
        event->ignore();
        return;
    }
    const BinderListRow &row = m_model->row(*rowNumber);
    const BinderDropTarget target = row.kind == Kind::folder        ? BinderDropTarget::folder(row.id)
                                    : row.kind == Kind::projectRoot ? BinderDropTarget::projectRoot(row.id)
                                                                    : BinderDropTarget::note(row.id);
    const QRect itemRect = visualRect(m_model->index(*rowNumber));
    const QPointF location = event->position() - QPointF(itemRect.topLeft());
    const BinderRowDropDelegate dropDelegate(target, m_model->appState());
    if (dropDelegate.performDrop(event->mimeData(), location)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

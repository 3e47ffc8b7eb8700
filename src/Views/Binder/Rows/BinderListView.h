#pragma once

#include "BinderListRow.h"

#include <QHash>
#include <QListView>

#include <functional>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

class BinderListModel;
class CoalescedCall;
class FirstRowInView;

// The list of the binder: no selection of its own (rows draw AppState's),
// clicks turned into AppState calls by the owner, folder and note rows as
// drag sources and drop targets, and widgets laid over the rows with buttons.
// It is the binder's keyboard focus target: with the focus here, Ctrl+arrows
// and a plain Return post the binder's navigation commands; plain Up, Down,
// Home, End and the page keys select the row they reach; F2 and Delete ask
// for the selected row to be renamed or trashed; on a row of widgets (Put
// Back, Empty Trash…) Return or Space presses its button.
class BinderListView final : public QListView {
    Q_OBJECT
public:
    using RowWidgetFactory = std::function<QWidget *(const BinderListRow &)>;

    explicit BinderListView(BinderListModel *model, QWidget *parent = nullptr);

    void setRowWidgetFactory(RowWidgetFactory factory);
    BinderListModel *binderModel() const { return m_model; }
    // The widget laid over a row that carries one, made now if the row is
    // far from the view (a trashed note's); null for a painted row.
    QWidget *rowWidget(int row);

    // What a click on a row, or a right click, does: for assistive technology.
    void pressRow(int row, bool onChevron);
    void showRowMenu(int row);
    // The row a row widget was made for; null for any other widget.
    const BinderListRow *rowOfWidget(const QWidget *widget) const;

signals:
    // A click on a painted row; `onChevron` when it hit a folder's chevron.
    void rowClicked(int row, bool onChevron);
    void rowContextMenuRequested(int row, const QPoint &globalPosition);
    // F2 and Delete: the selected row is to be named in place, or trashed.
    void renameRequested();
    void trashRequested();

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void updateGeometries() override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Gives the rows from `first` to `last` that carry widgets theirs, made
    // again where the row changed; the others keep theirs.
    // A trashed note's row gets its widget only once near the view: a Trash
    // of tens of thousands of notes laid a widget over each row, and the list
    // walks every widget it holds each time it places them.
    void refreshRowWidgets(int first = 0, int last = std::numeric_limits<int>::max());
    // The rows in view and a screen's worth either side.
    std::pair<int, int> rowsNearView() const;
    void makeRowWidget(int row);
    // Drops what it knew of the widgets of rows gone.
    void forgetRemovedRowWidgets();
    // Return or Space on the keyboard's row when widgets cover it: their
    // button acts. False for a painted row.
    bool pressRowWidget(QKeyEvent &event);
    static bool movesBetweenRows(int key);
    // The keyboard's row, reached by a key, becomes the selection where a
    // click on it would select it.
    void selectKeyboardRow();
    // The keyboard's current row is the row selected in the workspace, once
    // the rows are rebuilt or another row is selected: after a rename, a move,
    // a trash or a tag, the Menu key and the screen reader stay on it. With
    // no row followed yet, the selected row is looked for from `first` to `last`.
    // The list scrolls to it only when another row was selected since.
    void followSelectedRow(bool rowsRebuilt, int first = 0, int last = std::numeric_limits<int>::max());
    void startRowDrag(int row);
    // The row under a point of the viewport that takes a drop: a folder, a
    // note or the project's row.
    std::optional<int> dropRowAt(const QPoint &position) const;

    BinderListModel *m_model = nullptr;
    RowWidgetFactory m_rowWidgetFactory;
    // The row each current widget was made from. A widget moves with its
    // row when rows are inserted or removed before it.
    QHash<const QWidget *, BinderListRow> m_widgetRows;
    CoalescedCall *m_recolor = nullptr;
    // The rows changed, for assistive technology.
    CoalescedCall *m_rowsChanged = nullptr;
    std::optional<int> m_pressedRow;
    QPoint m_pressPosition;
    bool m_dragStarted = false;
    std::optional<BinderListRow> m_followedRow;
    FirstRowInView *m_firstRow = nullptr;
    // The workspace selected another row, not yet brought into view.
    bool m_selectionMoved = false;
    // The workspace's selection as last seen: project, folder, note.
    std::tuple<std::optional<QUuid>, std::optional<QUuid>, std::optional<QUuid>> m_seenSelection;
    // The current row being set now is brought into view.
    bool m_revealCurrent = false;
    // The row of widgets the keys were on as the rows were rebuilt, and where.
    std::optional<std::pair<int, BinderListRow>> m_keyboardRowBeforeReset;
};

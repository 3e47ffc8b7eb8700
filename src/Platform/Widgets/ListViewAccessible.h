#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class QAbstractItemModel;
class QAbstractItemView;

// A list's accessible interface, standing in for Qt's: each row is a list
// item whose actions are those of the keyboard and the pointer, sent through
// the view's own event handling so every list acts as it does for a user:
// "Toggle" clicks the item (a click selects a row, turns a settings page, uses
// a template), "Press" makes it current and presses Return (opens it), and
// "ShowMenu" opens its context menu. Each runs after the call returns.
//
// Only the current item of a list that has the keyboard focus reports
// `focused` (the list itself then does not); Qt's own reports the current
// item of every list, so a window showed several focused nodes at once.
// A tree is read as the list of its top rows, each named by its first
// column and described by the others under their headings: the one tree the
// app shows, the file dialog's detail view, lays a list out in columns, and
// Qt's reported its current cell focused wherever the keyboard was.
class ListViewAccessible : public QAccessibleWidget {
public:
    explicit ListViewAccessible(QAbstractItemView *view);
    ~ListViewAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessible::State state() const override;

    // The interface for `object` when it is a list or tree view, else nullptr.
    static QAccessibleInterface *create(QObject *object);
    // From now on, each list that takes the keyboard tells assistive
    // technologies its current row has it: Qt tells of the list alone then,
    // and of a row only when the row changes, so a reader coming back to a
    // list heard the list's name and not where it is.
    static void announceRowsOnFocus();

private:
    QAbstractItemView *view() const;
    // Drops every item's interface when the rows were inserted, removed,
    // moved or reordered, or the view shows another model.
    void watchModel() const;
    void dropItems() const;

    // Row to the item's interface; made when first asked for.
    mutable QHash<int, QAccessible::Id> m_items;
    mutable QHash<QAccessible::Id, int> m_rows;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QPointer<QObject> m_watcher;
};

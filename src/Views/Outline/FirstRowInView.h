#pragma once

#include <QObject>
#include <QPersistentModelIndex>

#include <functional>
#include <vector>

class QListView;

// Keeps a list's first row in view where it is on screen while rows come or
// go above it, or change height there: a long project's arriving notes fill
// folders above what the user looks at, and the list must not move under
// them. The row is held before the model changes, and kept once the list has
// laid its rows out again.
class FirstRowInView final : public QObject {
public:
    // Given the held row as the model is about to be reset, what finds that
    // row again once it has been (an invalid index when it is gone).
    using FindAgain = std::function<std::function<QModelIndex()>(const QModelIndex &held)>;
    // The row held: the first one in view, or the current one while it is in
    // view (a folder filling between the first row and the selected note
    // would push the note out of sight).
    enum class Held { FirstRow, CurrentRowInView };

    // Follows the list's model, which must be set. Without `findAgain`, a
    // reset lets the row go; with it, the row is kept through the reset too,
    // and when it is gone the scroll value is kept where the rows allow it.
    explicit FirstRowInView(QListView *list, FindAgain findAgain = {}, Held held = Held::FirstRow);

    // For the list's updateGeometries(), after the base class's: scrolls the
    // held row back to its place once it is laid out.
    void keep();
    // Holds the row now. QListView's own layout forgets where its rows are
    // as rows are about to go: such a list holds the row first, in its
    // rowsAboutToBeRemoved() before the base class's.
    void hold();

private:
    void holdThroughReset();
    void findAgainAfterReset();

    QListView *m_list;
    QPersistentModelIndex m_row;
    int m_top = 0;
    FindAgain m_findAgain;
    Held m_held;
    // What finds a held row again after a reset, with its place: the row held,
    // then the first row in view should the held one go in the reset.
    struct FoundAgain {
        std::function<QModelIndex()> find;
        int top = 0;
    };
    std::vector<FoundAgain> m_rowsAfterReset;
    int m_scrollBeforeReset = 0;
};

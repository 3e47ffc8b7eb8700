#pragma once

#include <QObject>
#include <QPersistentModelIndex>

class QListView;

// Keeps a list's first row in view where it is on screen while rows come or
// go above it, or change height there: a long project's arriving notes fill
// folders above what the user looks at, and the list must not move under
// them. The row is held before the model changes, and kept once the list has
// laid its rows out again.
class FirstRowInView final : public QObject {
public:
    // Follows the list's model, which must be set.
    explicit FirstRowInView(QListView *list);

    // For the list's updateGeometries(), after the base class's: scrolls the
    // held row back to its place once it is laid out.
    void keep();

private:
    void hold();

    QListView *m_list;
    QPersistentModelIndex m_row;
    int m_top = 0;
};

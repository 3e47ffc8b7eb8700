#pragma once

#include <QWidget>

class BrainMapViewModel;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The brain map's floating list of tags: one row per tag of the graph with
// its colour and node count. A click highlights the tag, or clears the
// highlight when it is that tag's. Holds no state: rows follow the store.
class BrainMapTagIndexPanel final : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 210;
    static constexpr int maximumHeight = 440;

    explicit BrainMapTagIndexPanel(BrainMapViewModel *vm, QWidget *parent = nullptr);

    // The rows' tag names, top to bottom.
    QStringList rowNames() const;
    // The row of exactly this tag name, or none.
    QWidget *row(const QString &name) const;
    QLabel *emptyLabel() const { return m_empty; }
    QScrollArea *scrollArea() const { return m_scroll; }

    QSize sizeHint() const override;

private:
    void rebuildRows();
    void refreshActive();

    BrainMapViewModel *m_vm;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
    QLabel *m_empty;
    QList<QWidget *> m_rowWidgets;
};

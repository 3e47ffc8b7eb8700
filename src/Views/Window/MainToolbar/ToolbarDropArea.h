#pragma once

#include <QPointer>
#include <QWidget>

class MainToolbarCustomizationView;

// A place in the customisation sheet's field that takes drops: a tile, an
// insertion slot or the strip itself. It inserts at `targetIndex` and hands
// every drag event to the sheet, which resolves it.
class ToolbarDropArea : public QWidget {
    Q_OBJECT
public:
    ToolbarDropArea(MainToolbarCustomizationView *view, qsizetype targetIndex, QWidget *parent = nullptr);

    qsizetype targetIndex() const { return m_targetIndex; }
    void setTargetIndex(qsizetype index) { m_targetIndex = index; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    QPointer<MainToolbarCustomizationView> m_view;

private:
    qsizetype m_targetIndex;
};

#pragma once

#include <QPointer>
#include <QWidget>

class MainToolbarCustomizationView;

// "Remove": a field item dropped here leaves the toolbar. It lights up red
// while a field item is being dragged.
class ToolbarRemoveDropZone final : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarRemoveDropZone(MainToolbarCustomizationView *view, QWidget *parent = nullptr);

    bool isActive() const { return m_isActive; }
    void setActive(bool active);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPointer<MainToolbarCustomizationView> m_view;
    bool m_isActive = false;
};

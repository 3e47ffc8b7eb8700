#pragma once

#include "Views/Binder/Rows/BinderIconValue.h"

#include <QAbstractButton>

#include <functional>
#include <optional>

class QMimeData;

// One slot of an icon library grid, 44 points high: a faint rounded tile with
// the slot's icon, or a "+" when it is empty, in the window's text colour. A
// click or the context menu (customContextMenuRequested) is the grid's
// business; a slot given a drop handler takes image files dropped on it and
// shows no drop highlight.
class SlotPreview final : public QAbstractButton {
    Q_OBJECT
public:
    // Takes the drop's data; true when the drop is taken.
    using DropHandler = std::function<bool(const QMimeData *)>;

    explicit SlotPreview(QWidget *parent = nullptr);

    const std::optional<BinderIconValue> &value() const { return m_value; }
    void setValue(const std::optional<BinderIconValue> &value);
    void setDropHandler(DropHandler handler);

    QSize sizeHint() const override { return {56, 44}; }
    QSize minimumSizeHint() const override { return {10, 44}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    std::optional<BinderIconValue> m_value;
    DropHandler m_dropHandler;
};

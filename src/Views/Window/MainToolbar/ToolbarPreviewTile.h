#pragma once

#include "ToolbarDropArea.h"

#include "Models/Commands/MainToolbarRegistry.h"

#include <QPoint>

class QToolButton;

// One item of a strip in the customisation sheet: its picture, its label
// when the mode shows labels (or for gaps and dividers), and in the field a
// remove button. It can be dragged, and a drop on it inserts at its index.
// A field tile moves by keyboard and through its accessible actions: "Move
// Left" (Ctrl+Left), "Move Right" (Ctrl+Right), "Remove from Toolbar"
// (Delete), the focus staying with the item.
class ToolbarPreviewTile final : public ToolbarDropArea {
    Q_OBJECT
public:
    ToolbarPreviewTile(MainToolbarCustomizationView *view, const MainToolbarItemDefinition &definition,
                       MainToolbarDisplayMode mode, bool isDefaultStrip, qsizetype index, QWidget *parent = nullptr);

    static int previewWidth(const MainToolbarItemDefinition &definition, MainToolbarDisplayMode mode);

    const MainToolbarItemDefinition &definition() const { return m_definition; }
    bool isDropTarget() const { return m_isDropTarget; }
    void setDropTarget(bool target);
    // Null in the default strip.
    QToolButton *removeButton() const { return m_removeButton; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool showsLabel() const;
    void addKeyboardActions();

    MainToolbarItemDefinition m_definition;
    MainToolbarDisplayMode m_mode;
    bool m_isDefaultStrip;
    bool m_isDropTarget = false;
    QToolButton *m_removeButton = nullptr;
    std::optional<QPoint> m_pressPosition;
};

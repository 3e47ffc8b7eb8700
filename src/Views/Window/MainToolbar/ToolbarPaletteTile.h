#pragma once

#include "Models/Commands/MainToolbarRegistry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class MainToolbarCustomizationView;
class QAction;

// One entry of the sheet's available items: a click, Return or Space, or the
// accessible action "Add to Toolbar" appends the item, a drag carries it.
// Dimmed while the item cannot be added again: faded yet legible, no Tab
// stop and without the action, its description saying why; a click beeps.
class ToolbarPaletteTile final : public QWidget {
    Q_OBJECT
public:
    static constexpr int tileWidth = 104;
    static constexpr int tileHeight = 76;

    ToolbarPaletteTile(MainToolbarCustomizationView *view, const MainToolbarItemDefinition &definition,
                       QWidget *parent = nullptr);

    const MainToolbarItemDefinition &definition() const { return m_definition; }
    void setDisplayMode(MainToolbarDisplayMode mode);
    bool isDimmed() const { return m_isDimmed; }
    // `reason` is read out with the dimmed item ("On the toolbar").
    void setDimmed(bool dimmed, const QString &reason = {});

    QSize sizeHint() const override { return {tileWidth, tileHeight}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPointer<MainToolbarCustomizationView> m_view;
    MainToolbarItemDefinition m_definition;
    MainToolbarDisplayMode m_mode = MainToolbarDisplayMode::iconOnly;
    bool m_isDimmed = false;
    QAction *m_addAction = nullptr;
    std::optional<QPoint> m_pressPosition;
};

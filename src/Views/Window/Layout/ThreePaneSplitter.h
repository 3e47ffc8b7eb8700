#pragma once

#include "Utilities/Painting/SplitLayoutEngine.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QTimer;
class SplitDividerHandle;

// Three panes side by side with two draggable dividers, each pane an item
// with a minimum and maximum thickness that may collapse to nothing. Divider
// positions, whether dragged or set by code, go through the constrain hook
// first, then the item limits. A window resize is taken up by the panes in
// order of holding priority, lowest first. The dividers are drawn 1 point
// wide over the pane edge and take no width of their own.
class ThreePaneSplitter final : public QWidget {
    Q_OBJECT
public:
    using ConstrainHook = std::function<double(double proposed, int divider)>;

    explicit ThreePaneSplitter(QWidget *parent = nullptr);
    ~ThreePaneSplitter() override;

    // Installs the pane at 0 (left), 1 or 2 (right); the splitter owns it.
    void setPane(int index, QWidget *pane);
    QWidget *pane(int index) const;
    // How many of the three panes are installed.
    int paneCount() const;

    SplitLayoutEngine::ItemLimits limits(int index) const;
    // Applied at once; a change asks for a layout pass.
    void setLimits(int index, const SplitLayoutEngine::ItemLimits &limits);
    bool isCollapsed(int index) const;
    // A pane that expands again comes back at the width it had.
    void setCollapsed(int index, bool collapsed);
    void setHoldingPriority(int index, double priority);

    double splitWidth() const { return width(); }
    double paneWidth(int index) const;
    double dividerPosition(int divider) const;
    // Moves a divider as if dragged there: through the constrain hook, then
    // within the items' limits.
    void setPosition(double position, int divider);

    void setConstrainHook(ConstrainHook hook) { m_constrain = std::move(hook); }

    // True while the window is being resized in one run of resize events.
    bool inLiveResize() const { return m_liveResize; }
    // On screen in a shown window.
    bool isInWindow() const { return isVisible(); }

    // Asks for one layout pass on the next turn of the event loop.
    void setNeedsLayout();
    // The divider's drawn rectangle.
    QRectF dividerRect(int divider) const;

signals:
    // After the widths of the panes changed, at once.
    void subviewsResized();
    // A layout pass: after a resize, a change of limits or collapse, or a request.
    void layoutPassed();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class SplitDividerHandle;

    struct Item {
        QPointer<QWidget> widget;
        SplitLayoutEngine::ItemLimits limits;
        bool collapsed = false;
        double holdingPriority = 500;
        double width = 0;
        double widthBeforeCollapse = 0;
    };

    // Fits the widths with the given panes giving way first, places the
    // widgets and reports a change.
    void resolve(std::array<int, 3> absorbOrder);
    // The same, placing the widgets and reporting when the widths differ from `drawn`.
    void resolve(std::array<int, 3> absorbOrder, const std::array<double, 3> &drawn);
    std::array<int, 3> priorityOrder() const;
    void placeWidgets();
    void runLayoutPass();

    std::array<Item, 3> m_items;
    std::array<SplitDividerHandle *, 2> m_handles{};
    ConstrainHook m_constrain;
    bool m_liveResize = false;
    bool m_layoutPending = false;
    QTimer *m_liveResizeTimer = nullptr;
};

#pragma once

#include <QLayout>
#include <QList>

#include <optional>

// Lays its items out like words in a paragraph: left to right at their own
// size hints, wrapping when the next item would pass the right edge. The
// first item of a row never wraps, even when it alone is too wide; rows are
// top-aligned and flush left.
class TagFlowLayout final : public QLayout {
public:
    TagFlowLayout(double rowSpacing, double columnSpacing, QWidget *parent = nullptr);
    ~TagFlowLayout() override;

    // The width asked for when none is proposed.
    static constexpr int unproposedWidth = 200;

    double rowSpacing() const { return m_rowSpacing; }
    double columnSpacing() const { return m_columnSpacing; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

    // Lays out exactly `widgets`, in this order: a widget already here keeps
    // its item, a new one is added, and one left out is taken out (not
    // deleted). One change of the layout, however many widgets move.
    void setWidgets(const QList<QWidget *> &widgets);

    // The measuring walk: the proposed width (200 without one) and the
    // height the rows need.
    QSizeF sizeThatFits(std::optional<double> proposedWidth) const;

private:
    // Runs the walk over `bounds`; places the items when asked. Returns the
    // height used.
    double walk(const QRectF &bounds, bool place) const;

    QList<QLayoutItem *> m_items;
    double m_rowSpacing;
    double m_columnSpacing;
};

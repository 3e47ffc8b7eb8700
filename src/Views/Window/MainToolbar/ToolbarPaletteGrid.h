#pragma once

#include <QList>
#include <QWidget>

// Lays its tiles out in as many columns 94 to 118 points wide as fit, 18
// apart, with rows 24 apart, the grid centred; its height follows its width.
class ToolbarPaletteGrid final : public QWidget {
    Q_OBJECT
public:
    static constexpr int minimumColumnWidth = 94;
    static constexpr int maximumColumnWidth = 118;
    static constexpr int columnSpacing = 18;
    static constexpr int rowSpacing = 24;

    explicit ToolbarPaletteGrid(QWidget *parent = nullptr);

    // The grid takes the tiles as children.
    void setTiles(const QList<QWidget *> &tiles);
    static int columnCount(int width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QList<QWidget *> m_tiles;
};

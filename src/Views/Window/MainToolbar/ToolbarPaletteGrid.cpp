/*
 * Places equally sized tiles in centred columns. columnCount() turns a width into a number of
 * columns, and both the reported height and the placing go by it, so they agree on the rows. The
 * tiles are placed when they are set and again on each resize.
 */
#include "ToolbarPaletteGrid.h"

#include <algorithm>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 10;

} // namespace

ToolbarPaletteGrid::ToolbarPaletteGrid(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ToolbarPaletteGrid::setTiles(const QList<QWidget *> &tiles)
{
    m_tiles = tiles;
    for (QWidget *tile : tiles)
        tile->setParent(this);
    place();
    // The number of tiles may have changed the height, so the parent layout has to ask again.
    updateGeometry();
}

int ToolbarPaletteGrid::columnCount(int width)
{
    const int usable = width - 2 * horizontalPadding;
    // n columns need n - 1 gaps, so one gap is added before dividing: a width of 640 leaves 616,
    // and 634 / 112 gives 5. The minimum of one also keeps the callers from dividing by zero.
    return std::max(1, (usable + columnSpacing) / (minimumColumnWidth + columnSpacing));
}

int ToolbarPaletteGrid::heightForWidth(int width) const
{
    if (m_tiles.isEmpty())
        return 2 * verticalPadding;
    const int columns = columnCount(width);
    // Rounds up: 11 tiles in 5 columns take 3 rows.
    const int rows = int((m_tiles.size() + columns - 1) / columns);
    // The first tile's height stands for all, so the tiles must be equally high.
    const int tileHeight = m_tiles.first()->sizeHint().height();
    return 2 * verticalPadding + rows * tileHeight + (rows - 1) * rowSpacing;
}

QSize ToolbarPaletteGrid::sizeHint() const
{
    const int width = 2 * horizontalPadding + 5 * minimumColumnWidth + 4 * columnSpacing;
    return {width, heightForWidth(width)};
}

void ToolbarPaletteGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void ToolbarPaletteGrid::place()
{
    const int columns = columnCount(width());
    const int usable = width() - 2 * horizontalPadding;
    // At 640 wide, five columns get (616 - 72) / 5 = 108 each. Width beyond the maximum goes to
    // the margins.
    const int columnWidth =
        std::clamp((usable - (columns - 1) * columnSpacing) / columns, minimumColumnWidth, maximumColumnWidth);
    const int gridWidth = columns * columnWidth + (columns - 1) * columnSpacing;
    const int left = std::max(horizontalPadding, (width() - gridWidth) / 2);
    for (qsizetype i = 0; i < m_tiles.size(); ++i) {
        QWidget *tile = m_tiles.at(i);
        const QSize size = tile->sizeHint();
        const int column = int(i % columns);
        const int row = int(i / columns);
        const int x = left + column * (columnWidth + columnSpacing) + (columnWidth - size.width()) / 2;
        const int y = verticalPadding + row * (size.height() + rowSpacing);
        tile->setGeometry(x, y, size.width(), size.height());
    }
}

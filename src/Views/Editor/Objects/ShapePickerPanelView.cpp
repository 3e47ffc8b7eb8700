/*
 * Shows a category sidebar beside a search field, a strip of recent picks and a grid of tiles, and
 * keeps the grid in step with both filters. A new search text or category, or a resize that alters
 * the column count, ends in rebuildGrid, which replaces the tiles with new ones for the result of
 * filteredShapes. Clicks on tiles and chips, and Return in the search field, meet in handlePick,
 * which stores the recent list, redraws the strip and then calls the owner's callback. The
 * constructor has to create the search field and the layouts before the first rebuilds, which use
 * them.
 */
#include "ShapePickerPanelView.h"

#include "ShapeThumbnailView.h"

#include "Platform/UserDefaults.h"
#include "Platform/UserInteraction.h"
#include "Platform/Widgets/SearchField.h"
#include "Platform/Widgets/FocusChain.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {

constexpr int sidebarWidth = 185;
// The narrowest a tile may get before the grid drops a column; wider viewports stretch the tiles
// instead.
constexpr int minimumTileWidth = 135;
constexpr int gridSpacing = 10;
// The button id of "All"; categories use their own values.
constexpr int allCategoriesID = 1000;

// The window text colour at 60% opacity, written as #AARRGGBB so that the style sheet keeps the
// alpha. The colour is fixed in the returned string, so a later palette change needs a new call.
QString secondaryStyle(const QWidget *widget, int pixelSize)
{
    QColor secondary = widget->palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.6f);
    return QStringLiteral("color: %1; font-size: %2px;").arg(secondary.name(QColor::HexArgb)).arg(pixelSize);
}

QString borderColor(const QWidget *widget)
{
    QColor border = widget->palette().color(QPalette::WindowText);
    border.setAlphaF(0.25f);
    return border.name(QColor::HexArgb);
}

// The pixmap has 32 x 32 device pixels but a ratio of 2, so painting uses 16 x 16 coordinates and
// stays sharp on dense screens. Insets of 1 replace the larger defaults of drawOutline, which
// would leave nothing to draw at this size.
QIcon outlineIcon(QuillNoteShapeType type, const QColor &accent)
{
    QPixmap pixmap(QSize(16, 16) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    ShapeThumbnailView::drawOutline(&painter, type, QRectF(0, 0, 16, 16), accent, 1, 1);
    return QIcon(pixmap);
}

// A plain button whose content is a thumbnail over the names.
class ShapeTile final : public QPushButton {
public:
    ShapeTile(QuillNoteShapeType type, bool searching, QWidget *parent)
        : QPushButton(parent)
    {
        const QString name = QuillNoteShapeTypes::displayName(type);
        setAccessibleName(name);
        setToolTip(name);
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // The 14 extra units in search mode make room for the category line added below, useful
        // because a search mixes categories.
        setFixedHeight(searching ? 88 : 74);
        setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 10px; }")
                          .arg(palette().color(QPalette::Window).name(), borderColor(this)));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 4, 8, 4);
        layout->setSpacing(7);
        auto *thumbnail = new ShapeThumbnailView(type, this);
        thumbnail->setFixedHeight(44);
        layout->addWidget(thumbnail);
        auto *title = new QLabel(name, this);
        title->setAlignment(Qt::AlignCenter);
        title->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600; background: transparent; border: none;"));
        // The labels cover part of the button, so they let the mouse through; otherwise a click on
        // the name might not reach the tile.
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(title);
        if (searching) {
            auto *category = new QLabel(ShapeCategories::rawValue(QuillNoteShapeTypes::category(type)), this);
            category->setAlignment(Qt::AlignCenter);
            category->setStyleSheet(secondaryStyle(this, 10) + QStringLiteral("background: transparent; border: none;"));
            category->setAttribute(Qt::WA_TransparentForMouseEvents);
            layout->addWidget(category);
        }
    }
};

} // namespace

ShapePickerPanelView::ShapePickerPanelView(std::function<void(QuillNoteShapeType)> onPick, std::function<void()> onClose,
                                           QWidget *parent)
    : QWidget(parent)
    , m_onPick(std::move(onPick))
    , m_onClose(std::move(onClose))
{
    setMinimumSize(660, 460);
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("ShapePickerSidebar"));
    sidebar->setAutoFillBackground(true);
    sidebar->setBackgroundRole(QPalette::Base);
    // The 24 extra units are the left and right margins of 12, so the rows keep the full
    // sidebarWidth.
    sidebar->setFixedWidth(sidebarWidth + 24);
    auto *sideLayout = new QVBoxLayout(sidebar);
    sideLayout->setContentsMargins(12, 12, 12, 12);
    sideLayout->setSpacing(8);
    auto *heading = new QLabel(tr("Categories"), sidebar);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    sideLayout->addWidget(heading);
    sideLayout->addSpacing(6);
    m_categoryButtons = new QButtonGroup(this);
    m_categoryButtons->setExclusive(true);
    // Adds one checkable row under the given id. The exclusive group unchecks the previous row,
    // and the translucent highlight marks the checked one.
    const auto addRow = [&](const QString &title, int id) {
        auto *row = new QPushButton(title, sidebar);
        row->setAccessibleName(title);
        row->setCheckable(true);
        row->setFlat(true);
        QColor selected = palette().color(QPalette::Highlight);
        selected.setAlphaF(0.18f);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 10px; border: none; "
                                          "border-radius: 8px; } QPushButton:checked { background: %1; }")
                               .arg(selected.name(QColor::HexArgb)));
        m_categoryButtons->addButton(row, id);
        sideLayout->addWidget(row);
    };
    addRow(tr("All"), allCategoriesID);
    // A category's enum value serves as its button id and is cast back on a click, so no category
    // may have the value of allCategoriesID.
    for (ShapeCategory category : ShapeCategories::allCases())
        addRow(ShapeCategories::rawValue(category), int(category));
    sideLayout->addStretch(1);
    m_categoryButtons->button(allCategoriesID)->setChecked(true);
    // idClicked reports clicks but not setChecked, so setSelectedCategory can check a row itself
    // without coming back here.
    connect(m_categoryButtons, &QButtonGroup::idClicked, this, [this](int id) {
        setSelectedCategory(id == allCategoriesID ? std::nullopt : std::optional(ShapeCategory(id)));
    });
    root->addWidget(sidebar);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    root->addWidget(divider);

    auto *main = new QWidget(this);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(12, 12, 12, 12);
    mainLayout->setSpacing(12);
    m_search = new QLineEdit(main);
    SearchField::setUp(m_search, tr("Search shapes"));
    // textChanged also fires for text set from code, which is how setSearchText refreshes the
    // grid.
    connect(m_search, &QLineEdit::textChanged, this, [this] { rebuildGrid(); });
    connect(m_search, &QLineEdit::returnPressed, this, &ShapePickerPanelView::submitSearch);
    mainLayout->addWidget(m_search);

    m_recentBlock = new QWidget(main);
    auto *recentLayout = new QVBoxLayout(m_recentBlock);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    recentLayout->setSpacing(6);
    auto *recentHeading = new QLabel(tr("Recent"), m_recentBlock);
    recentHeading->setStyleSheet(secondaryStyle(this, 11));
    recentLayout->addWidget(recentHeading);
    auto *recentScroll = new QScrollArea(m_recentBlock);
    recentScroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(recentScroll);
    recentScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    recentScroll->setWidgetResizable(true);
    recentScroll->setFixedHeight(34);
    // The chips are children of this strip; rebuildRecent finds it again as the parent widget of
    // m_recentRow.
    auto *recentStrip = new QWidget(recentScroll);
    m_recentRow = new QHBoxLayout(recentStrip);
    m_recentRow->setContentsMargins(0, 2, 0, 2);
    m_recentRow->setSpacing(8);
    recentScroll->setWidget(recentStrip);
    recentLayout->addWidget(recentScroll);
    mainLayout->addWidget(m_recentBlock);

    m_gridScroll = new QScrollArea(main);
    m_gridScroll->setFrameShape(QFrame::NoFrame);
    FocusChain::leaveToControls(m_gridScroll);
    m_gridScroll->setWidgetResizable(true);
    m_gridScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid = new QWidget(m_gridScroll);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 4);
    m_gridLayout->setSpacing(gridSpacing);
    m_gridLayout->setAlignment(Qt::AlignTop);
    m_gridScroll->setWidget(m_grid);
    // The viewport is watched, not the scroll area, because its width is what columnCount
    // measures; a vertical scroll bar that appears narrows it too.
    m_gridScroll->viewport()->installEventFilter(this);
    mainLayout->addWidget(m_gridScroll, 1);

    auto *footer = new QLabel(tr("Click to insert. Return inserts first match. Esc closes."), main);
    footer->setStyleSheet(secondaryStyle(this, 11));
    mainLayout->addWidget(footer);
    root->addWidget(main, 1);

    rebuildRecent();
    rebuildGrid();
}

// Reads the preference afresh at each call, so picks stored through another picker are included.
// Empty pieces are skipped: "a,,b" is read as two pieces. The size limit is applied when a pick is
// stored, not here.
QList<QuillNoteShapeType> ShapePickerPanelView::recentShapes()
{
    QList<QuillNoteShapeType> recent;
    const QString stored = UserDefaults::standard().stringValue(recentShapesKey).value_or(QString());
    for (const QString &piece : stored.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const std::optional<QuillNoteShapeType> type = QuillNoteShapeTypes::fromRawValue(piece))
            recent.append(*type);
    }
    return recent;
}

// Trims as filteredShapes does, so a text of spaces alone counts as no search in both and the
// tiles show no category line.
bool ShapePickerPanelView::isSearchMode(const QString &searchText)
{
    return !searchText.trimmed().isEmpty();
}

// Display names are matched ignoring case (not by the user's locale rules).
QList<QuillNoteShapeType> ShapePickerPanelView::filteredShapes(const QString &searchText,
                                                               const std::optional<ShapeCategory> &category)
{
    // A non-empty query overrides the category: with one category selected, a search still finds
    // matching names from all the others.
    const QString query = searchText.trimmed();
    QList<QuillNoteShapeType> shown;
    for (QuillNoteShapeType type : QuillNoteShapeTypes::allCases()) {
        if (!query.isEmpty()) {
            if (QuillNoteShapeTypes::displayName(type).contains(query, Qt::CaseInsensitive))
                shown.append(type);
        } else if (!category || QuillNoteShapeTypes::category(type) == *category) {
            shown.append(type);
        }
    }
    return shown;
}

void ShapePickerPanelView::setSelectedCategory(const std::optional<ShapeCategory> &category)
{
    m_selectedCategory = category;
    // Keeps the sidebar right when the category is set from code; after a click the row is already
    // checked and this changes nothing.
    if (QAbstractButton *row = m_categoryButtons->button(category ? int(*category) : allCategoriesID))
        row->setChecked(true);
    rebuildGrid();
}

QString ShapePickerPanelView::searchText() const
{
    return m_search->text();
}

void ShapePickerPanelView::setSearchText(const QString &text)
{
    m_search->setText(text);
}

void ShapePickerPanelView::handlePick(QuillNoteShapeType type)
{
    QList<QuillNoteShapeType> recent = recentShapes();
    recent.removeAll(type);
    recent.prepend(type);
    // The check matters because resize would also lengthen a shorter list, filling it with default
    // values.
    if (recent.size() > maximumRecentShapes)
        recent.resize(maximumRecentShapes);
    QStringList raw;
    for (QuillNoteShapeType entry : recent)
        raw.append(QuillNoteShapeTypes::rawValue(entry));
    UserDefaults::standard().setString(recentShapesKey, raw.join(QLatin1Char(',')));
    rebuildRecent();
    if (m_onPick)
        m_onPick(type);
}

// Filters with the same inputs as the grid, so the first match is the first tile. With an empty
// search text that is the first type of the selected category, or of the whole catalogue under
// "All".
void ShapePickerPanelView::submitSearch()
{
    const QList<QuillNoteShapeType> shown = filteredShapes(searchText(), m_selectedCategory);
    if (shown.isEmpty()) {
        UserInteraction::current().beep();
        return;
    }
    handlePick(shown.first());
}

void ShapePickerPanelView::rebuildRecent()
{
    while (QLayoutItem *item = m_recentRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<QuillNoteShapeType> recent = recentShapes();
    // Hides the heading together with the strip, so an empty list takes up no space.
    m_recentBlock->setVisible(!recent.isEmpty());
    const QColor accent = palette().color(QPalette::Highlight);
    for (QuillNoteShapeType type : recent) {
        const QString name = QuillNoteShapeTypes::displayName(type);
        auto *chip = new QPushButton(outlineIcon(type, accent), name, m_recentRow->parentWidget());
        chip->setAccessibleName(name);
        chip->setFlat(true);
        chip->setStyleSheet(QStringLiteral("QPushButton { font-size: 11px; padding: 5px 8px; background: %1; "
                                           "border: 1px solid %2; border-radius: 13px; }")
                                .arg(palette().color(QPalette::Window).name(), borderColor(this)));
        connect(chip, &QPushButton::clicked, this, [this, type] { handlePick(type); });
        m_recentRow->addWidget(chip);
        chip->show();
    }
    // The stretch takes the spare width and keeps the chips to the left at their natural size. It
    // is a layout item without a widget, so the next rebuild removes it along with the chips.
    m_recentRow->addStretch(1);
}

// Counts one gap per tile by adding a gap to the width, as the last tile has none after it. Three
// columns need 3 * 135 + 2 * 10 = 425: (425 + 10) / 145 is 3, while 424 gives 2. The minimum of 1
// keeps the divisions in rebuildGrid valid in a very narrow viewport.
int ShapePickerPanelView::columnCount() const
{
    const int width = m_gridScroll->viewport()->width();
    return std::max(1, (width + gridSpacing) / (minimumTileWidth + gridSpacing));
}

void ShapePickerPanelView::rebuildGrid()
{
    // takeAt hands over the layout item but leaves its widget alive in the parent, so both are
    // deleted here.
    while (QLayoutItem *item = m_gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_shown = filteredShapes(searchText(), m_selectedCategory);
    // Stored so that eventFilter can tell whether a later resize changes the count.
    m_columns = columnCount();
    const bool searching = isSearchMode(searchText());
    for (qsizetype index = 0; index < m_shown.size(); ++index) {
        const QuillNoteShapeType type = m_shown[index];
        auto *tile = new ShapeTile(type, searching, m_grid);
        connect(tile, &QPushButton::clicked, this, [this, type] { handlePick(type); });
        // Fills row by row: with 3 columns, index 7 goes to row 2, column 1.
        m_gridLayout->addWidget(tile, int(index / m_columns), int(index % m_columns));
        // A child created under a parent that is already visible starts out hidden.
        tile->show();
    }
    for (int column = 0; column < m_columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
}

// Esc reaches here from any control of the panel that leaves it alone.
void ShapePickerPanelView::keyPressEvent(QKeyEvent *event)
{
    // Esc with a modifier is not taken here and goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_onClose)
            m_onClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The column count follows the grid's own width.
bool ShapePickerPanelView::eventFilter(QObject *watched, QEvent *event)
{
    // A resize within the same column count only stretches the existing tiles, so they aren't
    // rebuilt. The event is passed on, as the scroll area needs it too.
    if (watched == m_gridScroll->viewport() && event->type() == QEvent::Resize && columnCount() != m_columns)
        rebuildGrid();
    return QWidget::eventFilter(watched, event);
}

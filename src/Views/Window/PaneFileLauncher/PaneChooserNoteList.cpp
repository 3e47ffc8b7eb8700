/*
 * Draws a chooser's rows and turns a click or Return into entryChosen(). addRow() stores the
 * title, caption, symbol and entry index on the item; the delegate reads the first three back to
 * size and paint the row, and the click and key handlers read the index. What is emitted is
 * therefore the caller's own index, not the row's position in the list.
 */
#include "PaneChooserNoteList.h"

#include "PaneChooserCard.h"

#include "Platform/Widgets/PlainText.h"

#include "Views/Window/SidePanes/PaneChromePainting.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace {

class PaneChooserRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A caption needs a second line, so such a row is 38 pixels high instead of 26.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        return {100, index.data(PaneChooserNoteList::captionRole).toString().isEmpty() ? 26 : 38};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QWidget *view = option.widget;
        // Hovered and selected rows get the same faint highlight, so moving through the list with
        // the keyboard is visible too.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            QPainterPath hover;
            hover.addRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 6, 6);
            painter->fillPath(hover, PaneChromePainting::withOpacity(option.palette.color(QPalette::Highlight), 0.14));
        }
        QRectF area = QRectF(option.rect).adjusted(6, 0, -6, 0);
        const QString symbol = index.data(PaneChooserNoteList::symbolRole).toString();
        // Without a widget to paint for, the symbol is skipped and the title takes its space. With
        // one, the text starts 24 pixels further right: in a row 200 wide, the text area shrinks
        // from 188 to 164.
        if (!symbol.isEmpty() && view) {
            PaneChromePainting::paintSymbol(*painter, view, QRectF(area.left(), area.top(), 16, area.height()), symbol,
                                            14, 0.6);
            area.setLeft(area.left() + 16 + 8);
        }
        QFont titleFont = option.font;
        titleFont.setPixelSize(12);
        titleFont.setWeight(QFont::DemiBold);
        const QColor text = option.palette.color(QPalette::WindowText);
        const QString caption = index.data(PaneChooserNoteList::captionRole).toString();
        const QString title = index.data(Qt::DisplayRole).toString();
        painter->setPen(text);
        painter->setFont(titleFont);
        const QFontMetrics titleMetrics(titleFont);
        if (caption.isEmpty()) {
            painter->drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                              titleMetrics.elidedText(title, Qt::ElideRight, int(area.width())));
        } else {
            QFont captionFont = option.font;
            captionFont.setPixelSize(11);
            const QFontMetrics captionMetrics(captionFont);
            // Centres the two lines and the 2-pixel gap between them as one block. In a 38-pixel
            // row with line heights of 15 and 13, top is (38 - 15 - 2 - 13) / 2 = 4 below the
            // row's top, and the caption starts at 21.
            const double top = area.top() + (area.height() - titleMetrics.height() - 2 - captionMetrics.height()) / 2;
            painter->drawText(QRectF(area.left(), top, area.width(), titleMetrics.height()), Qt::AlignLeft,
                              titleMetrics.elidedText(title, Qt::ElideRight, int(area.width())));
            painter->setFont(captionFont);
            painter->setPen(PaneChooserCard::captionColor(option.palette));
            painter->drawText(QRectF(area.left(), top + titleMetrics.height() + 2, area.width(), captionMetrics.height()),
                              Qt::AlignLeft, captionMetrics.elidedText(caption, Qt::ElideRight, int(area.width())));
        }
        painter->restore();
    }
};

} // namespace

PaneChooserNoteList::PaneChooserNoteList(QWidget *parent) : QListWidget(parent)
{
    setItemDelegate(new PaneChooserRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    // The view takes one row's size hint for the whole list, so rows with and without captions
    // should not be mixed in one list.
    setUniformItemSizes(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    connect(this, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { emit entryChosen(item->data(entryIndexRole).toInt()); });
}

// Return and Enter act as a click on the current row. Returning early keeps the base class from
// handling the key as well; with no current row, the key goes to the base class as usual.
void PaneChooserNoteList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentItem()) {
        emit entryChosen(currentItem()->data(entryIndexRole).toInt());
        return;
    }
    QListWidget::keyPressEvent(event);
}

void PaneChooserNoteList::addRow(int entryIndex, const QString &title, const QString &caption,
                                 const QString &symbolName)
{
    // Passing the list as parent appends the item and gives the list ownership, so no addItem()
    // call is needed.
    auto *item = new QListWidgetItem(title, this);
    item->setData(captionRole, caption);
    item->setData(symbolRole, symbolName);
    item->setData(entryIndexRole, entryIndex);
    // The row may cut a long title with an ellipsis; the tooltip is made from the whole title.
    item->setToolTip(PlainText::toolTip(title));
}

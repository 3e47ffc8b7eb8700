/*
 * Shows the stored templates as a searchable list and hands the picked one, or a cancel, to the
 * callbacks given at construction. m_templates holds the last load from NoteTemplateStore, and the
 * list is rebuilt from filteredTemplates() after each load and each change of the search text. The
 * rows carry no record: a row number is an index into filteredTemplates(), so the list must be
 * rebuilt whenever m_templates or the query changes. Clicks, keys and the context menu end in
 * useRow() or deleteTemplates(), and a deletion reloads from the store.
 */
#include "TemplatesSheet.h"

#include "Platform/Widgets/PaletteFollowing.h"
#include "Platform/Widgets/PlainText.h"

#include "Models/Templates/NoteTemplateStore.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Views/Editor/Pane/EditorContentUnavailableView.h"
#include "Platform/Widgets/SearchField.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// The item data that carries the second line: rebuildList() writes it and the delegate's paint()
// reads it.
constexpr int subtitleRole = Qt::UserRole + 1;

// Fainter than the text, yet reading at 4.5:1 on `surface`.
QColor secondaryColor(const QPalette &palette, QPalette::ColorRole surface)
{
    QColor color = palette.color(QPalette::Text);
    color.setAlphaF(0.55f);
    return ColorContrast::readableOn(color, palette.color(surface));
}

QFont headlineFont(const QFont &base)
{
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

// Two points smaller than `base` but at least 8: 13 gives 11, and 9 gives 8. A font sized in
// pixels reports -1 points and so gives 8 too.
QFont captionFont(const QFont &base)
{
    QFont font = base;
    font.setPointSizeF(std::max(base.pointSizeF() - 2, 8.0));
    return font;
}

// A row in two lines: the template's name, then its title (or "Untitled
// content") on one elided line, 4 points apart with 2 points above and below.
class TemplateRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int lineSpacing = 4;
    static constexpr int verticalPadding = 2;
    static constexpr int horizontalPadding = 8;

    // Must agree with the offsets in paint(). With a name 16 high and a subtitle 13 high the row
    // is 4 + 16 + 4 + 13 + 8 = 45: paint() starts the name at 6 and the subtitle at 26, which
    // leaves 6 free below.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const QFontMetrics name(headlineFont(option.font));
        const QFontMetrics subtitle(captionFont(option.font));
        return {option.rect.width(), 2 * verticalPadding + name.height() + lineSpacing + subtitle.height() + 8};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The row's highlight and focus frame, without the default text.
        base.text.clear();
        base.features &= ~QStyleOptionViewItem::HasDisplay;
        QStyle *style = option.widget ? option.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect area = option.rect.adjusted(horizontalPadding, verticalPadding + 4, -horizontalPadding, -verticalPadding);
        // The view paints its rows with the same painter, so the font and pen set here must not
        // leak into the next row.
        painter->save();
        const QFont nameFont = headlineFont(option.font);
        const QFont subtitleFont = captionFont(option.font);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics subtitleMetrics(subtitleFont);
        painter->setFont(nameFont);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect nameRect(area.left(), area.top(), area.width(), nameMetrics.height());
        painter->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width()));
        painter->setFont(subtitleFont);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : secondaryColor(option.palette, QPalette::Base));
        // QRect::bottom() is top + height - 1, hence the + 1 before the spacing.
        const QRect subtitleRect(area.left(), nameRect.bottom() + 1 + lineSpacing, area.width(), subtitleMetrics.height());
        painter->drawText(subtitleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          subtitleMetrics.elidedText(index.data(subtitleRole).toString(), Qt::ElideRight, area.width()));
        painter->restore();
    }
};

} // namespace

TemplatesSheet::TemplatesSheet(UseTemplateAction onUseTemplate, CancelAction onCancel, QWidget *parent)
    : QDialog(parent), m_onUseTemplate(std::move(onUseTemplate)), m_onCancel(std::move(onCancel))
{
    setWindowTitle(tr("Choose Template"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(520, 380);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QLabel(tr("Choose Template"), this);
    QFont headerFont = header->font();
    headerFont.setPointSizeF(headerFont.pointSizeF() + 4);
    headerFont.setWeight(QFont::DemiBold);
    header->setFont(headerFont);
    header->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(header);

    m_searchField = new QLineEdit(this);
    SearchField::setUp(m_searchField, tr("Search templates"));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 12);
    searchRow->addWidget(m_searchField);
    layout->addLayout(searchRow);
    // setUp() and this connection come before m_list exists, so nothing may change the search text
    // until the list and m_content are built below.
    connect(m_searchField, &QLineEdit::textChanged, this, &TemplatesSheet::rebuildList);
    // Return in the search uses the row the list has current: the first match.
    connect(m_searchField, &QLineEdit::returnPressed, this, [this] { useRow(m_list->currentRow()); });

    m_content = new QStackedWidget(this);
    m_list = new QListWidget(m_content);
    m_list->setAccessibleName(tr("Templates"));
    // A view does not take ownership of its delegate; the list as parent is what deletes it.
    m_list->setItemDelegate(new TemplateRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Holds because sizeHint() depends on the font and not on the row's text. A delegate with rows
    // of varying height would have to drop this.
    m_list->setUniformItemSizes(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setContentsMargins(8, 0, 8, 0);
    // Lets eventFilter() see Delete and Return before the list handles them.
    m_list->installEventFilter(this);
    connect(m_list, &QListWidget::clicked, this, [this](const QModelIndex &index) { useRow(index.row()); });
    connect(m_list, &QWidget::customContextMenuRequested, this, &TemplatesSheet::showRowMenu);
    m_emptyView = new EditorContentUnavailableView(QStringLiteral("doc.badge.plus"), tr("No Templates"),
                                                   tr("Save the current note as a template first."), m_content);
    m_content->addWidget(m_list);
    m_content->addWidget(m_emptyView);
    layout->addWidget(m_content, 1);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 12, 12, 12);
    auto *tip = new QLabel(tr("Tip: swipe or use delete key to remove old templates."), this);
    tip->setFont(captionFont(tip->font()));
    // Measured against Window, the sheet's own background, where the list's subtitles use Base.
    PaletteFollowing::keepTextColor(tip, [](const QPalette &sheet) { return secondaryColor(sheet, QPalette::Window); });
    footer->addWidget(tip);
    footer->addStretch(1);
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setAccessibleName(tr("Cancel"));
    // A push button in a dialog is an automatic default otherwise, and Return in the search field
    // would then also press Cancel.
    m_cancelButton->setAutoDefault(false);
    connect(m_cancelButton, &QPushButton::clicked, this, &TemplatesSheet::reject);
    footer->addWidget(m_cancelButton);
    layout->addLayout(footer);
}

// QDialog::reject() is deliberately not called, so the sheet stays open until its owner ends it.
// The callback must not use reject() for that, as the call would come straight back here.
void TemplatesSheet::reject()
{
    if (m_onCancel)
        m_onCancel();
}

// Each showing starts with a blank search and a fresh load. clear() emits textChanged just when
// there was text to clear, and that rebuild still uses the old m_templates, so the reload has to
// follow it.
void TemplatesSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_searchField->clear();
    reloadTemplates();
}

void TemplatesSheet::reloadTemplates()
{
    m_templates = NoteTemplateStore::loadTemplates();
    rebuildList();
}

// Keeps the order of m_templates, which useRow() and deleteTemplates() rely on to turn a list row
// back into its record.
QList<NoteTemplateRecord> TemplatesSheet::filteredTemplates() const
{
    const QString query = m_searchField->text().trimmed();
    if (query.isEmpty())
        return m_templates;
    QList<NoteTemplateRecord> matches;
    for (const NoteTemplateRecord &record : m_templates) {
        if (record.name.contains(query, Qt::CaseInsensitive) || record.title.contains(query, Qt::CaseInsensitive))
            matches.append(record);
    }
    return matches;
}

bool TemplatesSheet::showsEmptyState() const
{
    return m_content->currentWidget() == m_emptyView;
}

void TemplatesSheet::rebuildList()
{
    m_list->clear();
    const QList<NoteTemplateRecord> shown = filteredTemplates();
    for (const NoteTemplateRecord &record : shown) {
        const QString subtitle = record.title.isEmpty() ? tr("Untitled content") : record.title;
        // Constructing the item with the list as parent appends it, so rows land in the order of
        // `shown`.
        auto *item = new QListWidgetItem(record.name, m_list);
        item->setData(subtitleRole, subtitle);
        // Assistive technology gets both lines as one text, for example "Minutes, Untitled
        // content" for a template without a title.
        item->setData(Qt::AccessibleTextRole, record.name + QStringLiteral(", ") + subtitle);
        item->setToolTip(PlainText::toolTip(subtitle));
    }
    // The empty view appears whenever there is no row to show, whether nothing is stored or
    // nothing matches the search.
    m_content->setCurrentWidget(shown.isEmpty() ? static_cast<QWidget *>(m_emptyView) : m_list);
    // NoUpdate makes the first row current without selecting it: Return has a row to use while
    // nothing is highlighted.
    if (!shown.isEmpty())
        m_list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
}

// The range check also covers the -1 that currentRow() gives for an empty list, so Return in a
// search without matches does nothing.
void TemplatesSheet::useRow(int row)
{
    const QList<NoteTemplateRecord> shown = filteredTemplates();
    if (row < 0 || row >= shown.size() || !m_onUseTemplate)
        return;
    // `shown` is a local list, so the record stays valid during the callback even if that reloads
    // the templates.
    m_onUseTemplate(shown.at(row));
}

// Positions are resolved against one list taken before the first deletion, so they don't shift:
// {0, 2} on rows A, B, C removes A and C. Positions out of range are skipped.
void TemplatesSheet::deleteTemplates(const QSet<int> &positions)
{
    const QList<NoteTemplateRecord> shown = filteredTemplates();
    QList<int> ordered(positions.cbegin(), positions.cend());
    // A QSet has no defined order; sorting makes the files go in row order.
    std::sort(ordered.begin(), ordered.end());
    for (int position : ordered) {
        // A file that cannot be removed reappears with the reload.
        if (position >= 0 && position < shown.size())
            (void)NoteTemplateStore::deleteTemplate(shown.at(position));
    }
    reloadTemplates();
}

void TemplatesSheet::showRowMenu(const QPoint &position)
{
    const QModelIndex index = m_list->indexAt(position);
    if (!index.isValid())
        return;
    // Taken as a number before the menu opens, since the deletion rebuilds the list and the index
    // would no longer be valid.
    const int row = index.row();
    QMenu menu(this);
    menu.addAction(tr("Delete"), this, [this, row] { deleteTemplates({row}); });
    // The requested position is in viewport coordinates, as indexAt() expects, so it is mapped
    // from the viewport and not from the list.
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

// Returning true stops the key here, so neither the list nor the dialog acts on it as well.
// Without a current row the keys take their normal course.
bool TemplatesSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_list->currentRow();
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && row >= 0) {
            deleteTemplates({row});
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
            useRow(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

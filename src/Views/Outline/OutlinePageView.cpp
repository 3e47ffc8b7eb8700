/*
 * Lays out an outline page: a header with an icon, a title and a count line, then a divider and
 * the list of rows. The constructor makes the header alone; the model and list come with
 * setUpList, which has to run before anything that reaches for them, such as setHeader or
 * ensureCurrent. From then on the model's rebuilds refresh the header, and the list's clicks and
 * menu requests come back here as row numbers, which are looked up in the model and passed to the
 * app state or a menu. Note rows are made in two steps, first without title and preview, then
 * completed.
 */
#include "OutlinePageView.h"

#include "Views/Binder/BinderContextMenus.h"
#include "Views/Binder/NoteRowReadAhead.h"
#include "Views/Binder/Rows/BinderTitleCache.h"
#include "OutlineIconView.h"
#include "OutlineListView.h"
#include "OutlineRowDelegate.h"

#include "Models/Records/NoteRecord.h"
#include "Platform/SemanticFont.h"
#include "State/Workspace/AppState.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int headerSideMargin = 28;
constexpr int headerVerticalMargin = 20;
constexpr int headerSpacing = 10;
constexpr int titleSpacing = 2;
constexpr int dividerInset = 24;

// One line of text, cut with an ellipsis to the width it is given rather
// than widening the pane.
class OneLineLabel final : public QLabel {
public:
    using QLabel::QLabel;

    // The whole text is kept apart because QLabel's own text holds the cut form. The accessible
    // name gets the whole text, so a screen reader does not read the ellipsis.
    void setFullText(const QString &text)
    {
        m_fullText = text;
        setAccessibleName(text);
        elide();
    }
    // A minimum width of zero lets the layout squeeze the label below its text's width; QLabel's
    // own minimum would hold the pane open.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    // Measured from the whole text, not the cut one: a label once cut would otherwise ask for no
    // more than its cut width and not grow back.
    QSize sizeHint() const override
    {
        return {fontMetrics().horizontalAdvance(m_fullText), QLabel::sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_fullText, Qt::ElideRight, qMax(0, width()))); }

    QString m_fullText;
};

class OutlineDivider final : public QWidget {
public:
    explicit OutlineDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QColor line = palette().color(QPalette::Text);
        // A separator's strength, faded to 0.3.
        line.setAlphaF(0.3f * 0.35f);
        // At a width of 200 the line starts at 24 and is 152 long; at 48 or less nothing is drawn.
        painter.fillRect(QRect(dividerInset, 0, qMax(0, width() - 2 * dividerInset), 1), line);
    }
};

} // namespace

OutlinePageView::OutlinePageView(AppState *appState, QWidget *parent) : QWidget(parent), m_appState(appState)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(headerSideMargin, headerVerticalMargin, headerSideMargin, headerVerticalMargin);
    headerLayout->setSpacing(headerSpacing);
    m_headerIcon = new OutlineIconView(std::nullopt, QString(), headerIconSize, header);
    headerLayout->addWidget(m_headerIcon, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(titleSpacing);
    auto *title = new OneLineLabel(header);
    title->setFont(SemanticFont::font(SemanticFont::Role::title2, QFont::DemiBold));
    m_titleLabel = title;
    auto *count = new OneLineLabel(header);
    count->setFont(SemanticFont::font(SemanticFont::Role::caption));
    m_countLabel = count;
    // Has to follow the assignment of m_countLabel, whose palette it changes.
    applyCountLineColor();
    titles->addWidget(title);
    titles->addWidget(count);
    headerLayout->addLayout(titles, 1);
    layout->addWidget(header);
    layout->addWidget(new OutlineDivider(this));
}

AppState *OutlinePageView::appState() const
{
    return m_appState;
}

void OutlinePageView::setUpList(OutlineListModel::RowBuilder builder, bool reorderable,
                                OutlineListModel::RowCompleter completer)
{
    m_model = new OutlineListModel(m_appState, std::move(builder), std::move(completer), this);
    m_list = new OutlineListView(m_model, this);
    m_list->setReorderable(reorderable);
    // The cast relies on the constructor having installed a QVBoxLayout. The stretch of 1 gives
    // the list the height left under the header and divider.
    static_cast<QVBoxLayout *>(layout())->addWidget(m_list, 1);
    connect(m_model, &OutlineListModel::rebuilt, this, &OutlinePageView::refreshHeader);
    connect(m_list, &OutlineListView::rowActivated, this, &OutlinePageView::activateRow);
    connect(m_list, &OutlineListView::rowContextMenuRequested, this, &OutlinePageView::showRowMenu);
    connect(m_list, &OutlineListView::moveRequested, this, &OutlinePageView::moveRows);
    // The row count is tested before the row is read, so a number past the end gives a null id, as
    // does a row that is not a note.
    new NoteRowReadAhead(m_appState, m_list, [model = m_model](int row) {
        return row < model->rowCount() && model->row(row).kind == OutlineRow::Kind::note ? model->row(row).id : QUuid();
    });
}

// Copies what the record holds ready and marks title and detail as pending, so that building a
// long list reads neither; completeNoteRow supplies them.
OutlineRow OutlinePageView::pendingNoteRow(const NoteRecord &note, int depth, int section, int offset)
{
    OutlineRow row;
    row.kind = OutlineRow::Kind::note;
    row.id = note.id;
    row.depth = depth;
    row.section = section;
    row.offset = offset;
    row.iconName = note.iconName;
    row.fallbackSymbol = QStringLiteral("doc.text");
    row.isPinned = note.isPinned;
    row.titlePending = true;
    row.detailPending = true;
    return row;
}

// Fills in the parts asked for and leaves the row's other fields, the pending flags included, as
// they were.
void OutlinePageView::completeNoteRow(OutlineRow &row, const AppState &state, const NoteRecord &note, bool withTitle,
                                      bool withPreview, BinderTitleCache &titles)
{
    if (withTitle) {
        // A title that gives no plain text and one that gives an empty text take the same way on,
        // to titleForList.
        row.title = titles.plainTitle(note.titleRTF).value_or(QString());
        if (row.title.isEmpty())
            row.title = note.titleForList();
    }
    if (withPreview) {
        // A project opens without its notes' bodies; the store keeps their starts.
        static_assert(AppState::previewBodyPrefixLength == OutlineRow::previewLength + 1);
        row.detail = OutlineRow::preview(state.bodyPrefixWithoutWaiting(note, AppState::previewBodyPrefixLength));
    }
}

// A count of zero leaves its part out: 3 folders and 1 note give "3 folders, 1 note", 0 and 1 give
// "1 note", and 0 and 0 give whenEmpty. %L1 groups digits by locale, so 1200 can read "1,200".
QString OutlinePageView::countLine(int folders, int notes, const QString &whenEmpty, bool subfolders)
{
    QStringList parts;
    if (folders > 0 && subfolders)
        parts.append(folders == 1 ? tr("1 subfolder") : tr("%L1 subfolders").arg(folders));
    else if (folders > 0)
        parts.append(folders == 1 ? tr("1 folder") : tr("%L1 folders").arg(folders));
    if (notes > 0)
        parts.append(notes == 1 ? tr("1 note") : tr("%L1 notes").arg(notes));
    return parts.isEmpty() ? whenEmpty : parts.join(QStringLiteral(", "));
}

void OutlinePageView::ensureCurrent()
{
    m_model->ensureCurrent();
}

void OutlinePageView::setHeader(const std::optional<QString> &iconName, const QString &fallbackSymbol,
                                const QString &title, const QString &countLine)
{
    m_headerIcon->setIcon(iconName, fallbackSymbol);
    m_headerTitle = title;
    m_headerCountLine = countLine;
    // Both casts hold because the constructor stores OneLineLabel objects in these two fields.
    static_cast<OneLineLabel *>(m_titleLabel)->setFullText(title);
    static_cast<OneLineLabel *>(m_countLabel)->setFullText(countLine);
    m_list->setAccessibleName(title);
}

void OutlinePageView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyCountLineColor();
}

// The colour is set on the label itself, so it does not follow the page's palette and is worked
// out again at each palette change. Changing the label's palette sends the event to the label, not
// to this page, so changeEvent is not entered again.
void OutlinePageView::applyCountLineColor()
{
    QPalette countPalette = m_countLabel->palette();
    countPalette.setColor(QPalette::WindowText, OutlineRowDelegate::secondaryColor(palette()));
    m_countLabel->setPalette(countPalette);
}

// Does nothing with a move. A list that is not reorderable starts no drag and accepts no drop, so
// it does not ask for one.
void OutlinePageView::moveRows(int, const QSet<int> &, int)
{
}

void OutlinePageView::activateRow(int rowNumber)
{
    if (!m_appState || rowNumber < 0 || rowNumber >= m_model->rowCount())
        return;
    const OutlineRow &row = m_model->row(rowNumber);
    if (row.kind == OutlineRow::Kind::folder)
        m_appState->selectFolder(row.id);
    else if (row.kind == OutlineRow::Kind::note)
        m_appState->selectNote(row.id);
}

void OutlinePageView::showRowMenu(int rowNumber, const QPoint &globalPosition)
{
    if (rowNumber < 0 || rowNumber >= m_model->rowCount() || m_model->row(rowNumber).kind != OutlineRow::Kind::note)
        return;
    QMenu *menu = BinderContextMenus::outlineNoteContextMenu(m_model->row(rowNumber).id, m_appState, this);
    // popup returns while the menu is still open, so the menu lives on the heap and deletes itself
    // when closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}

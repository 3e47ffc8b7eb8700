/*
 * Shows ranked note and folder matches for a shared query in a rounded card that floats over the
 * parent widget, with its shadow in a separate widget below. A change of query, notes or folders
 * runs followQuery(), which hides the card or schedules refreshResults(); that one fills m_results
 * and the list model, places the card and shows it. A list row is an index into m_results, so both
 * must change together. Click and Return both end in openSearchResult(), which passes the choice
 * to AppState and clears the query, and the cleared query is what closes the card.
 */
#include "ProjectSearchResultsPanel.h"

#include "Utilities/Process/CoalescedCall.h"
#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppState.h"
#include "State/Workspace/Search/ProjectSearchRanking.h"
#include "State/Workspace/Search/QuillsteadProjectSearchModel.h"
#include "Utilities/RichText/BinderRTF.h"
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SoftShadow.h"
#include "Views/Binder/BinderFocusController.h"
#include "Platform/Widgets/PaletteFollowing.h"
#include "Utilities/Painting/ColorContrast.h"
#include "Utilities/Painting/FocusRing.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <algorithm>

namespace {

// Measuring and painting share these sizes: the delegate uses the row values in sizeHint() and
// paint(), the panel uses the header values in place(), resizeEvent() and paintEvent(). A number
// changed in just one of those places would shift text against its space.
constexpr int cornerRadius = 14;
constexpr int horizontalPadding = 12;
constexpr int headerTopPadding = 10;
constexpr int headerSpacing = 8;
constexpr int columnSpacing = 10;
constexpr int rowVerticalPadding = 8;
constexpr int rowLineSpacing = 4;
constexpr int emptyVerticalPadding = 10;
// Keeps the last row clear of the rounded bottom corners.
constexpr int bottomInset = cornerRadius / 2;
constexpr double shadowRadius = 18;
constexpr double shadowOffsetY = 8;
// The platform's regular material: the tint laid over a blur of what lies
// beneath, so rows under the panel never show through its text.
constexpr double materialOpacity = 0.92;
// Roles below Qt::UserRole belong to Qt, so the subtitle gets one above it.
constexpr int subtitleRole = Qt::UserRole + 1;

const QString binderVisibleKey = QStringLiteral("settings.layout.binderVisible");

QColor withAlpha(QColor color, double alpha)
{
    // Replaces the colour's alpha; an alpha it already had is not multiplied in.
    color.setAlphaF(float(alpha));
    return color;
}

// The secondary style on the panel's material: the window colour at 0.92 over
// whatever lies beneath (a white page, a black canvas), lighter along the
// top. The text faded, held to 4.5:1 on each.
QColor secondary(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor grounds[] = {window, ColorContrast::composited(QColor::fromRgbF(1, 1, 1, 0.18f), window),
                              ColorContrast::composited(QColor::fromRgbF(0, 0, 0, 0.08f), window)};
    QColor color = withAlpha(palette.color(QPalette::WindowText), 0.55);
    // The passes build on each other: the colour found for the plain window goes into the test on
    // the lighter ground, and that result into the test on the darker one. The order of the
    // grounds can therefore affect the result.
    for (const QColor &ground : grounds)
        color = ColorContrast::readableOn(ColorContrast::composited(color, ground), ground);
    return color;
}

QFont titleFont() { return SemanticFont::font(SemanticFont::Role::subheadline, QFont::DemiBold); }
QFont captionFont(QFont::Weight weight = QFont::Normal) { return SemanticFont::font(SemanticFont::Role::caption, weight); }

QString emptyMessage() { return QObject::tr("No matching note or folder names."); }

// The subtitle wrapped at `width` in at most two lines, the second elided.
QStringList subtitleLines(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    QTextLine first = layout.createLine();
    if (first.isValid()) {
        // Setting the width is what breaks the line, so the start and length can be read only
        // after it.
        first.setLineWidth(width);
        lines << text.mid(first.textStart(), first.textLength());
        const QString rest = text.mid(first.textStart() + first.textLength());
        if (!rest.isEmpty())
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
    }
    layout.endLayout();
    return lines;
}

int subtitleWidth(int rowWidth)
{
    // A row 300 wide leaves 276 for text. One 20 wide would give -4, so the width is held at 1 or
    // more.
    return std::max(1, rowWidth - 2 * horizontalPadding);
}

// Holds finished title and subtitle strings, one pair for each result and in the same order as the
// list it was given. Since the texts are copied out here, a changed note or folder shows up only
// after the next setResults(). The reset also makes the view forget its current row, so
// enterResults() starts again at the first one.
class ResultsModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setResults(const QList<ProjectSearchResult> &results)
    {
        beginResetModel();
        m_rows.clear();
        for (const ProjectSearchResult &result : results)
            m_rows.append({ProjectSearchResultsPanel::searchResultTitle(result),
                           ProjectSearchResultsPanel::searchResultSubtitle(result)});
        endResetModel();
    }

    // A flat list: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const auto &[title, subtitle] = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole: return title;
        case subtitleRole: return subtitle;
        // A screen reader gets both lines as one text, such as "Harbor, Note  •  Tags: sea".
        case Qt::AccessibleTextRole: return title + QStringLiteral(", ") + subtitle;
        default: return {};
        }
    }

private:
    QList<std::pair<QString, QString>> m_rows;
};

// A plain row: the title on one line, the subtitle on up to two, and a
// divider under it.
class ResultRowDelegate final : public QStyledItemDelegate {
public:
    explicit ResultRowDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // The subtitle wraps to the viewport, so the row height depends on its width, and a change
        // of width calls for a new layout of the items.
        const int width = m_view->viewport()->width();
        const int lines = int(subtitleLines(index.data(subtitleRole).toString(), captionFont(), subtitleWidth(width)).size());
        // With a title 18 high and a caption line spacing of 15, two subtitle lines give 16 + 18 +
        // 4 + 30 + 1 = 69, and one line gives 54. The last 1 is the divider.
        const int height = rowVerticalPadding * 2 + QFontMetrics(titleFont()).height() + rowLineSpacing
            + std::max(1, lines) * QFontMetrics(captionFont()).lineSpacing() + 1;
        return {width, height};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        const QRect row = option.rect;
        const QPalette &palette = option.palette;
        const int textWidth = subtitleWidth(row.width());
        // From here y moves by the same amounts that sizeHint() adds up; a step changed here must
        // change there too, or the text runs into the divider.
        int y = row.top() + rowVerticalPadding;

        const QFont title = titleFont();
        painter->setFont(title);
        painter->setPen(palette.color(QPalette::WindowText));
        const QFontMetrics titleMetrics(title);
        painter->drawText(QRect(row.left() + horizontalPadding, y, textWidth, titleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data().toString(), Qt::ElideRight, textWidth));
        y += titleMetrics.height() + rowLineSpacing;

        const QFont caption = captionFont();
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        painter->setPen(secondary(palette));
        // Wrapped by the same function that sizeHint() counts with, so at an equal width the lines
        // drawn match the lines measured.
        for (const QString &line : subtitleLines(index.data(subtitleRole).toString(), caption, textWidth)) {
            painter->drawText(QRect(row.left() + horizontalPadding, y, textWidth, captionMetrics.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, line);
            y += captionMetrics.lineSpacing();
        }
        // bottom() is the last pixel line inside the row, the one sizeHint() added for the
        // divider.
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1),
                          withAlpha(palette.color(QPalette::WindowText), 0.08));
        // The list takes the keyboard only from the keyboard: its row is ringed.
        if (option.state & QStyle::State_HasFocus)
            FocusRing::paint(*painter, QRectF(row).adjusted(4, 1, -4, -1), 8,
                             FocusRing::colorAgainst(palette, {palette.color(QPalette::Window)}));
        painter->restore();
    }

private:
    QListView *m_view;
};

// The panel's soft shadow, a sibling under it that takes no clicks, so the
// panes around the panel stay reachable.
class PanelShadow final : public QWidget {
public:
    explicit PanelShadow(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

    // How far the shadow reaches past the card on each side. With a reach of 18 and the offset of
    // 8, the sides get 18, the top 10 and the bottom 26. place() adds these margins and
    // paintEvent() takes them off again to find the card.
    static QMargins margins()
    {
        const int reach = SoftShadow::reach(shadowRadius);
        return {reach, std::max(0, reach - int(shadowOffsetY)), reach, reach + int(shadowOffsetY)};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QuillPaneRoundedCornerShape shape;
        shape.radius = cornerRadius;
        SoftShadow::paint(painter, shape, QRectF(rect().marginsRemoved(margins())), shadowRadius,
                          QPointF(0, shadowOffsetY), QColor::fromRgbF(0, 0, 0, 0.2f));
    }
};

} // namespace

// The parent must not be null: it is watched for resizes here and measured in place(). It also
// owns the shadow, which has to be a sibling of the panel because a child would be clipped to the
// card. The closing followQuery() picks up a query that was set before the panel existed.
ProjectSearchResultsPanel::ProjectSearchResultsPanel(AppState *appState, QuillsteadProjectSearchModel *projectSearch,
                                                     QWidget *parent)
    : QWidget(parent), m_appState(appState), m_projectSearch(projectSearch)
{
    setObjectName(QStringLiteral("ProjectSearchResultsPanel"));
    setAccessibleName(tr("Binder Search"));
    // The search field keeps the keyboard while the user types.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    m_shadow = new PanelShadow(parent);
    m_shadow->hide();

    m_list = new QListView(this);
    m_list->setAccessibleName(tr("Binder Search results"));
    // Reached by Tab or Down from the search field; a click opens a row and
    // leaves the keyboard in the field. The viewport hands its policy on to
    // the list, so the list's is set last.
    m_list->viewport()->setFocusPolicy(Qt::NoFocus);
    m_list->setFocusPolicy(Qt::TabFocus);
    m_list->installEventFilter(this);
    // Without a selection, the focus ring on the current row is what marks the place of the
    // keyboard.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->verticalScrollBar()->setFocusPolicy(Qt::NoFocus);
    m_list->setModel(new ResultsModel(m_list));
    m_list->setItemDelegate(new ResultRowDelegate(m_list));
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() < m_results.size())
            openSearchResult(m_results.at(index.row()));
    });

    // A node of its own, so a screen reader finds the message and hears it come.
    m_emptyNote = new QLabel(this);
    m_emptyNote->setTextFormat(Qt::PlainText);
    m_emptyNote->setFont(captionFont());
    // The visible text may be shortened in resizeEvent(); the accessible name keeps the whole
    // message.
    m_emptyNote->setAccessibleName(emptyMessage());
    PaletteFollowing::keepTextColor(m_emptyNote, &secondary);
    m_emptyNote->hide();

    m_refresh = new CoalescedCall(this, [this] { refreshResults(); });
    if (m_projectSearch)
        connect(m_projectSearch, &QuillsteadProjectSearchModel::queryChanged, this, &ProjectSearchResultsPanel::followQuery);
    if (m_appState) {
        connect(m_appState, &AppState::notesChanged, this, &ProjectSearchResultsPanel::followQuery);
        connect(m_appState, &AppState::foldersChanged, this, &ProjectSearchResultsPanel::followQuery);
    }
    parent->installEventFilter(this);
    hide();
    followQuery();
}

// A result counts as a folder hit when noteRecord() is null, and folderHit() is then used without
// a test, so a result has to hold one of the two. The folder's plain name is used only where its
// RTF title yields no value.
QString ProjectSearchResultsPanel::searchResultTitle(const ProjectSearchResult &result)
{
    if (const NoteRecord *note = result.noteRecord())
        return note->titleForList();
    const FolderRecord &folder = result.folderHit()->folder;
    return BinderRTF::plainString(folder.titleRTF).value_or(folder.name);
}

// A note tagged a and b reads "Note  •  Tags: a, b", an untagged one just "Note". A folder names
// its tags even when it has none: "3 notes  •  Tags: No tags".
QString ProjectSearchResultsPanel::searchResultSubtitle(const ProjectSearchResult &result)
{
    const QString separator = QStringLiteral("  •  Tags: ");
    if (const NoteRecord *note = result.noteRecord())
        return note->tags.isEmpty() ? tr("Note") : tr("Note") + separator + note->tags.join(QStringLiteral(", "));
    const ProjectSearchResult::FolderHit &hit = *result.folderHit();
    const QString tags = hit.folder.tags.isEmpty() ? tr("No tags") : hit.folder.tags.join(QStringLiteral(", "));
    // The default locale formats the count, so in US English 1234 appears as 1,234.
    return QLocale().toString(hit.noteCount) + QStringLiteral(" notes") + separator + tags;
}

// Only one field is watched at a time: the filter leaves the old one before it goes onto the new.
// Null detaches the panel from any field. While the panel is hidden the tab order is left alone,
// since refreshResults() sets it when the panel appears.
void ProjectSearchResultsPanel::setSearchField(QLineEdit *field)
{
    if (m_searchField)
        m_searchField->removeEventFilter(this);
    m_searchField = field;
    if (!field)
        return;
    field->installEventFilter(this);
    if (isVisible())
        QWidget::setTabOrder(field, m_list);
}

// The callers pass a reference into m_results, so nothing called from here may refill that list at
// once. Changes to the query, notes or folders keep to this, because followQuery() only schedules
// the refresh.
void ProjectSearchResultsPanel::openSearchResult(const ProjectSearchResult &result)
{
    // Chosen by keyboard, the keyboard goes where the result leads: the list
    // that had it is about to close.
    const bool fromKeyboard = m_list->hasFocus();
    if (m_appState) {
        if (const NoteRecord *note = result.noteRecord()) {
            m_appState->openNote(note->id);
            if (fromKeyboard)
                emit noteOpenedFromKeyboard(note->id);
        } else {
            // The setting is written as true whatever it was, and the binder is given the keyboard
            // even after a click. The note branch emits its signal only if the list had the
            // keyboard.
            UserDefaults::standard().setBool(binderVisibleKey, true);
            m_appState->selectFolder(result.folderHit()->folder.id);
            m_appState->focusBinderSelection();
            BinderFocusController::giveFocus();
        }
    }
    // Nothing took it (a note still being read): back to the search field.
    if (m_list->hasFocus())
        returnToField();
    // Cleared last: this hides the list, and Qt would pass the focus of a hidden widget on to some
    // other one. By now the keyboard has been sent where it should go.
    if (m_projectSearch)
        m_projectSearch->setQuery(QString());
}

// Moves the keyboard into the list, and does nothing while the panel is hidden or has no rows. A
// current row that is still valid is kept, so going back to the field and down again returns to
// the same row until a refresh resets the model.
void ProjectSearchResultsPanel::enterResults()
{
    if (!isVisible() || m_results.isEmpty())
        return;
    if (!m_list->currentIndex().isValid())
        m_list->setCurrentIndex(m_list->model()->index(0, 0));
    m_list->setFocus(Qt::TabFocusReason);
}

void ProjectSearchResultsPanel::returnToField()
{
    if (m_searchField && m_searchField->isVisible())
        m_searchField->setFocus(Qt::BacktabFocusReason);
    else if (m_projectSearch)
        // No field to go back to: the results close instead.
        m_projectSearch->setQuery(QString());
}

// Decides between hiding and searching, with a query of blanks counting as empty. Hiding takes
// effect at once, while showing waits for the scheduled refresh.
void ProjectSearchResultsPanel::followQuery()
{
    const bool shown = m_projectSearch && !m_projectSearch->query().trimmed().isEmpty();
    if (shown) {
        // Searching once per turn of the event loop keeps a burst of typed
        // keys from waiting on a search each.
        m_refresh->schedule();
        return;
    }
    // The rows stay until the next search: the query may have been emptied
    // by a click on one of them, which the list is still handling.
    hide();
    // The shadow is a sibling, so hiding the panel does not hide it.
    m_shadow->hide();
    // Hidden on its own account as well: otherwise the next show() of the panel would bring it
    // back, and showEmptyNote() would find it visible already and not announce it.
    m_emptyNote->hide();
}

void ProjectSearchResultsPanel::refreshResults()
{
    // The query may have been emptied between the scheduling and this call; without the test the
    // closed panel would open again.
    if (!m_projectSearch || m_projectSearch->query().trimmed().isEmpty())
        return;
    // With no AppState there is nothing to search, and the panel shows the message for no matches.
    m_results = m_appState ? ProjectSearchRanking::bestResults(m_appState->notes(), m_appState->folders(),
                                                               m_projectSearch->query(), maxShownResults)
                           : QList<ProjectSearchResult>();
    static_cast<ResultsModel *>(m_list->model())->setResults(m_results);
    m_list->setVisible(!m_results.isEmpty());
    m_list->scrollToTop();
    // Placed before it is shown, so the panel does not appear first at an old position or size.
    place();
    // The shadow is raised first and the panel after it, which puts both above their siblings and
    // the card above its shadow.
    m_shadow->show();
    m_shadow->raise();
    if (!isVisible() && m_searchField)
        // Right after the field that searches, whatever else moved since.
        QWidget::setTabOrder(m_searchField, m_list);
    show();
    raise();
    // Comes after show(), because a child of a hidden panel does not count as visible.
    showEmptyNote(m_results.isEmpty());
    update();
}

void ProjectSearchResultsPanel::showEmptyNote(bool shown)
{
    // Read before the visibility changes, so the announcement is made only when the message comes
    // up. Typing on while there is still no match announces nothing more.
    const bool appears = shown && !m_emptyNote->isVisible();
    m_emptyNote->setVisible(shown);
    if (appears) {
        QAccessibleEvent announced(m_emptyNote, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&announced);
    }
}

// The header's text band. paintEvent() draws in it and resizeEvent() starts the content below it,
// so both follow the caption font's height.
QRect ProjectSearchResultsPanel::headerRect() const
{
    return {horizontalPadding, headerTopPadding, width() - 2 * horizontalPadding, QFontMetrics(captionFont(QFont::DemiBold)).height()};
}

// Sizes the card to its content within the room the parent has, centres it and fits the shadow
// around it. It reads m_results and the model, so both have to be filled before.
void ProjectSearchResultsPanel::place()
{
    const QWidget *scene = parentWidget();
    const int width = std::max(0, std::min(maxWidth, scene->width() - 2 * horizontalPadding));
    // The list's own height, so a short list makes a short panel.
    int content = emptyVerticalPadding * 2 + QFontMetrics(captionFont()).height();
    if (!m_results.isEmpty()) {
        // The width is set before the rows are measured, as their heights depend on it.
        m_list->resize(width, m_list->height());
        content = 0;
        const QStyleOptionViewItem option;
        // Stops once the rows alone reach maxHeight: the card is capped there anyway, so measuring
        // more rows would change nothing.
        for (int row = 0; row < m_list->model()->rowCount() && content < maxHeight; ++row)
            content += m_list->itemDelegate()->sizeHint(option, m_list->model()->index(row, 0)).height();
    }
    // Has to equal the top that resizeEvent() works out. With a caption 15 high, both come to 10 +
    // 15 + 10 = 35.
    const int header = headerTopPadding + QFontMetrics(captionFont(QFont::DemiBold)).height() + columnSpacing;
    const int available = std::max(0, scene->height() - topPadding - horizontalPadding);
    // Two rows of 54 under a header of 35 ask for 35 + 108 + 7 = 150. The smallest of that,
    // maxHeight and the room in the parent wins, and the list scrolls when its rows do not fit.
    const int height = std::min({header + content + bottomInset, maxHeight, available});
    const QRect card((scene->width() - width) / 2, topPadding, width, height);
    setGeometry(card);
    // Panel and shadow share a parent, so the card's rectangle serves both without conversion.
    m_shadow->setGeometry(card.marginsAdded(PanelShadow::margins()));
}

void ProjectSearchResultsPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // bottom() is the last pixel line inside the header, hence the 1 to get past it.
    const int top = headerRect().bottom() + 1 + columnSpacing;
    m_list->setGeometry(0, top, width(), std::max(0, height() - top - bottomInset));
    // By default a QListView does not lay its items out again when resized, but these rows change
    // height with the width.
    m_list->doItemsLayout();
    const QFontMetrics metrics(captionFont());
    const QRect message(horizontalPadding, top + emptyVerticalPadding, width() - 2 * horizontalPadding, metrics.height());
    m_emptyNote->setGeometry(message);
    m_emptyNote->setText(metrics.elidedText(emptyMessage(), Qt::ElideRight, message.width()));
}

// Watches the parent for its size, and the search field and the list for keys. Keys handled here
// return true, so the widget does not act on them as well; everything else goes on as usual.
bool ProjectSearchResultsPanel::eventFilter(QObject *watched, QEvent *event)
{
    // No return here, so the parent still handles its own resize. A hidden panel is skipped
    // because refreshResults() places it before showing it.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Down with a modifier, or with no results to enter, stays with the field.
    if (watched == m_searchField && key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier
        && isVisible() && !m_results.isEmpty()) {
        enterResults();
        return true;
    }
    if (watched == m_list) {
        const QModelIndex current = m_list->currentIndex();
        // The row is checked against m_results because the index comes from the view and the
        // result from the list.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid()
            && current.row() < m_results.size()) {
            openSearchResult(m_results.at(current.row()));
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            returnToField();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectSearchResultsPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the outline, one pixel wide and centred on its path, falls on whole
    // pixels. On a card 300 wide the path runs from 0.5 to 299.5 and the line covers 0 to 300.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, cornerRadius, cornerRadius);
    // With transparency reduced, the card is one flat window colour and nothing beneath is
    // blurred.
    if (QuillPaneSurface::reducesTransparency()) {
        painter.fillPath(shape, palette().color(QPalette::Window));
    } else {
        // The blur goes down first, since the tint is laid over it.
        m_blur.paint(painter, shape);
        GlassPainter::paint(painter, shape, palette(), materialOpacity);
    }
    painter.setPen(QPen(withAlpha(palette().color(QPalette::WindowText), 0.12), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QColor tint = secondary(palette());
    const QRect header = headerRect();
    const QFont symbolFont = captionFont(QFont::Bold);
    const int symbolSize = QFontMetrics(symbolFont).ascent();
    QPixmap symbol = SystemSymbolIcons::icon(QStringLiteral("magnifyingglass"))
                         .pixmap(QSize(symbolSize, symbolSize), devicePixelRatioF());
    // SourceIn keeps the symbol's shape and swaps its colour for the tint, so it matches the
    // header text. The block ends this second painter before the pixmap is drawn.
    if (!symbol.isNull()) {
        QPainter recolour(&symbol);
        recolour.setCompositionMode(QPainter::CompositionMode_SourceIn);
        recolour.fillRect(symbol.rect(), tint);
    }
    // center() of a whole-number rectangle can lie half a pixel high: for top 10 and height 15 it
    // gives 17, while the middle is 17.5, hence the 0.5.
    const QRectF symbolRect(header.left(), header.center().y() - symbolSize / 2.0 + 0.5, symbolSize, symbolSize);
    // The target is in logical pixels and the source in device pixels. At a ratio of 2, a 12 pixel
    // symbol comes from a pixmap of up to 24.
    painter.drawPixmap(symbolRect, symbol, symbol.rect());
    painter.setPen(tint);
    painter.setFont(captionFont(QFont::DemiBold));
    const int textLeft = header.left() + symbolSize + headerSpacing;
    painter.drawText(QRect(textLeft, header.top(), header.right() - textLeft, header.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, tr("Binder Search"));
}

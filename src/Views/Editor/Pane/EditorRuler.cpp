/*
 * Draws the caret paragraph's indents and tab stops beside a text view and turns mouse drags on
 * them into paragraph commands. Paragraph values are not cached: painting and hit testing read the
 * caret's block format afresh and convert between points and widget pixels through xAt and
 * pointsAt. A press fills m_drag, moves update it, and the marker positions come from it instead
 * of the paragraph until the release empties it. The document is not edited here; releases and
 * menu choices reach setIndent or setTabStops, which post a notification through postMetrics, and
 * the view's cursor, text and scroll signals repaint the ruler.
 */
#include "EditorRuler.h"

#include "EditorRulerAccessibility.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Platform/NotificationCenter.h"
#include "Utilities/Formatting/ParagraphFormatting.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr double pointsPerInch = 72;
// In points: 72 / 8 = 9, so each tick is an eighth of an inch and every eighth tick falls on a
// whole inch.
constexpr double tickStep = 9;
// Marker sizes are in widget pixels and do not grow with the zoom; dragAt derives its grab
// distance from this one.
constexpr double markerHalfWidth = 5;
constexpr double markerHeight = 6;

// Reads the one block the caret is in, even when a selection spans several. Callers check the view
// for null first.
QTextBlockFormat caretBlockFormat(const QTextEdit *view)
{
    return view->textCursor().blockFormat();
}

} // namespace

// The view must not be null here, as its signals are connected at once; later it may go away,
// which the other methods allow for by testing m_view.
EditorRuler::EditorRuler(QTextEdit *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    EditorRulerAccessibility::install();
    setAccessibleName(tr("Ruler"));
    setToolTip(tr("Drag the markers to set the paragraph's indents; click to add a tab stop, drag one off to remove "
                  "it, or right-click it to change its kind"));
    setFixedHeight(rulerHeight);
    setMouseTracking(true);
    // A repaint is all a change needs, since paintEvent asks the paragraph for its values again.
    // Passing the ruler as context ends the connections when it is destroyed.
    auto repaint = [this] { update(); };
    connect(view, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(view, &QTextEdit::textChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize EditorRuler::sizeHint() const
{
    return {QWidget::sizeHint().width(), rulerHeight};
}

// Where text position 0 falls in ruler pixels. It goes negative once the text is scrolled
// sideways: with the viewport flush with the ruler, a margin of 4, a scroll of 10 and a zoom of 2
// it is (4 - 10) * 2 = -12.
double EditorRuler::leftTextEdge() const
{
    if (!m_view)
        return 0;
    // Both origins are mapped to the same widget so that their difference is the offset between
    // them. mapTo needs an ancestor, so the ruler's parent must also contain the text view.
    const QPoint viewport = m_view->viewport()->mapTo(parentWidget() ? parentWidget() : window(), QPoint(0, 0));
    const QPoint ruler = mapTo(parentWidget() ? parentWidget() : window(), QPoint(0, 0));
    return viewport.x() - ruler.x()
        + (m_view->document()->documentMargin() - m_view->horizontalScrollBar()->value()) * zoom();
}

double EditorRuler::zoom() const
{
    // A plain QTextEdit, or a view already gone, counts as unscaled. The result is a divisor in
    // textWidth, pointsAt and paintEvent.
    const auto *noteView = qobject_cast<const QuillsteadTextView *>(m_view.data());
    return noteView ? noteView->visualZoom() : 1;
}

double EditorRuler::textWidth() const
{
    if (!m_view)
        return 0;
    const QTextDocument *document = m_view->document();
    // A document without a set width reports a negative one, so the viewport's pixels are
    // converted back to points instead.
    const double width = document->textWidth() > 0 ? document->textWidth() : m_view->viewport()->width() / zoom();
    // The document's width includes a margin on both sides: 500 with a margin of 4 leaves 492. The
    // floor of 0 keeps the range valid for the clamps that use this as their upper bound.
    return std::max(0.0, width - 2 * document->documentMargin());
}

double EditorRuler::rightTextEdge() const
{
    return xAt(textWidth());
}

double EditorRuler::xAt(double points) const
{
    return leftTextEdge() + points * zoom();
}

// The inverse of xAt, rounded to whole points and held within the text. With the left edge at 20
// and a zoom of 1.5, x = 100 gives 80 / 1.5 = 53.3, so 53.
double EditorRuler::pointsAt(double x) const
{
    return std::clamp(std::round((x - leftTextEdge()) / zoom()), 0.0, textWidth());
}

double EditorRuler::indent(Indent which) const
{
    if (!m_view)
        return 0;
    const QTextBlockFormat format = caretBlockFormat(m_view);
    switch (which) {
    case Indent::firstLine:
        return ParagraphStyleValues::firstLineHeadIndent(format);
    case Indent::head:
        return ParagraphStyleValues::headIndent(format);
    case Indent::tail:
        // The paragraph keeps the right indent as an offset of 0 or below from the right edge; the
        // ruler works with the positive distance, so -36 reads as 36. setIndent flips the sign
        // back.
        return -ParagraphStyleValues::tailIndent(format);
    }
    return 0;
}

QList<QTextOption::Tab> EditorRuler::tabStops() const
{
    return m_view ? caretBlockFormat(m_view).tabPositions() : QList<QTextOption::Tab>();
}

double EditorRuler::firstLineIndentX() const
{
    // While this marker is dragged its place comes from the drag, because the paragraph keeps its
    // old indent until the release.
    if (m_drag && m_drag->indent == Indent::firstLine)
        return xAt(m_drag->position);
    return xAt(indent(Indent::firstLine));
}

double EditorRuler::headIndentX() const
{
    if (m_drag && m_drag->indent == Indent::head)
        return xAt(m_drag->position);
    return xAt(indent(Indent::head));
}

double EditorRuler::tailIndentX() const
{
    if (m_drag && m_drag->indent == Indent::tail)
        return xAt(m_drag->position);
    // Turns the distance from the right edge into a position from the left: a width of 468 and an
    // indent of 36 put the marker at 432 points.
    return xAt(textWidth() - indent(Indent::tail));
}

QList<QTextOption::Tab> EditorRuler::shownTabStops() const
{
    QList<QTextOption::Tab> shown = tabStops();
    // An indent drag leaves the stops alone.
    if (!m_drag || m_drag->indent)
        return shown;
    // The dragged stop is taken out of its old place before being added at its new one, or it
    // would show twice. A new stop has index -1 and nothing to take out.
    if (m_drag->tab >= 0 && m_drag->tab < shown.size())
        shown.removeAt(m_drag->tab);
    // Appended at the end, so the list is not in order of position during a drag.
    if (!m_drag->offRuler)
        shown.append(QTextOption::Tab(m_drag->position, m_drag->type));
    return shown;
}

QList<double> EditorRuler::tabStopXs() const
{
    QList<double> xs;
    for (const QTextOption::Tab &stop : shownTabStops())
        xs.append(xAt(stop.position));
    return xs;
}

void EditorRuler::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::WindowText);
    QColor faint = ink;
    faint.setAlphaF(0.08f);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const double left = leftTextEdge();
    const double right = rightTextEdge();
    painter.fillRect(QRectF(left, 0, right - left, height()), palette().color(QPalette::Base));
    painter.fillRect(QRectF(0, height() - 1, width(), 1), faint);

    // Point marks from the left text edge: inches numbered, halves and eighths shorter.
    QColor tickInk = ink;
    tickInk.setAlphaF(0.55f);
    painter.setPen(QPen(tickInk, 1));
    QFont font = painter.font();
    font.setPixelSize(9);
    painter.setFont(font);
    const double tickWidth = tickStep * zoom();
    // Zoom cancels out of the count: 468 points at a zoom of 2 are 936 pixels with ticks 18 apart,
    // giving 52 steps, the same as at a zoom of 1.
    const int steps = int(std::floor((right - left) / tickWidth));
    for (int step = 0; step <= steps; ++step) {
        // The half pixel centres the one-pixel pen on a pixel column, which keeps the antialiased
        // line sharp.
        const double x = std::round(left + step * tickWidth) + 0.5;
        const bool inch = step % 8 == 0;
        const double length = inch ? 9 : step % 4 == 0 ? 6 : 3;
        painter.drawLine(QPointF(x, height() - 1 - length), QPointF(x, height() - 1));
        // Step 16 is 16 * 9 / 72 = 2 inches. The mark at 0 is drawn long but gets no number.
        if (inch && step > 0)
            painter.drawText(QPointF(x + 2, 10), QString::number(int(step * tickStep / pointsPerInch)));
    }
    // The text edges.
    painter.setPen(QPen(ink, 1));
    painter.drawLine(QPointF(std::round(left) + 0.5, 0), QPointF(std::round(left) + 0.5, height()));
    painter.drawLine(QPointF(std::round(right) - 0.5, 0), QPointF(std::round(right) - 0.5, height()));

    if (!m_view)
        return;
    // Tab stops: a stem on the stop with a foot on the side the text goes:
    // right of a left stop, left of a right one, both ways for a centred or
    // decimal one, which also has its point.
    painter.setPen(QPen(ink, 1.5));
    const double foot = height() - 3;
    // The shown stops, not the stored ones, so a stop being dragged follows the pointer and
    // disappears while it is off the ruler.
    for (const QTextOption::Tab &stop : shownTabStops()) {
        const double x = xAt(stop.position);
        painter.drawLine(QPointF(x, height() - 10), QPointF(x, foot));
        // How far the foot reaches to each side of the stem: 0 and 5 for a left stop, 5 and 0 for
        // a right one, 4 and 4 for the other kinds.
        const double before = stop.type == QTextOption::LeftTab ? 0 : stop.type == QTextOption::RightTab ? 5 : 4;
        const double after = stop.type == QTextOption::RightTab ? 0 : stop.type == QTextOption::LeftTab ? 5 : 4;
        painter.drawLine(QPointF(x - before, foot), QPointF(x + after, foot));
        if (stop.type == QTextOption::DelimiterTab) {
            painter.setBrush(ink);
            painter.drawEllipse(QPointF(x + 3.5, height() - 7.5), 0.9, 0.9);
            painter.setBrush(Qt::NoBrush);
        }
    }
    // The first-line marker points down from the top; the head and right
    // indent markers point up from the bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    const double first = firstLineIndentX();
    QPainterPath down;
    down.moveTo(first - markerHalfWidth, 1);
    down.lineTo(first + markerHalfWidth, 1);
    down.lineTo(first, 1 + markerHeight);
    down.closeSubpath();
    painter.drawPath(down);
    for (const double x : {headIndentX(), tailIndentX()}) {
        QPainterPath up;
        up.moveTo(x - markerHalfWidth, height() - 1);
        up.lineTo(x + markerHalfWidth, height() - 1);
        up.lineTo(x, height() - 1 - markerHeight);
        up.closeSubpath();
        painter.drawPath(up);
    }
}

// The upper half holds the first-line marker; the lower half the head and
// right indent markers, then the tab stops; anywhere else on the text's width
// a new tab stop starts.
std::optional<EditorRuler::Drag> EditorRuler::dragAt(const QPointF &position) const
{
    const auto near = [&position](double x, double reach) { return std::abs(position.x() - x) <= reach; };
    // 7 pixels to either side of the marker's centre, a little more than its drawn half width.
    const double reach = markerHalfWidth + 2;
    if (position.y() < height() / 2.0) {
        if (near(firstLineIndentX(), reach))
            return Drag{Indent::firstLine, -1, indent(Indent::firstLine)};
    } else {
        // The order decides between overlapping markers: head wins over tail, and both win over a
        // tab stop at the same place.
        if (near(headIndentX(), reach))
            return Drag{Indent::head, -1, indent(Indent::head)};
        // A drag holds positions from the left edge for every marker, so the right indent is
        // converted here and converted back on release.
        if (near(tailIndentX(), reach))
            return Drag{Indent::tail, -1, textWidth() - indent(Indent::tail)};
        if (const int tab = tabStopAt(position); tab >= 0) {
            const QTextOption::Tab stop = tabStops().at(tab);
            // The stop's index and kind are kept, so it can be drawn as the same kind and found
            // again in the list on release.
            return Drag{std::nullopt, tab, stop.position, false, stop.type};
        }
    }
    if (position.x() < leftTextEdge() || position.x() > rightTextEdge())
        return std::nullopt;
    return Drag{std::nullopt, -1, pointsAt(position.x())};
}

// Around the stem, leaning to the side its foot is drawn on.
int EditorRuler::tabStopAt(const QPointF &position) const
{
    if (position.y() < height() / 2.0)
        return -1;
    const QList<QTextOption::Tab> stops = tabStops();
    for (int i = 0; i < stops.size(); ++i) {
        // A left stop at x = 100 answers from 98 to 106, a right one from 94 to 102 and a centred
        // one from 96 to 104. Where two overlap, the earlier in the list is taken.
        const double lean = stops.at(i).type == QTextOption::LeftTab ? 2 : stops.at(i).type == QTextOption::RightTab ? -2 : 0;
        if (std::abs(position.x() - (xAt(stops.at(i).position) + lean)) <= 4)
            return i;
    }
    return -1;
}

// Needs a drag in progress. Being off the ruler is worked out anew each time, so bringing a stop
// back before the release keeps it; an indent marker is never off the ruler.
void EditorRuler::dragTo(const QPointF &position)
{
    m_drag->position = pointsAt(position.x());
    // A tab stop dragged well above or below the ruler goes.
    m_drag->offRuler = !m_drag->indent && (position.y() < -8 || position.y() > height() + 8);
    update();
}

void EditorRuler::mousePressEvent(QMouseEvent *event)
{
    // Pressing another button during a drag empties m_drag, which cancels the drag: the left
    // button's release then finds nothing to apply.
    m_drag = event->button() == Qt::LeftButton && m_view ? dragAt(event->position()) : std::nullopt;
    if (m_drag)
        dragTo(event->position());
    event->accept();
}

void EditorRuler::mouseMoveEvent(QMouseEvent *event)
{
    // With mouse tracking on, moves also arrive with no button down, hence the test for the left
    // one.
    if (m_drag && (event->buttons() & Qt::LeftButton))
        dragTo(event->position());
    event->accept();
}

void EditorRuler::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_drag || event->button() != Qt::LeftButton)
        return;
    // Takes the final position from the release itself, as the pointer may have moved since the
    // last move event.
    dragTo(event->position());
    // The drag is emptied before anything is posted, so a repaint that follows shows the
    // paragraph's values and not the finished drag.
    const Drag drag = *std::exchange(m_drag, std::nullopt);
    update();
    if (drag.indent) {
        // The right indent goes back to a distance from the right edge: a marker left at 432 in a
        // width of 468 gives 36.
        setIndent(*drag.indent, *drag.indent == Indent::tail ? textWidth() - drag.position : drag.position);
        return;
    }
    QList<QTextOption::Tab> stops = tabStops();
    // A moved stop stays what it was, delimiter and all.
    QTextOption::Tab moved(drag.position, QTextOption::LeftTab);
    if (drag.tab >= 0) {
        moved = stops.takeAt(drag.tab);
        moved.position = drag.position;
    }
    // Leaving the stop out is what removes it; a new stop that ends off the ruler is likewise
    // never added.
    if (!drag.offRuler)
        stops.append(moved);
    const auto byPosition = [](const QTextOption::Tab &a, const QTextOption::Tab &b) { return a.position < b.position; };
    // Puts the appended stop in its place by position. On equal positions it stays after the stop
    // already there.
    std::stable_sort(stops.begin(), stops.end(), byPosition);
    // A stop put back where it was posts no command.
    if (stops != tabStops())
        setTabStops(stops);
}

// A stop's kinds, the one it has checked, and removing it; shown without
// waiting, so the ruler keeps answering while the menu is open.
void EditorRuler::contextMenuEvent(QContextMenuEvent *event)
{
    // No stop is looked up while a drag is in progress or the view is gone; the event then takes
    // the default path, which leaves it to the parent widget.
    const int tab = m_view && !m_drag ? tabStopAt(event->pos()) : -1;
    if (tab < 0) {
        QWidget::contextMenuEvent(event);
        return;
    }
    event->accept();
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu has to free itself when it closes; the ruler as parent
    // frees it if the ruler goes first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Tab Stop"));
    const QTextOption::TabType current = tabStops().at(tab).type;
    for (const QTextOption::TabType type : tabStopTypes()) {
        QAction *action = menu->addAction(tabStopTitle(type), this, [this, tab, type] { setTabStopType(tab, type); });
        action->setCheckable(true);
        action->setChecked(type == current);
    }
    menu->addSeparator();
    menu->addAction(removeTabStopTitle(), this, [this, tab] { removeTabStop(tab); });
    menu->popup(event->globalPos());
}

QString EditorRuler::tabStopTitle(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::LeftTab:
        // Left shares the final return, which also covers a value outside the listed kinds.
        break;
    case QTextOption::CenterTab:
        return tr("Center Tab Stop");
    case QTextOption::RightTab:
        return tr("Right Tab Stop");
    case QTextOption::DelimiterTab:
        return tr("Decimal Tab Stop");
    }
    return tr("Left Tab Stop");
}

QString EditorRuler::removeTabStopTitle()
{
    return tr("Remove Tab Stop");
}

const QList<QTextOption::TabType> &EditorRuler::tabStopTypes()
{
    // One list built on first use and shared by reference; its order is the order of the menu
    // entries.
    static const QList<QTextOption::TabType> types{QTextOption::LeftTab, QTextOption::CenterTab,
                                                   QTextOption::RightTab, QTextOption::DelimiterTab};
    return types;
}

// By index into the caret paragraph's stops as they are now; a stale index does nothing.
void EditorRuler::setTabStopType(int index, QTextOption::TabType type)
{
    QList<QTextOption::Tab> stops = tabStops();
    if (index < 0 || index >= stops.size() || stops.at(index).type == type)
        return;
    // Built from the position and the new kind alone, so nothing else of the old stop is passed
    // on. The position is unchanged, so the list needs no sorting.
    stops[index] = ParagraphStyleValues::tabStop(stops.at(index).position, type);
    setTabStops(stops);
}

void EditorRuler::removeTabStop(int index)
{
    QList<QTextOption::Tab> stops = tabStops();
    if (index < 0 || index >= stops.size())
        return;
    stops.removeAt(index);
    // Removing the last stop posts an empty list.
    setTabStops(stops);
}

void EditorRuler::setIndent(Indent which, double points)
{
    // Keeps the indent within the text: 500 in a width of 468 becomes 468. Unlike a tab stop
    // release, this posts even when the value equals the current one.
    const double value = std::clamp(points, 0.0, textWidth());
    switch (which) {
    case Indent::firstLine:
        postMetrics(EditorFormatNotifications::UserInfoKey::firstLineHeadIndent, value);
        break;
    case Indent::head:
        postMetrics(EditorFormatNotifications::UserInfoKey::headIndent, value);
        break;
    case Indent::tail:
        // Measured from the right edge, so 0 or below.
        postMetrics(EditorFormatNotifications::UserInfoKey::tailIndent, -value);
        break;
    }
}

// Each stop with its kind, so a moved stop stays what it was.
void EditorRuler::setTabStops(const QList<QTextOption::Tab> &stops)
{
    namespace Key = EditorFormatNotifications::UserInfoKey;
    // The whole list is sent each time, not just the stop that changed, so callers start from
    // tabStops() and pass on the stops they want kept. Order is left as given.
    QVariantList entries;
    for (const QTextOption::Tab &stop : stops) {
        entries.append(QVariantMap{{Key::tabStopPosition, std::clamp(stop.position, 0.0, textWidth())},
                                   {Key::tabStopAlignment, ParagraphFormatting::tabTypeName(stop.type)}});
    }
    postMetrics(Key::tabStops, entries);
}

// The editor's own paragraph command: one undo step, then the selection snapshot.
void EditorRuler::postMetrics(const QString &key, const QVariant &value)
{
    QVariantMap userInfo{{key, value}};
    // Names the note the change is meant for when the view has one. Other views post without a
    // target.
    if (auto *noteView = qobject_cast<QuillsteadTextView *>(m_view.data()); noteView && noteView->editorNoteID())
        userInfo.insert(EditorFormatNotifications::UserInfoKey::targetNoteID, *noteView->editorNoteID());
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setParagraphMetrics, nullptr, userInfo);
    // Requested here too, so the ruler redraws without depending on a signal from the view.
    update();
}

#include "EditorRuler.h"

#include "EditorRulerAccessibility.h"

#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/TextView/QuillsteadTextView.h"

#include "Platform/NotificationCenter.h"
#include "Utilities/Formatting/ParagraphStyleValues.h"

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
constexpr double tickStep = 9;
constexpr double markerHalfWidth = 5;
constexpr double markerHeight = 6;

QTextBlockFormat caretBlockFormat(const QTextEdit *view)
{
    return view->textCursor().blockFormat();
}

} // namespace

EditorRuler::EditorRuler(QTextEdit *view, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
{
    EditorRulerAccessibility::install();
    setAccessibleName(tr("Ruler"));
    setToolTip(tr("Drag the markers to set the paragraph's indents; click to add a tab stop, drag one off to remove it"));
    setFixedHeight(rulerHeight);
    setMouseTracking(true);
    auto repaint = [this] { update(); };
    connect(view, &QTextEdit::cursorPositionChanged, this, repaint);
    connect(view, &QTextEdit::textChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize EditorRuler::sizeHint() const
{
    return {QWidget::sizeHint().width(), rulerHeight};
}

double EditorRuler::leftTextEdge() const
{
    if (!m_view)
        return 0;
    const QPoint viewport = m_view->viewport()->mapTo(parentWidget() ? parentWidget() : window(), QPoint(0, 0));
    const QPoint ruler = mapTo(parentWidget() ? parentWidget() : window(), QPoint(0, 0));
    return viewport.x() - ruler.x()
        + (m_view->document()->documentMargin() - m_view->horizontalScrollBar()->value()) * zoom();
}

double EditorRuler::zoom() const
{
    const auto *noteView = qobject_cast<const QuillsteadTextView *>(m_view.data());
    return noteView ? noteView->visualZoom() : 1;
}

double EditorRuler::textWidth() const
{
    if (!m_view)
        return 0;
    const QTextDocument *document = m_view->document();
    const double width = document->textWidth() > 0 ? document->textWidth() : m_view->viewport()->width() / zoom();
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
        return -ParagraphStyleValues::tailIndent(format);
    }
    return 0;
}

QList<double> EditorRuler::tabStops() const
{
    QList<double> stops;
    if (m_view) {
        for (const QTextOption::Tab &tab : caretBlockFormat(m_view).tabPositions())
            stops.append(tab.position);
    }
    return stops;
}

double EditorRuler::firstLineIndentX() const
{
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
    return xAt(textWidth() - indent(Indent::tail));
}

// The stop being dragged is shown where it is going, or not at all once off the ruler.
QList<double> EditorRuler::tabStopXs() const
{
    QList<double> xs;
    const QList<double> stops = tabStops();
    for (int i = 0; i < stops.size(); ++i) {
        if (!m_drag || m_drag->indent || m_drag->tab != i)
            xs.append(xAt(stops.at(i)));
    }
    if (m_drag && !m_drag->indent && !m_drag->offRuler)
        xs.append(xAt(m_drag->position));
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
    const int steps = int(std::floor((right - left) / tickWidth));
    for (int step = 0; step <= steps; ++step) {
        const double x = std::round(left + step * tickWidth) + 0.5;
        const bool inch = step % 8 == 0;
        const double length = inch ? 9 : step % 4 == 0 ? 6 : 3;
        painter.drawLine(QPointF(x, height() - 1 - length), QPointF(x, height() - 1));
        if (inch && step > 0)
            painter.drawText(QPointF(x + 2, 10), QString::number(int(step * tickStep / pointsPerInch)));
    }
    // The text edges.
    painter.setPen(QPen(ink, 1));
    painter.drawLine(QPointF(std::round(left) + 0.5, 0), QPointF(std::round(left) + 0.5, height()));
    painter.drawLine(QPointF(std::round(right) - 0.5, 0), QPointF(std::round(right) - 0.5, height()));

    if (!m_view)
        return;
    // Tab stops: a small corner mark each.
    painter.setPen(QPen(ink, 1.5));
    for (const double x : tabStopXs()) {
        painter.drawLine(QPointF(x, height() - 10), QPointF(x, height() - 3));
        painter.drawLine(QPointF(x, height() - 3), QPointF(x + 5, height() - 3));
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
    const double reach = markerHalfWidth + 2;
    if (position.y() < height() / 2.0) {
        if (near(firstLineIndentX(), reach))
            return Drag{Indent::firstLine, -1, indent(Indent::firstLine)};
    } else {
        if (near(headIndentX(), reach))
            return Drag{Indent::head, -1, indent(Indent::head)};
        if (near(tailIndentX(), reach))
            return Drag{Indent::tail, -1, textWidth() - indent(Indent::tail)};
        const QList<double> stops = tabStops();
        for (int i = 0; i < stops.size(); ++i) {
            if (near(xAt(stops.at(i)) + 2, 4))
                return Drag{std::nullopt, i, stops.at(i)};
        }
    }
    if (position.x() < leftTextEdge() || position.x() > rightTextEdge())
        return std::nullopt;
    return Drag{std::nullopt, -1, pointsAt(position.x())};
}

void EditorRuler::dragTo(const QPointF &position)
{
    m_drag->position = pointsAt(position.x());
    // A tab stop dragged well above or below the ruler goes.
    m_drag->offRuler = !m_drag->indent && (position.y() < -8 || position.y() > height() + 8);
    update();
}

void EditorRuler::mousePressEvent(QMouseEvent *event)
{
    m_drag = event->button() == Qt::LeftButton && m_view ? dragAt(event->position()) : std::nullopt;
    if (m_drag)
        dragTo(event->position());
    event->accept();
}

void EditorRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag && (event->buttons() & Qt::LeftButton))
        dragTo(event->position());
    event->accept();
}

void EditorRuler::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_drag || event->button() != Qt::LeftButton)
        return;
    dragTo(event->position());
    const Drag drag = *std::exchange(m_drag, std::nullopt);
    update();
    if (drag.indent) {
        setIndent(*drag.indent, *drag.indent == Indent::tail ? textWidth() - drag.position : drag.position);
        return;
    }
    QList<double> stops = tabStops();
    if (drag.tab >= 0)
        stops.removeAt(drag.tab);
    if (!drag.offRuler)
        stops.append(drag.position);
    std::sort(stops.begin(), stops.end());
    if (stops != tabStops())
        setTabStops(stops);
}

void EditorRuler::setIndent(Indent which, double points)
{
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

void EditorRuler::setTabStops(const QList<double> &points)
{
    QVariantList stops;
    for (const double position : points)
        stops.append(std::clamp(position, 0.0, textWidth()));
    postMetrics(EditorFormatNotifications::UserInfoKey::tabStops, stops);
}

// The editor's own paragraph command: one undo step, then the selection snapshot.
void EditorRuler::postMetrics(const QString &key, const QVariant &value)
{
    QVariantMap userInfo{{key, value}};
    if (auto *noteView = qobject_cast<QuillsteadTextView *>(m_view.data()); noteView && noteView->editorNoteID())
        userInfo.insert(EditorFormatNotifications::UserInfoKey::targetNoteID, *noteView->editorNoteID());
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setParagraphMetrics, nullptr, userInfo);
    update();
}

#include "EditorRuler.h"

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
    setAccessibleName(tr("Ruler"));
    setToolTip(tr("Drag the markers to set the paragraph's indents"));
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

double EditorRuler::rightTextEdge() const
{
    if (!m_view)
        return width();
    const QTextDocument *document = m_view->document();
    const double textWidth = document->textWidth() > 0 ? document->textWidth() : m_view->viewport()->width();
    return leftTextEdge() + (textWidth - 2 * document->documentMargin()) * zoom();
}

double EditorRuler::firstLineIndentX() const
{
    if (m_dragged == Marker::firstLine)
        return leftTextEdge() + m_dragIndent * zoom();
    return m_view ? leftTextEdge() + ParagraphStyleValues::firstLineHeadIndent(caretBlockFormat(m_view)) * zoom() : 0;
}

double EditorRuler::headIndentX() const
{
    if (m_dragged == Marker::head)
        return leftTextEdge() + m_dragIndent * zoom();
    return m_view ? leftTextEdge() + ParagraphStyleValues::headIndent(caretBlockFormat(m_view)) * zoom() : 0;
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
    for (const QTextOption::Tab &tab : caretBlockFormat(m_view).tabPositions()) {
        const double x = left + tab.position * zoom();
        painter.drawLine(QPointF(x, height() - 10), QPointF(x, height() - 3));
        painter.drawLine(QPointF(x, height() - 3), QPointF(x + 5, height() - 3));
    }
    // The first-line marker points down from the top; the head marker points up from the bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    const double first = firstLineIndentX();
    QPainterPath down;
    down.moveTo(first - markerHalfWidth, 1);
    down.lineTo(first + markerHalfWidth, 1);
    down.lineTo(first, 1 + markerHeight);
    down.closeSubpath();
    painter.drawPath(down);
    const double head = headIndentX();
    QPainterPath up;
    up.moveTo(head - markerHalfWidth, height() - 1);
    up.lineTo(head + markerHalfWidth, height() - 1);
    up.lineTo(head, height() - 1 - markerHeight);
    up.closeSubpath();
    painter.drawPath(up);
}

std::optional<EditorRuler::Marker> EditorRuler::markerAt(const QPointF &position) const
{
    const bool upperHalf = position.y() < height() / 2.0;
    const double x = upperHalf ? firstLineIndentX() : headIndentX();
    if (std::abs(position.x() - x) > markerHalfWidth + 2)
        return std::nullopt;
    return upperHalf ? Marker::firstLine : Marker::head;
}

double EditorRuler::clampedIndent(double x) const
{
    return std::clamp(std::round((x - leftTextEdge()) / zoom()), 0.0,
                      std::max(0.0, (rightTextEdge() - leftTextEdge()) / zoom()));
}

void EditorRuler::mousePressEvent(QMouseEvent *event)
{
    m_dragged = event->button() == Qt::LeftButton ? markerAt(event->position()) : std::nullopt;
    if (m_dragged) {
        m_dragIndent = clampedIndent(event->position().x());
        update();
    }
    event->accept();
}

void EditorRuler::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragged) {
        m_dragIndent = clampedIndent(event->position().x());
        update();
    }
    event->accept();
}

void EditorRuler::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragged || !m_view) {
        m_dragged.reset();
        return;
    }
    const Marker marker = *m_dragged;
    m_dragged.reset();
    const double indent = clampedIndent(event->position().x());
    // The editor's own paragraph command: one undo step, then the selection snapshot.
    QVariantMap userInfo{{marker == Marker::firstLine ? EditorFormatNotifications::UserInfoKey::firstLineHeadIndent
                                                      : EditorFormatNotifications::UserInfoKey::headIndent,
                          indent}};
    if (auto *noteView = qobject_cast<QuillsteadTextView *>(m_view.data()); noteView && noteView->editorNoteID())
        userInfo.insert(EditorFormatNotifications::UserInfoKey::targetNoteID, *noteView->editorNoteID());
    NotificationCenter::defaultCenter().post(EditorFormatNotifications::setParagraphMetrics, nullptr, userInfo);
    update();
    event->accept();
}

/*
 * Draws one divider line and turns a left-button drag on it into setPosition calls on the
 * splitter, which decides where the divider ends up and moves this handle along.
 */
#include "SplitDividerHandle.h"

#include "ThreePaneSplitter.h"

#include "Utilities/Painting/PaintInTiles.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// The drawn line's offset inside the handle's hit area.
constexpr double lineOffset = 4;

} // namespace

SplitDividerHandle::SplitDividerHandle(ThreePaneSplitter *splitter, int divider)
    : QWidget(splitter), m_splitter(splitter), m_divider(divider)
{
    setCursor(Qt::SplitHCursor);
    setAccessibleName(divider == 0 ? tr("Binder divider") : tr("Inspector divider"));
    setToolTip(accessibleName());
}

void SplitDividerHandle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.14);
    // A row of the line is a span.
    PaintInTiles::paint(painter, rect(), QSize(0, 64),
                        [&] { painter.fillRect(QRectF(lineOffset, 0, 1, height()), line); });
}

void SplitDividerHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    // Keeps the line from jumping to the pointer: a press at x 6 stores 2, so a pointer later at
    // 302 in the splitter asks for 300.
    m_grabOffset = event->position().x() - lineOffset;
    event->accept();
}

void SplitDividerHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The handle itself moves during the drag, so the position is taken in the splitter's
    // coordinates, which stay put.
    const double x = mapTo(m_splitter, event->position()).x() - m_grabOffset;
    m_splitter->setPosition(x, m_divider);
    event->accept();
}

void SplitDividerHandle::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

#include "SlantedGradientFill.h"

#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace SlantedGradientFill {

void fill(QPainter &painter, const QRect &whole, const QLinearGradient &gradient)
{
    const QPointF along = gradient.finalStop() - gradient.start();
    const QTransform &transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || along.x() == 0 || along.y() == 0) {
        painter.fillRect(whole, gradient);
        return;
    }
    // Only the rows a repaint shows: a hovered tile repaints a small part.
    QRect area = whole;
    if (const QPaintEngine *engine = painter.paintEngine(); engine && !engine->systemClip().isEmpty())
        area &= engine->systemClip().boundingRect().translated(-qRound(transform.dx()), -qRound(transform.dy()));
    if (area.isEmpty())
        return;
    // The gradient's value is constant along lines across its direction: a
    // step down one row meets the row above's value a slope further along.
    const double slope = along.y() / along.x();
    const auto shift = [&](int row) { return int(std::lround((row - area.top()) * slope)); };
    const int first = std::min(0, shift(area.bottom()));
    const int last = std::max(0, shift(area.bottom()));
    QImage row(area.width() + last - first, 1, QImage::Format_RGB32);
    {
        QPainter rowPainter(&row);
        rowPainter.translate(-(area.left() + first), -area.top());
        rowPainter.fillRect(QRect(area.left() + first, area.top(), row.width(), 1), gradient);
    }
    for (int y = area.top(); y <= area.bottom(); ++y)
        painter.drawImage(QPoint(area.left(), y), row, QRect(shift(y) - first, 0, area.width(), 1));
}

} // namespace SlantedGradientFill

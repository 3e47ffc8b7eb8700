#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

// Drawing shared by the rails' round controls.
namespace PaneChromePainting {

// The colour with its opacity replaced, held to 0…1.
QColor withOpacity(QColor color, double opacity);
// The control accent colour, read when drawn.
QColor accentColor(const QWidget *widget);
// A blurred round shadow of the circle.
void paintCircleShadow(QPainter &painter, const QRectF &circle, double radius, double dy, const QColor &color);
// The symbol centred in `rect` at `pointSize`, in the chrome icon tint
// (the widget's text colour as fallback), at `opacity`.
void paintSymbol(QPainter &painter, const QWidget *widget, const QRectF &rect, const QString &symbolName,
                 int pointSize, double opacity);

} // namespace PaneChromePainting

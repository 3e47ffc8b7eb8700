#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

class QPainter;
class QPalette;

// The ring that shows which control has the keyboard focus: two points wide,
// in the accent colour where that reaches 3:1 against the surface around the
// control, else in the text colour, so it shows in every theme.
namespace FocusRing {

inline constexpr qreal width = 2;

QColor color(const QPalette &palette);
// A ring colour that reaches 3:1 against each of `surfaces` (what the ring
// covers and what lies beside it): the accent or a text colour of the
// palette where one does, else the accent moved away from them.
QColor colorAgainst(const QPalette &palette, const QList<QColor> &surfaces);
// Strokes the ring just inside `bounds`, its corners rounded by `radius`.
void paint(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &color);
// The same inside a one-point halo of `halo`, for a ring laid over whatever
// the window draws there (a line, another control).
void paintWithHalo(QPainter &painter, const QRectF &bounds, qreal radius, const QColor &halo, const QColor &color);

} // namespace FocusRing

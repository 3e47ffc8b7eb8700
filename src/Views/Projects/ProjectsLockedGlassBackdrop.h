#pragma once

#include <QRectF>

class QPainter;
class QPalette;

// The full-window backdrop behind the projects browser: the glass material
// (opaque here, without a compositor to show through) under the window
// colour at 0.18.
namespace ProjectsLockedGlassBackdrop {

void paint(QPainter &painter, const QRectF &rect, const QPalette &palette);

} // namespace ProjectsLockedGlassBackdrop

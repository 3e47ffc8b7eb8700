#pragma once

#include "Models/Commands/MainToolbarConfiguration.h"

#include <QPixmap>
#include <QSizeF>

class QPainter;
class QPalette;
class QRectF;
struct MainToolbarItemDefinition;

// An item's picture in the customisation sheet: a bar for the divider, an
// outline for the gaps, and for a command its symbol on a capsule (or its
// label on one, in text-only mode). The icon style plays no part in it.
namespace ToolbarItemIcon {

QSizeF size(const MainToolbarItemDefinition &definition, MainToolbarDisplayMode mode, bool isPreview);
// Paints centred in `rect`.
void paint(QPainter &painter, const QRectF &rect, const MainToolbarItemDefinition &definition,
           MainToolbarDisplayMode mode, bool isPreview, const QPalette &palette);
// A symbol painted in one colour over its own shape; null for an unknown symbol.
QPixmap symbolPixmap(const QString &symbol, int side, const QColor &colour, qreal devicePixelRatio);

} // namespace ToolbarItemIcon

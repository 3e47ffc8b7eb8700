#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// A project's icon inside its tile, from the stored icon string: a symbol at
// 42 points, an emoji at 42, a short text at 36 semibold, or an imported
// image fitted into 60 × 60. No icon, or an image that will not load, shows
// the archive box.
namespace ProjectTileIcon {

inline const QString fallbackSymbol = QStringLiteral("archivebox.fill");

void paint(QPainter &painter, const QRectF &box, const std::optional<QString> &iconName, const QColor &foreground);

} // namespace ProjectTileIcon

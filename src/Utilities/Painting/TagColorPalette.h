#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colour of a tag the user has not given a colour.
namespace TagColorPalette {

const QList<QColor> &colors();
// One of the ten colours, picked by a fixed hash of the lower-cased name, so a
// tag keeps its colour from one launch to the next.
QColor autoColor(const QString &tagName);

} // namespace TagColorPalette

#pragma once

#include <QColor>
#include <QList>
#include <QString>

// The colour of a tag the user has not given a colour.
namespace TagColorPalette {

const QList<QColor> &colors();
// One of the ten colours, picked by the per-run seeded hash of the lower-cased
// name: stable within a run, free to change in the next.
QColor autoColor(const QString &tagName);

} // namespace TagColorPalette

#pragma once

#include "Utilities/Painting/ColorContrast.h"

#include <QColor>
#include <QList>

#include <functional>

class QAbstractButton;
class QPalette;
class QString;
class QWidget;

// The system's signal colours (red for what destroys or failed, orange for a
// warning, green for what is on or fine) drawn as text or symbols. Each is
// drawn as named where it reads on what lies under it; elsewhere the same hue
// is deepened on a light surface or lightened on a dark one until it does, so
// it still says what it says in every theme. Those a widget keeps are taken
// again whenever the palette around it changes.
namespace SignalColors {

QColor red();
QColor orange();
QColor green();

// `signal` (its opacity included) as it reads at `minimum` on each of
// `grounds`, all light or all dark: itself where it does, else opaque.
QColor readableOn(const QColor &signal, const QList<QColor> &grounds, double minimum = ColorContrast::textMinimum);

// What a widget's text or symbol is drawn on, taken from the palette around it.
using Grounds = std::function<QList<QColor>(const QPalette &surroundings)>;
// The window.
QList<QColor> window(const QPalette &palette);
// A button's face as the style shades it, and the window around the button.
QList<QColor> control(const QPalette &palette);
// The window, and the strongest of the faint grey cards and glass laid over it.
QList<QColor> windowAndCards(const QPalette &palette);

// Keeps `widget`'s texts in `signal`, read at 4.5:1 on `grounds`.
void keepText(QWidget *widget, const QColor &signal, const Grounds &grounds = window);
// Keeps `button`'s symbol `symbol` tinted in `signal`, read at 3:1 on `grounds`.
void keepSymbol(QAbstractButton *button, const QString &symbol, const QColor &signal, const Grounds &grounds = window);

} // namespace SignalColors

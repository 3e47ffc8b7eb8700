#pragma once

class QColor;
class QHBoxLayout;
class QPalette;
class QString;
class QWidget;

// The header of a floating brain map panel: its symbol in the secondary text
// colour and its title, then `trailing` (the panel's close button) at the right.
QHBoxLayout *makeBrainMapPanelHeader(const QString &symbolName, const QString &title, QWidget *trailing);

// `wanted` where it reads at 4.5:1 on a card of this palette, else moved
// toward white or black until it does. A card shows its window colour,
// lighter under its glass's highlight along the top; `plate` is a tint laid
// over the card beneath the text (a highlighted row's), if any.
QColor brainMapReadable(const QColor &wanted, const QPalette &card, const QColor &plate);
QColor brainMapReadable(const QColor &wanted, const QPalette &card);
// The panels' fainter text: the card's text colour at `opacity` (0.6 the
// secondary style, 0.35 the tertiary), held so.
QColor brainMapFadedText(const QPalette &card, double opacity);
// Keeps `widget`'s text in that colour of the card it is placed on, through
// a theme switch too.
void keepBrainMapFadedText(QWidget *widget, double opacity);

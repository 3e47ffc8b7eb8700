#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

class QAbstractButton;
class QCheckBox;
class QFrame;
class QWidget;

// The settings panes' shared rows: the title on the left, a flexible gap and
// one fixed-width control on the right, bound to a preference key. Each
// control reads through the key registry, follows every later write of its
// key, and writes only when the user acts on it, so a stored value outside
// the control's range stays as it is until then.
namespace SettingsRows {

inline const QString colorRingCloseOnSelection = QStringLiteral("colorRing.closeOnSelection");
inline const QString bulletRingCloseOnSelection = QStringLiteral("bulletRing.closeOnSelection");

// A row of any control, which gets the title as its accessible name.
QWidget *row(const QString &title, QWidget *control);

// A switch on a Boolean key.
QCheckBox *toggle(const QString &title, const QString &key);
// The two ring switches; an absent key reads as off.
QCheckBox *colorRingCloseOnSelectionToggle();
QCheckBox *bulletRingCloseOnSelectionToggle();

// A 220-wide text field; every edit is written.
QWidget *textRow(const QString &title, const QString &key);
// A 220-wide font menu over the catalogue's families, the stored one included;
// the system font shows as "SF Pro".
QWidget *fontPickerRow(const QString &title, const QString &key);
// A 320-wide segmented control, one segment per option; a stored text that is
// none of them selects no segment.
QWidget *segmentedRow(const QString &title, const QString &key, const QStringList &options);
// A 220-wide menu of (label, stored value) pairs; no item is chosen while the
// stored text is none of the values.
QWidget *menuPickerRow(const QString &title, const QString &key, const QList<std::pair<QString, QString>> &items);
// A stepper by 1 over min…max (min ≤ max), labelled "%lld pt".
QWidget *stepperRow(const QString &title, const QString &key, double min, double max);
// How a slider row's value label reads.
enum class SliderDisplay {
    percentage, // value × 100 truncated, then the suffix: 1.25 reads "125%"
    wholeNumber, // value truncated, then the suffix with no space: 72.9 reads "72pt"
    twoDecimals, // "%.2f", then the suffix: 1.4 reads "1.40"
};
// A continuous 180-wide slider over min…max (min < max) and a 52-wide value
// label; the slider writes as the knob moves.
QWidget *sliderRow(const QString &title, const QString &key, double min, double max, const QString &suffix,
                   SliderDisplay display);
// The same over 0…1 with the label a whole percentage, 44 wide.
QWidget *opacitySliderRow(const QString &title, const QString &key);
// A slider row's label; "—" for a value that is not a number or infinite.
QString sliderLabel(double value, const QString &suffix, SliderDisplay display);

// A colour well over "<prefix>.red/.green/.blue/.alpha" and a "Clear"/"Use"
// button that switches "<prefix>.enabled".
QWidget *optionalColorRow(const QString &title, const QString &prefix);

// The stepper's label: the value truncated toward zero within min…max, then
// " pt"; "—" for a value that is not a number or infinite.
QString stepperLabel(double value, double min, double max);

// A thin horizontal rule between rows.
QFrame *divider();
// A rounded panel on a faint grey fill, with a vertical layout padded by
// `padding`; `name` is its object name, which its style is keyed to. A
// screen reader announces it as `title`: the heading it shows or stands under.
QFrame *card(const QString &name, const QString &title, double opacity, int radius, int padding);

// A button that throws settings away: its title in red, in the shade of red
// that reads on the button in the palette of the moment.
void makeDestructive(QAbstractButton *button);

// The button shows the red trash symbol of the settings lists' delete
// buttons, in the shade of red that reads on the pane of the moment.
void showTrash(QAbstractButton *button);

// Writes the editor colour keys' defaults, sixteen writes in a fixed order.
void resetEditorColors();

} // namespace SettingsRows

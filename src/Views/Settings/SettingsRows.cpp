/*
 * Builds the labelled controls of the settings pages and binds them to preference keys. In a bound
 * control, SettingsBinding::follow fills it from SettingsKeyRegistry at once and after each
 * change, while the user's action writes to UserDefaults, whose change signal then runs the
 * refresh again. Signal blockers, or signals that Qt emits only for user actions, keep a refresh
 * from writing back. The widgets are returned without a parent, so the caller has to put them in a
 * layout or own them.
 */
#include "SettingsRows.h"

#include "SettingsBinding.h"
#include "SettingsColorWell.h"

#include "Utilities/Text/LabelText.h"
#include "Platform/UserDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"
#include "Utilities/Formatting/EditorFontCatalog.h"
#include "Utilities/Formatting/EditorHighlightStrength.h"
#include "Views/Window/LegibleControlStyle.h"
#include "Views/Window/SignalColors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <functional>

namespace SettingsRows {

namespace {

// The font menu stores this name as an item's data but shows "SF Pro" for it.
const QString systemFontSentinel = QStringLiteral(".AppleSystemUIFont");

// Not a number counts as 0 here, so it never reaches a colour.
double clampedUnit(double value)
{
    // Written as a negated test because every comparison with NaN is false, so value < 0 would let
    // it through. For example, -0.2 gives 0 and 1.7 gives 1.
    if (!(value >= 0))
        return 0;
    return value > 1 ? 1 : value;
}

// Joins with a dot: "settings.appearance.editor.text" and "red" give
// "settings.appearance.editor.text.red".
QString colorKey(const QString &prefix, const char *component)
{
    return prefix + QLatin1Char('.') + QLatin1String(component);
}

} // namespace

QWidget *row(const QString &title, QWidget *control)
{
    auto *container = new QWidget;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(title, container);
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    layout->addStretch(1);
    // Adding the control to the layout makes the container its parent, so it is deleted together
    // with the row.
    layout->addWidget(control);
    // A name the control already carries is kept; the title is only the fallback for screen
    // readers.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(title);
    return container;
}

QCheckBox *toggle(const QString &title, const QString &key)
{
    // A check box reads "&" in its text as a shortcut marker, so the visible text goes through
    // LabelText::literal while the accessible name keeps the plain title.
    auto *box = new QCheckBox(LabelText::literal(title));
    box->setAccessibleName(title);
    SettingsBinding::follow(box, {key}, [box, key] {
        // toggled is also emitted when code changes the box, so without the blocker a refresh
        // would write the value it has just read.
        const QSignalBlocker blocker(box);
        box->setChecked(SettingsKeyRegistry::boolValue(key));
    });
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool checked) {
        UserDefaults::standard().setBool(key, checked);
    });
    return box;
}

QCheckBox *colorRingCloseOnSelectionToggle()
{
    return toggle(QStringLiteral("Close Color Ring after selecting a color"), colorRingCloseOnSelection);
}

QCheckBox *bulletRingCloseOnSelectionToggle()
{
    return toggle(QStringLiteral("Close Bullet Ring after selecting a bullet"), bulletRingCloseOnSelection);
}

QWidget *textRow(const QString &title, const QString &key)
{
    auto *field = new QLineEdit;
    field->setFixedWidth(220);
    field->setClearButtonEnabled(false);
    SettingsBinding::follow(field, {key}, [field, key] {
        const QString stored = SettingsKeyRegistry::stringValue(key);
        // The user's own typing comes back here through the store. Leaving equal text alone keeps
        // the cursor in place, since setText would move it to the end.
        if (field->text() == stored)
            return;
        const QSignalBlocker blocker(field);
        field->setText(stored);
    });
    // textEdited is emitted for the user's edits but not for setText, and each edit is stored at
    // once.
    QObject::connect(field, &QLineEdit::textEdited, field, [key](const QString &text) {
        UserDefaults::standard().setString(key, text);
    });
    return row(title, field);
}

QWidget *fontPickerRow(const QString &title, const QString &key)
{
    auto *menu = new QComboBox;
    menu->setFixedWidth(220);
    SettingsBinding::follow(menu, {key}, [menu, key] {
        const QString stored = SettingsKeyRegistry::stringValue(key);
        const QSignalBlocker blocker(menu);
        // The list is rebuilt on each refresh because the families are requested for the stored
        // name, which may have changed.
        menu->clear();
        const QStringList families = EditorFontCatalog::families(stored);
        for (const QString &family : families)
            menu->addItem(family == systemFontSentinel ? QStringLiteral("SF Pro") : family, family);
        // Filling an empty combo box selects its first item, so the index is always set here. With
        // nothing stored, or a name not in the list, it becomes -1 and the menu shows no choice.
        menu->setCurrentIndex(stored.isEmpty() ? -1 : menu->findData(stored));
    });
    // activated is emitted only when the user chooses an item, so rebuilding the menu stores
    // nothing. The item's data is written, not its visible text.
    QObject::connect(menu, &QComboBox::activated, menu, [menu, key](int index) {
        UserDefaults::standard().setString(key, menu->itemData(index).toString());
    });
    return row(title, menu);
}

QWidget *segmentedRow(const QString &title, const QString &key, const QStringList &options)
{
    auto *segments = new QWidget;
    segments->setFixedWidth(320);
    auto *layout = new QHBoxLayout(segments);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *group = new QButtonGroup(segments);
    for (const QString &option : options) {
        auto *segment = new QToolButton(segments);
        segment->setText(LabelText::literal(option));
        segment->setAccessibleName(option);
        segment->setCheckable(true);
        LegibleControlStyle::markAsSegment(segment);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment);
        layout->addWidget(segment);
        // clicked is not emitted by setChecked, so the refresh below cannot reach this write. The
        // raw option is stored, not the text prepared for the label.
        QObject::connect(segment, &QToolButton::clicked, segment, [key, option] {
            UserDefaults::standard().setString(key, option);
        });
    }
    SettingsBinding::follow(segments, {key}, [group, options, key] {
        // Gives -1 when the stored value matches no option, which then unchecks every segment in
        // the loop.
        const int selected = int(options.indexOf(SettingsKeyRegistry::stringValue(key)));
        // Exclusivity would keep one segment checked; a value matching no
        // option shows none.
        group->setExclusive(false);
        // The group returns its buttons in the order they were added, which is the order of
        // options, so index i means the same in both.
        const QList<QAbstractButton *> buttons = group->buttons();
        for (int i = 0; i < buttons.size(); ++i) {
            const QSignalBlocker blocker(buttons[i]);
            buttons[i]->setChecked(i == selected);
        }
        group->setExclusive(true);
    });
    return row(title, segments);
}

QWidget *menuPickerRow(const QString &title, const QString &key, const QList<std::pair<QString, QString>> &items)
{
    auto *menu = new QComboBox;
    menu->setFixedWidth(220);
    for (const auto &item : items)
        menu->addItem(item.first, item.second);
    // The items must be added before this call, because follow looks up the stored value among
    // them straight away. A value that matches no item gives index -1 and an empty selection.
    SettingsBinding::follow(menu, {key}, [menu, key] {
        const QSignalBlocker blocker(menu);
        menu->setCurrentIndex(menu->findData(SettingsKeyRegistry::stringValue(key)));
    });
    QObject::connect(menu, &QComboBox::activated, menu, [menu, key](int index) {
        UserDefaults::standard().setString(key, menu->itemData(index).toString());
    });
    return row(title, menu);
}

QString sliderLabel(double value, const QString &suffix, SliderDisplay display)
{
    // NaN and the infinities show a dash without the suffix, as neither casting nor formatting
    // them would give a useful number.
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // Bounded before the cast, so a huge stored value cannot overflow it.
    const auto whole = [](double number) {
        return static_cast<long long>(std::trunc(std::min(std::max(number, -1e15), 1e15)));
    };
    // The first two forms cut off decimals and the last one rounds: 0.459 as a percentage with
    // suffix "%" reads "45%", 12.9 as a whole number reads "12", and 1.5 with two decimals reads
    // "1.50".
    switch (display) {
    case SliderDisplay::percentage:
        return QString::asprintf("%lld", whole(value * 100)) + suffix;
    case SliderDisplay::wholeNumber:
        return QString::asprintf("%lld", whole(value)) + suffix;
    case SliderDisplay::twoDecimals:
        break;
    }
    return QString::asprintf("%.2f", value) + suffix;
}

namespace {

// Positions of the "continuous" slider; fine enough that every label value
// between the ends can be reached.
constexpr int sliderPositions = 10000;

// Shared body of the two slider rows. The knob has whole positions from 0 to 10000, mapped evenly
// onto min to max, and label turns the stored value into text. max must be greater than min,
// because the refresh divides by their difference.
QWidget *slider(const QString &title, const QString &key, double min, double max, int labelWidth,
                std::function<QString(double)> label)
{
    auto *control = new QWidget;
    auto *layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *knob = new QSlider(Qt::Horizontal, control);
    knob->setFixedWidth(180);
    knob->setRange(0, sliderPositions);
    knob->setPageStep(sliderPositions / 20);
    knob->setAccessibleName(title);
    layout->addWidget(knob);
    auto *value = new QLabel(control);
    value->setObjectName(QStringLiteral("sliderValue"));
    value->setTextFormat(Qt::PlainText);
    value->setFixedWidth(labelWidth);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(value);

    SettingsBinding::follow(control, {key}, [knob, value, key, min, max, label] {
        const double stored = SettingsKeyRegistry::doubleValue(key);
        // The label shows the stored value itself, not the knob's position. With a range of 0 to
        // 100, a stored 150 is labelled as 150 while the knob rests at its right end.
        value->setText(label(stored));
        const double fraction = std::isfinite(stored) ? (stored - min) / (max - min) : 0;
        // valueChanged also fires for setValue. Without the blocker, merely showing a value would
        // replace it with the nearest knob position, or with an end of the range.
        const QSignalBlocker blocker(knob);
        // With a range of 10 to 20, a stored 12.5 is the fraction 0.25 and puts the knob at 2500.
        // A value that is not finite puts it at 0.
        knob->setValue(int(std::round(std::min(std::max(fraction, 0.0), 1.0) * sliderPositions)));
    });
    // Only the user's moves write; a stored value outside the range stays until then.
    QObject::connect(knob, &QSlider::valueChanged, knob, [key, min, max](int position) {
        // Reverses the mapping above: position 2500 in a range of 10 to 20 gives 12.5. The last
        // position returns max itself, so rounding cannot make the top of the range unreachable.
        const double value = position == sliderPositions ? max : min + (max - min) * position / sliderPositions;
        // The label is not touched here; it changes when this write comes back through the
        // refresh.
        UserDefaults::standard().setDouble(key, value);
    });
    return row(title, control);
}

} // namespace

QWidget *sliderRow(const QString &title, const QString &key, double min, double max, const QString &suffix,
                   SliderDisplay display)
{
    return slider(title, key, min, max, 52, [suffix, display](double value) { return sliderLabel(value, suffix, display); });
}

QWidget *opacitySliderRow(const QString &title, const QString &key)
{
    // The preference holds a fraction from 0 to 1 and only the label is in percent, so 0.5 reads
    // "50%".
    return slider(title, key, 0, 1, 44, [](double value) {
        return sliderLabel(value, QStringLiteral("%"), SliderDisplay::percentage);
    });
}

QString stepperLabel(double value, double min, double max)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // Held to the stepper's (finite) range first, so the whole number always
    // fits a 64-bit integer.
    const double shown = std::min(std::max(value, min), max);
    // Decimals are cut off, not rounded: with a range of 8 to 72, 12.9 reads "12 pt" and 200 reads
    // "72 pt".
    return QString::asprintf("%lld pt", static_cast<long long>(std::trunc(shown)));
}

QWidget *stepperRow(const QString &title, const QString &key, double min, double max)
{
    auto *stepper = new QWidget;
    stepper->setMinimumWidth(200);
    auto *layout = new QHBoxLayout(stepper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto *label = new QLabel(stepper);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QStringLiteral("stepperValue"));
    layout->addWidget(label);
    const auto makeButton = [stepper, layout](const QString &text, const QString &name) {
        auto *button = new QToolButton(stepper);
        button->setText(text);
        button->setAccessibleName(name);
        button->setToolTip(name);
        // Holding a button down keeps emitting clicked, so the value goes on stepping until
        // release or the end of the range.
        button->setAutoRepeat(true);
        layout->addWidget(button);
        return button;
    };
    QToolButton *decrement = makeButton(QStringLiteral("−"), QStringLiteral("Decrease ") + title);
    QToolButton *increment = makeButton(QStringLiteral("+"), QStringLiteral("Increase ") + title);
    SettingsBinding::follow(stepper, {key}, [label, key, min, max] {
        label->setText(stepperLabel(SettingsKeyRegistry::doubleValue(key), min, max));
    });
    // Each click reads the store again instead of the label, which shows a clamped and shortened
    // value. A stored 12.5 therefore steps up to 13.5 and keeps its fraction.
    const auto step = [key, min, max](double delta) {
        const double stored = SettingsKeyRegistry::doubleValue(key);
        // A value outside the range is brought to its nearest end before the step: with 8 to 72, a
        // stored 100 steps down to 71. A value that is not finite starts from min.
        const double base = std::isfinite(stored) ? std::min(std::max(stored, min), max) : min;
        const double next = std::min(std::max(base + delta, min), max);
        // Compared with the stored value, not with base, so stepping up from 100 in a range of 8
        // to 72 still writes 72, while stepping up from 72 writes nothing.
        if (next != stored)
            UserDefaults::standard().setDouble(key, next);
    };
    QObject::connect(decrement, &QToolButton::clicked, stepper, [step] { step(-1); });
    QObject::connect(increment, &QToolButton::clicked, stepper, [step] { step(1); });
    stepper->setAccessibleName(title);
    return row(title, stepper);
}

// One colour is spread over five keys under the prefix: four components and an enabled flag. The
// well edits the components and the button switches the flag.
QWidget *optionalColorRow(const QString &title, const QString &prefix)
{
    auto *controls = new QWidget;
    auto *layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *well = new SettingsColorWell(controls);
    well->setAccessibleName(title);
    well->setToolTip(title);
    auto *button = new QPushButton(controls);
    button->setFlat(true);
    button->setFixedWidth(44);
    layout->addWidget(well);
    layout->addWidget(button);

    const QString enabledKey = colorKey(prefix, "enabled");
    const QStringList componentKeys = {colorKey(prefix, "red"), colorKey(prefix, "green"), colorKey(prefix, "blue"),
                                       colorKey(prefix, "alpha")};
    SettingsBinding::follow(controls, QStringList(componentKeys) << enabledKey,
                            [well, button, enabledKey, componentKeys, title] {
        const bool enabled = SettingsKeyRegistry::boolValue(enabledKey);
        QColor shown;
        // A stored component can be any number, so each is held to 0 to 1 before it becomes part
        // of the colour.
        shown.setRgbF(float(clampedUnit(SettingsKeyRegistry::doubleValue(componentKeys[0]))),
                      float(clampedUnit(SettingsKeyRegistry::doubleValue(componentKeys[1]))),
                      float(clampedUnit(SettingsKeyRegistry::doubleValue(componentKeys[2]))),
                      float(clampedUnit(SettingsKeyRegistry::doubleValue(componentKeys[3]))));
        // No blocker is needed, because setColor never emits colorPicked. The colour is shown even
        // while the setting is off, only dimmed.
        well->setColor(shown);
        well->setDimmed(!enabled);
        button->setText(enabled ? QStringLiteral("Clear") : QStringLiteral("Use"));
        // The button's text is the same in every such row, so the title is added to tell the rows
        // apart in a screen reader.
        button->setAccessibleName(button->text() + QLatin1Char(' ') + title);
    });
    QObject::connect(well, &SettingsColorWell::colorPicked, well, [enabledKey, componentKeys](const QColor &picked) {
        if (!picked.isValid())
            return;
        // The picked colour may be held in another colour model, such as HSV, while the keys store
        // red, green and blue.
        const QColor rgb = picked.toRgb();
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setDouble(componentKeys[0], rgb.redF());
        defaults.setDouble(componentKeys[1], rgb.greenF());
        defaults.setDouble(componentKeys[2], rgb.blueF());
        defaults.setDouble(componentKeys[3], rgb.alphaF());
        // Written last, so a colour that was off is switched on only after all four components are
        // stored. Picking a colour therefore also enables it.
        defaults.setBool(enabledKey, true);
    });
    // Only the flag changes. The components stay stored, so "Use" after "Clear" brings back the
    // same colour.
    QObject::connect(button, &QPushButton::clicked, button, [enabledKey] {
        UserDefaults::standard().setBool(enabledKey, !SettingsKeyRegistry::boolValue(enabledKey));
    });
    controls->setAccessibleName(title);
    return row(title, controls);
}

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QFrame *card(const QString &name, const QString &title, double opacity, int radius, int padding)
{
    auto *frame = new QFrame;
    frame->setObjectName(name);
    frame->setAccessibleName(title);
    // The name is used as a style sheet ID selector, which keeps the background and rounding off
    // the widgets placed inside the card. Opacity is turned into an alpha from 0 to 255 with
    // decimals cut off: 0.1 gives 25.
    frame->setStyleSheet(QStringLiteral("#%1 { background: rgba(128, 128, 128, %2); border-radius: %3px; }")
                             .arg(name)
                             .arg(int(opacity * 255))
                             .arg(radius));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(padding, padding, padding, padding);
    return frame;
}

void makeDestructive(QAbstractButton *button)
{
    SignalColors::keepText(button, SignalColors::red(), SignalColors::control);
}

void showTrash(QAbstractButton *button)
{
    QColor red = SignalColors::red();
    // Applied to a local copy, so the shared red keeps its own opacity for other users.
    red.setAlphaF(0.75f);
    SignalColors::keepSymbol(button, QStringLiteral("trash"), red, SignalColors::windowAndCards);
}

// Writes defaults instead of removing keys, so settings rows that follow these keys refresh as
// well. All three colours end up switched off, with opaque black stored for the background and
// opaque white for the text and cursor.
void resetEditorColors()
{
    UserDefaults &defaults = UserDefaults::standard();
    const QString background = QStringLiteral("settings.appearance.editor.background");
    // The flag goes first here, the reverse of picking a colour, so the components change while
    // the colour is already off.
    defaults.setBool(colorKey(background, "enabled"), false);
    defaults.setDouble(colorKey(background, "red"), 0.0);
    defaults.setDouble(colorKey(background, "green"), 0.0);
    defaults.setDouble(colorKey(background, "blue"), 0.0);
    defaults.setDouble(colorKey(background, "alpha"), 1.0);
    for (const QString &prefix :
         {QStringLiteral("settings.appearance.editor.text"), QStringLiteral("settings.appearance.editor.cursor")}) {
        defaults.setBool(colorKey(prefix, "enabled"), false);
        defaults.setDouble(colorKey(prefix, "red"), 1.0);
        defaults.setDouble(colorKey(prefix, "green"), 1.0);
        defaults.setDouble(colorKey(prefix, "blue"), 1.0);
        defaults.setDouble(colorKey(prefix, "alpha"), 1.0);
    }
    defaults.setString(EditorHighlightStrengths::preferenceKey,
                       EditorHighlightStrengths::rawValue(EditorHighlightStrength::standard));
}

} // namespace SettingsRows

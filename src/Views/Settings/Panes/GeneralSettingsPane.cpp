/*
 * Builds the page with the launch choice and the autosave settings, and translates between a delay
 * stored in seconds and the whole-number positions of a slider. A stored value reaches the slider
 * through sliderPosition, and a move by the user goes back through delayAt into the preferences.
 * The label shows the stored value itself, so it can differ from the slider when that value lies
 * outside the slider's range.
 */
#include "GeneralSettingsPane.h"

#include "Views/Settings/SettingsBinding.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSearchIndex.h"
#include "Views/Settings/SettingsSection.h"

#include "Models/Store/Library/QuillsteadLaunchDestination.h"
#include "Platform/UserDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace GeneralSettingsPane {

namespace {

// 0.5…10.0 s in tenths: 96 positions.
constexpr double minimumDelay = 0.5;
constexpr double delayStep = 0.1;
// Follows from the range and the step: (10.0 − 0.5) / 0.1 = 95. It has to change together with
// either of them.
constexpr int lastPosition = 95;

// Nearest position for a stored delay: 2.0 s gives 15, while 30 s would give 295 and is held at
// 95. NaN and infinity are replaced by the registered default first.
int sliderPosition(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = SettingsKeyRegistry::defaultValue(SettingsKeyRegistry::autoSaveSeconds).toDouble();
    // Rounded because 0.1 has no exact binary form; a quotient just below a whole number would
    // otherwise lose a step in the cast.
    const double steps = std::round((seconds - minimumDelay) / delayStep);
    // Clamped while still a double, since converting a value too large for int is undefined.
    return int(std::min<double>(std::max<double>(steps, 0), lastPosition));
}

// The way back from sliderPosition: position 15 gives 0.5 + 1.5 = 2.0 s.
double delayAt(int position)
{
    // Rounded to tenths, so the ends store exactly 0.5 and 10.0.
    return std::round((minimumDelay + position * delayStep) * 10) / 10;
}

} // namespace

QString delayLabel(double seconds)
{
    if (!std::isfinite(seconds))
        return QStringLiteral("—");
    return QString::asprintf("%.1fs", seconds);
}

QWidget *autosaveDelayRow()
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new QLabel(QStringLiteral("Auto-save delay"), row);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);
    layout->addStretch(1);

    auto *slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("autosaveDelaySlider"));
    slider->setAccessibleName(QStringLiteral("Auto-save delay"));
    slider->setFixedWidth(180);
    slider->setRange(0, lastPosition);
    slider->setSingleStep(1);
    // Ten steps of 0.1, so a page step moves the delay by one second.
    slider->setPageStep(10);
    layout->addWidget(slider);

    auto *value = new QLabel(row);
    value->setObjectName(QStringLiteral("autosaveDelayValue"));
    value->setTextFormat(Qt::PlainText);
    // A fixed width keeps the slider in place when the text grows from "9.9s" to "10.0s".
    value->setFixedWidth(52);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(value);

    const QString secondsKey = SettingsKeyRegistry::autoSaveSeconds;
    const QString enabledKey = SettingsKeyRegistry::autosaveEnabled;
    SettingsBinding::follow(row, {secondsKey}, [slider, value, secondsKey] {
        const double seconds = SettingsKeyRegistry::doubleValue(secondsKey);
        value->setText(delayLabel(seconds));
        // Without the blocker, setValue would emit valueChanged and the handler below would write
        // the clamped position back: merely showing a stored 30 s would turn it into 10.0.
        const QSignalBlocker blocker(slider);
        slider->setValue(sliderPosition(seconds));
    });
    SettingsBinding::follow(slider, {enabledKey}, [slider, enabledKey] {
        slider->setEnabled(SettingsKeyRegistry::boolValue(enabledKey));
    });
    // Only moves of the user write; a stored value outside the range stays
    // until then.
    QObject::connect(slider, &QSlider::valueChanged, slider, [secondsKey](int position) {
        // The label is not set here; it follows the stored key through the binding above.
        UserDefaults::standard().setDouble(secondsKey, delayAt(position));
    });
    return row;
}

QWidget *build(const SettingsPaneStores &)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(20);

    auto *startup = new SettingsSection(QStringLiteral("Startup"), SettingsAnchors::generalStartup, page);
    QList<std::pair<QString, QString>> destinations;
    // Built from all cases, so a new destination appears in the menu by itself. The label is shown
    // and the raw value is stored.
    for (QuillsteadLaunchDestination destination : QuillsteadLaunchDestinations::allCases())
        destinations.append({QuillsteadLaunchDestinations::label(destination),
                             QuillsteadLaunchDestinations::rawValue(destination)});
    startup->addRow(SettingsRows::menuPickerRow(QStringLiteral("When Quillstead opens"),
                                                SettingsKeyRegistry::launchDestination, destinations));
    layout->addWidget(startup);

    auto *autosave = new SettingsSection(QStringLiteral("Autosave"), SettingsAnchors::generalAutosave, page);
    autosave->addRow(SettingsRows::toggle(QStringLiteral("Autosave while editing"), SettingsKeyRegistry::autosaveEnabled));
    autosave->addRow(autosaveDelayRow());
    autosave->setFooter(QStringLiteral("Controls whether open notes save automatically while you type."));
    layout->addWidget(autosave);
    layout->addStretch(1);
    return page;
}

} // namespace GeneralSettingsPane

/*
 * Tests the row builders behind the settings panes: toggles, text fields, font menus, segments,
 * steppers, color rows and the autosave slider. The usual pattern is to build a row for a key, use
 * it and read the defaults, then write the key directly and see that the row follows at once. A
 * signal spy on the defaults shows which keys were written and in what order, and above all that
 * displaying a strange value does not rewrite it. The color rows share one color panel, so those
 * cases also check which well it currently serves.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Workspace/AppCommandEvents.h"
#include "Views/Editor/Formatting/EditorColorPanelController.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Settings/Panes/BinderSettingsViews.h"
#include "Views/Settings/Panes/GeneralSettingsPane.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Window/WindowColorScheme.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QAccessible>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

// NaN and infinity can be stored as doubles but have no place in a range; the steppers and the
// slider show a dash for them or fall back.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The first argument of valueChanged is the key. The result keeps the order of the writes and
// repeats a key that was written twice.
QStringList writtenKeys(const QSignalSpy &spy)
{
    QStringList keys;
    for (const QList<QVariant> &call : spy)
        keys << call.at(0).toString();
    return keys;
}

// One step of 1/255 is about 0.004. A pick of 0.5 comes back as 127/255 or 128/255, and both lie
// within that step.
bool near(double a, double b)
{
    // The panel keeps 8 bits per channel.
    return std::abs(a - b) <= 1.0 / 255;
}

} // namespace

class SettingsRowsTest : public QObject {
    Q_OBJECT
private slots:
    // Several cases assert that a key is absent or that nothing is stored at all, which holds only
    // from a clean start.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void toggleAndTextFollowTheirKeys()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // The builders return a bare widget that the caller owns; here there is no parent to
        // delete it.
        std::unique_ptr<QCheckBox> ring(SettingsRows::colorRingCloseOnSelectionToggle());
        ring->show();
        QCOMPARE(ring->text(), QStringLiteral("Close Color Ring after selecting a color"));
        QVERIFY(!ring->isChecked());
        // Showing the toggle displays its default without storing it, so an untouched setting
        // remains unset.
        QVERIFY(defaults.keys().isEmpty());
        ring->click();
        QCOMPARE(defaults.boolValue(SettingsRows::colorRingCloseOnSelection), std::optional(true));
        // A write from outside reaches the box inside the setBool call; there is no wait before
        // the check.
        defaults.setBool(SettingsRows::colorRingCloseOnSelection, false);
        QVERIFY(!ring->isChecked());

        std::unique_ptr<QWidget> row(SettingsRows::textRow(QStringLiteral("Custom header text"), "settings.editor.headerText"));
        row->show();
        auto *field = row->findChild<QLineEdit *>();
        QCOMPARE(field->text(), QString());
        // The text looks like markup but must appear literally. The exclamation mark typed next
        // lands at the end, and the whole string is stored with that keystroke.
        defaults.setString("settings.editor.headerText", QStringLiteral("<b>Draft</b>"));
        QCOMPARE(field->text(), QStringLiteral("<b>Draft</b>"));
        QTest::keyClicks(field, QStringLiteral("!"));
        QCOMPARE(defaults.stringValue("settings.editor.headerText"), std::optional(QStringLiteral("<b>Draft</b>!")));
        QCOMPARE(field->accessibleName(), QStringLiteral("Custom header text"));
    }

    // A toggle row written through the accessibility interface's toggle, as
    // a screen reader does it: no click, the setting still follows.
    void toggleRowWritesWhenToggledThroughAccessibility()
    {
        const UserDefaults &defaults = UserDefaults::standard();
        const QString key = QStringLiteral("settings.editor.headerEnabled");
        std::unique_ptr<QCheckBox> header(SettingsRows::toggle(QStringLiteral("Header (print/export)"), key));
        header->show();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(header.get());
        QVERIFY(accessible && accessible->actionInterface());
        // The toggle action changes the checked state without a click, so Qt emits toggled but not
        // clicked. A row that listened to clicked alone would change its look and leave the
        // setting behind.
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(defaults.boolValue(key), std::optional(true));
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(defaults.boolValue(key), std::optional(false));
        QVERIFY(!header->isChecked());
    }

    void fontPickerListsTheStoredFamily()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QString key = QStringLiteral("settings.editor.fontFamily");
        // A family that is not installed, with an ampersand that menus might take for a shortcut
        // mark. It has to survive as the item's data unchanged.
        defaults.setString(key, QStringLiteral("No Such Family & Co"));
        std::unique_ptr<QWidget> row(SettingsRows::fontPickerRow(QStringLiteral("Default font"), key));
        row->show();
        auto *menu = row->findChild<QComboBox *>();
        // What the first item shows differs from what it stores, so the selection has to be
        // matched by item data and not by text.
        QCOMPARE(menu->itemText(0), QStringLiteral("SF Pro"));
        QCOMPARE(menu->itemData(0).toString(), QStringLiteral(".AppleSystemUIFont"));
        // The stored family is listed right after the system font even though it is unknown, so
        // the menu can show the current setting as it is.
        QCOMPARE(menu->itemData(1).toString(), QStringLiteral("No Such Family & Co"));
        QCOMPARE(menu->currentIndex(), 1);

        // Written elsewhere: the menu follows; empty selects nothing.
        defaults.setString(key, QString());
        // Index -1 means no selection. The empty string stays in the defaults; following it does
        // not push a font back.
        QCOMPARE(menu->currentIndex(), -1);
        QCOMPARE(defaults.stringValue(key), std::optional(QString()));

        // Qt emits activated for a choice by the user and not when code changes the index. Writing
        // on this signal keeps a menu that follows an outside change from storing anything itself.
        emit menu->activated(0);
        QCOMPARE(defaults.stringValue(key), std::optional(QStringLiteral(".AppleSystemUIFont")));
        QCOMPARE(menu->currentText(), QStringLiteral("SF Pro"));
    }

    void segmentsAndMenusShowNoChoiceForAnUnknownValue()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QString mode = QStringLiteral("settings.editor.mode");
        std::unique_ptr<QWidget> row(SettingsRows::segmentedRow(QStringLiteral("Default mode"), mode,
                                                               {"Rich Text", "Plain Text", "Markdown"}));
        row->show();
        // findChildren returns the buttons in the order they were created, so the indexes match
        // the three choices passed in.
        const QList<QToolButton *> segments = row->findChildren<QToolButton *>();
        QCOMPARE(segments.size(), 3);
        QVERIFY(segments[1]->isChecked()); // the default, "Plain Text"
        defaults.setString(mode, QStringLiteral("Outline"));
        // "Outline" is not one of the choices, so no segment may be checked, and the value must
        // stay stored as it is. A click on a segment then leaves this state and writes a known
        // value.
        for (QToolButton *segment : segments)
            QVERIFY(!segment->isChecked());
        QCOMPARE(defaults.stringValue(mode), std::optional(QStringLiteral("Outline")));
        segments[2]->click();
        QCOMPARE(defaults.stringValue(mode), std::optional(QStringLiteral("Markdown")));
        QVERIFY(segments[2]->isChecked() && !segments[0]->isChecked());
    }

    // Values are held to 12 and 28 and lose their fraction: 16.7 gives 16, 40 gives 28 and -3.5
    // gives 12. The huge rows matter because converting 1e308 to an integer before limiting it
    // would be undefined. Infinity gives the dash, like NaN, and not the upper limit.
    void stepperLabel_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::newRow("whole") << 16.0 << QStringLiteral("16 pt");
        QTest::newRow("truncated") << 16.7 << QStringLiteral("16 pt");
        QTest::newRow("above") << 40.0 << QStringLiteral("28 pt");
        QTest::newRow("below") << -3.5 << QStringLiteral("12 pt");
        QTest::newRow("huge") << 1e308 << QStringLiteral("28 pt");
        QTest::newRow("huge negative") << -1e308 << QStringLiteral("12 pt");
        QTest::newRow("not a number") << notANumber << QStringLiteral("—");
        QTest::newRow("infinite") << infinity << QStringLiteral("—");
    }
    void stepperLabel()
    {
        QFETCH(double, value);
        QFETCH(QString, label);
        QCOMPARE(SettingsRows::stepperLabel(value, 12, 28), label);
    }

    void stepperStepsWithinItsRangeAndNeverRewritesOnDisplay()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QString key = QStringLiteral("settings.editor.fontSize");
        std::unique_ptr<QWidget> row(SettingsRows::stepperRow(QStringLiteral("Body size"), key, 12, 28));
        row->show();
        auto *label = row->findChild<QLabel *>(QStringLiteral("stepperValue"));
        QToolButton *increase = nullptr;
        QToolButton *decrease = nullptr;
        // Tells the two buttons apart by accessible name: the conditional picks the variable to
        // assign, and a button that is not the increase one goes to decrease.
        for (QToolButton *button : row->findChildren<QToolButton *>())
            (button->accessibleName() == QStringLiteral("Increase Body size") ? increase : decrease) = button;
        QVERIFY(increase && decrease);
        QCOMPARE(label->text(), QStringLiteral("16 pt"));
        // Nothing is stored yet, so the step starts from the default of 16 and writes 17.
        increase->click();
        QCOMPARE(defaults.doubleValue(key), std::optional(17.0));
        QCOMPARE(label->text(), QStringLiteral("17 pt"));

        defaults.setDouble(key, 28);
        // Attached after 28 is stored, so that write is not counted. At the upper end a further
        // increase must write nothing, not even 28 again.
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        increase->click();
        QVERIFY(writes.isEmpty());
        decrease->click();
        QCOMPARE(defaults.doubleValue(key), std::optional(27.0));

        // Values far outside the range, or NaN, are shown limited or as a dash.
        defaults.setDouble(key, 1e308);
        QCOMPARE(label->text(), QStringLiteral("28 pt"));
        defaults.setDouble(key, notANumber);
        QCOMPARE(label->text(), QStringLiteral("—"));
        // NaN is unequal to itself, so comparing optionals would fail; isnan shows that the stored
        // value was left alone.
        QVERIFY(std::isnan(*defaults.doubleValue(key)));
    }

    void optionalColorRowPicksClearsAndUses()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QString prefix = QStringLiteral("settings.appearance.toolbar.text");
        // Only red is stored, and too large. The well shows it as 1.0, while the stored 3.0 must
        // survive the display.
        defaults.setDouble(prefix + ".red", 3.0); // stored outside 0…1 by other means
        std::unique_ptr<QWidget> row(SettingsRows::optionalColorRow(QStringLiteral("Toolbar text"), prefix));
        row->show();
        auto *well = row->findChild<SettingsColorWell *>();
        auto *button = row->findChild<QPushButton *>();
        QCOMPARE(well->size(), QSize(42, 24));
        // No switch is stored, so the color counts as off: the well is dimmed and the button
        // offers "Use".
        QVERIFY(well->isDimmed());
        QCOMPARE(button->text(), QStringLiteral("Use"));
        QCOMPARE(well->color().redF(), 1.0f);
        // Green was not stored, so 0.95 comes from its default.
        QVERIFY(near(well->color().greenF(), 0.95));
        QCOMPARE(defaults.doubleValue(prefix + ".red"), std::optional(3.0));

        // A click aims the one shared panel, opacity shown, at this well.
        QTest::mouseClick(well, Qt::LeftButton);
        QColorDialog *panel = EditorColorPanelController::shared().panel();
        QVERIFY(panel->isVisible());
        QVERIFY(panel->testOption(QColorDialog::ShowAlphaChannel));
        // Attached after the panel is open, so only the effects of the pick are recorded.
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        panel->setCurrentColor(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
        // Qt's panel reports the colour, then its opacity: the first report
        // writes the components and then the switch, the second the opacity.
        QCOMPARE(writtenKeys(writes).mid(0, 5), QStringList({prefix + ".red", prefix + ".green", prefix + ".blue",
                                                             prefix + ".alpha", prefix + ".enabled"}));
        // The first five writes end with the switch, so a listener that sees it turned on finds
        // all four components already stored. Further writes from the opacity report are left out
        // of that comparison.
        QVERIFY(near(*defaults.doubleValue(prefix + ".blue"), 0.6));
        QVERIFY(near(*defaults.doubleValue(prefix + ".alpha"), 0.5));
        QVERIFY(!well->isDimmed());
        QCOMPARE(button->text(), QStringLiteral("Clear"));

        // "Clear" and "Use" switch the flag only.
        writes.clear();
        button->click();
        // The components are not touched, which is why "Use" brings back the same color: blue is
        // still about 0.6 after both clicks.
        QCOMPARE(writtenKeys(writes), QStringList({prefix + ".enabled"}));
        QCOMPARE(defaults.boolValue(prefix + ".enabled"), std::optional(false));
        QVERIFY(well->isDimmed());
        QCOMPARE(button->text(), QStringLiteral("Use"));
        button->click();
        QCOMPARE(defaults.boolValue(prefix + ".enabled"), std::optional(true));
        QVERIFY(near(*defaults.doubleValue(prefix + ".blue"), 0.6));

        // An invalid colour writes nothing; neither does the panel once the
        // editor has taken it back.
        writes.clear();
        // A default-constructed QColor is invalid, and the controller must not pass it on to the
        // well.
        EditorColorPanelController::shared().colorChanged(QColor());
        // Presenting the panel for the editor's foreground color moves it away from the well. The
        // green set next would otherwise be stored as the toolbar's text color.
        EditorColorPanelController::shared().present(EditorColorPanelController::Mode::foreground, Qt::black, std::nullopt);
        panel->setCurrentColor(Qt::green);
        QVERIFY(writes.isEmpty());

        // A write from elsewhere shows at once.
        defaults.setDouble(prefix + ".green", 0.0);
        QCOMPARE(well->color().greenF(), 0.0f);
        // The panel is shared by all cases in the process, so it is hidden again before the next
        // one.
        panel->hide();
    }

    // Both wells open the same panel, and the last one clicked is the one it serves.
    void twoWellsWriteOnlyTheirOwnKeys()
    {
        UserDefaults &defaults = UserDefaults::standard();
        std::unique_ptr<QWidget> first(SettingsRows::optionalColorRow(QStringLiteral("A"), "settings.appearance.chrome.icon"));
        std::unique_ptr<QWidget> second(SettingsRows::optionalColorRow(QStringLiteral("B"), "settings.appearance.editor.cursor"));
        first->show();
        second->show();
        QTest::mouseClick(first->findChild<SettingsColorWell *>(), Qt::LeftButton);
        QTest::mouseClick(second->findChild<SettingsColorWell *>(), Qt::LeftButton);
        QColorDialog *panel = EditorColorPanelController::shared().panel();
        panel->setCurrentColor(Qt::red);
        QVERIFY(!defaults.contains("settings.appearance.chrome.icon.red"));
        // Pure red has a green component of 0, so finding 0.0 here shows that the pick was stored
        // for the cursor, while the first row's keys stay absent.
        QCOMPARE(defaults.doubleValue("settings.appearance.editor.cursor.green"), std::optional(0.0));
        // A well that has gone away takes nothing.
        second.reset();
        // The panel is still open after its well was destroyed. A new color must not reach the
        // dead widget, nor go back to the well that was clicked before it.
        panel->setCurrentColor(Qt::blue);
        QVERIFY(!defaults.contains("settings.appearance.chrome.icon.red"));
        panel->hide();
    }

    void resetEditorColorsWritesSixteenDefaultsInOrder()
    {
        UserDefaults &defaults = UserDefaults::standard();
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        SettingsRows::resetEditorColors();
        // Three groups of five keys and the highlight strength make 16 writes. The full list is
        // compared, so a missing, repeated or reordered write fails. Here the switch comes first
        // in each group, unlike after a pick in the panel.
        QStringList expected;
        for (const char *group : {"background", "text", "cursor"}) {
            const QString prefix = QStringLiteral("settings.appearance.editor.") + QLatin1String(group);
            expected << prefix + ".enabled" << prefix + ".red" << prefix + ".green" << prefix + ".blue" << prefix + ".alpha";
        }
        expected << QStringLiteral("settings.appearance.editor.highlightStrength");
        QCOMPARE(writtenKeys(writes), expected);
        QCOMPARE(defaults.doubleValue("settings.appearance.editor.background.red"), std::optional(0.0));
        QCOMPARE(defaults.doubleValue("settings.appearance.editor.background.alpha"), std::optional(1.0));
        QCOMPARE(defaults.doubleValue("settings.appearance.editor.cursor.red"), std::optional(1.0));
        // The colors are written with their switch off, so after a reset the stored components are
        // there but not in use.
        QCOMPARE(defaults.boolValue("settings.appearance.editor.text.enabled"), std::optional(false));
        QCOMPARE(defaults.stringValue("settings.appearance.editor.highlightStrength"), std::optional(QStringLiteral("Standard")));
    }

    // The delete symbol is red, in a shade that reads at 3:1 on a light pane
    // and on a dark one, taken anew when the pane's palette changes.
    void trashSymbolReadsRedOnEitherPane()
    {
        // The button is a child of the pane and takes its palette from there, so setting the
        // pane's palette reaches the icon too.
        QWidget pane;
        auto *button = new QToolButton(&pane);
        SettingsRows::showTrash(button);
        // Without an icon theme there is nothing to measure, so the case is skipped and not
        // failed.
        if (button->icon().isNull())
            QSKIP("no icon theme offscreen");
        for (const auto scheme : {WindowColorScheme::Scheme::light, WindowColorScheme::Scheme::dark}) {
            // The same button goes through both schemes and showTrash is not called again, so the
            // icon has to renew its color by itself.
            pane.setPalette(WindowColorScheme::palette(scheme));
            const QColor window = pane.palette().color(QPalette::Window);
            const QImage image = button->icon().pixmap(16, 16).toImage();
            QColor strongest(0, 0, 0, 0);
            // Looks for the most opaque pixel, since the symbol's smoothed edges are partly
            // transparent and would give too weak a color. Starting from alpha 0, the first pixel
            // with the highest alpha wins.
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y).alpha() > strongest.alpha())
                        strongest = image.pixelColor(x, y);
                }
            }
            // Even the strongest pixel may let the pane through, so it is mixed with the window
            // color before hue and contrast are judged.
            const QColor drawn = ColorContrast::composited(strongest, window);
            // Lightened on a dark pane, it stays a red.
            const int hue = drawn.hsvHue();
            // Red sits where the hue circle closes, so both 0 to 15 and 345 to 359 count. Qt gives
            // -1 as the hue of a grey, which would pass the first test; the saturation limit rules
            // that out.
            QVERIFY2((hue <= 15 || hue >= 345) && drawn.hsvSaturation() > 80, qPrintable(drawn.name()));
            QVERIFY2(ColorContrast::ratio(drawn, window) >= ColorContrast::iconMinimum,
                     qPrintable(drawn.name() + u" on "_qs + window.name()));
        }
    }

    void workspacePaneDefaultsAndLaunchPicker()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // The page is built with empty stores, which is enough for the launch menu and the
        // autosave controls.
        std::unique_ptr<QWidget> page(GeneralSettingsPane::build(SettingsPaneStores{}));
        auto *launch = page->findChild<QComboBox *>();
        QCOMPARE(launch->accessibleName(), QStringLiteral("When Quillstead opens"));
        QCOMPARE(launch->count(), 3);
        QCOMPARE(launch->currentText(), QStringLiteral("Launch to Projects"));
        auto *toggle = page->findChild<QCheckBox *>();
        QCOMPARE(toggle->text(), QStringLiteral("Autosave while editing"));
        QVERIFY(toggle->isChecked());
        auto *slider = page->findChild<QSlider *>();
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 95); // 96 positions
        // Position 10 stands for 1.5 seconds: the slider starts at 0.5 and each position adds 0.1.
        // Position 95 is therefore 0.5 + 9.5 = 10 seconds.
        QCOMPARE(slider->value(), 10);
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("autosaveDelayValue"))->text(), QStringLiteral("1.5s"));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("settings-row-general-startup")));
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("settings-row-general-autosave")));
        // Building the page and showing the defaults in its controls must not store any of them.
        QVERIFY(defaults.keys().isEmpty());

        defaults.setString("settings.general.launchDestination", QStringLiteral("<i>somewhere</i>"));
        // A destination the menu does not know leaves it without a selection. Choosing the third
        // item then replaces that value with the item's own.
        QCOMPARE(launch->currentIndex(), -1);
        emit launch->activated(2);
        QCOMPARE(defaults.stringValue("settings.general.launchDestination"), std::optional(QStringLiteral("lastNote")));
        defaults.setString("settings.general.launchDestination", QStringLiteral("lastProject"));
        QCOMPARE(launch->currentText(), QStringLiteral("Launch to Last Project"));
    }

    void autosaveSliderRangeLabelAndDisabling()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QString seconds = QStringLiteral("settings.general.autoSaveSeconds");
        std::unique_ptr<QWidget> page(GeneralSettingsPane::build(SettingsPaneStores{}));
        page->show();
        auto *toggle = page->findChild<QCheckBox *>();
        auto *slider = page->findChild<QSlider *>();
        auto *value = page->findChild<QLabel *>(QStringLiteral("autosaveDelayValue"));

        // Turning autosave off disables the slider but not the delay label, and it writes the
        // switch alone; the delay stays unset at its default of 1.5 seconds.
        toggle->click();
        QVERIFY(!slider->isEnabled());
        QVERIFY(value->isEnabled());
        QCOMPARE(value->text(), QStringLiteral("1.5s"));
        QCOMPARE(defaults.boolValue("settings.general.autosaveEnabled"), std::optional(false));
        QVERIFY(!defaults.contains(seconds));
        defaults.setBool("settings.general.autosaveEnabled", true);
        QVERIFY(slider->isEnabled());

        slider->setFocus();
        // Home moves the slider to position 0, which is stored as 0.5 seconds and not as the
        // position. End goes to position 95 and stores 10.
        QTest::keyClick(slider, Qt::Key_Home);
        QCOMPARE(defaults.doubleValue(seconds), std::optional(0.5));
        QCOMPARE(value->text(), QStringLiteral("0.5s"));
        // The editor's autosave reads the same key at its next edit.
        QCOMPARE(EditorPaneSettings::autosaveDelaySeconds(), 0.5);
        QTest::keyClick(slider, Qt::Key_End);
        QCOMPARE(defaults.doubleValue(seconds), std::optional(10.0));
        QCOMPARE(value->text(), QStringLiteral("10.0s"));

        // Stored elsewhere, outside the range or not a number: shown, kept.
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        // The label tells the stored 12 seconds while the slider stops at its end. The two may
        // disagree, because the label reports the setting and the slider only what it can reach.
        defaults.setDouble(seconds, 12);
        QCOMPARE(value->text(), QStringLiteral("12.0s"));
        QCOMPARE(slider->value(), 95);
        defaults.setDouble(seconds, 1e308);
        QCOMPARE(slider->value(), 95);
        defaults.setDouble(seconds, notANumber);
        QCOMPARE(value->text(), QStringLiteral("—"));
        // For NaN the slider rests at the default position of 1.5 seconds and the label shows a
        // dash.
        QCOMPARE(slider->value(), 10);
        // The three writes are the setDouble calls above. Moving the slider to follow them must
        // not store its own position, which would replace 12 with 10.
        QCOMPARE(writes.count(), 3);
        QVERIFY(std::isnan(*defaults.doubleValue(seconds)));
    }

    void openIconsAndTitlesPostsOnce()
    {
        BinderSettingsViews views;
        int posts = 0;
        QVariantMap info;
        // The handler keeps the count and the user info, so the checks after the click see exactly
        // what was delivered.
        NotificationCenter::defaultCenter().addObserver(AppCommandEvents::openIconsAndTitles, &views,
                                                        [&posts, &info](const Notification &note) {
                                                            ++posts;
                                                            info = note.userInfo;
                                                            // The command is expected without a sender. Inside
                                                            // the handler a failed QVERIFY records the failure
                                                            // and returns from the lambda only.
                                                            QVERIFY(!note.sender);
                                                        });
        auto *caption = views.findChild<QLabel *>();
        QCOMPARE(caption->text(), QStringLiteral("Customize binder emoji and SF Symbols, imported artwork, and rich "
                                                 "titles for the selected item."));
        QVERIFY(caption->wordWrap());
        auto *button = views.findChild<QPushButton *>();
        QCOMPARE(button->text(), QStringLiteral("Open Icons and Titles…"));
        button->click();
        // Compared right after the click, so the notification has to be delivered before click()
        // returns, once and with no user info attached.
        QCOMPARE(posts, 1);
        QVERIFY(info.isEmpty());
    }
};

QUILLSTEAD_TEST_MAIN(SettingsRowsTest)
#include "tst_SettingsRows.moc"

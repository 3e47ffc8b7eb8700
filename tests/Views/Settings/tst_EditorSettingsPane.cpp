/*
 * Checks the editor settings pane and the function that turns slider values into text. The label
 * cases call that function directly; the other tests build a pane of their own over freshly
 * cleared defaults and compare its sections, labels, switches and captions with stored values.
 * Some tests store values before building, to check the first reading, and others afterwards, to
 * check that an open pane follows changes. Controls are found by accessible name, and their value
 * labels through the control's parent widget.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Rings/ColorRingPalette.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Views/Settings/Panes/BulletLibrarySettingsSection.h"
#include "Views/Settings/Panes/ColorRingPaletteSettingsSection.h"
#include "Views/Settings/Panes/EditorSettingsPane.h"
#include "Views/Settings/SettingsColorWell.h"
#include "Views/Settings/SettingsPaneRegistry.h"
#include "Views/Settings/SettingsRows.h"
#include "Views/Settings/SettingsSection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>

#include <cmath>
#include <limits>

using SettingsRows::SliderDisplay;

namespace {

// Ownership passes to the caller. With no builder registered the result is null, which
// freshPaneShowsTheRegistryDefaults checks before going on.
std::unique_ptr<QWidget> buildPane()
{
    SettingsPaneRegistry::Builder builder = SettingsPaneRegistry::standard().builder(SettingsPane::editor);
    return std::unique_ptr<QWidget>(builder ? builder({}) : nullptr);
}

// The row (a direct child of a section's group) whose title label reads `title`.
QWidget *rowTitled(QWidget *pane, const QString &title, int occurrence = 0)
{
    // The counter goes down only when a name matches, because && stops at the first false. With
    // occurrence 1, the first match compares 1 with 0 and leaves 0 behind, and the second match is
    // returned. Hidden widgets are counted too, so the numbering does not shift when a row is
    // hidden.
    for (QWidget *control : pane->findChildren<QWidget *>())
        if (control->accessibleName() == title && occurrence-- == 0)
            return control;
    return nullptr;
}

QString valueLabel(QWidget *pane, const QString &title, const char *name)
{
    QWidget *control = rowTitled(pane, title);
    auto *label = control ? control->parentWidget()->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

// Defaults are cleared before each test and each data row, while building the pane is left to the
// test, since the moment of building relative to the stored values is part of what is checked.
class EditorSettingsPaneTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void sliderLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        // The display style travels through the table as an int and is cast back to the enum in
        // the test.
        QTest::addColumn<int>("display");
        QTest::addColumn<QString>("expected");
        QTest::newRow("percentage") << 1.25 << "%" << int(SliderDisplay::percentage) << "125%";
        // Values are cut off, not rounded. 0.29 * 100 falls just short of 29 in double arithmetic
        // and gives 28%, just as 72.9 gives 72pt two rows further down.
        QTest::newRow("percentage truncates") << 0.29 << "%" << int(SliderDisplay::percentage) << "28%";
        QTest::newRow("five percent") << 0.05 << "%" << int(SliderDisplay::percentage) << "5%";
        QTest::newRow("whole number truncates") << 72.9 << "pt" << int(SliderDisplay::wholeNumber) << "72pt";
        QTest::newRow("two decimals") << 1.4 << "" << int(SliderDisplay::twoDecimals) << "1.40";
        // Converting 1e300 straight to an integer type would be undefined in C++, so the label is
        // expected to stop at a fixed upper limit.
        QTest::newRow("huge") << 1e300 << "pt" << int(SliderDisplay::wholeNumber) << "1000000000000000pt";
        // NaN has no whole number to show; the label is a dash, and the suffix is dropped with it.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "%"
                                      << int(SliderDisplay::percentage) << QStringLiteral("—");
    }
    void sliderLabels()
    {
        QFETCH(double, value);
        QFETCH(QString, suffix);
        QFETCH(int, display);
        QFETCH(QString, expected);
        QCOMPARE(SettingsRows::sliderLabel(value, suffix, SliderDisplay(display)), expected);
    }

    void freshPaneShowsTheRegistryDefaults()
    {
        std::unique_ptr<QWidget> pane = buildPane();
        QVERIFY(pane);
        pane->show();
        QStringList anchors;
        // This search is recursive, so the list also includes any section nested deeper in the
        // pane. Order and completeness are both checked by comparing whole lists.
        for (SettingsSection *section : pane->findChildren<SettingsSection *>())
            anchors << section->objectName();
        QCOMPARE(anchors, (QStringList{"settings-row-editor-body", "settings-row-editor-headings",
                                       "settings-row-editor-layout", "settings-row-editor-assistance",
                                       "settings-row-editor-headers", "settings-row-editor-colorring",
                                       "settings-row-editor-bullets"}));
        // The caption is compared with the text for Plain Text, which makes that the expected mode
        // when nothing is stored.
        QCOMPARE(pane->findChild<SettingsSection *>("settings-row-editor-body")->footer()->text(),
                 EditorSettingsPane::writingDefaultsCaption(QStringLiteral("Plain Text")));
        QCOMPARE(valueLabel(pane.get(), "Line height", "sliderValue"), QStringLiteral("1.40"));
        QCOMPARE(valueLabel(pane.get(), "Main editor page width", "sliderValue"), QStringLiteral("612pt"));
        QCOMPARE(valueLabel(pane.get(), "Main editor zoom", "sliderValue"), QStringLiteral("125%"));
        QCOMPARE(valueLabel(pane.get(), "Doduz arazuz zoom", "sliderValue"), QStringLiteral("100%"));
        QCOMPARE(valueLabel(pane.get(), "End-of-document padding", "sliderValue"), QStringLiteral("220pt"));
        QStringList headings;
        // Heading sizes sit in steppers, whose label text has a space before the unit, unlike the
        // slider labels above.
        for (int level = 1; level <= 6; ++level)
            headings << valueLabel(pane.get(), QStringLiteral("Heading %1").arg(level), "stepperValue");
        QCOMPARE(headings, (QStringList{"34 pt", "28 pt", "22 pt", "18 pt", "16 pt", "14 pt"}));
        const std::pair<const char *, bool> toggles[] = {
            {"Page view", false},       {"Show ruler", false},          {"Show formatting toolbar", true},
            {"Typewriter mode", false}, {"Word completion suggestions", true}, {"Smart paste rich text", true},
            {"Auto-pair brackets and quotes", true}, {"Focus mode", false}, {"Header (print/export)", false},
            {"Footer (print/export)", true}, {"Close Color Ring after selecting a color", false},
            {"Close Bullet Ring after selecting a bullet", false}, {"Rogue fixed page layout", false}};
        for (const auto &toggle : toggles) {
            // The cast gives null both when the title is missing and when the first widget of that
            // name is not a check box. The message then names the title.
            auto *box = qobject_cast<QCheckBox *>(rowTitled(pane.get(), QString::fromUtf8(toggle.first)));
            QVERIFY2(box, toggle.first);
            QCOMPARE(box->isChecked(), toggle.second);
        }
        // Reading wrote nothing.
        QVERIFY(UserDefaults::standard().keys().isEmpty());
    }

    void captionFollowsTheStoredMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("captionStart");
        QTest::newRow("rich") << "Rich Text" << "Rich Text supports";
        QTest::newRow("markdown") << "Markdown" << "Markdown uses";
        QTest::newRow("plain") << "Plain Text" << "Plain Text stores";
        // Mode names are case sensitive. "markdown" is not "Markdown" and gets the Plain Text
        // caption, the same one a fresh pane shows.
        QTest::newRow("other case") << "markdown" << "Plain Text stores";
    }
    void captionFollowsTheStoredMode()
    {
        QFETCH(QString, mode);
        QFETCH(QString, captionStart);
        std::unique_ptr<QWidget> pane = buildPane();
        // The mode is stored after the pane has been built, so the caption passes only if the open
        // pane reacts to the change.
        UserDefaults::standard().setString(QStringLiteral("settings.editor.mode"), mode);
        QVERIFY(pane->findChild<SettingsSection *>("settings-row-editor-body")->footer()->text().startsWith(captionStart));
    }

    // Each row gives a switch, its default state and the rows that depend on it. Only the footer
    // starts on, so it is the case that is hidden first and then brought back.
    void dependentRowsHideAndKeepTheirValues_data()
    {
        QTest::addColumn<QString>("switchKey");
        QTest::addColumn<bool>("initiallyOn");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("page view") << "settings.editor.pageViewEnabled" << false
                                   << QStringList{"Paper size", "Left margin", "Right margin", "Top margin", "Bottom margin"};
        QTest::newRow("focus mode") << "settings.editor.focusMode.enabled" << false
                                    << QStringList{"Focus range", "Dimmed text opacity"};
        QTest::newRow("header") << "settings.editor.headerEnabled" << false << QStringList{"Custom header text"};
        QTest::newRow("footer") << "settings.editor.footerEnabled" << true << QStringList{"Custom footer text"};
    }
    void dependentRowsHideAndKeepTheirValues()
    {
        QFETCH(QString, switchKey);
        QFETCH(bool, initiallyOn);
        QFETCH(QStringList, rows);
        UserDefaults &defaults = UserDefaults::standard();
        // This margin is stored for every data row, including those whose switch has nothing to do
        // with page view, and is checked again at the end of each.
        defaults.setDouble(QStringLiteral("settings.editor.pageMarginLeft"), 72.9);
        std::unique_ptr<QWidget> pane = buildPane();
        pane->show();
        // A row counts as shown only if its control exists and nothing between it and the pane is
        // hidden, so a misspelt title reads as hidden.
        const auto shown = [&pane](const QString &title) {
            QWidget *control = rowTitled(pane.get(), title);
            return control && control->isVisibleTo(pane.get());
        };
        for (const QString &row : rows)
            QCOMPARE(shown(row), initiallyOn);
        defaults.setBool(switchKey, !initiallyOn);
        for (const QString &row : rows)
            QCOMPARE(shown(row), !initiallyOn);
        // All cases end with the switch on, whichever way they began, so the dependent rows must
        // be visible now.
        defaults.setBool(switchKey, true);
        for (const QString &row : rows)
            QVERIFY2(shown(row), qPrintable(row));
        // The label can be read even where the margin row is hidden, as in the focus mode case. It
        // shows 72pt while the store keeps 72.9, so displaying the value does not round what is
        // stored.
        QCOMPARE(valueLabel(pane.get(), "Left margin", "sliderValue"), QStringLiteral("72pt"));
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.editor.pageMarginLeft")), std::optional(72.9));
    }

    void headerShowsItsTitleToggleOnAndFooterOff()
    {
        // Only the header needs switching on, since the footer is on by default; both title rows
        // are then visible.
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.headerEnabled"), true);
        std::unique_ptr<QWidget> pane = buildPane();
        pane->show();
        // Header and footer use the same title for this switch, so position tells them apart: the
        // header's comes first in the pane. Swapping the two groups would swap these results.
        auto *header = qobject_cast<QCheckBox *>(rowTitled(pane.get(), "Include document title", 0));
        auto *footer = qobject_cast<QCheckBox *>(rowTitled(pane.get(), "Include document title", 1));
        // isVisible, unlike isVisibleTo, also needs the pane itself to be shown, hence the show()
        // call above.
        QVERIFY(header->isVisible() && footer->isVisible());
        QVERIFY(header->isChecked());
        QVERIFY(!footer->isChecked());
    }

    void slidersWriteAsTheKnobMoves()
    {
        std::unique_ptr<QWidget> pane = buildPane();
        pane->show();
        QSlider *zoom = nullptr;
        // The search is limited to QSlider, so another widget with the same accessible name cannot
        // be picked by mistake.
        for (QSlider *slider : pane->findChildren<QSlider *>())
            if (slider->accessibleName() == QLatin1String("Main editor zoom"))
                zoom = slider;
        QVERIFY(zoom);
        // setValue moves the knob without a mouse release, so the key must be written on the
        // change of value itself. The lowest position stands for 0.75, shown as 75%, and the
        // highest for 1.75.
        zoom->setValue(zoom->minimum());
        // This zoom is kept under the settings.appearance prefix although its slider sits in the
        // editor pane.
        QCOMPARE(UserDefaults::standard().doubleValue("settings.appearance.editor.displayZoom"), std::optional(0.75));
        QCOMPARE(valueLabel(pane.get(), "Main editor zoom", "sliderValue"), QStringLiteral("75%"));
        zoom->setValue(zoom->maximum());
        QCOMPARE(UserDefaults::standard().doubleValue("settings.appearance.editor.displayZoom"), std::optional(1.75));
    }

    void rendersWithPageViewOn()
    {
        // Page view is turned on before building, so the paper size and margin rows are part of
        // the picture.
        UserDefaults::standard().setBool(QStringLiteral("settings.editor.pageViewEnabled"), true);
        std::unique_ptr<QWidget> pane = buildPane();
        QScrollArea area;
        // The scroll area takes ownership of its widget, so the pointer must be released here; if
        // the unique_ptr kept it, the pane would be deleted twice.
        area.setWidget(pane.release());
        area.setWidgetResizable(true);
        // The height is generous so that the long form can be laid out without being confined to a
        // small viewport.
        area.resize(720, 3000);
        area.show();
        // The picture is taken only once the window has been exposed, and the test fails if that
        // does not happen within the default timeout.
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        renderToPng(area.widget(), QStringLiteral("settings-editor-writing"));
    }
};

QUILLSTEAD_TEST_MAIN(EditorSettingsPaneTest)
#include "tst_EditorSettingsPane.moc"

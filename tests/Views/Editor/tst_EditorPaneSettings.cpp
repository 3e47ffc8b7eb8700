/*
 * Checks the editor preferences without opening an editor: defaults, limits, values derived from
 * them, the outline of the bottom-rounded surface, and the profile kept for each note. Some tests
 * pass values straight to a function; others write to UserDefaults::standard() and read the result
 * back through EditorPaneSettings. That store is the state the tests share, so it is reset before
 * each one and they do not depend on their order. The profile tests first decode raw JSON, then
 * follow two notes as applying a profile moves values between the store and the live settings.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "Views/Editor/Pane/BottomRoundedEditorSurfaceShape.h"
#include "Views/Editor/Pane/EditorPaneSettings.h"
#include "Views/Editor/Pane/PerNoteEditorProfiles.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

// Qt Test finds the tests through moc as private slots, so a test declared outside that section
// compiles but does not run. A slot ending in _data supplies the rows for the slot of the same
// name.
class EditorPaneSettingsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row; otherwise a zoom or font size stored by one test
    // would reach the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void freshInstallationDefaults()
    {
        // Pins the size of the whole table, so adding or removing a default means changing this
        // number too.
        QCOMPARE(EditorPaneSettings::defaults().size(), size_t(63));
        QCOMPARE(EditorPaneSettings::stringValue(EditorPaneSettings::editorMode), QStringLiteral("Plain Text"));
        QCOMPARE(EditorPaneSettings::stringValue(EditorPaneSettings::fontFamily), QStringLiteral("Georgia"));
        QCOMPARE(EditorPaneSettings::doubleValue(EditorPaneSettings::fontSize), 16.0);
        QCOMPARE(EditorPaneSettings::boolValue(EditorPaneSettings::pageViewEnabled), false);
        QCOMPARE(EditorPaneSettings::boolValue(EditorPaneSettings::autosaveEnabled), true);
        QCOMPARE(EditorPaneSettings::autosaveDelaySeconds(), 1.5);
        // A value of the wrong type reads as the default.
        UserDefaults::standard().setString(EditorPaneSettings::fontSize, QStringLiteral("big"));
        QCOMPARE(EditorPaneSettings::doubleValue(EditorPaneSettings::fontSize), 16.0);
    }

    void autosaveDelayIsClamped_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("short") << 0.1 << 0.3;
        QTest::newRow("usual") << 2.5 << 2.5;
        // NaN compares false with both bounds, so a plain clamp could let it through; it has to
        // give the default 1.5 instead. Infinity does compare, and ends at the upper bound.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 1.5;
        QTest::newRow("huge") << 1e300 << 3600.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 3600.0;
        QTest::newRow("negative") << -4.0 << 0.3;
    }
    void autosaveDelayIsClamped()
    {
        QFETCH(double, stored);
        QFETCH(double, expected);
        QCOMPARE(EditorPaneSettings::autosaveDelaySeconds(stored), expected);
    }

    void glassOpacityFollowsStrength_data()
    {
        QTest::addColumn<double>("strength");
        QTest::addColumn<double>("opacity");
        // -1 lies outside the opacity range and marks a strength too low to give one; NaN gets the
        // same answer.
        QTest::newRow("none") << 0.01 << -1.0;
        // The ramp starts at 0.05, so 0.02 and 0.05 share the lowest opacity, 0.38.
        QTest::newRow("faintest") << 0.02 << 0.38;
        QTest::newRow("at 0.05") << 0.05 << 0.38;
        // The strength's place between 0.05 and 1 scales a span of 0.58: (0.8 - 0.05) / 0.95 is
        // about 0.789, giving about 0.838. Full strength gives 0.38 + 0.58 = 0.96.
        QTest::newRow("default") << 0.8 << 0.38 + 0.58 * (0.75 / 0.95);
        QTest::newRow("full") << 1.0 << 0.96;
        QTest::newRow("beyond") << 3.0 << 0.96;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1.0;
    }
    void glassOpacityFollowsStrength()
    {
        QFETCH(double, strength);
        QFETCH(double, opacity);
        // The tolerance absorbs rounding in the ramp; a NaN result would still fail, since the
        // comparison is then false.
        QVERIFY(std::abs(EditorPaneSettings::glassOpacity(strength) - opacity) < 1e-9);
    }

    void modeLabelAndColumnWidth()
    {
        // Mode names match by case, and an unmatched one falls back to Plain Text.
        QCOMPARE(EditorPaneSettings::editorModeLabel(QStringLiteral("markdown")), QStringLiteral("Plain Text"));
        QCOMPARE(EditorPaneSettings::editorModeLabel(QStringLiteral("Markdown")), QStringLiteral("Markdown"));
        QCOMPARE(EditorPaneSettings::editorModeLabel(QStringLiteral("Rich Text")), QStringLiteral("Rich Text"));
        // The width is 612 times the zoom: 765 at the default 1.25. A stored 0.5 counts as 0.75
        // (459) and a stored 3 as 2 (1224).
        QCOMPARE(EditorPaneSettings::textColumnWidth(), 765.0);
        UserDefaults::standard().setDouble(EditorPaneSettings::displayZoom, 0.5);
        QCOMPARE(EditorPaneSettings::textColumnWidth(), 459.0);
        UserDefaults::standard().setDouble(EditorPaneSettings::displayZoom, 3);
        QCOMPARE(EditorPaneSettings::textColumnWidth(), 1224.0);
    }

    void colorsClampComponents()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // Finite as a double but far beyond a float's range, so the clamp has to come before the
        // value is narrowed to a float component.
        defaults.setDouble(EditorPaneSettings::statusBarBackground + QStringLiteral(".red"), 1e308);
        defaults.setDouble(EditorPaneSettings::editorChromeText + QStringLiteral(".red"), 1.4);
        defaults.setDouble(EditorPaneSettings::editorChromeText + QStringLiteral(".green"), -1);
        const QColor status = EditorPaneSettings::clampedColor(EditorPaneSettings::statusBarBackground);
        QVERIFY(status.isValid());
        QCOMPARE(status.redF(), 1.0f);
        const QColor chrome = EditorPaneSettings::clampedColor(EditorPaneSettings::editorChromeText);
        QCOMPARE(chrome.redF(), 1.0f);
        QCOMPARE(chrome.greenF(), 0.0f);
    }

    void bottomRoundedShapeKeepsSquareTopCorners()
    {
        // With radius 18 the bottom-left arc is centred at (18, 22). The point (1, 39) is about 24
        // away, so it falls outside, while (0.5, 0.5) stays inside only because the top corners
        // are square.
        const QPainterPath path = BottomRoundedEditorSurfaceShape::path(QRectF(0, 0, 200, 40), 18);
        QVERIFY(path.contains(QPointF(0.5, 0.5)));
        QVERIFY(path.contains(QPointF(199.5, 0.5)));
        QVERIFY(!path.contains(QPointF(1, 39)));
        QVERIFY(!path.contains(QPointF(199, 39)));
        QVERIFY(path.contains(QPointF(100, 39)));
        // A rectangle without width gives an empty path.
        QVERIFY(BottomRoundedEditorSurfaceShape::path(QRectF(0, 0, 0, 40), 18).isEmpty());
    }

    void profilesDecodeEntryByEntry()
    {
        const QByteArray data = R"({
            "AAAAAAAA-0000-4000-8000-000000000001": {"mode": "Rich Text", "fontFamily": "Inter", "fontSize": 18, "extra": 1},
            "AAAAAAAA-0000-4000-8000-000000000002": {"mode": "Markdown", "fontFamily": "Inter"},
            "AAAAAAAA-0000-4000-8000-000000000003": {"mode": 4, "fontFamily": "Inter", "fontSize": 12},
            "AAAAAAAA-0000-4000-8000-000000000004": "nonsense",
            "AAAAAAAA-0000-4000-8000-000000000005": {"mode": "Plain Text", "fontFamily": "Mono", "fontSize": 11.5}
        })";
        const auto profiles = PerNoteEditorProfiles::decode(data);
        // Only the entries ending in 1 and 5 survive: an unknown key is ignored, but a missing
        // size, a numeric mode or a non-object value drops that entry alone.
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles.value(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000001")),
                 (PerNoteEditorProfile{QStringLiteral("Rich Text"), QStringLiteral("Inter"), 18}));
        QCOMPARE(profiles.value(QStringLiteral("AAAAAAAA-0000-4000-8000-000000000005")).fontSize, 11.5);
        // A root that is not an object, or broken JSON, gives an empty map.
        QVERIFY(PerNoteEditorProfiles::decode("[1,2]").isEmpty());
        QVERIFY(PerNoteEditorProfiles::decode("{broken").isEmpty());
        QCOMPARE(PerNoteEditorProfiles::decode(PerNoteEditorProfiles::encode(profiles)), profiles);
    }

    void profilesFollowTheNote()
    {
        UserDefaults &defaults = UserDefaults::standard();
        const QUuid first = QUuid::createUuid();
        const QUuid second = QUuid::createUuid();

        // A note never loaded adopts the current values and changes none of them.
        defaults.setString(EditorPaneSettings::editorMode, EditorPaneSettings::richTextMode);
        PerNoteEditorProfiles::apply(first);
        QCOMPARE(EditorPaneSettings::stringValue(EditorPaneSettings::editorMode), EditorPaneSettings::richTextMode);
        const auto stored = PerNoteEditorProfiles::load();
        QCOMPARE(stored.size(), 1);
        // Built by hand instead of through noteKey(), so the upper-case, brace-free key format is
        // itself checked.
        const QString firstKey = first.toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(stored.value(firstKey).mode, EditorPaneSettings::richTextMode);
        QCOMPARE(stored.value(firstKey).fontFamily, QStringLiteral("Georgia"));

        // Starts from the loaded map so that the first note's entry is still there when both are
        // saved.
        auto profiles = stored;
        profiles.insert(PerNoteEditorProfiles::noteKey(second),
                        {EditorPaneSettings::plainTextMode, QStringLiteral("Mono"), 12});
        PerNoteEditorProfiles::save(profiles);
        PerNoteEditorProfiles::apply(second);
        QCOMPARE(EditorPaneSettings::stringValue(EditorPaneSettings::editorMode), EditorPaneSettings::plainTextMode);
        QCOMPARE(EditorPaneSettings::doubleValue(EditorPaneSettings::fontSize), 12.0);
        // Going back must restore 16 from the first note's own profile, although the live size is
        // 12 by now.
        PerNoteEditorProfiles::apply(first);
        QCOMPARE(EditorPaneSettings::stringValue(EditorPaneSettings::editorMode), EditorPaneSettings::richTextMode);
        QCOMPARE(EditorPaneSettings::doubleValue(EditorPaneSettings::fontSize), 16.0);

        // The stored form is a compact JSON object keyed by upper-case ids.
        const QJsonObject root = QJsonDocument::fromJson(*defaults.dataValue(PerNoteEditorProfiles::preferenceKey)).object();
        QVERIFY(root.contains(firstKey));
        QCOMPARE(root.value(firstKey).toObject().value(QStringLiteral("fontSize")).toDouble(), 16.0);
    }
};

QUILLSTEAD_TEST_MAIN(EditorPaneSettingsTest)
#include "tst_EditorPaneSettings.moc"

/*
 * Tests the table of settings keys and the typed reads built on it. One test checks the table
 * itself: its size, unique keys and defaults of the right type. The others read through boolValue,
 * doubleValue and stringValue, which take the stored value when its type fits and the table's
 * default otherwise, and never write while doing so. All of them share the process-wide
 * UserDefaults, which init() empties before each test.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "State/QuickSettings/QuickSettingsDefaults.h"
#include "State/Settings/SettingsKeyRegistry.h"

#include <QSet>
#include <QGuiApplication>
#include <cmath>
#include <QPalette>

#include <limits>

using SettingsKeyRegistry::ValueType;

class SettingsKeyRegistryTest : public QObject {
    Q_OBJECT
private slots:
    // The tests store values under real keys, and the check that reading writes nothing needs a
    // store that starts empty.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void tableHoldsEveryKeyOnce()
    {
        const auto &entries = SettingsKeyRegistry::entries();
        // The totals are fixed on purpose of comparison: 137 appearance and 36 editor keys leave 8
        // under other prefixes. Adding or removing a key means changing the total here, the set
        // size below and, where it applies, the prefix count.
        QCOMPARE(entries.size(), std::size_t(181));
        QSet<QString> keys;
        int appearance = 0;
        int editor = 0;
        for (const auto &entry : entries) {
            keys.insert(entry.key);
            appearance += entry.key.startsWith(QLatin1String("settings.appearance.")) ? 1 : 0;
            editor += entry.key.startsWith(QLatin1String("settings.editor.")) ? 1 : 0;
            // The default must already be a variant of the declared type. A number written as the
            // integer 1 would be an Int variant, not a Double, and would fail here.
            const QMetaType::Type expected = entry.type == ValueType::boolean ? QMetaType::Bool
                                             : entry.type == ValueType::number ? QMetaType::Double
                                                                                : QMetaType::QString;
            QCOMPARE(QMetaType::Type(entry.defaultValue.typeId()), expected);
        }
        // A set drops duplicates, so a size equal to the table's proves that no key is listed
        // twice.
        QCOMPARE(keys.size(), 181);
        QCOMPARE(appearance, 137);
        QCOMPARE(editor, 36);
        // The first and last keys pin both ends of the table's order.
        QCOMPARE(entries.front().key, QStringLiteral("settings.window.lastPane"));
        QCOMPARE(entries.back().key, QStringLiteral("settings.appearance.brainMap.quill.strength"));
    }

    void absentOrMistypedKeysReadTheirDefaultWithoutWriting()
    {
        UserDefaults &defaults = UserDefaults::standard();
        QCOMPARE(SettingsKeyRegistry::stringValue("settings.window.lastPane"), QStringLiteral("Appearance"));
        QCOMPARE(SettingsKeyRegistry::boolValue("settings.general.autosaveEnabled"), true);
        QCOMPARE(SettingsKeyRegistry::doubleValue("settings.general.autoSaveSeconds"), 1.5);
        QCOMPARE(SettingsKeyRegistry::stringValue("settings.editor.mode"), QStringLiteral("Plain Text"));
        QCOMPARE(SettingsKeyRegistry::doubleValue("settings.appearance.toolbar.background.alpha"), 0.94);
        QCOMPARE(SettingsKeyRegistry::boolValue("settings.appearance.pagePaper.background.enabled"), true);
        QCOMPARE(SettingsKeyRegistry::doubleValue("settings.appearance.quill.opacity.binder"), 0.92);
        // Reads every key through the getter for its type and drops the results. What counts is
        // the empty store afterwards: a getter that saved its default would leave a key behind.
        for (const auto &entry : SettingsKeyRegistry::entries()) {
            switch (entry.type) {
            case ValueType::boolean: SettingsKeyRegistry::boolValue(entry.key); break;
            case ValueType::number: SettingsKeyRegistry::doubleValue(entry.key); break;
            case ValueType::text: SettingsKeyRegistry::stringValue(entry.key); break;
            }
        }
        QVERIFY(defaults.keys().isEmpty());

        // Each value has the wrong type for its key: text for a number, a number for a switch, a
        // switch for text. The getters return the default without converting, and the stored
        // "soon" is left in place.
        defaults.setString("settings.general.autoSaveSeconds", QStringLiteral("soon"));
        defaults.setDouble("settings.general.autosaveEnabled", 1.0);
        defaults.setBool("settings.editor.mode", true);
        QCOMPARE(SettingsKeyRegistry::doubleValue("settings.general.autoSaveSeconds"), 1.5);
        QCOMPARE(SettingsKeyRegistry::boolValue("settings.general.autosaveEnabled"), true);
        QCOMPARE(SettingsKeyRegistry::stringValue("settings.editor.mode"), QStringLiteral("Plain Text"));
        QCOMPARE(defaults.value("settings.general.autoSaveSeconds"), QVariant(QStringLiteral("soon")));

        // Integers count as numbers; stored extremes come back as stored.
        defaults.setInteger("settings.editor.fontSize", 18);
        QCOMPARE(SettingsKeyRegistry::doubleValue("settings.editor.fontSize"), 18.0);
        // No range is applied on reading, so even a value close to the largest double comes back
        // unchanged.
        defaults.setDouble("settings.editor.fontSize", 1e308);
        QCOMPARE(SettingsKeyRegistry::doubleValue("settings.editor.fontSize"), 1e308);
    }

    void windowGreyAndKeysOutsideTheTable()
    {
        // The window's own background colour, opaque, worked out once: a
        // palette changed later leaves the defaults as they were.
        const QColor window = QGuiApplication::palette().color(QPalette::Window).toRgb();
        // Compares the colour channels within a small tolerance, as they are floating-point
        // values, and expects alpha to be exactly 1. It runs once before and once after the
        // palette change, against the colour captured at the start.
        const auto check = [&window] {
            for (const char *prefix : {"settings.appearance.binder.background", "settings.appearance.inspector.background"}) {
                const QString base = QString::fromLatin1(prefix);
                QVERIFY(std::abs(SettingsKeyRegistry::doubleValue(base + ".red") - window.redF()) < 1e-6);
                QVERIFY(std::abs(SettingsKeyRegistry::doubleValue(base + ".green") - window.greenF()) < 1e-6);
                QVERIFY(std::abs(SettingsKeyRegistry::doubleValue(base + ".blue") - window.blueF()) < 1e-6);
                QCOMPARE(SettingsKeyRegistry::doubleValue(base + ".alpha"), 1.0);
            }
        };
        check();
        const QPalette kept = QGuiApplication::palette();
        QPalette other = kept;
        other.setColor(QPalette::Window, QColor(12, 200, 40));
        // The palette belongs to the whole application, so the kept one is put back once the
        // second check is done.
        QGuiApplication::setPalette(other);
        check();
        QGuiApplication::setPalette(kept);
        // A key the table doesn't know has no entry and an invalid default, and reads as false
        // while nothing is stored. The typed getter still honours a stored value, as the last
        // lines show.
        QVERIFY(!SettingsKeyRegistry::entry("colorRing.closeOnSelection"));
        QVERIFY(!SettingsKeyRegistry::defaultValue("colorRing.closeOnSelection").isValid());
        QCOMPARE(SettingsKeyRegistry::boolValue("colorRing.closeOnSelection"), false);
        UserDefaults::standard().setBool("colorRing.closeOnSelection", true);
        QCOMPARE(SettingsKeyRegistry::boolValue("colorRing.closeOnSelection"), true);
    }
};

QUILLSTEAD_TEST_MAIN(SettingsKeyRegistryTest)
#include "tst_SettingsKeyRegistry.moc"

/*
 * Runs the appearance preference migration against a table of start states. Each row names the
 * values stored beforehand and those expected afterwards, and init() resets the store before each
 * row so that rows cannot influence one another. Qt Test pairs the table with its test through the
 * _data suffix.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceSettingsKeys.h"

namespace Keys = AppearanceSettingsKeys;

class AppearanceSettingsKeysTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void migratesPaneOpacitiesAndPageWidth_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QVariantMap>("expected");
        // An invalid QVariant marks a key that must not exist after the migration, which is
        // different from a row leaving the key out.
        const QVariant absent;

        QTest::newRow("nothing stored: default opacity, no page width")
            << QVariantMap{}
            << QVariantMap{{Keys::binderGlassOpacity, 0.92}, {Keys::editorGlassOpacity, 0.92},
                           {Keys::inspectorGlassOpacity, 0.92}, {Keys::editorPageWidth, absent}};
        QTest::newRow("shared opacity fills only the missing panes")
            << QVariantMap{{Keys::legacyGlassOpacity, 0.5}, {Keys::editorGlassOpacity, 0.7}}
            << QVariantMap{{Keys::binderGlassOpacity, 0.5}, {Keys::editorGlassOpacity, 0.7},
                           {Keys::inspectorGlassOpacity, 0.5}};
        QTest::newRow("shared opacity of another type counts as absent")
            << QVariantMap{{Keys::legacyGlassOpacity, QStringLiteral("0.4")}}
            << QVariantMap{{Keys::binderGlassOpacity, 0.92}, {Keys::editorGlassOpacity, 0.92},
                           {Keys::inspectorGlassOpacity, 0.92}};
        QTest::newRow("page width from the earlier ideal width")
            << QVariantMap{{Keys::legacyEditorIdealWidth, 700.0}}
            << QVariantMap{{Keys::editorPageWidth, 700.0}};
        QTest::newRow("stored page width is kept")
            << QVariantMap{{Keys::legacyEditorIdealWidth, 700.0}, {Keys::editorPageWidth, 640.0}}
            << QVariantMap{{Keys::editorPageWidth, 640.0}};
        // Having all three opacities ends the migration early: the width of 700 is not carried
        // over, although the same value stored alone becomes the page width.
        QTest::newRow("all three panes stored: nothing else is touched")
            << QVariantMap{{Keys::binderGlassOpacity, 0.3}, {Keys::editorGlassOpacity, 0.4},
                           {Keys::inspectorGlassOpacity, 0.6}, {Keys::legacyEditorIdealWidth, 700.0}}
            << QVariantMap{{Keys::binderGlassOpacity, 0.3}, {Keys::inspectorGlassOpacity, 0.6},
                           {Keys::editorPageWidth, absent}};
    }

    void migratesPaneOpacitiesAndPageWidth()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, expected);
        UserDefaults &defaults = UserDefaults::standard();
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            QVERIFY(defaults.setValue(it.key(), it.value()));

        Keys::migrateFromLegacyIfNeeded();

        // Only the keys a row lists are checked, so rows can leave out those that do not matter to
        // them.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // The comparison is against an optional, so a missing key fails here instead of
            // passing as 0.
            if (!it.value().isValid())
                QVERIFY2(!defaults.contains(it.key()), qPrintable(it.key()));
            else
                QCOMPARE(defaults.doubleValue(it.key()), std::optional<double>(it.value().toDouble()));
        }
    }
};

QUILLSTEAD_TEST_MAIN(AppearanceSettingsKeysTest)
#include "tst_AppearanceSettingsKeys.moc"

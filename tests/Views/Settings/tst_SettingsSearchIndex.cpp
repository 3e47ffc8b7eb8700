/*
 * Checks the list of settings panes and the search that turns typed text into one pane plus an
 * anchor to scroll to. One test pins titles, order, lookup by raw value and the number of
 * searchable rows. The other is data-driven: every row feeds one query to firstHit and compares
 * the optional result. Short queries can match several entries, so the expected hits also pin
 * which entry wins.
 */
#include "support/TestEnvironment.h"

#include "Views/Settings/SettingsPane.h"
#include "Views/Settings/SettingsSearchIndex.h"

// Test data columns and QFETCH look types up in Qt's meta-type system, so the optional has to be
// declared there.
Q_DECLARE_METATYPE(std::optional<SettingsSearchHit>)

class SettingsSearchIndexTest : public QObject {
    Q_OBJECT
private slots:
    void paneListLeavesIntegrationsOut()
    {
        QStringList titles;
        for (SettingsPane pane : SettingsPanes::orderedCases())
            titles << SettingsPanes::rawValue(pane);
        QCOMPARE(titles, QStringList({"Appearance", "Toolbar", "Editor & Writing", "Workspace & Windows",
                                      "Binder & Navigation", "Tags & Automation", "Shortcuts", "Teleprompter"}));
        // Nine here against the eight titles above: integrations is a case but is not in the
        // ordered list.
        QCOMPARE(SettingsPanes::allCases().size(), 9);
        QCOMPARE(SettingsPanes::fromRawValue(QStringLiteral("Appearance")), std::optional(SettingsPane::appearance));
        // Lookup is case-sensitive and takes the title, not the enum name.
        QCOMPARE(SettingsPanes::fromRawValue(QStringLiteral("appearance")), std::nullopt);
        QCOMPARE(SettingsPanes::fromRawValue(QStringLiteral("Integrations")), std::optional(SettingsPane::integrations));
        // The anchor is built from the raw value, which for general is "Workspace & Windows".
        QCOMPARE(SettingsPanes::topAnchor(SettingsPane::general), QStringLiteral("settings-pane-Workspace & Windows"));
        QCOMPARE(SettingsSearchIndex::rowEntries().size(), std::size_t(27));
    }

    void firstHit_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<std::optional<SettingsSearchHit>>("expected");
        const auto hit = [](SettingsPane pane, const char *anchor) {
            return std::optional(SettingsSearchHit{pane, QString::fromUtf8(anchor)});
        };
        // Typed like the column, because a streamed std::nullopt would have a different type and
        // be refused.
        const std::optional<SettingsSearchHit> none;
        QTest::newRow("empty") << QString() << none;
        // The em space U+2003 counts as blank too, not only ASCII white space.
        QTest::newRow("blank") << QStringLiteral(" \t\n\u2003") << none;
        QTest::newRow("capitals, padded") << QStringLiteral("  LINE SPACING \n")
                                          << hit(SettingsPane::editor, "settings-row-editor-body");
        // Matching also runs the other way round: a query longer than a token hits when it
        // contains it.
        QTest::newRow("query holds token") << QStringLiteral("Fonts") << hit(SettingsPane::editor, "settings-row-editor-body");
        QTest::newRow("a") << QStringLiteral("a") << hit(SettingsPane::general, "settings-row-general-startup");
        QTest::newRow("w") << QStringLiteral("w") << hit(SettingsPane::editor, "settings-row-editor-body");
        QTest::newRow("b") << QStringLiteral("b") << hit(SettingsPane::editor, "settings-row-editor-assistance");
        QTest::newRow("bullet") << QStringLiteral("bullet") << hit(SettingsPane::editor, "settings-row-editor-bullets");
        // A pane's full title need not lead to that pane; here a row of general wins over the tags
        // pane.
        QTest::newRow("pane title") << QStringLiteral("Tags & Automation")
                                    << hit(SettingsPane::general, "settings-row-general-autosave");
        QTest::newRow("account") << QStringLiteral("account") << hit(SettingsPane::appearance, "settings-row-appearance-chrome");
        QTest::newRow("two words") << QStringLiteral("reduce transparency")
                                   << hit(SettingsPane::appearance, "settings-row-appearance-global");
        QTest::newRow("google drive") << QStringLiteral("google drive") << hit(SettingsPane::toolbar, "settings-row-toolbar-main");
        QTest::newRow("drive") << QStringLiteral("drive") << hit(SettingsPane::toolbar, "settings-row-toolbar-main");
        // This row and the next three land on the top of a pane instead of one of its rows.
        QTest::newRow("pane token") << QStringLiteral("share") << hit(SettingsPane::toolbar, "settings-pane-Toolbar");
        QTest::newRow("windows") << QStringLiteral("windows") << hit(SettingsPane::appearance, "settings-pane-Appearance");
        QTest::newRow("ampersand") << QStringLiteral("&") << hit(SettingsPane::editor, "settings-pane-Editor & Writing");
        QTest::newRow("hotkey") << QStringLiteral("hotkey") << hit(SettingsPane::shortcuts, "settings-pane-Shortcuts");
        // The pane left out of the list can't be reached by its title either.
        QTest::newRow("integrations") << QStringLiteral("integrations") << none;
        QTest::newRow("cloud") << QStringLiteral("cloud") << none;
        QTest::newRow("privacy") << QStringLiteral("privacy") << none;
        QTest::newRow("nothing") << QStringLiteral("zzzz") << none;
        // Plain substrings, never patterns.
        QTest::newRow("bracket") << QStringLiteral("(") << none;
        QTest::newRow("backslash") << QStringLiteral("\\") << none;
        QTest::newRow("pattern") << QStringLiteral(".*") << none;
        QTest::newRow("long paste") << QString(10000, QLatin1Char('x')) << none;
        // 5000 filler letters followed by "zoom": the token is found at the very end of a
        // 5004-character query.
        QTest::newRow("long paste holding a word") << QString(5000, QLatin1Char('x')) + QStringLiteral("zoom")
                                                   << hit(SettingsPane::editor, "settings-row-editor-layout");
    }
    void firstHit()
    {
        QFETCH(QString, query);
        QFETCH(std::optional<SettingsSearchHit>, expected);
        const std::optional<SettingsSearchHit> actual = SettingsSearchIndex::firstHit(query);
        // Must come first: QCOMPARE returns from the test on a mismatch, so the dereferences below
        // run only when both sides hold a hit.
        QCOMPARE(actual.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(actual->anchor, expected->anchor);
            QCOMPARE(int(actual->pane), int(expected->pane));
        }
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QUILLSTEAD_TEST_MAIN(SettingsSearchIndexTest)
#include "tst_SettingsSearchIndex.moc"

/*
 * Checks the one-time move of preferences from the Quillbook domain file into the current
 * defaults, by setting up both sides, running the migration and reading back the result. A test
 * puts earlier values on disk with writeLegacy, sets any current ones in the shared UserDefaults,
 * then calls migrateFromLegacyBundleIfNeeded. Two flags mark finished work, copyFlagKey for the
 * general copy and themeFlagKey for the theme merge, so a test that sets the first alone isolates
 * the theme or clipboard step. The file and the shared defaults outlast a test function, which is
 * why init clears both.
 */
#include "support/TestEnvironment.h"

#include "App/QuillsteadDefaultsMigration.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

namespace {

namespace Migration = QuillsteadDefaultsMigration;

QString legacyPath()
{
    return UserDefaults::domainFilePath(Migration::legacyDomainName);
}

// Writes the earlier product's domain file holding `values`.
void writeLegacy(const QVariantMap &values)
{
    // Without the removal, keys from an earlier call would survive beside `values`. The checks for
    // later launches need a file that holds the new keys alone.
    QFile::remove(legacyPath());
    UserDefaults legacy(legacyPath());
    for (auto entry = values.constBegin(); entry != values.constEnd(); ++entry)
        legacy.setValue(entry.key(), entry.value());
    // The values must be on disk before the migration looks for them. A failed QVERIFY returns
    // from this helper only, so the calling test runs on after the failure is recorded.
    QVERIFY(legacy.sync());
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a comparison
// means something only when the expected bytes are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the QVariant built from it hold bytes instead of a string. The migration tells the two
// apart: the same JSON stored as a QString counts as unusable.
QByteArray json(const char *text)
{
    return QByteArray(text);
}

// Names and ids of a stored theme library, in order.
QStringList themeSummary(const UserDefaults &defaults)
{
    QStringList summary;
    const std::optional<QJsonArray> array =
        JsonCodec::parseArray(defaults.dataValue(QStringLiteral("appearance.themes.library.v2")).value_or(QByteArray()));
    // An absent or unparsable library gives an empty list. A bundle lacking a field leaves that
    // side of the colon empty, so an entry with only id 5 reads "5:" and one with only the name
    // Zinc reads ":Zinc".
    for (const QJsonValue &bundle : array.value_or(QJsonArray()))
        summary << bundle[QStringLiteral("id")].toString() + QLatin1Char(':') + bundle[QStringLiteral("name")].toString();
    return summary;
}

} // namespace

class QuillsteadDefaultsMigrationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and before each data row, so a flag set by one
    // row cannot stop the migration in the next.
    void init()
    {
        QFile::remove(legacyPath());
        TestEnvironment::instance().resetDefaults();
    }

    void neitherDomainWritesNothing()
    {
        UserDefaults &defaults = UserDefaults::standard();
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        // Not even the two flags are set when there is no earlier file, so no defaults file
        // appears on disk.
        QVERIFY(defaults.keys().isEmpty());
        QVERIFY(!QFileInfo::exists(defaults.filePath()));
        // The earlier product's file lives in its own folder.
        QCOMPARE(QFileInfo(legacyPath()).dir().dirName(), QStringLiteral("Quillbook"));
    }

    void copiesOnceWithoutOverwriting()
    {
        // Each entry stands for one rule: a key the current side already has, plain copies, the
        // clipboard title whose value is renamed, keys whose Quillbook prefix is renamed, a
        // migration flag that must not come across as false, and two keys outside the copied set.
        writeLegacy({{"settings.editor.fontSize", 18},
                     {"session.lastProject", "Novel"},
                     {"clipboard.pad.title", "Quillbook Clipboard"},
                     {"Quillbook.customBulletLibrary", QByteArray("[1]")},
                     {"Quillbook.Teleprompter.GlobalLibrary", QByteArray("old")},
                     {"tagColors.v2", QByteArray("{}")},
                     {"migration.defaultsFromQuillbook.v1", false},
                     {"NSWindow Frame Main", "0 0 800 600"},
                     {"shortcutsCustom", "not a prefix"}});
        const QByteArray legacyBefore = fileBytes(legacyPath());
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setInteger(QStringLiteral("settings.editor.fontSize"), 14);
        // The clash is on the renamed key: Quillbook.Teleprompter.GlobalLibrary would land here,
        // so the check for an existing value has to be made under the new name.
        defaults.setData(QStringLiteral("Quillstead.Teleprompter.GlobalLibrary"), QByteArray("current"));

        Migration::migrateFromLegacyBundleIfNeeded(defaults);

        QCOMPARE(defaults.integerValue(QStringLiteral("settings.editor.fontSize")), 14);
        QCOMPARE(defaults.stringValue(QStringLiteral("session.lastProject")), QStringLiteral("Novel"));
        QCOMPARE(defaults.stringValue(QStringLiteral("clipboard.pad.title")), QStringLiteral("Quillstead Clipboard"));
        QCOMPARE(defaults.dataValue(QStringLiteral("Quillstead.customBulletLibrary")), QByteArray("[1]"));
        QCOMPARE(defaults.dataValue(QStringLiteral("Quillstead.Teleprompter.GlobalLibrary")), QByteArray("current"));
        QCOMPARE(defaults.dataValue(QStringLiteral("tagColors.v2")), QByteArray("{}"));
        QCOMPARE(defaults.boolValue(Migration::copyFlagKey), true);
        QCOMPARE(defaults.boolValue(Migration::themeFlagKey), true);
        // The bullet library arrived under its Quillstead name, so the old name must not be there
        // as well. shortcutsCustom shows that resembling a copied key is not enough.
        for (const char *skipped : {"Quillbook.customBulletLibrary", "NSWindow Frame Main", "shortcutsCustom"})
            QVERIFY2(!defaults.contains(QString::fromLatin1(skipped)), skipped);
        // Written to disk, and the earlier file untouched.
        QVERIFY(QFileInfo::exists(defaults.filePath()));
        QCOMPARE(fileBytes(legacyPath()), legacyBefore);

        // Later launches copy nothing more.
        writeLegacy({{"settings.editor.lineHeight", 1.5}});
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        QVERIFY(!defaults.contains(QStringLiteral("settings.editor.lineHeight")));
    }

    void perNoteProfilesMerge_data()
    {
        // The columns are QVariants because the stored type is part of the case: bytes, a string,
        // or no value at all.
        QTest::addColumn<QVariant>("legacy");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<QVariant>("expected");
        const QVariant absent;
        // The merge goes by top-level entry: A comes from the earlier side, C from the current
        // one, and B, present in both, keeps the current 3 instead of the earlier 2. The expected
        // bytes are compared exactly, so they are written compactly with sorted keys.
        QTest::newRow("current entries win")
            << QVariant(json(R"({"A":{"w":1},"B":{"w":2}})")) << QVariant(json(R"({"B":{"w":3},"C":{"w":4}})"))
            << QVariant(json(R"({"A":{"w":1},"B":{"w":3},"C":{"w":4}})"));
        QTest::newRow("unreadable current") << QVariant(json(R"({"A":1})")) << QVariant(QStringLiteral("x"))
                                            << QVariant(json(R"({"A":1})"));
        QTest::newRow("earlier not data keeps current") << QVariant(QStringLiteral("{}")) << QVariant(json(R"({"C":1})"))
                                                        << QVariant(json(R"({"C":1})"));
        QTest::newRow("earlier not an object keeps current")
            << QVariant(json("[1,2]")) << QVariant(json(R"({"C":1})")) << QVariant(json(R"({"C":1})"));
        QTest::newRow("earlier unreadable, no current: stored as it was") << QVariant(json("[1,2]")) << absent
                                                                          << QVariant(json("[1,2]"));
    }
    void perNoteProfilesMerge()
    {
        QFETCH(QVariant, legacy);
        QFETCH(QVariant, current);
        QFETCH(QVariant, expected);
        const QString key = QStringLiteral("settings.editor.perNoteProfiles.v1");
        writeLegacy({{key, legacy}});
        UserDefaults &defaults = UserDefaults::standard();
        // An invalid QVariant means the key is not set at all, which differs from a stored value
        // that cannot be read.
        if (current.isValid())
            defaults.setValue(key, current);
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        QCOMPARE(defaults.value(key), expected);
    }

    void themeLibraryMergesByIdAndName()
    {
        // Against a current library of id 1 "Ocean": id 1 is dropped for its id, OCEAN because
        // names match without regard to case, and id 4 because "amber" was just taken from id 3.
        // Zinc without an id and id 5 without a name are both added.
        writeLegacy({{"appearance.themes.library.v2",
                      json(R"([{"id":"1","name":"Renamed"},{"id":"2","name":"OCEAN"},{"id":"3","name":"amber"},)"
                           R"({"id":"4","name":"Amber"},{"name":"Zinc"},{"id":"5"}])")},
                     {"appearance.themes.activeID", "3"},
                     {"appearance.themes.activeMode", "dark"}});
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setData(QStringLiteral("appearance.themes.library.v2"), json(R"([{"id":"1","name":"Ocean"}])"));
        defaults.setString(QStringLiteral("appearance.themes.activeMode"), QStringLiteral("light"));
        // Everything else was copied before; the theme merge has its own flag.
        defaults.setBool(Migration::copyFlagKey, true);

        Migration::migrateFromLegacyBundleIfNeeded(defaults);

        // The merged list is ordered by name, ignoring case: the empty name, amber, Ocean, Zinc. A
        // case-sensitive order would put amber last.
        QCOMPARE(themeSummary(defaults),
                 (QStringList{QStringLiteral("5:"), QStringLiteral("3:amber"), QStringLiteral("1:Ocean"),
                              QStringLiteral(":Zinc")}));
        // The active theme is taken from the earlier side because none was set here, while the
        // mode already set to light stays.
        QCOMPARE(defaults.stringValue(QStringLiteral("appearance.themes.activeID")), QStringLiteral("3"));
        QCOMPARE(defaults.stringValue(QStringLiteral("appearance.themes.activeMode")), QStringLiteral("light"));
        QCOMPARE(defaults.boolValue(Migration::themeFlagKey), true);
        // The merge runs only once.
        writeLegacy({{"appearance.themes.library.v2", json(R"([{"id":"9","name":"Late"}])")}});
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        QCOMPARE(themeSummary(defaults).size(), 4);
    }

    void unusableThemeLibrariesLeaveTheCurrentOne_data()
    {
        QTest::addColumn<QVariant>("legacy");
        QTest::newRow("empty array") << QVariant(json("[]"));
        // One element that is not an object spoils the whole array: id 2 is not picked out of it.
        QTest::newRow("not objects") << QVariant(json(R"([{"id":"2"},3])"));
        QTest::newRow("not json") << QVariant(json("{oops"));
        QTest::newRow("not data") << QVariant(QStringLiteral(R"([{"id":"2"}])"));
    }
    void unusableThemeLibrariesLeaveTheCurrentOne()
    {
        QFETCH(QVariant, legacy);
        writeLegacy({{"appearance.themes.library.v2", legacy}, {"appearance.themes.activeID", "7"}});
        UserDefaults &defaults = UserDefaults::standard();
        const QByteArray current = json(R"([{"id":"1","name":"Ocean"}])");
        defaults.setData(QStringLiteral("appearance.themes.library.v2"), current);
        defaults.setBool(Migration::copyFlagKey, true);
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        QCOMPARE(defaults.dataValue(QStringLiteral("appearance.themes.library.v2")), current);
        // The selection is carried over even though the library beside it was unusable, and the
        // flag is set, so the merge is not tried again.
        QCOMPARE(defaults.stringValue(QStringLiteral("appearance.themes.activeID")), QStringLiteral("7"));
        QCOMPARE(defaults.boolValue(Migration::themeFlagKey), true);
    }

    void clipboardTitleIsRenamedAtEveryLaunch_data()
    {
        QTest::addColumn<QVariant>("title");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("earlier default") << QVariant(QStringLiteral("Quillbook Clipboard"))
                                         << QVariant(QStringLiteral("Quillstead Clipboard"));
        QTest::newRow("user's own") << QVariant(QStringLiteral("Scraps")) << QVariant(QStringLiteral("Scraps"));
        QTest::newRow("not a string") << QVariant(qlonglong(3)) << QVariant(qlonglong(3));
    }
    void clipboardTitleIsRenamedAtEveryLaunch()
    {
        QFETCH(QVariant, title);
        QFETCH(QVariant, expected);
        UserDefaults &defaults = UserDefaults::standard();
        // With the copy marked done and no earlier file present, the rename can only come from the
        // step that looks at the current title on each run. Only the exact former default changes.
        defaults.setBool(Migration::copyFlagKey, true);
        defaults.setValue(QStringLiteral("clipboard.pad.title"), title);
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        QCOMPARE(defaults.value(QStringLiteral("clipboard.pad.title")), expected);
    }

    void unreadableEarlierFileIsLeftAlone()
    {
        // init only removes the file, and writeLegacy is not used here, so the folder may not
        // exist yet.
        QDir().mkpath(QFileInfo(legacyPath()).path());
        static const char garbage[] = "\x00\xff not json";
        // The length is given because the first byte is NUL and would end a C string at once; the
        // 1 taken off leaves out the literal's own terminator.
        const QByteArray bytes(garbage, sizeof garbage - 1);
        QFile file(legacyPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        UserDefaults &defaults = UserDefaults::standard();
        defaults.setString(QStringLiteral("settings.kept"), QStringLiteral("yes"));
        Migration::migrateFromLegacyBundleIfNeeded(defaults);
        // Neither flag is set after a failed read, so the defaults hold just the key they had
        // before.
        QCOMPARE(defaults.keys(), QStringList{QStringLiteral("settings.kept")});
        QCOMPARE(fileBytes(legacyPath()), bytes);
    }
};

// The test class carries Q_OBJECT inside a .cpp file, so its moc output has to be included here as
// well.
QUILLSTEAD_TEST_MAIN(QuillsteadDefaultsMigrationTest)
#include "tst_QuillsteadDefaultsMigration.moc"

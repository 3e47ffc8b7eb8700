/*
 * Checks that a toolbar configuration stays usable on its way from the registry through validation
 * and stored JSON into the store. The registry fixes which items exist and which may repeat,
 * validation applies those rules to a list, and the store applies them again when it is built from
 * UserDefaults. Loading happens in the store's constructor, so a test has to write its stored
 * value first. Changing the configuration and saving it are separate steps, and the last test
 * covers both.
 */
#include "support/TestEnvironment.h"

#include "Models/Commands/MainToolbarRegistry.h"
#include "Platform/UserDefaults.h"
#include "State/Commands/MainToolbarStore.h"

#include <QSet>

using enum MainToolbarItemID;
using Items = QList<MainToolbarItemID>;

// Lets the configuration be a column type in the data tables, which pass their values through
// QVariant.
Q_DECLARE_METATYPE(MainToolbarConfiguration)

namespace {

// The defaults matter to rows that leave them out: they expect iconOnly and the theme style.
MainToolbarConfiguration config(Items items, MainToolbarDisplayMode mode = MainToolbarDisplayMode::iconOnly,
                                MainToolbarIconStyle style = MainToolbarIconStyle::theme)
{
    return {std::move(items), mode, style};
}

} // namespace

class MainToolbarStoreTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so a value
    // stored by one loading row cannot reach the next, and "nothing stored" really starts empty.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void registryOffersEveryRowButGoogleDrive()
    {
        // The enum has 34 cases and the registry 33 rows; the one without a row is googleDrive,
        // which stays a known id but is not offered.
        QCOMPARE(int(MainToolbarItemIDs::allCases().size()), 34);
        const auto &definitions = MainToolbarRegistry::definitions();
        QCOMPARE(definitions.size(), 33);
        // The same count by id as in the list means no two rows share an id, as a repeated one
        // would collapse into a single entry.
        QCOMPARE(MainToolbarRegistry::definitionsByID().size(), 33);
        QVERIFY(!MainToolbarRegistry::definition(googleDrive));
        QSet<MainToolbarItemID> seen;
        for (const MainToolbarItemDefinition &row : definitions) {
            QVERIFY(!seen.contains(row.id));
            seen.insert(row.id);
            QCOMPARE(MainToolbarRegistry::definition(row.id), row);
            // The raw value is what stored JSON holds, so it must lead back to the same id.
            QCOMPARE(MainToolbarItemIDs::fromRawValue(MainToolbarItemIDs::rawValue(row.id)), row.id);
            // Only structure items may appear more than once. Validation shows the effect: two
            // dividers stay, while a second newNote goes.
            QCOMPARE(row.allowsMultiple, row.isStructure);
            QVERIFY(!row.label.isEmpty() && !row.systemImage.isEmpty() && !row.tooltip.isEmpty());
        }
        QCOMPARE(definitions.first().label, QStringLiteral("Left Pane"));
        // The order of the rows is part of what is checked, so inserting a row before this one
        // shifts shareExport from index 6 and fails here.
        QCOMPARE(definitions.at(6).id, shareExport);
        QCOMPARE(definitions.last().id, divider);
        QCOMPARE(MainToolbarItemIDs::rawValue(newNoteFromTemplate), QStringLiteral("newNoteFromTemplate"));
        // Raw values are matched by case: "newNote" is an id, "NewNote" is not.
        QVERIFY(!MainToolbarItemIDs::fromRawValue(QStringLiteral("NewNote")));
        QCOMPARE(MainToolbarItemCategories::rawValue(MainToolbarItemCategory::discovery), QStringLiteral("Search & Discovery"));
        QCOMPARE(MainToolbarDisplayModes::title(MainToolbarDisplayMode::iconAndText), QStringLiteral("Icon and Text"));
    }

    void validation_data()
    {
        QTest::addColumn<MainToolbarConfiguration>("input");
        QTest::addColumn<MainToolbarConfiguration>("expected");
        const auto text = MainToolbarDisplayMode::textOnly;
        const auto mono = MainToolbarIconStyle::monochrome;
        QTest::newRow("repeats of single-use items dropped, structure kept")
            << config({newNote, newNote, divider, divider, flexibleSpace}, text, mono)
            << config({newNote, divider, divider, flexibleSpace}, text, mono);
        // The whole default is expected, not the default items with the textOnly mode of the
        // input.
        QTest::newRow("only structure gives the default, mode included")
            << config({divider, fixedSpace}, text) << MainToolbarConfiguration::defaultConfiguration();
        QTest::newRow("empty gives the default") << config({}, text) << MainToolbarConfiguration::defaultConfiguration();
        QTest::newRow("googleDrive dropped") << config({googleDrive, newNote}, text, mono) << config({newNote}, text, mono);
        // Dropping googleDrive leaves an empty list, which then counts as empty and gives the
        // default.
        QTest::newRow("googleDrive alone gives the default")
            << config({googleDrive}, text) << MainToolbarConfiguration::defaultConfiguration();
        // The second settings, at index 2, is dropped and the others keep their order.
        QTest::newRow("order kept, first occurrence wins")
            << config({settings, print, settings, toggleBinder}) << config({settings, print, toggleBinder});
        QTest::newRow("default stays") << MainToolbarConfiguration::defaultConfiguration()
                                       << MainToolbarConfiguration::defaultConfiguration();
    }

    void validation()
    {
        QFETCH(MainToolbarConfiguration, input);
        QFETCH(MainToolbarConfiguration, expected);
        QCOMPARE(MainToolbarRegistry::validatedConfiguration(input), expected);
    }

    void loading_data()
    {
        // A QVariant column lets a row hold no value at all, bytes, or a value of the wrong type.
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<MainToolbarConfiguration>("expected");
        const auto data = [](const char *json) { return QVariant(QByteArray(json)); };
        const MainToolbarConfiguration fallback = MainToolbarConfiguration::defaultConfiguration();
        QTest::newRow("nothing stored") << QVariant() << fallback;
        // The repeated newNote is dropped while loading, and the unknown key "extra" does no harm.
        QTest::newRow("valid, validated")
            << data(R"({"items":["newNote","newNote","divider","divider","flexibleSpace"],"displayMode":"textOnly","iconStyle":"monochrome","extra":1})")
            << config({newNote, divider, divider, flexibleSpace}, MainToolbarDisplayMode::textOnly,
                      MainToolbarIconStyle::monochrome);
        QTest::newRow("only structure")
            << data(R"({"items":["divider","fixedSpace"],"displayMode":"textOnly","iconStyle":"theme"})") << fallback;
        QTest::newRow("googleDrive and a note")
            << data(R"({"items":["googleDrive","newNote"],"displayMode":"iconAndText","iconStyle":"theme"})")
            << config({newNote}, MainToolbarDisplayMode::iconAndText);
        // One unknown id rejects the whole stored value, newNote included. googleDrive in the row
        // above is a known id, so it is only dropped.
        QTest::newRow("unknown id") << data(R"({"items":["newNote","warpDrive"],"displayMode":"textOnly","iconStyle":"theme"})")
                                    << fallback;
        QTest::newRow("no iconStyle") << data(R"({"items":["newNote"],"displayMode":"textOnly"})") << fallback;
        QTest::newRow("unknown mode") << data(R"({"items":["newNote"],"displayMode":"big","iconStyle":"theme"})") << fallback;
        QTest::newRow("items not an array") << data(R"({"items":"newNote","displayMode":"textOnly","iconStyle":"theme"})")
                                            << fallback;
        QTest::newRow("item not a string") << data(R"({"items":[3],"displayMode":"textOnly","iconStyle":"theme"})") << fallback;
        QTest::newRow("not JSON") << data("items: newNote") << fallback;
        QTest::newRow("JSON array") << data(R"(["newNote"])") << fallback;
        QTest::newRow("a string, not data")
            << QVariant(QStringLiteral(R"({"items":["newNote"],"displayMode":"textOnly","iconStyle":"theme"})")) << fallback;
        // The loop stops once the text is past the maximum, and the tail closes it as valid JSON,
        // so a parse error cannot be what gives the fallback.
        QByteArray huge = R"({"items":[)";
        while (huge.size() <= MainToolbarStore::maximumStoredSize)
            huge += R"("newNote",)";
        huge += R"("print"],"displayMode":"textOnly","iconStyle":"theme"})";
        QTest::newRow("too large") << QVariant(huge) << fallback;
        // One print and maximumStoredItems dividers make one item too many. Dividers may repeat
        // and print is not structure, so validation alone would have kept this list.
        QByteArray many = R"({"items":["print")";
        for (qsizetype i = 0; i < MainToolbarStore::maximumStoredItems; ++i)
            many += R"(,"divider")";
        many += R"(],"displayMode":"textOnly","iconStyle":"theme"})";
        // Keeps the row honest: the text must be under the size limit, or that limit could cause
        // the fallback instead of the item count.
        QVERIFY(many.size() < MainToolbarStore::maximumStoredSize);
        QTest::newRow("too many items") << QVariant(many) << fallback;
    }

    void loading()
    {
        QFETCH(QVariant, stored);
        QFETCH(MainToolbarConfiguration, expected);
        UserDefaults &defaults = UserDefaults::standard();
        if (stored.isValid())
            QVERIFY(defaults.setValue(MainToolbarStore::configurationKey, stored));
        // Built only after the value is stored, because the constructor does the loading.
        const MainToolbarStore store;
        QCOMPARE(store.configuration(), expected);
        // Loading never rewrites what is stored.
        QCOMPARE(defaults.value(MainToolbarStore::configurationKey), stored);
    }

    void previewIsNotSavedUntilSave()
    {
        UserDefaults &defaults = UserDefaults::standard();
        MainToolbarStore store;
        QSignalSpy changed(&store, &MainToolbarStore::configurationChanged);
        const MainToolbarConfiguration preview = config({print, divider, settings}, MainToolbarDisplayMode::iconAndText);
        // The second call passes an equal configuration and must not signal again, hence the count
        // of 1. Neither call may write to the defaults.
        store.setConfiguration(preview);
        store.setConfiguration(preview);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!defaults.contains(MainToolbarStore::configurationKey));

        store.save(preview);
        QCOMPARE(store.configuration(), preview);
        // Read as data, the type that loading accepts; the same JSON stored as a string gives the
        // fallback.
        const QByteArray saved = defaults.dataValue(MainToolbarStore::configurationKey).value();
        QVERIFY(!saved.contains('\n'));
        QCOMPARE(MainToolbarConfiguration::decoded(saved), preview);
        // A new store on the same defaults shows that the saved bytes also pass loading and
        // validation unchanged.
        QCOMPARE(MainToolbarStore(&defaults).configuration(), preview);
    }
};

QUILLSTEAD_TEST_MAIN(MainToolbarStoreTest)
#include "tst_MainToolbarStore.moc"

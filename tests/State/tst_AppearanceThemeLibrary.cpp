/*
 * Exercises the library that keeps bundles of a light and a dark theme in UserDefaults.
 * Constructing a Library does the loading: it reads the stored array or the legacy list,
 * normalises old display names, adds absent built-in bundles and saves the result. Tests therefore
 * seed the store first, then construct the library and check both the object and the raw keys.
 * Several open a second Library on the same store to see what was really saved. The store behind
 * m_defaults is reset by init() before each test function and row.
 */
#include "support/RecordingUserInteraction.h"
#include "support/TestEnvironment.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceThemeDisplayNameNormalizer.h"
#include "State/Appearance/AppearanceThemeLibrary.h"
#include "State/Appearance/BundledAppearanceThemes.h"

#include <QJsonArray>
#include <QSignalSpy>

namespace {

using Library = AppearanceThemeLibrary;
const QString signatureID = BundledAppearanceThemes::quillsteadSignatureBundleID;
const QString googleID = BundledAppearanceThemes::googleWorkspaceBundleID;

// Keeps the library's own order, so comparing the list also checks sorting and appending.
QStringList names(const Library &library)
{
    QStringList result;
    for (const auto &b : library.themeBundles())
        result.append(b.name);
    return result;
}

QJsonObject bundleJson(const AppearanceThemeBundle &bundle)
{
    return bundle.toJson().value();
}

// The bundle and both its variants share one id, name and creation time. This is also the shape
// that a single legacy theme takes when it is migrated.
AppearanceThemeBundle userBundle(const QString &name)
{
    AppearanceTheme theme;
    theme.id = QUuid::createUuid();
    theme.name = name;
    theme.createdAt = QDateTime::currentDateTimeUtc();
    return AppearanceThemeBundle{theme.id, name, theme.createdAt, theme.createdAt, theme, theme};
}

// Writes the bytes without going through a Library, so that the constructor under test is the
// first to read them. An empty list stores an empty array, which is a readable library and not the
// same as a missing key.
void storeLibrary(UserDefaults &defaults, const QList<AppearanceThemeBundle> &bundles)
{
    QJsonArray array;
    for (const auto &b : bundles)
        array.append(bundleJson(b));
    defaults.setData(Library::libraryKey, JsonCodec::compactBytes(array));
}

} // namespace

class AppearanceThemeLibraryTest : public QObject {
    Q_OBJECT
private slots:
    // The pointer is taken anew from each reset, so no test depends on the store object of the one
    // before.
    void init() { m_defaults = &TestEnvironment::instance().resetDefaults(); }

    // With no library stored, the constructor installs both built-ins, makes Signature Dark the
    // active theme and writes its values into the preferences.
    void freshInstallAppliesSignatureDark()
    {
        Library library(*m_defaults);
        QCOMPARE(names(library), (QStringList{QStringLiteral("Google Workspace"), QStringLiteral("Quillstead Signature")}));
        QCOMPARE(m_defaults->stringValue(Library::activeIDKey), std::optional(signatureID));
        QCOMPARE(m_defaults->stringValue(Library::activeModeKey), std::optional(QStringLiteral("Dark")));
        QCOMPARE(m_defaults->boolValue(BundledAppearanceThemes::googleWorkspaceInstalledKey), std::optional(true));
        QCOMPARE(m_defaults->boolValue(BundledAppearanceThemes::quillsteadSignatureInstalledKey), std::optional(true));
        // 212 / 255 is the cursor green of Signature Dark, which shows that the theme's values
        // were written and not merely its id.
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.editor.cursor.green")), std::optional(212 / 255.0));
        QCOMPARE(m_defaults->boolValue(QStringLiteral("settings.appearance.editor.cursor.enabled")), std::optional(true));
        QCOMPARE(m_defaults->stringValue(QStringLiteral("settings.appearance.export.pageMode")),
                 std::optional(QStringLiteral("appPageColor")));
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.quill.opacity.binder")), std::optional(1.0));

        // A second load reads what the first saved and applies nothing.
        m_defaults->setDouble(QStringLiteral("settings.appearance.deskmat.strength"), 0.3);
        // Signature Dark has a desk mat strength of 0.7, so applying it a second time would
        // overwrite the 0.3 stored just before.
        Library again(*m_defaults);
        QCOMPARE(again.themeBundles(), library.themeBundles());
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.deskmat.strength")), std::optional(0.3));
    }

    // The start states of the built-in install step.
    void installStep_data()
    {
        QTest::addColumn<QList<AppearanceThemeBundle>>("stored");
        QTest::addColumn<bool>("flagsSet");
        QTest::addColumn<QStringList>("expectedNames");
        // Only the bundle name changes. The built-in id stays, and the third row depends on that.
        AppearanceThemeBundle renamedGoogle = BundledAppearanceThemes::googleWorkspace();
        renamedGoogle.name = QStringLiteral("My Google");
        QTest::newRow("user library without flags: both added, sorted")
            << QList{userBundle(QStringLiteral("Zen")), userBundle(QStringLiteral("alpha"))} << false
            << QStringList{"alpha", "Google Workspace", "Quillstead Signature", "Zen"};
        // Both installed flags are set in this row, yet the missing bundle returns. The flags
        // alone do not keep a built-in out.
        QTest::newRow("deleted built-in comes back")
            << QList{BundledAppearanceThemes::quillsteadSignature()} << true
            << QStringList{"Google Workspace", "Quillstead Signature"};
        QTest::newRow("renamed built-in is not added again")
            << QList{renamedGoogle, BundledAppearanceThemes::quillsteadSignature()} << true
            << QStringList{"My Google", "Quillstead Signature"};
        // This bundle has an id of its own, so it is the name, compared without regard to case,
        // that stops Google Workspace from being added.
        QTest::newRow("user bundle with a built-in name keeps it out")
            << QList{userBundle(QStringLiteral("google workspace")), BundledAppearanceThemes::quillsteadSignature()}
            << false << QStringList{"google workspace", "Quillstead Signature"};
    }

    void installStep()
    {
        QFETCH(QList<AppearanceThemeBundle>, stored);
        QFETCH(bool, flagsSet);
        QFETCH(QStringList, expectedNames);
        storeLibrary(*m_defaults, stored);
        if (flagsSet) {
            m_defaults->setBool(BundledAppearanceThemes::googleWorkspaceInstalledKey, true);
            m_defaults->setBool(BundledAppearanceThemes::quillsteadSignatureInstalledKey, true);
        }
        // The first stored bundle is made active in light mode. Both settings must survive the
        // load, even where built-ins are added and the list is sorted again.
        const QString activeID = JsonCodec::uuidString(stored.first().id);
        m_defaults->setString(Library::activeIDKey, activeID);
        m_defaults->setString(Library::activeModeKey, QStringLiteral("Light"));

        Library library(*m_defaults);
        QCOMPARE(names(library), expectedNames);
        // The flag ends up set in every row, including the one where a user bundle of the same
        // name kept the built-in out.
        QCOMPARE(m_defaults->boolValue(BundledAppearanceThemes::googleWorkspaceInstalledKey), std::optional(true));
        // Nothing is applied outside a fresh installation.
        QVERIFY(!m_defaults->contains(QStringLiteral("settings.appearance.editor.cursor.red")));
        QCOMPARE(library.activeThemeID(), std::optional(stored.first().id));
        QCOMPARE(library.activeMode(), AppearanceThemeMode::light);
        // Loading what was just saved must give the same list, so the install step does not add
        // anything twice.
        Library reloaded(*m_defaults);
        QCOMPARE(names(reloaded), expectedNames);
    }

    // Any unreadable library value: built-ins only, nothing applied, and the
    // raw value kept aside before it is written over.
    void unreadableLibraryIsKeptAside_data()
    {
        QTest::addColumn<QVariant>("raw");
        const QJsonObject good = bundleJson(userBundle(QStringLiteral("Mine")));
        // Builds an array of one intact bundle and one altered copy. A plain path changes the
        // bundle itself, and a dotted one a field inside a variant: "dark.shieldEnabled" replaces
        // shieldEnabled in the dark object. Since the test expects "Mine" to be gone altogether,
        // one bad bundle makes the whole array unreadable.
        const auto withChange = [&good](const QString &path, const QJsonValue &value) {
            QJsonObject bundle = good;
            const QStringList parts = path.split(QLatin1Char('.'));
            if (parts.size() == 1) {
                if (value.isUndefined())
                    bundle.remove(path);
                else
                    bundle.insert(path, value);
            } else {
                QJsonObject variant = bundle.value(parts[0]).toObject();
                variant.insert(parts[1], value);
                bundle.insert(parts[0], variant);
            }
            return QVariant(JsonCodec::compactBytes(QJsonArray{good, bundle}));
        };
        // The length is given because the first byte is zero and would otherwise end the text at
        // once.
        QTest::newRow("garbage bytes") << QVariant(QByteArray("\x00\xff{[garbage", 12));
        QTest::newRow("wrong shape") << QVariant(QByteArray(R"({"id":"x"})"));
        // The text would parse as an empty array, but it is stored as a string and not as data,
        // which already makes it unreadable.
        QTest::newRow("not data") << QVariant(QStringLiteral("[]"));
        QTest::newRow("missing updatedAt") << withChange(QStringLiteral("updatedAt"), QJsonValue(QJsonValue::Undefined));
        QTest::newRow("bool as 1") << withChange(QStringLiteral("dark.shieldEnabled"), QJsonValue(1));
        QTest::newRow("double as text") << withChange(QStringLiteral("light.deskMatStrength"), QJsonValue(QStringLiteral("0.5")));
        QTest::newRow("null required") << withChange(QStringLiteral("light.name"), QJsonValue(QJsonValue::Null));
    }

    void unreadableLibraryIsKeptAside()
    {
        QFETCH(QVariant, raw);
        // setValue takes any type, which the row holding a string needs.
        QVERIFY(m_defaults->setValue(Library::libraryKey, raw));
        // A marker for the check below: a fresh installation would replace it with 0.7, the
        // strength in Signature Dark. An unreadable library must not be treated as one.
        m_defaults->setDouble(QStringLiteral("settings.appearance.deskmat.strength"), 0.3);

        Library library(*m_defaults);
        QCOMPARE(names(library), (QStringList{QStringLiteral("Google Workspace"), QStringLiteral("Quillstead Signature")}));
        // The backup is compared as a QVariant, so its type must be preserved along with its
        // content.
        QCOMPARE(m_defaults->value(Library::unreadableLibraryKey), raw);
        QVERIFY(m_defaults->dataValue(Library::libraryKey) != raw.toByteArray());
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.deskmat.strength")), std::optional(0.3));
        QVERIFY(!library.activeThemeID());
    }

    void readableLibraryIsNotBackedUp()
    {
        // The counterpart to the case above: a library that loads must leave no backup, even
        // though the built-ins are added and it is saved again.
        storeLibrary(*m_defaults, {userBundle(QStringLiteral("Mine"))});
        Library library(*m_defaults);
        QVERIFY(!m_defaults->contains(Library::unreadableLibraryKey));
        QCOMPARE(names(library).first(), QStringLiteral("Google Workspace"));
    }

    void legacyLibraryMigrates()
    {
        // The light variant of a user bundle serves as a ready-made single theme, as the legacy
        // list holds plain themes and not bundles.
        const AppearanceTheme first = userBundle(QStringLiteral("Warm")).light;
        const AppearanceTheme second = userBundle(QStringLiteral("Cold")).light;
        m_defaults->setData(Library::legacyLibraryKey,
                            JsonCodec::compactBytes(QJsonArray{first.toJson().value(), second.toJson().value()}));
        m_defaults->setString(Library::activeIDKey, JsonCodec::uuidString(second.id));

        Library library(*m_defaults);
        QCOMPARE(names(library), (QStringList{"Cold", "Google Workspace", "Quillstead Signature", "Warm"}));
        // The new bundle takes over the id of the theme it came from. That is why the active id
        // stored before the migration still finds its bundle.
        const AppearanceThemeBundle *warm = library.bundle(first.id);
        QVERIFY(warm);
        QCOMPARE(warm->light, first);
        QCOMPARE(warm->dark, first);
        QCOMPARE(warm->updatedAt, first.createdAt);
        QCOMPARE(library.activeThemeID(), std::optional(second.id));
        QVERIFY(m_defaults->contains(Library::legacyLibraryKey));
        // A readable library value wins over the legacy one.
        m_defaults->setData(Library::legacyLibraryKey, QByteArray("[]"));
        // The legacy list is now empty, so reading it would leave the two built-ins. Four names
        // show that the migrated library was used.
        QCOMPARE(names(Library(*m_defaults)).size(), 4);
    }

    void activeStateReading_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("hasActive");
        QTest::addColumn<AppearanceThemeMode>("expectedMode");
        QTest::newRow("valid") << googleID << "Light" << true << AppearanceThemeMode::light;
        // The id is parsed as a UUID and not compared as text, so its case does not matter.
        QTest::newRow("lower-case uuid") << googleID.toLower() << "Dark" << true << AppearanceThemeMode::dark;
        // The two settings fail separately: an invalid id leaves no active theme, and a mode that
        // is not spelled exactly falls back to dark.
        QTest::newRow("not a uuid, mode in lower case") << "{nope}" << "light" << false << AppearanceThemeMode::dark;
    }

    void activeStateReading()
    {
        QFETCH(QString, id);
        QFETCH(QString, mode);
        QFETCH(bool, hasActive);
        QFETCH(AppearanceThemeMode, expectedMode);
        // Storing an empty library keeps this from being a fresh installation, which sets an
        // active id and mode of its own.
        storeLibrary(*m_defaults, {});
        m_defaults->setString(Library::activeIDKey, id);
        m_defaults->setString(Library::activeModeKey, mode);
        Library library(*m_defaults);
        QCOMPARE(library.activeThemeID().has_value(), hasActive);
        QCOMPARE(library.activeMode(), expectedMode);
    }

    // The steps build on one another: the strength of 0.4, the active theme and the copies made
    // early on are used again further down. Inserting or moving a step can change what later
    // checks see.
    void operations()
    {
        storeLibrary(*m_defaults, {});
        Library library(*m_defaults);
        QSignalSpy bundlesSpy(&library, &Library::themeBundlesChanged);
        QSignalSpy modeSpy(&library, &Library::activeModeChanged);
        const QUuid signature = QUuid::fromString(signatureID);

        // Save current: appended, active, empty names accepted.
        m_defaults->setDouble(QStringLiteral("settings.appearance.deskmat.strength"), 0.4);
        library.saveCurrentAsTheme(QString());
        QCOMPARE(library.themeBundles().last().name, QString());
        // The value comes from the preference set just before, as saving captures the store at the
        // moment of the call.
        QCOMPARE(library.themeBundles().last().dark.deskMatStrength, 0.4);
        QCOMPARE(library.activeThemeID(), std::optional(library.themeBundles().last().id));
        QVERIFY(!bundlesSpy.isEmpty());

        // Update keeps the replaced variant's identity, takes the bundle name.
        const AppearanceTheme before = library.bundle(signature)->dark;
        // The earlier variant was copied by value, because this call replaces the one inside the
        // bundle. The bundle is looked up again afterwards for the same reason.
        library.updateTheme(signature, AppearanceThemeMode::dark);
        const AppearanceThemeBundle *updated = library.bundle(signature);
        QCOMPARE(updated->dark.id, before.id);
        QCOMPARE(updated->dark.createdAt, before.createdAt);
        // The variant was called "Quillstead Signature Dark" until now. Updating gives it the name
        // of its bundle.
        QCOMPARE(updated->dark.name, QStringLiteral("Quillstead Signature"));
        QCOMPARE(updated->dark.deskMatStrength, 0.4);
        QVERIFY(updated->updatedAt > updated->createdAt);

        // Apply writes the variant and makes it active.
        library.applyTheme(QUuid::fromString(googleID), AppearanceThemeMode::light);
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.fmtToolbar.background.red")),
                 std::optional(0xFB / 255.0));
        QCOMPARE(m_defaults->stringValue(Library::activeModeKey), std::optional(QStringLiteral("Light")));
        // The mode went from dark to light once. Saving and updating above did not emit the
        // signal.
        QCOMPARE(modeSpy.size(), 1);

        // Copy between equal modes writes nothing.
        const QByteArray stored = m_defaults->dataValue(Library::libraryKey).value();
        // Comparing the stored bytes would also reveal a changed updatedAt, not just a changed
        // variant.
        library.copyVariant(signature, AppearanceThemeMode::dark, AppearanceThemeMode::dark);
        QCOMPARE(m_defaults->dataValue(Library::libraryKey).value(), stored);
        library.copyVariant(signature, AppearanceThemeMode::light, AppearanceThemeMode::dark);
        QCOMPARE(library.bundle(signature)->dark, library.bundle(signature)->light);

        // Duplicate twice: unique names, fresh ids, appended.
        const auto copy1 = library.duplicateTheme(signature);
        const auto copy2 = library.duplicateTheme(signature);
        QVERIFY(copy1 && copy2);
        // Copies are appended without sorting, so after two calls the first copy is next to last.
        QCOMPARE(library.themeBundles().at(library.themeBundles().size() - 2).name,
                 QStringLiteral("Copy of Quillstead Signature"));
        QCOMPARE(library.bundle(*copy2)->name, QStringLiteral("Copy of Quillstead Signature 2"));
        // The source's variants have just been made equal, yet the two variants of the copy need
        // ids that differ from each other.
        QVERIFY(library.bundle(*copy2)->light.id != library.bundle(*copy2)->dark.id);
        QVERIFY(library.bundle(*copy2)->light.id != library.bundle(signature)->light.id);
        QCOMPARE(library.duplicateTheme(QUuid::createUuid()), std::nullopt);

        // Rename renames both variants.
        library.renameTheme(*copy1, QStringLiteral("copy of quillstead signature 2 "));
        // The trailing space and lower case are kept: renaming neither trims the name nor adjusts
        // it.
        QCOMPARE(library.bundle(*copy1)->dark.name, QStringLiteral("copy of quillstead signature 2 "));
        // Ignoring case, this is now the name of the second copy as well. Renaming accepts such a
        // clash, as unique names are only worked out when duplicating.
        library.renameTheme(*copy1, QStringLiteral("COPY OF QUILLSTEAD SIGNATURE 2"));
        QCOMPARE(library.duplicateTheme(*copy2).has_value(), true);
        // The whole source name is prefixed, including its "2", which is not taken as a counter to
        // raise.
        QCOMPARE(library.themeBundles().last().name, QStringLiteral("Copy of Copy of Quillstead Signature 2"));

        // Delete the active bundle: the id goes, the look stays; unknown ids still save.
        library.deleteTheme(QUuid::fromString(googleID));
        QVERIFY(!library.activeThemeID());
        QVERIFY(!m_defaults->contains(Library::activeIDKey));
        QCOMPARE(m_defaults->doubleValue(QStringLiteral("settings.appearance.fmtToolbar.background.red")),
                 std::optional(0xFB / 255.0));
        // Removing the key makes a save visible: deleting an unknown id leaves the list alone, but
        // the mode key must be written again.
        m_defaults->removeObject(Library::activeModeKey);
        const int count = library.themeBundles().size();
        library.deleteTheme(QUuid::createUuid());
        QCOMPARE(library.themeBundles().size(), count);
        QVERIFY(m_defaults->contains(Library::activeModeKey));
    }

    void uniqueNameSkipsTakenSuffixes()
    {
        // Ignoring case, the first two names already occupy "Copy of Mine" and "Copy of Mine 2",
        // so the next free suffix is 3.
        storeLibrary(*m_defaults, {userBundle(QStringLiteral("copy of Mine")), userBundle(QStringLiteral("COPY OF MINE 2")),
                                   userBundle(QStringLiteral("Mine"))});
        Library library(*m_defaults);
        QCOMPARE(names(library).last(), QStringLiteral("Quillstead Signature"));
        // Loading has added the built-ins and sorted the list, so the bundle is found by name and
        // not by its place in the seed.
        const QUuid mine = library.themeBundles().at(names(library).indexOf(QStringLiteral("Mine"))).id;
        library.duplicateTheme(mine);
        QCOMPARE(library.themeBundles().last().name, QStringLiteral("Copy of Mine 3"));
    }

    void directModeWriteEmitsAndSavesLater()
    {
        Library library(*m_defaults);
        QSignalSpy spy(&library, &Library::activeModeChanged);
        library.setActiveMode(AppearanceThemeMode::light);
        QCOMPARE(spy.size(), 1);
        // The setter changes the object and emits, but the store keeps "Dark" until save() is
        // called. applyTheme, by contrast, stores the new mode itself.
        QCOMPARE(m_defaults->stringValue(Library::activeModeKey), std::optional(QStringLiteral("Dark")));
        library.save();
        QCOMPARE(m_defaults->stringValue(Library::activeModeKey), std::optional(QStringLiteral("Light")));
    }

    void legacyDisplayNamesNormalise()
    {
        // A legacy name is matched as a whole, ignoring case and surrounding white space. "my
        // afterglow" merely contains one and must stay as it is.
        storeLibrary(*m_defaults, {userBundle(QStringLiteral("  AfterGlow \n")), userBundle(QStringLiteral("my afterglow")),
                                   userBundle(QStringLiteral("Night-Ink"))});
        Library library(*m_defaults);
        // Sorting uses the new names: "Night-Ink" would come after "my afterglow", whereas
        // MIDNIGHT comes before it.
        QCOMPARE(names(library), (QStringList{"AFTERGLOW", "Google Workspace", "MIDNIGHT", "my afterglow",
                                              "Quillstead Signature"}));
        QCOMPARE(library.themeBundles().first().dark.name, QStringLiteral("AFTERGLOW"));

        // The dictionary form renames at the top level and inside variant maps. A variant that is
        // not a map passes through unchanged.
        const QVariantMap merged = AppearanceThemeDisplayNameNormalizer::normalizedThemeDictionary(
            {{"name", " ember dusk"}, {"light", QVariantMap{{"name", "afterglow"}}}, {"dark", QStringLiteral("x")}});
        QCOMPARE(merged.value("name").toString(), QStringLiteral("AFTERGLOW"));
        QCOMPARE(merged.value("light").toMap().value("name").toString(), QStringLiteral("AFTERGLOW"));
        QCOMPARE(merged.value("dark").toString(), QStringLiteral("x"));
    }

    // A preference holding "inf" or "nan" (as a number or as text) keeps the
    // theme field's default; every change to the library is still stored.
    void nonFinitePreferencesStillSave_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("text inf") << QVariant(QStringLiteral("-inf"));
        QTest::newRow("text nan") << QVariant(QStringLiteral("nan"));
    }
    void nonFinitePreferencesStillSave()
    {
        QFETCH(QVariant, stored);
        // Created ahead of the library so that it is in place for every operation below. The last
        // check expects that no alert was raised.
        RecordingUserInteraction interaction;
        QVERIFY(m_defaults->setValue(QStringLiteral("settings.appearance.shield.strength"), stored));
        // Declared outside the inner block because it is needed after that library has gone. The
        // reopened one can then rely on nothing but the store.
        QUuid copyID;
        {
            Library library(*m_defaults);
            // Encoding a theme with NaN or infinity fails, and with it storing the library would.
            // The capture must therefore put in the field's default, and each call below depends
            // on that.
            library.saveCurrentAsTheme(QStringLiteral("Evening"));
            const QUuid saved = library.themeBundles().last().id;
            library.renameTheme(saved, QStringLiteral("Dusk"));
            copyID = library.duplicateTheme(saved).value();
            library.updateTheme(copyID, AppearanceThemeMode::dark);
            library.deleteTheme(saved);
        }
        const Library reopened(*m_defaults);
        const QStringList shown = names(reopened);
        QVERIFY(!shown.contains(QStringLiteral("Dusk")));
        QVERIFY(shown.contains(QStringLiteral("Copy of Dusk")));
        // "Copy of Dusk" would sort ahead of "Google Workspace", yet it is still last. A load that
        // has no built-in to add keeps the stored order.
        QCOMPARE(reopened.themeBundles().last().id, copyID);
        QCOMPARE(reopened.themeBundles().last().dark.shieldStrength, AppearanceTheme().shieldStrength);
        QVERIFY(interaction.alerts.isEmpty());
    }

    void hostilePreferencesLoad()
    {
        for (const QString &path : TestEnvironment::hostileInputs()) {
            if (!path.endsWith(QLatin1String(".json")))
                continue;
            // init() runs once for the whole function, so the loop resets the store for each path
            // itself and uses the returned reference instead of m_defaults.
            UserDefaults &defaults = TestEnvironment::instance().resetDefaults(path);
            Library library(defaults);
            // Whatever the input, the two built-ins should be there. The capture below only has to
            // return, so its result is discarded.
            QVERIFY(library.themeBundles().size() >= 2);
            (void)AppearanceTheme::captureCurrentState(QStringLiteral("x"), defaults);
        }
    }

private:
    UserDefaults *m_defaults = nullptr;
};

QUILLSTEAD_TEST_MAIN(AppearanceThemeLibraryTest)
#include "tst_AppearanceThemeLibrary.moc"

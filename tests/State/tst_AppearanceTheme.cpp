/*
 * Pins down the flat theme record that mirrors the appearance preferences: capturing it from
 * UserDefaults, writing it back, its strict JSON form, the hex colour scanner and the fixed values
 * of the bundled themes. The descriptor table ties much of this together, because each entry links
 * a preference key, a JSON field name, a kind and a member pointer, which lets tests walk the
 * fields instead of naming them. The preference tests share the standard store, which init()
 * resets before each test function and data row.
 */
#include "support/TestEnvironment.h"

#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"
#include "State/Appearance/AppearanceTheme.h"
#include "State/Appearance/AppearanceThemeMode.h"
#include "State/Appearance/BundledAppearanceThemes.h"

#include <QJsonArray>

namespace {

const QString highlightKey = QStringLiteral("settings.appearance.editor.highlightStrength");

// A failed encode ends the whole test program, because QVERIFY returns without a value and so
// cannot be used in a function that returns an object.
QJsonObject encoded(const AppearanceTheme &theme)
{
    auto json = theme.toJson();
    if (!json)
        qFatal("theme did not encode");
    return *json;
}

} // namespace

class AppearanceThemeTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void descriptorTableCoversEveryThemeKey()
    {
        const auto &table = AppearanceTheme::descriptors();
        QCOMPARE(int(table.size()), AppearanceTheme::appearanceFieldCount);
        QSet<QString> keys;
        int bools = 0, doubles = 0, optional = 0;
        for (const auto &d : table) {
            QVERIFY(d.key.startsWith(QLatin1String("settings.appearance.")));
            // Repeated keys collapse in the set, so its size shows whether two descriptors share a
            // preference key.
            keys.insert(d.key);
            // Each comparison yields 0 or 1 and is added to its counter. Text entries are not
            // counted, but follow from the totals: 132 - 36 - 94 = 2. Adding a theme field means
            // changing these numbers too.
            bools += d.kind == AppearanceTheme::Kind::Bool;
            doubles += d.kind == AppearanceTheme::Kind::Double;
            optional += !d.required;
        }
        QCOMPARE(keys.size(), 132);
        QCOMPARE(bools, 36);
        QCOMPARE(doubles, 94);
        QCOMPARE(optional, 39);
        // Keys that are not part of a theme stay out.
        for (const char *key : {"settings.appearance.editorPageWidth", "settings.appearance.quill.opacity",
                                "settings.appearance.reduceTransparency.respectSystem"})
            QVERIFY(!keys.contains(QLatin1String(key)));
    }

    void captureOfEmptyStoreGivesDefaults()
    {
        const AppearanceTheme theme = AppearanceTheme::captureCurrentState(QStringLiteral("Mine"));
        AppearanceTheme expected;
        // Every capture makes its own id and time stamp. Both are copied into the expected theme
        // so that the comparison covers the remaining fields.
        expected.id = theme.id;
        expected.name = QStringLiteral("Mine");
        expected.createdAt = theme.createdAt;
        QVERIFY(!theme.id.isNull());
        QVERIFY(qAbs(theme.createdAt.secsTo(QDateTime::currentDateTimeUtc())) < 5);
        QCOMPARE(theme, expected);
        // The comparison above would still pass if a default changed, as both sides would move
        // together. These literals fix a few defaults by value.
        QCOMPARE(theme.binderBackgroundRed, 0.22);
        QCOMPARE(theme.brainMapBackgroundAlpha, 0.45);
        QCOMPARE(theme.exportPageMode, QStringLiteral("whitePage"));
    }

    // A key holding any value counts as present; its value converts.
    void captureConvertsOtherTypes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");
        const QString shield = QStringLiteral("settings.appearance.shield.enabled");
        const QString strength = QStringLiteral("settings.appearance.shield.strength");
        QTest::newRow("bool from 0") << shield << QVariant(qlonglong(0)) << QVariant(false);
        // Any non-zero number reads as true, not just 1.
        QTest::newRow("bool from 3") << shield << QVariant(3.0) << QVariant(true);
        QTest::newRow("bool from yes") << shield << QVariant(QStringLiteral("yes")) << QVariant(true);
        QTest::newRow("bool from a list") << shield << QVariant(QVariantList{1}) << QVariant(false);
        QTest::newRow("double from a list") << strength << QVariant(QVariantList{1}) << QVariant(0.0);
        QTest::newRow("double from true") << strength << QVariant(true) << QVariant(1.0);
        QTest::newRow("double from text") << strength << QVariant(QStringLiteral("0.25")) << QVariant(0.25);
        QTest::newRow("double from words") << strength << QVariant(QStringLiteral("half")) << QVariant(0.0);
        QTest::newRow("text from 2") << highlightKey << QVariant(qlonglong(2)) << QVariant(QStringLiteral("2"));
        QTest::newRow("text from 0.5") << highlightKey << QVariant(0.5) << QVariant(QStringLiteral("0.5"));
        // A list has no text form, so the field ends up as "Standard", its default. The same kind
        // of value gives false for the bool row and 0.0 for the double row.
        QTest::newRow("text from a list") << highlightKey << QVariant(QVariantList{}) << QVariant(QStringLiteral("Standard"));
    }

    void captureConvertsOtherTypes()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        QVERIFY(UserDefaults::standard().setValue(key, stored));
        const AppearanceTheme theme = AppearanceTheme::captureCurrentState(QString());
        // The table is searched for the key to get the member pointer. The expected QVariant is
        // then read in the type of that field, which lets one set of rows serve all three kinds.
        for (const auto &d : AppearanceTheme::descriptors()) {
            if (d.key != key)
                continue;
            switch (d.kind) {
            case AppearanceTheme::Kind::Bool:
                QCOMPARE(theme.*d.boolMember, expected.toBool());
                break;
            case AppearanceTheme::Kind::Double:
                QCOMPARE(theme.*d.doubleMember, expected.toDouble());
                break;
            case AppearanceTheme::Kind::Text:
                QCOMPARE(theme.*d.textMember, expected.toString());
                break;
            }
        }
    }

    void applyWritesEveryKeyAndCaptureReadsItBack()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // Two editor preferences that do not belong to a theme are stored first, to show that
        // applying a theme leaves them alone.
        defaults.setDouble(QStringLiteral("settings.appearance.editorPageWidth"), 640);
        defaults.setDouble(QStringLiteral("settings.appearance.editor.displayZoom"), 1.5);
        const AppearanceTheme applied = BundledAppearanceThemes::quillsteadSignature().dark;
        applied.applyToUserDefaults();

        for (const auto &d : AppearanceTheme::descriptors())
            QVERIFY2(defaults.contains(d.key), qPrintable(d.key));
        // 132 theme keys plus the two stored above make 134, so applying neither removed those two
        // nor wrote a key outside the table.
        QCOMPARE(defaults.keys().size(), 134);
        QCOMPARE(defaults.doubleValue(QStringLiteral("settings.appearance.editorPageWidth")), std::optional(640.0));

        AppearanceTheme captured = AppearanceTheme::captureCurrentState(applied.name);
        // Capturing is not a plain read back: it creates a new theme with a fresh id. The id and
        // date are aligned before the field values are compared.
        QVERIFY(captured.id != applied.id);
        captured.id = applied.id;
        captured.createdAt = applied.createdAt;
        QCOMPARE(captured, applied);
    }

    void jsonRoundTripsAndIsStrict()
    {
        AppearanceTheme theme = AppearanceTheme::captureCurrentState(QStringLiteral("<b>Round</b>"));
        // A value with many digits shows that numbers survive the round trip without being
        // rounded.
        theme.pagePaperBackgroundAlpha = 0.123456789;
        const QJsonObject json = encoded(theme);
        // The 132 descriptor fields plus id, name and createdAt.
        QCOMPARE(json.size(), 135);
        QCOMPARE(AppearanceTheme::fromJson(json).value(), theme);

        AppearanceTheme later = theme;
        later.createdAt = theme.createdAt.addSecs(1);
        QVERIFY(!(later == theme));

        QJsonObject extra = json;
        // Unknown fields are tolerated when decoding but not carried along, so they are gone after
        // the next encode.
        extra.insert(QStringLiteral("futureField"), 7);
        QCOMPARE(AppearanceTheme::fromJson(extra).value(), theme);
        QCOMPARE(encoded(AppearanceTheme::fromJson(extra).value()).contains(QStringLiteral("futureField")), false);
    }

    void decodeChecksRequiredAndOptionalKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QJsonValue>("value"); // undefined: removed
        QTest::addColumn<bool>("decodes");
        QTest::newRow("required missing") << "statusBarBackgroundRed" << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("name null") << "name" << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("id not a uuid") << "id" << QJsonValue(QStringLiteral("nope")) << false;
        // Decoding is stricter than capturing: a preference holding 3.0 is read as true, while a
        // JSON number in a bool field rejects the whole theme.
        QTest::newRow("bool given as 1") << "shieldEnabled" << QJsonValue(1) << false;
        QTest::newRow("double given as text") << "deskMatStrength" << QJsonValue(QStringLiteral("0.5")) << false;
        // Optional means that the key may be absent or null. A value that is present must still
        // have the right type.
        QTest::newRow("optional of wrong type") << "chromeIconColorRed" << QJsonValue(QStringLiteral("0.5")) << false;
        QTest::newRow("optional missing") << "binderTopRailQuillEnabled" << QJsonValue(QJsonValue::Undefined) << true;
        QTest::newRow("optional null") << "exportPageMode" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("date as text") << "createdAt" << QJsonValue(QStringLiteral("2026-01-01")) << false;
    }

    void decodeChecksRequiredAndOptionalKeys()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject json = encoded(BundledAppearanceThemes::googleWorkspace().light);
        if (value.isUndefined())
            json.remove(field);
        else
            json.insert(field, value);
        QCOMPARE(AppearanceTheme::fromJson(json).ok(), decodes);
    }

    void missingOptionalKeysTakeDefaults()
    {
        QJsonObject json = encoded(BundledAppearanceThemes::googleWorkspace().light);
        for (const auto &d : AppearanceTheme::descriptors()) {
            // The JSON object is indexed by d.field, not by d.key, which is the preference key.
            // All 39 optional fields go at once, and decoding must still succeed.
            if (!d.required)
                json.remove(QLatin1String(d.field));
        }
        const auto theme = AppearanceTheme::fromJson(json);
        QVERIFY(theme.ok());
        QCOMPARE(theme->binderTopRailQuillEnabled, true);
        QCOMPARE(theme->brainMapBackgroundAlpha, 0.45);
        QCOMPARE(theme->exportPageMode, QStringLiteral("whitePage"));
        QCOMPARE(theme->editorHighlightStrength, QStringLiteral("Standard"));
    }

    // JSON has no notation for NaN or infinity, and Qt would write null in their place. Encoding
    // therefore has to report failure. The library stores its themes as JSON, so its tests also
    // cover preferences that hold such numbers.
    void numbersJsonCannotHoldFailToEncode()
    {
        AppearanceTheme theme;
        theme.id = QUuid::createUuid();
        theme.createdAt = QDateTime::currentDateTimeUtc();
        theme.shieldStrength = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!theme.toJson().ok());
        theme.shieldStrength = std::numeric_limits<double>::infinity();
        QVERIFY(!theme.toJson().ok());
    }

    void modeRawValuesAreExact()
    {
        QCOMPARE(AppearanceThemeModes::fromRawValue(QStringLiteral("Light")), std::optional(AppearanceThemeMode::light));
        QCOMPARE(AppearanceThemeModes::fromRawValue(QStringLiteral("Dark")), std::optional(AppearanceThemeMode::dark));
        // Raw values are matched with their exact case. An unknown spelling gives no mode, and the
        // caller has to choose a fallback.
        QCOMPARE(AppearanceThemeModes::fromRawValue(QStringLiteral("light")), std::nullopt);
        QCOMPARE(AppearanceThemeModes::rawValue(AppearanceThemeMode::light), QStringLiteral("Light"));
    }

    void hexScanner_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("red");
        QTest::addColumn<int>("green");
        QTest::addColumn<int>("blue");
        QTest::newRow("six digits") << "#1A73E8" << 26 << 115 << 232;
        // The digits are read as one number, not as one digit per channel: 0xABC is 0x000ABC,
        // which gives red 0x00, green 0x0A = 10 and blue 0xBC = 188.
        QTest::newRow("short form not expanded") << "#ABC" << 0 << 10 << 188;
        QTest::newRow("trailing hash") << "#ABC#" << 0 << 10 << 188;
        QTest::newRow("hashes both ends") << "##1A73E8##" << 26 << 115 << 232;
        QTest::newRow("empty") << "" << 0 << 0 << 0;
        QTest::newRow("only hash") << "#" << 0 << 0 << 0;
        QTest::newRow("no digits") << "#zz" << 0 << 0 << 0;
        // The scan ends at the first z, and the digits after it are ignored rather than joined on.
        // Text without any leading digit gives black, not an error.
        QTest::newRow("stops at non-digit") << "#1A73E8zz99" << 26 << 115 << 232;
        // 194 + 6 digits are far more than any integer type holds. The value must wrap and not
        // saturate, so that the last six digits still decide the colour.
        QTest::newRow("200 digits keep the low 24 bits") << (QString(194, QLatin1Char('F')) + "123456") << 0x12 << 0x34
                                                         << 0x56;
    }

    void hexScanner()
    {
        QFETCH(QString, text);
        QFETCH(int, red);
        QFETCH(int, green);
        QFETCH(int, blue);
        const AppearanceThemeRGB rgb(text);
        QCOMPARE(rgb.red, red / 255.0);
        QCOMPARE(rgb.green, green / 255.0);
        QCOMPARE(rgb.blue, blue / 255.0);
    }

    void bundledThemesAreFixed()
    {
        const AppearanceThemeBundle signature = BundledAppearanceThemes::quillsteadSignature();
        // Two separate calls must compare equal, so ids and dates have to be constants and not be
        // generated on each call.
        QCOMPARE(signature, BundledAppearanceThemes::quillsteadSignature());
        QCOMPARE(JsonCodec::uuidString(signature.id), QStringLiteral("C18D4B1A-3B4C-45C1-81EE-76DF05F74090"));
        QCOMPARE(signature.createdAt.toSecsSinceEpoch(), 1777420800);
        QCOMPARE(signature.dark.name, QStringLiteral("Quillstead Signature Dark"));
        QCOMPARE(JsonCodec::uuidString(signature.light.id), QStringLiteral("AC97DB2D-8867-45F1-A24C-7224282AB883"));
        const AppearanceTheme &dark = signature.dark;
        QCOMPARE(dark.editorCursorColorRed, 0.0);
        // Channels are stored as fractions of 255, so 212 becomes about 0.831. The library test
        // looks for this same number in the preferences after a fresh installation.
        QCOMPARE(dark.editorCursorColorGreen, 212 / 255.0);
        QCOMPARE(dark.editorCursorColorBlue, 1.0);
        QVERIFY(dark.editorCursorColorEnabled);
        QCOMPARE(dark.brainMapBackgroundRed, 7 / 255.0); // from the backdrop
        QCOMPARE(dark.chromeIconColorRed, 0xD0 / 255.0); // from the toolbar text
        QCOMPARE(dark.binderTopRailBackgroundBlue, 0x0C / 255.0);
        QCOMPARE(dark.deskMatEnabled, false);
        // The strength keeps its value although the desk mat is switched off.
        QCOMPARE(dark.deskMatStrength, 0.7);
        QCOMPARE(dark.brainMapQuillEnabled, false);
        QCOMPARE(dark.quillGlassOpacityEditor, 1.0);
        QCOMPARE(dark.exportPageMode, QStringLiteral("appPageColor"));
        const AppearanceThemeBundle google = BundledAppearanceThemes::googleWorkspace();
        QCOMPARE(google.light.fmtToolbarBackgroundRed, 0xFB / 255.0);
        // Here the dark variant carries the plain bundle name, whereas the signature bundle adds
        // "Dark" to it.
        QCOMPARE(google.dark.name, QStringLiteral("Google Workspace"));
        QCOMPARE(google.updatedAt.toSecsSinceEpoch(), 1775779200);
    }
};

QUILLSTEAD_TEST_MAIN(AppearanceThemeTest)
#include "tst_AppearanceTheme.moc"

/*
 * Exercises two settings sections: the color ring palette, stored as JSON in the defaults, and the
 * custom bullet list, kept in a library object. The palette cases store JSON, show a section, and
 * compare its palette, the bytes left in the defaults and the number of change notifications
 * counted since init. The bullet cases work the form, the list and the trash buttons, and check
 * the library and the visible rows after each step.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Rings/ColorRingPalette.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Views/Settings/Panes/BulletLibrarySettingsSection.h"
#include "Views/Settings/Panes/ColorRingPaletteSettingsSection.h"
#include "Views/Settings/SettingsColorWell.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// All swatches are the same half-opaque color, so a stored one is easy to recognize. The count is
// what matters: callers use 5 for fewer and 14 for more than the twelve defaults.
QByteArray paletteJson(int count)
{
    ColorRingPalette palette;
    for (int i = 0; i < count; ++i)
        palette.swatches.append({0.1, 0.2, 0.3, 0.5});
    return palette.toJson();
}

// Matches the whole text exactly and returns the first hit, hidden buttons included, or null when
// there is none.
QPushButton *buttonTexted(QWidget *root, const QString &text)
{
    for (QPushButton *button : root->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Reads the labels in the row widgets and not the library, so it tells what the list really shows,
// in display order.
QStringList listedCharacters(BulletLibrarySettingsSection &section)
{
    QStringList marks;
    for (int row = 0; row < section.list()->count(); ++row)
        marks << section.list()->itemWidget(section.list()->item(row))->findChild<QLabel *>("bulletCharacter")->text();
    return marks;
}

} // namespace

class RingSettingsSectionsTest : public QObject {
    Q_OBJECT
private slots:
    // The observer is added after the reset, so changes made by the reset are not counted. One
    // test object runs all cases, which is why the counter is set back here.
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        m_posts = 0;
        NotificationCenter::defaultCenter().addObserver(ColorRingPalette::didChangeNotification, &m_receiver,
                                                        [this](const Notification &) { ++m_posts; });
    }
    // Without this the observers would add up, and a single post in the second case would already
    // count as two.
    void cleanup() { NotificationCenter::defaultCenter().removeObservers(&m_receiver); }

    void paletteRowsAndJson()
    {
        const ColorRingPalette &defaults = ColorRingPalette::defaultPalette();
        QCOMPARE(defaults.swatches.size(), 12);
        // Rows count from 0 and hold six swatches, so row 1 starts at swatch index 6. Twelve
        // swatches fill rows 0 and 1, and asking for row 2 gives an empty list.
        QCOMPARE(defaults.swatchesForRow(1).first(), (CodableRGBAColor{0.65, 0.65, 0.65, 1}));
        QVERIFY(defaults.swatchesForRow(2).isEmpty());
        // An empty palette still reports one row.
        QCOMPARE(ColorRingPalette{}.rowCount(), 1);
        // Fourteen swatches make two full rows of six and a third with the remaining two.
        const ColorRingPalette fourteen = *ColorRingPalette::fromJson(paletteJson(14));
        QCOMPARE(fourteen.rowCount(), 3);
        QCOMPARE(fourteen.swatchesForRow(2).size(), 2);
        QCOMPARE(ColorRingPalette::fromJson(defaults.toJson()), std::optional(defaults));
        // Short palettes keep their swatches and take the defaults' later ones.
        const ColorRingPalette five = *ColorRingPalette::normalizedPalette(paletteJson(5));
        QCOMPARE(five.swatches.size(), 12);
        // Index 4 is the last of the five stored swatches and index 5 the first one filled in from
        // the defaults.
        QCOMPARE(five.swatches.at(4), (CodableRGBAColor{0.1, 0.2, 0.3, 0.5}));
        QCOMPARE(five.swatches.at(5), defaults.swatches.at(5));
    }

    // One bad component or swatch is enough to refuse the whole palette; no partial result is
    // expected.
    void unreadablePalettes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("not json") << QByteArray("{swatches");
        QTest::newRow("no swatches") << QByteArray("{}");
        QTest::newRow("missing alpha") << QByteArray(R"({"swatches":[{"red":1,"green":1,"blue":1}]})");
        QTest::newRow("text component") << QByteArray(R"({"swatches":[{"red":"1","green":1,"blue":1,"alpha":1}]})");
        // 1e400 is valid JSON syntax but lies beyond the largest double, which is about 1.8e308.
        QTest::newRow("overflowing number") << QByteArray(R"({"swatches":[{"red":1e400,"green":1,"blue":1,"alpha":1}]})");
        QTest::newRow("swatch not an object") << QByteArray(R"({"swatches":[1]})");
        // Five MiB of spaces inside an empty array: well-formed JSON that is refused all the same.
        QTest::newRow("huge") << QByteArray(R"({"swatches":[)") + QByteArray(5 * 1024 * 1024, ' ') + "]}";
    }
    void unreadablePalettes()
    {
        QFETCH(QByteArray, data);
        QCOMPARE(ColorRingPalette::fromJson(data), std::nullopt);
        UserDefaults::standard().setData(ColorRingPalette::preferenceKey, data);
        // The section is handed an empty palette, so finding the default one afterwards shows that
        // it fell back by itself and did not keep what it was given.
        ColorRingPaletteSettingsSection section(6, ColorRingPalette{});
        section.show();
        QCOMPARE(section.palette(), ColorRingPalette::defaultPalette());
        // Showing the section must leave the unreadable bytes as they were and post nothing;
        // merely opening settings does not overwrite what is stored.
        QCOMPARE(UserDefaults::standard().dataValue(ColorRingPalette::preferenceKey), std::optional(data));
        QCOMPARE(m_posts, 0);
    }

    void sectionLoadsPadsAndWritesBack()
    {
        UserDefaults &defaults = UserDefaults::standard();
        {
            // The inner block destroys this section before anything is stored, so only the next
            // one sees the short palette. With nothing stored, showing a section writes nothing.
            ColorRingPaletteSettingsSection section(6, ColorRingPalette::defaultPalette());
            section.show();
            QVERIFY(!defaults.contains(ColorRingPalette::preferenceKey));
        }
        defaults.setData(ColorRingPalette::preferenceKey, paletteJson(5));
        ColorRingPaletteSettingsSection section(6, ColorRingPalette::defaultPalette());
        section.show();
        QCOMPARE(section.palette().swatches.size(), 12);
        // The palette filled up to twelve has been written back, yet the counter below is still 0:
        // this repair is not announced as a change.
        QCOMPARE(ColorRingPalette::fromJson(*defaults.dataValue(ColorRingPalette::preferenceKey)), std::optional(section.palette()));
        QCOMPARE(m_posts, 0);

        defaults.setData(ColorRingPalette::preferenceKey, paletteJson(14));
        // Hiding and showing the section again is enough for it to pick up the palette stored
        // meanwhile.
        section.hide();
        section.show();
        QCOMPARE(section.palette().swatches.size(), 14);
        // Only twelve wells; the extra swatches ride along with every save.
        int shownWells = 0;
        // isVisibleTo asks whether a well would show if the section did, so it counts the wells
        // the section has not hidden. Each true adds 1.
        for (SettingsColorWell *well : section.findChildren<SettingsColorWell *>())
            shownWells += well->isVisibleTo(&section);
        QCOMPARE(shownWells, 12);
        renderToPng(&section, QStringLiteral("settings-color-ring-fourteen"));
    }

    void eachChangeWritesAndPostsOnce()
    {
        UserDefaults &defaults = UserDefaults::standard();
        ColorRingPaletteSettingsSection section(6, ColorRingPalette::defaultPalette());
        section.show();
        // The second row's wells are numbered from 1 again and edit swatches 7 to 12.
        auto *well = section.findChild<SettingsColorWell *>(QStringLiteral("swatchWell6"));
        // Object names count from 0 across the whole palette, while the accessible name starts
        // over in each row, so swatchWell6 is read out as "Swatch 1".
        QCOMPARE(well->accessibleName(), QStringLiteral("Swatch 1"));
        // Attached after show, so that only writes caused by the pick are counted.
        QSignalSpy writes(&defaults, &UserDefaults::valueChanged);
        emit well->colorPicked(QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f));
        QCOMPARE(m_posts, 1);
        QCOMPARE(writes.count(), 1);
        const ColorRingPalette stored = *ColorRingPalette::fromJson(*defaults.dataValue(ColorRingPalette::preferenceKey));
        // Swatch index 6 is the one behind swatchWell6. The tolerance allows for rounding as the
        // color passes through QColor.
        QVERIFY(qAbs(stored.swatches.at(6).alpha - 0.5) < 0.01);
        QVERIFY(qAbs(stored.swatches.at(6).blue - 0.6) < 0.01);

        buttonTexted(&section, QStringLiteral("Reset to Defaults"))->click();
        QCOMPARE(m_posts, 2);
        // The palette is already the default one, but a second reset still posts. The count runs 1
        // for the pick, 2 and 3 for the two resets.
        buttonTexted(&section, QStringLiteral("Reset to Defaults"))->click();
        QCOMPARE(m_posts, 3);
        // A reset stores the default palette explicitly instead of removing the key.
        QCOMPARE(*defaults.dataValue(ColorRingPalette::preferenceKey), ColorRingPalette::defaultPalette().toJson());
    }

    // With equal channels the grey value itself is the brightness. White gets a dark number and
    // 0.2 a light one; the row at 0.6 fixes the side the boundary falls on, which is the light
    // number.
    void swatchNumbersFollowLuminance_data()
    {
        QTest::addColumn<double>("grey");
        QTest::addColumn<bool>("dark");
        QTest::newRow("white") << 1.0 << true;
        QTest::newRow("dark grey") << 0.2 << false;
        QTest::newRow("exactly 0.6") << 0.6 << false;
    }
    void swatchNumbersFollowLuminance()
    {
        QFETCH(double, grey);
        QFETCH(bool, dark);
        const CodableRGBAColor swatch{grey, grey, grey, 1};
        QCOMPARE(ColorRingPaletteSettingsSection::numberIsDark(swatch), dark);
    }

    // Characters are counted as a reader sees them, not as UTF-16 units, so cutting must not split
    // an emoji or strip an accent from its letter.
    void leadingCharactersKeepTwoGraphemes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("three letters") << "abc" << "ab";
        QTest::newRow("space and letter") << " a" << " a";
        // The flag is two code points, four UTF-16 units, yet counts as one character. The x is
        // the second, and the exclamation mark is dropped.
        QTest::newRow("flag and letter") << QStringLiteral("🇫🇷x!") << QStringLiteral("🇫🇷x");
        // Four people joined by zero-width joiners make one character, and the thumb with its skin
        // tone makes the second, so only the z goes.
        QTest::newRow("zwj family") << QStringLiteral("👨‍👩‍👧‍👦👍🏽z") << QStringLiteral("👨‍👩‍👧‍👦👍🏽");
        // The e with two marks and the o with one are the two characters kept: five code units in
        // all.
        QTest::newRow("combining marks") << QStringLiteral("e\u0301\u0302o\u0308x") << QStringLiteral("e\u0301\u0302o\u0308");
        QTest::newRow("empty") << "" << "";
    }
    void leadingCharactersKeepTwoGraphemes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(BulletLibrarySettingsSection::leadingCharacters(typed), kept);
    }

    void bulletsAddReorderAndRemove()
    {
        CustomBulletLibrary library;
        BulletLibrarySettingsSection section(library);
        section.resize(600, 400);
        section.show();
        // Takes the first label found in the section, which has to be the text for an empty list.
        auto *empty = section.findChild<QLabel *>();
        QCOMPARE(empty->text(), QStringLiteral("No custom bullets yet. Add one below."));
        QVERIFY(empty->isVisible());
        QVERIFY(!section.list()->isVisible());

        auto *character = section.findChild<QLineEdit *>(QStringLiteral("newCharacter"));
        auto *name = section.findChild<QLineEdit *>(QStringLiteral("newName"));
        QPushButton *save = buttonTexted(&section, QStringLiteral("Save"));
        buttonTexted(&section, QStringLiteral("Add Custom Bullet"))->click();
        QVERIFY(section.isAddingNew());
        // Typed blanks, a tab among them, do not count as a character, so Save stays disabled.
        QTest::keyClicks(character, QStringLiteral(" \t "));
        QVERIFY(!save->isEnabled());
        character->setText(QStringLiteral("★★★"));
        QVERIFY(save->isEnabled());
        save->click();
        QVERIFY(!section.isAddingNew());
        QCOMPARE(library.bullets().size(), 1);
        // Three stars are cut to two on saving. The name was left empty and takes the character's
        // text, and without the color box ticked the bullet has no color components.
        QCOMPARE(library.bullets().at(0).character, QStringLiteral("★★"));
        QCOMPARE(library.bullets().at(0).name, QStringLiteral("★★"));
        QVERIFY(!library.bullets().at(0).colorR);
        QVERIFY(!empty->isVisible());
        // One row is 44 pixels high, with the frame added at top and bottom.
        QCOMPARE(section.list()->height(), 44 + 2 * section.list()->frameWidth());

        // A coloured bullet with a name of spaces, kept as typed.
        buttonTexted(&section, QStringLiteral("Add Custom Bullet"))->click();
        QCOMPARE(character->text(), QString());
        character->setText(QStringLiteral("<b>x</b>"));
        name->setText(QStringLiteral("  "));
        // Ticking the box brings up the color well and makes the picked color part of the saved
        // bullet.
        section.findChild<QCheckBox *>()->click();
        auto *well = section.findChild<SettingsColorWell *>();
        QVERIFY(well->isVisible());
        emit well->colorPicked(QColor::fromRgbF(1, 0, 0, 0.5f));
        save->click();
        // The first two characters of the markup are kept literally. The label is checked further
        // down to use plain text, so such input is drawn as typed and not interpreted.
        QCOMPARE(library.bullets().at(1).character, QStringLiteral("<b"));
        // Only an empty name is replaced by the character; two spaces count as a name.
        QCOMPARE(library.bullets().at(1).name, QStringLiteral("  "));
        // value_or(0) turns a missing opacity into a failed comparison instead of reading an empty
        // optional.
        QVERIFY(qAbs(library.bullets().at(1).colorA.value_or(0) - 0.5) < 0.001);
        QCOMPARE(library.bullets().at(1).colorR, std::optional(1.0));
        QWidget *colored = section.list()->itemWidget(section.list()->item(1));
        QCOMPARE(colored->findChild<QLabel *>("bulletCharacter")->textFormat(), Qt::PlainText);
        QCOMPARE(colored->findChild<QLabel *>("bulletCharacter")->palette().color(QPalette::WindowText).redF(), 1.0f);

        // Cancel keeps the fields; the next opening clears them.
        buttonTexted(&section, QStringLiteral("Add Custom Bullet"))->click();
        character->setText(QStringLiteral("z"));
        buttonTexted(&section, QStringLiteral("Cancel"))->click();
        QVERIFY(!section.isAddingNew());
        QCOMPARE(character->text(), QStringLiteral("z"));
        QCOMPARE(library.bullets().size(), 2);

        // Dragging the second row to the top goes through the library.
        library.addBullet(CustomBullet{QUuid::createUuid(), QStringLiteral("c"), QStringLiteral("c"), {}, {}, {}, {}});
        // The third bullet was added straight to the library, and the list shows it without a wait
        // or a call to the section.
        QCOMPARE(listedCharacters(section), (QStringList{"★★", "<b", "c"}));
        // Moves row 2, the last of three, in front of row 0 through the list's model, as a drop
        // inside the list would. The new order is then polled, since the rows may be rebuilt after
        // the move returns.
        QVERIFY(section.list()->model()->moveRow(QModelIndex(), 2, QModelIndex(), 0));
        QTRY_COMPARE(listedCharacters(section), (QStringList{"c", "★★", "<b"}));
        QCOMPARE(library.bullets().at(0).character, QStringLiteral("c"));
        renderToPng(&section, QStringLiteral("settings-bullet-library"));

        // Trash removes that bullet; the last one brings back the empty text.
        for (int remaining = 3; remaining > 0; --remaining) {
            // The first row's widget is looked up anew on each pass, because removing a bullet
            // changes which widget stands there.
            QWidget *row = section.list()->itemWidget(section.list()->item(0));
            row->findChild<QToolButton *>()->click();
            QCOMPARE(library.bullets().size(), remaining - 1);
        }
        QVERIFY(empty->isVisible());
        QVERIFY(!section.list()->isVisible());
    }

    void listHeightStopsAtTwelveRows()
    {
        CustomBulletLibrary library;
        for (int i = 0; i < 14; ++i)
            library.addBullet(CustomBullet{QUuid::createUuid(), QString::number(i), QString(100000, QLatin1Char('n')), {}, {}, {}, {}});
        BulletLibrarySettingsSection section(library);
        section.resize(500, 700);
        section.show();
        // Fourteen bullets are listed, but the height stops at 12 rows: 12 times 44 is 528, plus
        // the frame on both sides.
        QCOMPARE(section.list()->height(), 528 + 2 * section.list()->frameWidth());
        // The huge name is elided to its row.
        QLabel *name = section.list()->itemWidget(section.list()->item(0))->findChild<QLabel *>("bulletName");
        // The label starts from a name of 100000 characters. How much is cut depends on the width
        // the row gets in layout, so the result is polled.
        QTRY_VERIFY(name->text().size() < 1000);
    }

private:
    // Identifies this test's observer, so that cleanup can remove it again.
    QObject m_receiver;
    // Palette change notifications received since init.
    int m_posts = 0;
};

QUILLSTEAD_TEST_MAIN(RingSettingsSectionsTest)
#include "tst_RingSettingsSections.moc"

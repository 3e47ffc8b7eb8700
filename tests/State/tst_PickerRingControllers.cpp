#include "support/TestEnvironment.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/UserDefaults.h"
#include "State/Rings/BulletRingController.h"
#include "State/Rings/ColorRingController.h"
#include "Models/Editor/CustomBulletLibrary.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>

namespace {

// Stands for the focused text view: it records the keys that reach it.
class KeyReceiver final : public QObject {
public:
    QList<int> keys;

protected:
    bool event(QEvent *event) override
    {
        // Application event filters run before the receiver's own event(), so a key that a ring
        // swallows never gets this far.
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return QObject::event(event);
    }
};

// Gives each swatch its own red value, 0, 0.01, 0.02 and so on, so palettes can be told apart by
// content. Counts that do not fill a row are possible: 14 makes rows of 6, 6 and 2.
ColorRingPalette paletteOf(int count)
{
    ColorRingPalette palette;
    for (int index = 0; index < count; ++index)
        palette.swatches.append({index / 100.0, 0.5, 0.5, 1});
    return palette;
}

// The text goes into two fields; tests read it back as the bullet's character to see which one was
// applied.
CustomBullet bulletNamed(const QString &character, std::optional<QColor> color = std::nullopt)
{
    CustomBullet bullet{QUuid::createUuid(), character, character, {}, {}, {}, {}};
    if (color) {
        bullet.colorR = color->redF();
        bullet.colorG = color->greenF();
        bullet.colorB = color->blueF();
        bullet.colorA = color->alphaF();
    }
    return bullet;
}

void writeProjectPalette(const QString &root, const QByteArray &content)
{
    const QString folder = ProjectLibraryController::projectDataDirectoryURL(root);
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/color-ring-palette.json"));
    // Truncates, so a second call replaces the earlier palette. The file is closed when the
    // function returns, before a ring can read it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Puts key and modifiers in one test column, so a row without modifiers can name just the key.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

} // namespace

// Lets a KeyCase be stored in a test data column and fetched again with QFETCH.
Q_DECLARE_METATYPE(KeyCase)

// The two rings' keyboard handling, driven by synthetic key events sent
// through the application, and the colour ring's palette sources.
class tst_PickerRingControllers : public QObject {
    Q_OBJECT

    KeyReceiver m_receiver;
    // What the ring asked for, in order. A press that applies twice, or applies and resets, shows
    // as two entries.
    QStringList m_requests;

    // True when the key reached the receiver.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const qsizetype before = m_receiver.keys.size();
        // A bare key press without the shortcut override that a real keyboard event brings first;
        // claimsShortcutsOfItsKeys covers that part with a real window.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(&m_receiver, &event);
        return m_receiver.keys.size() > before;
    }

    void record(ColorRingController &ring)
    {
        ring.onApplyColor = [this](const QColor &color) {
            m_requests.append(QStringLiteral("apply %1").arg(color.name(QColor::HexArgb)));
        };
        ring.onResetDefault = [this] { m_requests.append(QStringLiteral("reset")); };
    }

private slots:
    void init()
    {
        // The rings read their close-on-selection setting and the palette from the preferences, so
        // a value left by an earlier row would change the outcome of the next.
        TestEnvironment::instance().resetDefaults();
        m_receiver.keys.clear();
        m_requests.clear();
    }

    // (key, modifiers, state before) → (request, state after, swallowed), on
    // the default palette of two full rows and on one of fourteen swatches.
    void colorRingKeys_data()
    {
        QTest::addColumn<int>("paletteSize");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<KeyCase>("keyCase");
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("presentedAfter");
        QTest::addColumn<int>("rowAfter");
        QTest::addColumn<int>("columnAfter");
        QTest::addColumn<bool>("pendingAfter");
        QTest::addColumn<bool>("passed");

        const QString none;
        // HexArgb puts alpha first: the first swatch is opaque white.
        const QString first = QStringLiteral("apply #ffffffff");
        QTest::newRow("return applies the first swatch") << 12 << 0 << 0 << false << KeyCase{Qt::Key_Return} << first << true << 0 << 0 << false << false;
        QTest::newRow("enter applies too") << 12 << 0 << 0 << false << KeyCase{Qt::Key_Enter} << first << true << 0 << 0 << false << false;
        // Digits count from 1 and columns from 0, so 3 selects column 2. Nothing is applied yet;
        // the choice waits as pending.
        QTest::newRow("digit 3 is pending") << 12 << 0 << 0 << false << KeyCase{Qt::Key_3} << none << true << 0 << 2 << true << false;
        QTest::newRow("ctrl+2 is the digit 2") << 12 << 1 << 0 << false << KeyCase{Qt::Key_2, Qt::ControlModifier} << none << true << 1 << 1 << true << false;
        // With Shift the key arrives as an exclamation mark, so it is ordinary text and goes
        // through.
        QTest::newRow("shift+1 is no digit") << 12 << 0 << 0 << false << KeyCase{Qt::Key_Exclam, Qt::ShiftModifier} << none << true << 0 << 0 << false << true;
        // The waiting choice is applied first, then the letter reaches the text view. So a colour
        // can be picked by digit and typing can go on at once.
        QTest::newRow("pending applies before a letter") << 12 << 0 << 2 << true << KeyCase{Qt::Key_A} << QStringLiteral("apply #ffff6b6b") << true << 0 << 2 << false << true;
        // A row has at most six columns, so 7 counts as ordinary text: it applies the waiting
        // choice and is typed.
        QTest::newRow("digit 7 applies pending, is typed") << 12 << 0 << 2 << true << KeyCase{Qt::Key_7} << QStringLiteral("apply #ffff6b6b") << true << 0 << 2 << false << true;
        QTest::newRow("digit 8 without pending is typed") << 12 << 0 << 0 << false << KeyCase{Qt::Key_8} << none << true << 0 << 0 << false << true;
        // Otherwise pressing Shift for a capital letter would already apply the choice.
        QTest::newRow("a modifier alone keeps pending") << 12 << 0 << 2 << true << KeyCase{Qt::Key_Shift, Qt::ShiftModifier} << none << true << 0 << 2 << true << true;
        // The waiting choice is dropped, not applied: the reset is the one request.
        QTest::newRow("zero resets") << 12 << 0 << 2 << true << KeyCase{Qt::Key_0} << QStringLiteral("reset") << true << 0 << 2 << false << false;
        QTest::newRow("backspace resets") << 12 << 0 << 0 << false << KeyCase{Qt::Key_Backspace} << QStringLiteral("reset") << true << 0 << 0 << false << false;
        QTest::newRow("escape drops pending and closes") << 12 << 0 << 2 << true << KeyCase{Qt::Key_Escape} << none << false << 0 << 2 << false << false;
        QTest::newRow("ctrl+shift+k closes") << 12 << 0 << 2 << true << KeyCase{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier} << none << false << 0 << 2 << false << false;
        QTest::newRow("ctrl+shift+alt+k closes") << 12 << 0 << 0 << false << KeyCase{Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier} << none << false << 0 << 0 << false << false;
        QTest::newRow("ctrl+k alone is typed") << 12 << 0 << 0 << false << KeyCase{Qt::Key_K, Qt::ControlModifier} << none << true << 0 << 0 << false << true;
        // Left from column 0 goes to the last column of the same row, 5 in a row of six.
        QTest::newRow("left wraps to the row's end") << 12 << 0 << 0 << false << KeyCase{Qt::Key_Left} << none << true << 0 << 5 << false << false;
        // Arrow keys move a waiting choice without applying it: pending stays true while the
        // column changes from 5 to 0.
        QTest::newRow("right wraps to column 0") << 12 << 1 << 5 << true << KeyCase{Qt::Key_Right} << none << true << 1 << 0 << true << false;
        // Columns wrap but rows do not.
        QTest::newRow("up in row 0 stays") << 12 << 0 << 3 << false << KeyCase{Qt::Key_Up} << none << true << 0 << 3 << false << false;
        QTest::newRow("down in the last row stays") << 12 << 1 << 3 << false << KeyCase{Qt::Key_Down} << none << true << 1 << 3 << false << false;
        // Fourteen swatches make rows of 6, 6 and 2. Row 2 ends at column 1, so column 5 is
        // clamped to 1.
        QTest::newRow("down clamps to a short row") << 14 << 1 << 5 << false << KeyCase{Qt::Key_Down} << none << true << 2 << 1 << false << false;
        // There is no column 2 in a row of two. The selection stays and nothing becomes pending,
        // but the digit is still swallowed and does not end up in the text.
        QTest::newRow("digit past a short row's end") << 14 << 2 << 0 << false << KeyCase{Qt::Key_3} << none << true << 2 << 0 << false << false;
        // Wrapping uses the row's own length, so column 0 goes to 1 here and not to 5.
        QTest::newRow("left in a short row") << 14 << 2 << 0 << false << KeyCase{Qt::Key_Left} << none << true << 2 << 1 << false << false;
    }
    void colorRingKeys()
    {
        QFETCH(int, paletteSize);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, pending);
        QFETCH(KeyCase, keyCase);
        QFETCH(QString, request);

        ColorRingController ring;
        if (paletteSize != 12)
            ring.setPalette(paletteOf(paletteSize));
        record(ring);
        ring.toggle(QRect(10, 10, 2, 20));
        // A pending state is reached by pressing a digit, so the row is selected first. Key codes
        // of digits are consecutive: column 2 gives Qt::Key_3.
        ring.setSelection(row, 0);
        if (pending)
            QVERIFY(!press(Qt::Key_1 + column));
        // Places rows without a pending choice at their column. For the others it repeats the
        // selection, and the next check shows that pending survives that.
        ring.setSelection(row, column);
        QCOMPARE(ring.hasPendingSelection(), pending);

        const bool passed = press(keyCase.key, keyCase.modifiers);
        QCOMPARE(m_requests, request.isEmpty() ? QStringList() : QStringList{request});
        QTEST(ring.isPresented(), "presentedAfter");
        // Shares its expected value with isPresented(): the key filter is installed exactly while
        // the ring is shown.
        QTEST(ring.isKeyFilterInstalled(), "presentedAfter");
        QTEST(ring.selectedRow(), "rowAfter");
        QTEST(ring.selectedColumn(), "columnAfter");
        QTEST(ring.hasPendingSelection(), "pendingAfter");
        QTEST(passed, "passed");
    }

    // Read at each use: switched on while the ring is open, it closes the
    // ring after the next choice, reset included.
    void closeOnSelection_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("return") << int(Qt::Key_Return);
        QTest::newRow("zero") << int(Qt::Key_0);
        QTest::newRow("backspace") << int(Qt::Key_Backspace);
    }
    void closeOnSelection()
    {
        QFETCH(int, key);
        ColorRingController colors;
        record(colors);
        colors.toggle({});
        // The setting is still off, so the choice is made and the ring stays open for the second
        // press.
        QVERIFY(!press(key));
        QVERIFY(colors.isPresented());
        UserDefaults::standard().setBool(ColorRingController::closeOnSelectionKey, true);
        QVERIFY(!press(key));
        QVERIFY(!colors.isPresented());
        QCOMPARE(m_requests.size(), 2);

        CustomBulletLibrary library;
        // Return needs a bullet to apply; with an empty library it would request nothing.
        library.addBullet(bulletNamed(QStringLiteral("★")));
        BulletRingController bullets(nullptr, &library);
        int requests = 0;
        // Applying and removing count alike, since the key of the row decides which of the two is
        // asked for.
        bullets.onApplyBullet = [&requests](const CustomBullet &) { ++requests; };
        bullets.onRemoveBullet = [&requests] { ++requests; };
        bullets.toggle({});
        QVERIFY(!press(key));
        // The colour ring's setting is already on by now. The bullet ring stays open because it
        // reads a key of its own.
        QVERIFY(bullets.isPresented());
        UserDefaults::standard().setBool(BulletRingController::closeOnSelectionKey, true);
        QVERIFY(!press(key));
        QVERIFY(!bullets.isPresented());
        QCOMPARE(requests, 2);
    }

    void bulletRingGrid()
    {
        CustomBulletLibrary library;
        for (int index = 0; index < 8; ++index)
            library.addBullet(bulletNamed(QString::number(index)));
        BulletRingController ring(nullptr, &library);
        QStringList applied;
        int removals = 0;
        ring.onApplyBullet = [&applied](const CustomBullet &bullet) { applied.append(bullet.character); };
        ring.onRemoveBullet = [&removals] { ++removals; };
        ring.toggle({});

        // Rows of 6 and 2: Down from column 4 lands on the last bullet.
        ring.setSelection(0, 4);
        QVERIFY(!press(Qt::Key_Down));
        // Row 1 holds two bullets, so column 4 is clamped to 1.
        QCOMPARE(std::pair(ring.selectedRow(), ring.selectedColumn()), std::pair(1, 1));
        QVERIFY(!press(Qt::Key_Down));
        QCOMPARE(ring.selectedRow(), 1);
        // Digit 4 in a row of two changes nothing and is still swallowed.
        QVERIFY(!press(Qt::Key_4));
        QCOMPARE(ring.selectedColumn(), 1);
        QVERIFY(!press(Qt::Key_Right));
        // From column 1, the last of two, Right wraps to 0.
        QCOMPARE(ring.selectedColumn(), 0);
        // Ctrl+1 is the digit 1; the next ordinary key applies it and is typed.
        QVERIFY(!press(Qt::Key_1, Qt::ControlModifier));
        QVERIFY(press(Qt::Key_B));
        // Row 1, column 0 is index 1 * 6 + 0 = 6, and the bullets are named by index.
        QCOMPARE(applied, QStringList{QStringLiteral("6")});
        QVERIFY(!press(Qt::Key_Backspace));
        QCOMPARE(removals, 1);
        // Ctrl+Shift+J closes even with Alt held.
        QVERIFY(!press(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier));
        QVERIFY(!ring.isPresented());
        // With the ring closed the same digit is plain text again.
        QVERIFY(press(Qt::Key_1));
    }

    void bulletRingOffersTwelveAndSurvivesShrinking()
    {
        CustomBulletLibrary library;
        for (int index = 0; index < 13; ++index)
            library.addBullet(bulletNamed(QString::number(index)));
        BulletRingController ring(nullptr, &library);
        QStringList applied;
        ring.onApplyBullet = [&applied](const CustomBullet &bullet) { applied.append(bullet.character); };
        // Two rows of six; the thirteenth bullet is left out.
        QCOMPARE(ring.ringBullets().size(), 12);
        ring.toggle({});
        QVERIFY(!press(Qt::Key_Down));
        QVERIFY(!press(Qt::Key_Down));
        QCOMPARE(ring.selectedRow(), 1);
        // Selects column 5 of row 1, index 11, and leaves it pending, so the selection points
        // beyond the three bullets that remain below.
        QVERIFY(!press(Qt::Key_6));
        // The library shrinks while the ring is open: nothing is applied.
        while (library.bullets().size() > 3)
            library.removeBullet(library.bullets().last().id);
        QVERIFY(!press(Qt::Key_Return));
        QVERIFY(applied.isEmpty());
        // A Return with nothing to apply is swallowed and does not close the ring.
        QVERIFY(ring.isPresented());

        // An empty library: Return and digits do nothing, removing still asks.
        while (!library.bullets().isEmpty())
            library.removeBullet(library.bullets().first().id);
        int removals = 0;
        ring.onRemoveBullet = [&removals] { ++removals; };
        // The ring is still open, so the first call closes it and the second opens it on the empty
        // library.
        ring.toggle({});
        ring.toggle({});
        QVERIFY(!press(Qt::Key_1));
        QVERIFY(!ring.hasPendingSelection());
        QVERIFY(!press(Qt::Key_Return));
        QVERIFY(!press(Qt::Key_Right));
        // Wrapping in a row of no bullets must not divide by its length or leave column 0.
        QCOMPARE(ring.selectedColumn(), 0);
        QVERIFY(!press(Qt::Key_0));
        QVERIFY(applied.isEmpty());
        QCOMPARE(removals, 1);
    }

    // One filter however often the ring is shown; none once it closes or
    // its controller is gone.
    void keyFilterLifecycle()
    {
        // Held by pointer so that the ring can be destroyed while it is still open, further down.
        auto ring = std::make_unique<ColorRingController>();
        record(*ring);
        ring->setPresented(true);
        ring->setPresented(true);
        QVERIFY(!press(Qt::Key_Return));
        // Showing the ring twice must not handle the key twice: one Return gives one request.
        QCOMPARE(m_requests.size(), 1);
        ring->setPresented(false);
        ring->setPresented(false);
        QVERIFY(!ring->isKeyFilterInstalled());
        QVERIFY(press(Qt::Key_Return));
        ring->toggle({});
        // Destroyed without being closed first. The key pressed next must reach the receiver and
        // not a filter whose object is gone.
        ring.reset();
        QVERIFY(press(Qt::Key_Return));
    }

    // The ring claims the shortcut override of every key it swallows, so a
    // menu shortcut on the same key does not fire while it is open.
    void claimsShortcutsOfItsKeys()
    {
        QMainWindow window;
        auto *heading = new QAction(QStringLiteral("Heading 2"), &window);
        heading->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
        auto *ring = new QAction(QStringLiteral("Color Ring"), &window);
        ring->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
        auto *bold = new QAction(QStringLiteral("Bold"), &window);
        bold->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
        window.addActions({heading, ring, bold});
        window.show();
        // Window shortcuts fire in the active window, so without this wait the counts below could
        // stay at 0 for the wrong reason.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy headings(heading, &QAction::triggered);
        QSignalSpy rings(ring, &QAction::triggered);
        QSignalSpy bolds(bold, &QAction::triggered);

        ColorRingController colors;
        colors.toggle({});
        // Ctrl+2 is both a menu shortcut and the ring's digit 2. The ring wins: no heading, and
        // column 1 is selected.
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(headings.size(), 0);
        QCOMPARE(colors.selectedColumn(), 1);
        QTest::keyClick(&window, Qt::Key_B, Qt::ControlModifier);
        // Ctrl+B is not a key of the ring, so its shortcut fires although the ring is open.
        QCOMPARE(bolds.size(), 1);
        // The ring closes itself on this key. If the menu action fired as well, an application
        // that toggles the ring from it would open it again.
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(rings.size(), 0);
        QVERIFY(!colors.isPresented());
        // The ring is closed now, so the same key goes back to the menu.
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(headings.size(), 1);
    }

    void paletteDecoding_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The number of swatches after decoding, or -1 where the data must be refused as a whole.
        QTest::addColumn<int>("swatches");
        const QByteArray swatch = R"({"red":0.1,"green":0.2,"blue":0.3,"alpha":1})";
        // Builds a palette document with the given number of equal swatches; 0 would give an empty
        // list.
        auto list = [&swatch](int count) {
            QByteArrayList entries;
            for (int index = 0; index < count; ++index)
                entries.append(swatch);
            return "{\"swatches\":[" + entries.join(',') + "]}";
        };
        QTest::newRow("empty list fills to the default") << QByteArray(R"({"swatches":[]})") << 12;
        // Short lists are filled up to two full rows, while longer ones such as the fourteen below
        // keep their length.
        QTest::newRow("five fill up to twelve") << list(5) << 12;
        QTest::newRow("fourteen stay") << list(14) << 14;
        QTest::newRow("out of range kept") << QByteArray(R"({"swatches":[{"red":1.4,"green":-2,"blue":0,"alpha":1}],"x":1})") << 12;
        QTest::newRow("not JSON") << QByteArray("swatches") << -1;
        QTest::newRow("no alpha") << QByteArray(R"({"swatches":[{"red":1,"green":1,"blue":1}]})") << -1;
        QTest::newRow("string for a number") << QByteArray(R"({"swatches":[{"red":"1","green":1,"blue":1,"alpha":1}]})") << -1;
        // 1e400 is beyond the range of a double, whose largest value is about 1.8e308. It is
        // refused, unlike 1.4 above, which is out of range for a colour but a usable number.
        QTest::newRow("enormous number") << QByteArray(R"({"swatches":[{"red":1e400,"green":1,"blue":1,"alpha":1}]})") << -1;
        QTest::newRow("no swatches key") << QByteArray(R"({"colors":[]})") << -1;
        // One more than the limit is refused, not cut down to it.
        QTest::newRow("very long list") << list(ColorRingPalette::largestSwatchCount + 1) << -1;
    }
    void paletteDecoding()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, swatches);
        const std::optional<ColorRingPalette> palette = ColorRingController::normalizedPalette(data);
        QCOMPARE(palette ? int(palette->swatches.size()) : -1, swatches);
        // Picks out the row with values outside 0 to 1. They are kept without clamping and survive
        // being written and read again.
        if (data.contains("1.4")) {
            QCOMPARE(palette->swatches.first().red, 1.4);
            QCOMPARE(ColorRingPalette::fromJson(palette->toJson()), palette);
        }
    }

    // The preference wins; else the project's file, which then goes into the
    // preference; else the default, stored nowhere.
    void reloadOrder()
    {
        QTemporaryDir project;
        const QString root = project.path();
        UserDefaults &defaults = UserDefaults::standard();
        ColorRingController ring;

        // Neither preference nor project file exists yet, so the default is used and the
        // preference stays unset. Storing it would hide a project's palette from later reloads.
        ring.reloadPalette(root);
        QCOMPARE(ring.palette(), ColorRingPalette::defaultPalette());
        QVERIFY(!defaults.contains(ColorRingPalette::preferenceKey));

        writeProjectPalette(root, "not a palette");
        ring.reloadPalette(root);
        QCOMPARE(ring.palette(), ColorRingPalette::defaultPalette());
        QVERIFY(!defaults.contains(ColorRingPalette::preferenceKey));

        writeProjectPalette(root, paletteOf(3).toJson());
        // A valid file now exists, but without a project root there is nowhere to look for it.
        ring.reloadPalette(std::nullopt);
        QCOMPARE(ring.palette(), ColorRingPalette::defaultPalette());
        ring.reloadPalette(root);
        QCOMPARE(ring.palette(), paletteOf(3).padded());
        // The preference receives the filled-up palette of twelve, not the three swatches in the
        // file.
        QCOMPARE(defaults.dataValue(ColorRingPalette::preferenceKey), std::optional(paletteOf(3).padded().toJson()));

        // Once stored, the file is not read again.
        writeProjectPalette(root, paletteOf(14).toJson());
        ring.reloadPalette(root);
        QCOMPARE(ring.palette(), paletteOf(3).padded());
        // A short stored palette loads filled up but stays short in the preference.
        defaults.setData(ColorRingPalette::preferenceKey, paletteOf(5).toJson());
        // Loading does not write back, so the five stored swatches are still five afterwards.
        QVERIFY(ring.loadPalette());
        QCOMPARE(ring.palette(), paletteOf(5).padded());
        QCOMPARE(defaults.dataValue(ColorRingPalette::preferenceKey), std::optional(paletteOf(5).toJson()));
        // A new controller starts from the preference.
        QCOMPARE(ColorRingController().palette(), paletteOf(5).padded());
    }

    void projectFileOverTheSizeBoundIsNotRead()
    {
        QTemporaryDir project;
        QByteArray padded = paletteOf(3).toJson();
        // Trailing spaces are valid JSON, so the content alone would decode. The file exceeds the
        // bound by the length of the palette text, and its size is what rules it out.
        padded.append(QByteArray(ColorRingPalette::largestProjectFileSize, ' '));
        writeProjectPalette(project.path(), padded);
        ColorRingController ring;
        ring.reloadPalette(project.path());
        QCOMPARE(ring.palette(), ColorRingPalette::defaultPalette());
        QVERIFY(!UserDefaults::standard().contains(ColorRingPalette::preferenceKey));
    }

    // A stored value that does not decode is kept aside, once, before the
    // first overwrite.
    void unreadableStoredPaletteIsKept()
    {
        UserDefaults &defaults = UserDefaults::standard();
        // A swatch with red alone lacks the other components and does not decode, so the project's
        // file is used in its place.
        defaults.setData(ColorRingPalette::preferenceKey, "{\"swatches\":[{\"red\":1}]}");
        QTemporaryDir project;
        writeProjectPalette(project.path(), paletteOf(4).toJson());
        ColorRingController ring;
        ring.reloadPalette(project.path());
        QCOMPARE(ring.palette(), paletteOf(4).padded());
        // The old bytes are kept exactly as they were under a second key, while the preference
        // itself now holds the project's palette.
        QCOMPARE(defaults.dataValue(ColorRingPalette::unreadableCopyKey), std::optional(QByteArray("{\"swatches\":[{\"red\":1}]}")));

        // A second unreadable value, this time a string. The copy still holds the first one after
        // the save, so later damage cannot push out what was kept.
        defaults.setString(ColorRingPalette::preferenceKey, QStringLiteral("second"));
        ring.savePalette();
        QCOMPARE(defaults.dataValue(ColorRingPalette::unreadableCopyKey), std::optional(QByteArray("{\"swatches\":[{\"red\":1}]}")));
        QCOMPARE(defaults.dataValue(ColorRingPalette::preferenceKey), std::optional(paletteOf(4).padded().toJson()));
    }
};

QUILLSTEAD_TEST_MAIN(tst_PickerRingControllers)
#include "tst_PickerRingControllers.moc"

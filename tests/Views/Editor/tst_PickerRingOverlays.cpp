/*
 * Tests the colour and bullet rings' overlays through their controllers, on a real text view.
 * Static helpers are checked as plain arithmetic on tables of inputs; the other tests toggle a
 * controller with a cursor rectangle, then read the overlay's geometry or click its widgets.
 * Clicks are judged by the controller's state and by the notifications they post, which one shared
 * receiver gathers into a list. Each test starts from init, which resets the defaults and drops
 * both the observers and the gathered posts. In most tests the view is made first and the overlay
 * last, so the overlay goes while its view and controller still exist.
 */
#include "support/TestEnvironment.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "State/Rings/BulletRingController.h"
#include "State/Rings/ColorRingController.h"
#include "Models/Editor/CustomBulletLibrary.h"
#include "Views/Editor/Formatting/EditorFormatNotifications.h"
#include "Views/Editor/Rings/BulletRingOverlay.h"
#include "Views/Editor/Rings/ColorRingOverlay.h"

#include <QTextEdit>
#include <QToolButton>

namespace {

// The colour parts are set only when a colour is passed; bulletFill and clickingSlots rely on a
// bullet without one. A fresh id keeps two bullets of the same character apart.
CustomBullet bullet(const QString &character, std::optional<QColor> color = std::nullopt)
{
    CustomBullet made{QUuid::createUuid(), character, character, {}, {}, {}, {}};
    if (color) {
        made.colorR = color->redF();
        made.colorG = color->greenF();
        made.colorB = color->blueF();
        made.colorA = color->alphaF();
    }
    return made;
}

ColorRingPalette fourteenSwatches()
{
    ColorRingPalette palette = ColorRingPalette::defaultPalette();
    palette.swatches.append({0.1, 0.1, 0.1, 1});
    // Red at 1.4 and blue at -0.3 lie outside 0 to 1, so the fourteen-swatch render also draws a
    // colour beyond the usual range.
    palette.swatches.append({1.4, 0.9, -0.3, 1});
    return palette;
}

} // namespace

// The rings' panels over a text view: where they go, what they draw, and
// what a click on a slot or the settings button does.
class tst_PickerRingOverlays : public QObject {
    Q_OBJECT

    QObject m_receiver;
    // Posts in order of arrival since init, so a test's counts run on: clickingSlots expects 1
    // after the colour click and 2 after the first bullet click.
    QList<Notification> m_posts;

    // Must run before the click whose post is wanted. The observers are tied to m_receiver, which
    // lets init remove them together.
    void observe(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(name, &m_receiver,
                                                            [this](const Notification &post) { m_posts.append(post); });
    }

    // The size matters: panels are held inside it, and the cursor rectangles in the tests are
    // chosen to fit 760 x 420.
    static std::unique_ptr<QTextEdit> host()
    {
        auto view = std::make_unique<QTextEdit>();
        view->resize(760, 420);
        view->setPlainText(QStringLiteral("A line of text to colour.\n\nAnd another one below it."));
        view->show();
        return view;
    }

private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        // An observer may hold references to a finished test's locals, as the one in
        // settingsButtonClosesThenPosts does, so it has to go before the next test posts anything.
        NotificationCenter::defaultCenter().removeObservers(&m_receiver);
        m_posts.clear();
    }

    // The centre is the cursor's middle across and 120 above its top, held 166 from the sides and
    // 30 from the top. For a cursor at x 500, y 400, width 2, that gives 501 and 280; at y 100 the
    // result of -20 becomes 30. In an area 300 wide the left bound is 166 and the right one 300 -
    // 166 = 134; the right one is applied last and wins.
    void colorPlacement_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("cursor");
        QTest::addColumn<QPointF>("center");
        QTest::newRow("above the line") << QSizeF(1000, 900) << QRectF(500, 400, 2, 20) << QPointF(501, 280);
        QTest::newRow("held 30 from the top") << QSizeF(1000, 900) << QRectF(500, 100, 2, 20) << QPointF(501, 30);
        QTest::newRow("far left") << QSizeF(1000, 900) << QRectF(0, 400, 2, 20) << QPointF(166, 280);
        QTest::newRow("far right") << QSizeF(1000, 900) << QRectF(990, 400, 2, 20) << QPointF(834, 280);
        QTest::newRow("too narrow: right bound wins") << QSizeF(300, 900) << QRectF(0, 400, 2, 20) << QPointF(134, 280);
    }
    void colorPlacement()
    {
        QFETCH(QSizeF, area);
        QFETCH(QRectF, cursor);
        QTEST(ColorRingOverlay::computeHUDPosition(area, cursor), "center");
    }

    // The bullet ring goes below the line instead: a cursor ending at 400 gives 480, 80 further
    // down. One ending at 900 would give 980, and is held at 920 - 30 = 890. The sides keep the
    // same 166.
    void bulletPlacement_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QRectF>("cursor");
        QTest::addColumn<QPointF>("center");
        QTest::newRow("below the line") << QSizeF(1000, 920) << QRectF(19, 380, 2, 20) << QPointF(166, 480);
        QTest::newRow("held 30 from the bottom") << QSizeF(1000, 920) << QRectF(989, 880, 2, 20) << QPointF(834, 890);
    }
    void bulletPlacement()
    {
        QFETCH(QSizeF, area);
        QFETCH(QRectF, cursor);
        QTEST(BulletRingOverlay::computeHUDPosition(area, cursor), "center");
    }

    // The figures in the row names are brightness, weighted 0.299 red, 0.587 green and 0.114 blue:
    // swatch 2 gives 0.105 + 0.399 + 0.114 = 0.618. Ink is dark only above 0.6, so a grey of
    // exactly 0.6 still gets light ink.
    void numberInk_data()
    {
        QTest::addColumn<double>("red");
        QTest::addColumn<double>("green");
        QTest::addColumn<double>("blue");
        QTest::addColumn<bool>("dark");
        QTest::newRow("default swatch 2 (0.618)") << 0.35 << 0.68 << 1.0 << true;
        QTest::newRow("default swatch 3 (0.593)") << 1.0 << 0.42 << 0.42 << false;
        QTest::newRow("default swatch 12 (0.549)") << 0.45 << 0.55 << 0.8 << false;
        QTest::newRow("exactly 0.6") << 0.6 << 0.6 << 0.6 << false;
        QTest::newRow("white") << 1.0 << 1.0 << 1.0 << true;
    }
    void numberInk()
    {
        QFETCH(double, red);
        QFETCH(double, green);
        QFETCH(double, blue);
        QFETCH(bool, dark);
        // The swatch's own alpha of 0.2 must not show in the ink, whose alpha is 0.7 when dark and
        // 0.9 when light.
        const QColor ink = ColorRingOverlay::numberInk({red, green, blue, 0.2});
        // black() is the CMYK black part, 255 for pure black and 0 for white, so it tells the two
        // inks apart whatever their alpha.
        QCOMPARE(ink.black() > 200, dark);
        QCOMPARE(qRound(ink.alphaF() * 10), dark ? 7 : 9);
    }

    // A bullet without a colour is filled with faint white at 0.1; one with a colour keeps its
    // hue, but at 0.3 rather than its own alpha of 1.
    void bulletFill()
    {
        QCOMPARE(BulletRingOverlay::bulletFillColor(bullet(QStringLiteral("•"))), QColor::fromRgbF(1, 1, 1, 0.1f));
        QCOMPARE(BulletRingOverlay::bulletFillColor(bullet(QStringLiteral("•"), QColor::fromRgbF(1, 0, 0, 1))),
                 QColor::fromRgbF(1, 0, 0, 0.3f));
    }

    // The divider spans the rows: 78 for two, 120 for three; the panel keeps
    // clear of the area's edges.
    void colorRingRendersItsRows()
    {
        auto view = host();
        ColorRingController ring;
        ColorRingOverlay overlay(&ring, view.get());
        QVERIFY(!overlay.isVisible());
        ring.toggle(QRect(40, 200, 2, 20));
        QVERIFY(overlay.isVisible());
        QCOMPARE(overlay.dividerRect().height(), 78.0);
        // Centred 120 above the line, held 166 from the left edge by the
        // estimate; the panel, 333 wide, is then kept inside the window.
        QCOMPARE(overlay.panelRect().center(), QPointF(166.5, 80));
        QCOMPARE(overlay.panelRect().left(), 0.0);
        ring.setSelection(0, 1);
        renderToPng(view.get(), QStringLiteral("color-ring-default"));

        // The palette changes while the ring is open, and the overlay has to follow without
        // another toggle: two more swatches start a third row.
        ring.setPalette(fourteenSwatches());
        ring.setSelection(2, 1);
        QCOMPARE(overlay.dividerRect().height(), 120.0);
        QVERIFY(overlay.cellRect(2, 1).isValid());
        QVERIFY(!overlay.cellRect(3, 0).isValid());
        renderToPng(view.get(), QStringLiteral("color-ring-fourteen"));
        ring.setPresented(false);
        QVERIFY(!overlay.isVisible());
        // The hit area is checked apart from the overlay, since one left visible would go on
        // taking clicks meant for the text.
        QVERIFY(!overlay.hitArea()->isVisible());
    }

    void bulletRingRenders()
    {
        auto view = host();
        CustomBulletLibrary library;
        BulletRingController ring(nullptr, &library);
        BulletRingOverlay overlay(&ring, view.get());
        ring.toggle(QRect(200, 40, 2, 20));
        // An empty library still gets the height of one row. Each further row adds 42: 36, 78,
        // 120.
        QCOMPARE(overlay.dividerRect().height(), 36.0);
        renderToPng(view.get(), QStringLiteral("bullet-ring-empty"));

        library.addBullet(bullet(QStringLiteral("★"), QColor(255, 190, 40)));
        library.addBullet(bullet(QStringLiteral("➜"), QColor(80, 170, 255)));
        library.addBullet(bullet(QStringLiteral("✓")));
        // One symbol to the eye but five UTF-16 units, two surrogate pairs and a joiner, so a
        // bullet's character has to be handled as a string.
        library.addBullet(bullet(QStringLiteral("👩‍💻"), QColor(160, 110, 255)));
        // Five more make nine bullets, enough for a second row, and their two-character labels
        // test the fit in a cell.
        for (int index = 0; index < 5; ++index)
            library.addBullet(bullet(QStringLiteral("§%1").arg(index), QColor(255, 90, 90)));
        ring.setSelection(0, 3);
        QCOMPARE(overlay.dividerRect().height(), 78.0);
        renderToPng(view.get(), QStringLiteral("bullet-ring-coloured"));
    }

    // A click selects and posts at once, without a target note; the panel
    // takes no click outside itself.
    void clickingSlots()
    {
        auto view = host();
        observe({EditorFormatNotifications::setForegroundNSColor, EditorFormatNotifications::setCustomBullet});
        ColorRingController colors;
        ColorRingOverlay colorOverlay(&colors, view.get());
        colors.toggle(QRect(400, 300, 2, 20));
        QWidget *hit = colorOverlay.hitArea();
        QCOMPARE(hit->geometry(), colorOverlay.panelRect().toAlignedRect());
        QCOMPARE(view->childAt(colorOverlay.panelRect().center().toPoint()), hit);
        // With the cursor at x 400 the panel is centred at 401 and, being 333 wide, starts near
        // 234, so a point at 5 belongs to the view.
        QVERIFY(view->childAt(QPoint(5, 5)) != hit);

        // Cell rectangles are in the view's coordinates while mouseClick wants the hit area's own,
        // hence the subtraction.
        QTest::mouseClick(hit, Qt::LeftButton, {}, (colorOverlay.cellRect(1, 2).center() - hit->pos()).toPoint());
        QCOMPARE(std::pair(colors.selectedRow(), colors.selectedColumn()), std::pair(1, 2));
        QCOMPARE(m_posts.size(), 1);
        QCOMPARE(m_posts.first().userInfo.value(EditorFormatNotifications::UserInfoKey::foregroundNSColor).value<QColor>(),
                 QColor::fromRgbF(1, 0.55f, 0.68f, 1));
        QVERIFY(!m_posts.first().userInfo.contains(EditorFormatNotifications::UserInfoKey::targetNoteID));
        QVERIFY(colors.isPresented());
        // Closed before the bullet ring opens on the same view, so the two panels never compete
        // for a click.
        colors.setPresented(false);

        CustomBulletLibrary library;
        library.addBullet(bullet(QStringLiteral("✓")));
        library.addBullet(bullet(QStringLiteral("★"), QColor::fromRgbF(1, 0, 0, 1)));
        BulletRingController bullets(nullptr, &library);
        BulletRingOverlay bulletOverlay(&bullets, view.get());
        // With this set, the same kind of click that left the colour ring open above must close
        // the bullet ring.
        UserDefaults::standard().setBool(BulletRingController::closeOnSelectionKey, true);
        bullets.toggle(QRect(400, 100, 2, 20));
        hit = bulletOverlay.hitArea();
        QTest::mouseClick(hit, Qt::LeftButton, {}, (bulletOverlay.cellRect(0, 0).center() - hit->pos()).toPoint());
        QCOMPARE(m_posts.size(), 2);
        QCOMPARE(m_posts.last().userInfo.value(EditorFormatNotifications::UserInfoKey::customBulletCharacter), QVariant(QStringLiteral("✓")));
        // A bullet without a colour leaves the key out altogether, so a receiver can tell "no
        // colour" from a colour sent.
        QVERIFY(!m_posts.last().userInfo.contains(EditorFormatNotifications::UserInfoKey::customBulletColor));
        QVERIFY(!bullets.isPresented());
        // The last click closed the ring, so it has to be opened again before the next slot can be
        // clicked.
        bullets.toggle(QRect(400, 100, 2, 20));
        QTest::mouseClick(hit, Qt::LeftButton, {}, (bulletOverlay.cellRect(0, 1).center() - hit->pos()).toPoint());
        QCOMPARE(m_posts.last().userInfo.value(EditorFormatNotifications::UserInfoKey::customBulletColor).value<QColor>(),
                 QColor::fromRgbF(1, 0, 0, 1));
    }

    // The ring is closed by the time the settings request goes out.
    void settingsButtonClosesThenPosts()
    {
        auto view = host();
        ColorRingController ring;
        ColorRingOverlay overlay(&ring, view.get());
        // Stays false both when nothing is posted and when the post comes while the ring is open,
        // so the one check covers both. The state is read inside the observer because afterwards
        // the order could no longer be seen.
        bool closedFirst = false;
        NotificationCenter::defaultCenter().addObserver(ColorRingController::openSettingsNotification, &m_receiver,
                                                        [&](const Notification &) { closedFirst = !ring.isPresented(); });
        ring.toggle(QRect(100, 300, 2, 20));
        QCOMPARE(overlay.settingsButton()->toolTip(), QStringLiteral("Customize palette in Settings"));
        QTest::mouseClick(overlay.settingsButton(), Qt::LeftButton);
        QVERIFY(closedFirst);
        QVERIFY(!ring.isKeyFilterInstalled());
    }

    // A text view that goes away while its ring is open takes the ring's keys with it.
    void closingTheHostClosesTheRing()
    {
        auto view = host();
        ColorRingController ring;
        // Made with new because here the view goes first, the reverse of the other tests; a local
        // overlay would still be standing when the view is reset.
        new ColorRingOverlay(&ring, view.get());
        // An empty cursor rectangle is enough, as only the open state and the key filter are
        // checked.
        ring.toggle({});
        view.reset();
        QVERIFY(!ring.isPresented());
        QVERIFY(!ring.isKeyFilterInstalled());
    }
};

// The moc output is included after the class because a Q_OBJECT class defined in a .cpp file has
// no header for it to be built from.
QUILLSTEAD_TEST_MAIN(tst_PickerRingOverlays)
#include "tst_PickerRingOverlays.moc"

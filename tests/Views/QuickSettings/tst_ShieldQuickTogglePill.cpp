/*
 * Checks a pill-shaped toggle that reads and writes a bool through a pair of callbacks. Its lean
 * and its look come from static functions, so data tables test those without a shown widget.
 * Clicking and hovering are tested by sending events to a real pill and reading its state back,
 * with polling where the movement takes time. The last test renders three pills side by side and
 * samples their colours from the image.
 */
#include "support/TestEnvironment.h"

#include "Views/QuickSettings/QuickSettingsBinding.h"
#include "Views/QuickSettings/ShieldQuickTogglePill.h"

#include <QHBoxLayout>

namespace {

// Both callbacks keep the raw pointer, so the bool must outlive the pill. The tests ensure this by
// declaring the bool first, as locals are destroyed in reverse order.
QuickSettingsBinding<bool> bindingTo(bool *value)
{
    return {[value] { return *value; }, [value](const bool &on) { *value = on; }};
}

// Sends an enter event and then a move with no button held, straight to the widget, so the real
// cursor plays no part. The position is in the widget's own coordinates.
void moveTo(QWidget *widget, const QPointF &position)
{
    QEnterEvent enter(position, widget->mapToGlobal(position), widget->mapToGlobal(position));
    QApplication::sendEvent(widget, &enter);
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

class ShieldQuickTogglePillTest : public QObject {
    Q_OBJECT
private slots:
    void capsuleIsTheGivenSize()
    {
        bool on = true;
        ShieldQuickTogglePill pill(bindingTo(&on), QSizeF(58, 24));
        QCOMPARE(pill.capsuleRect().size(), QSizeF(58, 24));
        // The widget may be larger than the capsule but not smaller, and the capsule has to sit at
        // its centre.
        QVERIFY(pill.width() >= 58 && pill.height() >= 24);
        QCOMPARE(pill.capsuleRect().center(), QRectF(pill.rect()).center());
    }

    void leanFollowsThePointer_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<QPointF>("lean");
        // The centre of a 58 by 24 capsule is (29, 12), where there is no lean. At the edges the
        // lean reaches 2 sideways and 1.5 up or down, with negative y meaning upwards.
        QTest::newRow("centre") << QPointF(29, 12) << QPointF(0, 0);
        QTest::newRow("right edge") << QPointF(58, 12) << QPointF(2, 0);
        QTest::newRow("top edge") << QPointF(29, 0) << QPointF(0, -1.5);
        QTest::newRow("bottom left") << QPointF(0, 24) << QPointF(-2, 1.5);
    }

    void leanFollowsThePointer()
    {
        QFETCH(QPointF, position);
        QFETCH(QPointF, lean);
        QCOMPARE(ShieldQuickTogglePill::leanTowards(position, QSizeF(58, 24)), lean);
    }

    void looksOfTheFourStates_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("hovering");
        QTest::addColumn<double>("rimOpacity");
        QTest::addColumn<double>("rimWidth");
        QTest::addColumn<double>("shadowOpacity");
        QTest::addColumn<double>("shadowRadius");
        // Hovering changes only the rim opacity and the shadow radius, while being on changes only
        // the rim width and the shadow opacity.
        QTest::newRow("on") << true << false << 0.78 << 1.8 << 0.30 << 8.0;
        QTest::newRow("on, hovered") << true << true << 0.95 << 1.8 << 0.30 << 10.0;
        QTest::newRow("off") << false << false << 0.78 << 1.4 << 0.24 << 8.0;
        QTest::newRow("off, hovered") << false << true << 0.95 << 1.4 << 0.24 << 10.0;
    }

    void looksOfTheFourStates()
    {
        QFETCH(bool, on);
        QFETCH(bool, hovering);
        QFETCH(double, rimOpacity);
        QFETCH(double, rimWidth);
        QFETCH(double, shadowOpacity);
        QFETCH(double, shadowRadius);
        const ShieldQuickTogglePill::Look look = ShieldQuickTogglePill::look(on, hovering);
        QCOMPARE(look.rimOpacity, rimOpacity);
        QCOMPARE(look.rimWidth, rimWidth);
        QCOMPARE(look.shadowOpacity, shadowOpacity);
        QCOMPARE(look.shadowRadius, shadowRadius);
        // Compares two bools: green must exceed red when on, and must not when off.
        QCOMPARE(look.base.green() > look.base.red(), on);
        QVERIFY(qAbs(look.base.alphaF() - (on ? 0.72 : 0.68)) < 1e-3);
        QVERIFY(qAbs(look.tint.alphaF() - 0.18) < 1e-3);
    }

    void clickFlipsTheBoundValue()
    {
        bool on = true;
        ShieldQuickTogglePill pill(bindingTo(&on), QSizeF(58, 24));
        pill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        QSignalSpy flipped(&pill, &ShieldQuickTogglePill::flipped);
        // Clicks are aimed at the capsule's centre, since the widget's corners lie outside the
        // pill and do not toggle it.
        const QPoint centre = pill.capsuleRect().center().toPoint();
        QTest::mouseClick(&pill, Qt::LeftButton, {}, centre);
        QCOMPARE(on, false);
        QCOMPARE(pill.isOn(), false);
        QTest::mouseClick(&pill, Qt::LeftButton, {}, centre);
        QCOMPARE(on, true);
        QCOMPARE(flipped.size(), 2);
        // The corner outside the capsule is not the pill.
        QTest::mouseClick(&pill, Qt::LeftButton, {}, QPoint(1, 1));
        QCOMPARE(on, true);
    }

    void hoverGrowsLeansAndReturns()
    {
        bool on = false;
        ShieldQuickTogglePill pill(bindingTo(&on), QSizeF(58, 24));
        pill.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pill));
        const QPointF origin = pill.capsuleRect().topLeft();
        // The capsule's top right corner gives the full lean both ways, (2, -1.5), as in the table
        // above.
        moveTo(&pill, origin + QPointF(58, 0));
        QVERIFY(pill.isHovering());
        // The scale is compared at once and the offset is polled, so scale() must give the hovered
        // value as soon as the event has been handled, while the offset may take time to arrive.
        QCOMPARE(pill.scale(), 1.06);
        QTRY_COMPARE(pill.offset(), QPointF(2, -1.5));

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&pill, &leave);
        QVERIFY(!pill.isHovering());
        QTRY_COMPARE(pill.offset(), QPointF(0, 0));
        QCOMPARE(pill.scale(), 1.0);
    }

    void rendersToPng()
    {
        // The bools are declared before the row, which owns the pills, so the bindings stay valid
        // until the pills are gone.
        bool on = true;
        bool off = false;
        bool hovered = true;
        QWidget row;
        auto *layout = new QHBoxLayout(&row);
        auto *onPill = new ShieldQuickTogglePill(bindingTo(&on), QSizeF(58, 24), &row);
        auto *offPill = new ShieldQuickTogglePill(bindingTo(&off), QSizeF(58, 24), &row);
        auto *hoverPill = new ShieldQuickTogglePill(bindingTo(&hovered), QSizeF(58, 24), &row);
        layout->addWidget(onPill);
        layout->addWidget(offPill);
        layout->addWidget(hoverPill);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // At x = 50 the pointer is 21 right of the centre at 29. Scaled evenly to 2 at the edge
        // that is a lean of about 1.45, enough to pass the 1.0 waited for below.
        moveTo(hoverPill, hoverPill->capsuleRect().topLeft() + QPointF(50, 4));
        QTRY_VERIFY(hoverPill->offset().x() > 1.0);
        const QImage shot(renderToPng(&row, "quicksettings-shield-pills"));
        // On is green, off is red, whatever the backdrop: the capsule's middle.
        const auto middle = [&row, &shot](ShieldQuickTogglePill *pill) {
            // Maps from the pill's coordinates to the row's, which are then used directly as image
            // pixels, so the image has to be at the row's own size.
            return shot.pixelColor(pill->mapTo(&row, pill->capsuleRect().center().toPoint()));
        };
        for (ShieldQuickTogglePill *green : {onPill, hoverPill}) {
            const QColor c = middle(green);
            QVERIFY2(c.hsvHue() >= 90 && c.hsvHue() <= 170 && c.hsvSaturation() > 25, qPrintable(c.name()));
        }
        const QColor red = middle(offPill);
        // Red lies where the hue circle wraps, so both ends count. A grey pixel has hue -1 and
        // would pass the first test; the saturation limit is what rejects it.
        QVERIFY2((red.hsvHue() <= 20 || red.hsvHue() >= 340) && red.hsvSaturation() > 25, qPrintable(red.name()));
    }
};

QUILLSTEAD_TEST_MAIN(ShieldQuickTogglePillTest)
#include "tst_ShieldQuickTogglePill.moc"

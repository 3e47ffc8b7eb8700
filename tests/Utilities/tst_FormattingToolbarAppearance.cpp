/*
 * Checks how stored preferences become a toolbar background, chrome text and icon colours, and the
 * outline of a toolbar with a rounded top. The surface rows go through the whole path: values are
 * written to UserDefaults, Appearance::current() turns them into an object, and surface() picks a
 * kind and an opacity. Other checks set fields on an Appearance directly, so they need no stored
 * values. UserDefaults is shared state, which is why it is reset before each test function and
 * data row.
 */
#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "Utilities/Painting/ChromeIconTint.h"
#include "Utilities/Painting/FormattingToolbarAppearance.h"
#include "Utilities/Painting/TopRoundedToolbarShape.h"

using Appearance = FormattingToolbarAppearance;
using Kind = FormattingToolbarAppearance::SurfaceKind;
// Lets the enum travel through QVariant, which the data table's kind column and QFETCH rely on.
Q_DECLARE_METATYPE(FormattingToolbarAppearance::SurfaceKind)

class tst_FormattingToolbarAppearance : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row too, so a key set by one row cannot change the
    // result of the next.
    void init() { TestEnvironment::instance().resetDefaults(); }

    void surface_data()
    {
        QTest::addColumn<QVariantMap>("preferences");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<double>("opacity");
        // Glass opacity runs from 0.38 to 0.96: a fraction of 0 gives 0.38, 1 gives 0.38 + 0.58 =
        // 0.96, and the default 0.87 / 0.95 gives about 0.911.
        QTest::newRow("defaults: glass") << QVariantMap{} << Kind::glass << 0.38 + 0.58 * (0.87 / 0.95);
        QTest::newRow("strength 0.01: clear") << QVariantMap{{Appearance::fmtToolbarQuillStrengthKey, 0.01}} << Kind::clear << 1.0;
        QTest::newRow("strength 0.02") << QVariantMap{{Appearance::fmtToolbarQuillStrengthKey, 0.02}} << Kind::glass << 0.38;
        QTest::newRow("strength 1.5") << QVariantMap{{Appearance::fmtToolbarQuillStrengthKey, 1.5}} << Kind::glass << 0.96;
        QTest::newRow("bar glass off, background off")
            << QVariantMap{{Appearance::fmtToolbarQuillEnabledKey, false}} << Kind::regularMaterial << 1.0;
        QTest::newRow("global glass off, background on")
            << QVariantMap{{Appearance::quillEnabledKey, false}, {Appearance::fmtToolbarBgEnabledKey, true},
                           {Appearance::fmtToolbarBgAlphaKey, 0.5}}
            << Kind::solidColor << 0.5;
        QTest::newRow("glass wins over background")
            << QVariantMap{{Appearance::fmtToolbarBgEnabledKey, true}} << Kind::glass << 0.38 + 0.58 * (0.87 / 0.95);
        // QVariant would convert the string "false" to a false bool, turning glass off. Expecting
        // glass here pins that the type is checked before the value is used.
        QTest::newRow("a switch of another type reads as its default")
            << QVariantMap{{Appearance::quillEnabledKey, QStringLiteral("false")}} << Kind::glass
            << 0.38 + 0.58 * (0.87 / 0.95);
    }
    void surface()
    {
        QFETCH(QVariantMap, preferences);
        QFETCH(Kind, kind);
        QFETCH(double, opacity);
        for (auto it = preferences.cbegin(); it != preferences.cend(); ++it)
            QVERIFY(UserDefaults::standard().setValue(it.key(), it.value()));
        // Must come after the writes above, since the preferences are picked up when current() is
        // called.
        const Appearance::Surface surface = Appearance::current().surface();
        QCOMPARE(surface.kind, kind);
        QVERIFY(qAbs(surface.opacity - opacity) < 1e-9);
    }

    void storedBackgroundIsUsedUnclamped()
    {
        Appearance appearance;
        appearance.quillEnabled = false;
        appearance.fmtToolbarBgEnabled = true;
        appearance.fmtToolbarBgRed = 0.2;
        appearance.fmtToolbarBgGreen = 0.4;
        appearance.fmtToolbarBgBlue = 1.0;
        const Appearance::Surface surface = appearance.surface();
        QCOMPARE(surface.color, QColor::fromRgbF(0.2f, 0.4f, 1.0f));
    }

    void chromeColours()
    {
        const QColor fallback(10, 20, 30, 200);
        Appearance appearance;
        QCOMPARE(appearance.editorChromeTextColor(fallback), fallback);
        appearance.editorChromeTextEnabled = true;
        appearance.editorChromeTextRed = 1.7;
        appearance.editorChromeTextGreen = -1;
        appearance.editorChromeTextBlue = 0.5;
        // Out-of-range channels are clamped: 1.7 becomes 1 and -1 becomes 0. The result is opaque
        // and does not take the fallback's alpha of 200.
        QCOMPARE(appearance.editorChromeTextColor(fallback), QColor::fromRgbF(1, 0, 0.5f, 1));

        const QColor dark(13, 17, 23);
        QCOMPARE(chromeIconTint(fallback, dark), fallback);
        UserDefaults::standard().setBool(ChromeIconTint::enabledKey, true);
        // With no channel stored, enabling the tint gives its default near-white. The preference
        // is read on each call, so the switch takes effect at once.
        QCOMPARE(chromeIconTint(fallback, dark), QColor::fromRgbF(0.95f, 0.95f, 0.97f, 1));
        UserDefaults::standard().setDouble(ChromeIconTint::redKey, 2);
        QCOMPARE(chromeIconTint(fallback, dark).redF(), 1.0f);
        // A near-white tint would vanish on a light surface: the fallback shows instead.
        QCOMPARE(chromeIconTint(fallback, QColor(244, 248, 250)), fallback);
    }

    void shapeRoundsOnlyTheTop_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("inset");
        QTest::addColumn<double>("radius"); // the corner radius the shape uses
        // The expected radii fit min(18, height, width / 2): 10 high gives 10, and 20 wide gives
        // 10 because two corners share the width.
        QTest::newRow("30 high") << QRectF(0, 0, 200, 30) << 0.0 << 18.0;
        QTest::newRow("10 high") << QRectF(0, 0, 200, 10) << 0.0 << 10.0;
        QTest::newRow("narrow") << QRectF(0, 0, 20, 30) << 0.0 << 10.0;
        QTest::newRow("inset") << QRectF(0, 0, 200, 30) << 0.5 << 18.0;
    }
    void shapeRoundsOnlyTheTop()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, inset);
        QFETCH(double, radius);
        const TopRoundedToolbarShape shape = TopRoundedToolbarShape{18, 0}.inset(inset);
        QCOMPARE(shape.insetAmount, inset);
        const QPainterPath path = shape.path(rect);
        const QRectF r = rect.adjusted(inset, inset, -inset, -inset);
        QCOMPARE(path.boundingRect(), r);
        // Square bottom corners, rounded top corners of `radius`.
        QVERIFY(path.contains(QPointF(r.left() + 0.01, r.bottom() - 0.01)));
        QVERIFY(path.contains(QPointF(r.right() - 0.01, r.bottom() - 0.01)));
        // For a circular corner this point lies 0.8 * 1.414 = 1.13 radii from the arc's centre, so
        // just outside. A much smaller radius would let it in.
        QVERIFY(!path.contains(QPointF(r.left() + 0.2 * radius, r.top() + 0.2 * radius)));
        QVERIFY(!path.contains(QPointF(r.right() - 0.2 * radius, r.top() + 0.2 * radius)));
        // The arc meets the top edge here; a clearly larger radius would still be curving and
        // leave the point outside.
        QVERIFY(path.contains(QPointF(r.left() + radius, r.top() + 0.01)));
        // Between the corners the top edge is straight.
        if (r.width() > 2 * radius + 1)
            QVERIFY(path.contains(QPointF(r.left() + radius + 0.5, r.top() + 0.01)));
    }
};

QUILLSTEAD_TEST_MAIN(tst_FormattingToolbarAppearance)
#include "tst_FormattingToolbarAppearance.moc"

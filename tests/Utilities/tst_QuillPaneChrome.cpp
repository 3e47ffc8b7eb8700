#include "support/TestEnvironment.h"

#include "Platform/UserDefaults.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SoftShadow.h"
#include "Utilities/Painting/VisualEffectView.h"

#include <QImage>
#include <QPainter>
#include <QPalette>

#include <cmath>

namespace {

using Surface = QuillPaneSurface::Settings;
using Look = QuillPaneSurface::Look;

QList<QPainterPath::Element> elements(const QPainterPath &path)
{
    QList<QPainterPath::Element> list;
    for (int i = 0; i < path.elementCount(); ++i)
        list.append(path.elementAt(i));
    return list;
}

QPalette lightPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(236, 236, 236));
    palette.setColor(QPalette::WindowText, Qt::black);
    return palette;
}

// A surface in the middle of a transparent canvas with room for its shadow.
QImage render(const Surface &settings, const QColor &content = QColor())
{
    QImage image(200, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QuillPaneSurface::paint(painter, QRectF(30, 20, 140, 90), lightPalette(), settings, [&content](QPainter &p) {
        if (content.isValid())
            p.fillRect(QRectF(30, 20, 140, 90), content);
    });
    return image;
}

} // namespace

class QuillPaneChromeTest final : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestEnvironment::instance().resetDefaults();
        qunsetenv(QuillPaneSurface::reduceTransparencyVariable);
    }

    void outlineUsesTheSmallestRadiusAndExactHandles()
    {
        // 300 × 20 at radius 14: r is 10, so both ends are half circles.
        const QuillPaneRoundedCornerShape shape{14, true, true, true, true, 0};
        const QRectF rect(0, 0, 300, 20);
        QCOMPARE(shape.effectiveRadius(rect), 10.0);
        const double k = 0.5522847498 * 10;
        const QList<QPainterPath::Element> path = elements(shape.path(rect));
        QCOMPARE(path.first().x, 10.0);
        QCOMPARE(path.first().y, 0.0);
        // Top-right corner: line to (290, 0), then the curve's two controls and end.
        QCOMPARE(QPointF(path.at(1)), QPointF(290, 0));
        QCOMPARE(QPointF(path.at(2)), QPointF(290 + k, 0));
        QCOMPARE(QPointF(path.at(3)), QPointF(300, 10 - k));
        QCOMPARE(QPointF(path.at(4)), QPointF(300, 10));
        QCOMPARE(shape.path(rect).boundingRect(), rect);
    }

    void cornersRoundOneByOne()
    {
        const QRectF rect(0, 0, 100, 60);
        const QuillPaneRoundedCornerShape topOnly{12, true, true, false, false, 0};
        const QPainterPath path = topOnly.path(rect);
        // Square bottom corners lie on the outline; rounded top ones do not.
        QVERIFY(path.contains(QPointF(0.2, 59.8)) && path.contains(QPointF(99.8, 59.8)));
        QVERIFY(!path.contains(QPointF(0.5, 0.5)) && !path.contains(QPointF(99.5, 0.5)));
        int curves = 0;
        for (const QPainterPath::Element &element : elements(path))
            curves += element.type == QPainterPath::CurveToElement;
        QCOMPARE(curves, 2);

        // Radius 0, negative or not a number: the inset rectangle itself.
        for (const double radius : {0.0, -5.0, qQNaN()}) {
            const QuillPaneRoundedCornerShape square{radius, true, true, true, true, 0};
            QCOMPARE(square.path(rect).boundingRect(), rect);
            QVERIFY(square.path(rect).contains(QPointF(0.1, 0.1)));
        }
    }

    void insetsAddUp()
    {
        const QuillPaneRoundedCornerShape shape{8, true, true, true, true, 1};
        const QuillPaneRoundedCornerShape inset = shape.inset(2);
        QCOMPARE(inset.insetAmount, 3.0);
        QCOMPARE(inset.radius, 8.0);
        QCOMPARE(inset.path(QRectF(0, 0, 100, 50)).boundingRect(), QRectF(3, 3, 94, 44));
        // An inset that eats the rectangle, or an empty or negative one, draws nothing.
        QVERIFY(shape.inset(40).path(QRectF(0, 0, 100, 50)).isEmpty());
        QVERIFY(shape.path(QRectF(0, 0, 0, 50)).isEmpty());
        QVERIFY(shape.path(QRectF(10, 10, -30, -20)).isEmpty());
    }

    void surfaceNumbersFollowTheOpacity_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<Look>("look");
        QTest::addColumn<double>("layer");
        QTest::addColumn<double>("border");
        QTest::addColumn<double>("shadow");
        QTest::newRow("0.05") << 0.05 << Look::bare << 0.0 << 0.0 << 0.0;
        QTest::newRow("0.1") << 0.1 << Look::glass << 0.4105 << 0.0674 << 0.0053;
        QTest::newRow("0.5") << 0.5 << Look::glass << 0.6547 << 0.1263 << 0.0474;
        QTest::newRow("1.0") << 1.0 << Look::glass << 0.96 << 0.20 << 0.10;
        QTest::newRow("past 1 holds") << 7.0 << Look::glass << 0.96 << 0.20 << 0.10;
        QTest::newRow("not a number") << qQNaN() << Look::bare << 0.0 << 0.0 << 0.0;
    }
    void surfaceNumbersFollowTheOpacity()
    {
        QFETCH(double, opacity);
        QFETCH(Look, look);
        QFETCH(double, layer);
        QFETCH(double, border);
        QFETCH(double, shadow);
        QCOMPARE(QuillPaneSurface::look(true, true, false, opacity), look);
        if (look == Look::bare)
            return;
        const double t = QuillPaneSurface::glassProgress(opacity);
        const double a = std::clamp(t, 0.0, 1.0);
        QVERIFY(std::abs(QuillPaneSurface::glassLayerOpacity(t) - layer) < 1e-4);
        QVERIFY(std::abs(QuillPaneSurface::glassBorderOpacity(a) - border) < 1e-4);
        QVERIFY(std::abs(QuillPaneSurface::shadowOpacity(a) - shadow) < 1e-4);
    }

    void solidWhenGlassIsOffNotAllowedOrReduced()
    {
        QCOMPARE(QuillPaneSurface::look(false, true, false, 1), Look::solid);
        QCOMPARE(QuillPaneSurface::look(true, false, false, 1), Look::solid);
        QCOMPARE(QuillPaneSurface::look(true, true, true, 1), Look::solid);
        // The solid look ignores the opacity, even a bare one.
        QCOMPARE(QuillPaneSurface::look(false, true, false, 0.05), Look::solid);
    }

    void reduceRuleHonoursTheOverrideAndThePreference()
    {
        QVERIFY(!QuillPaneSurface::reducesTransparency());
        qputenv(QuillPaneSurface::reduceTransparencyVariable, "1");
        QVERIFY(QuillPaneSurface::reducesTransparency());
        UserDefaults::standard().setBool(QuillPaneSurface::respectSystemReduceTransparencyKey, false);
        QVERIFY(!QuillPaneSurface::reducesTransparency());
    }

    void paintedLooks()
    {
        Surface glass;
        glass.cornerRadius = 14;
        // Glass: the content is clipped to the rounded corner, and a shadow falls below.
        const QImage glassImage = render(glass, Qt::red);
        // Outside the corner only the faint shadow's edge shows.
        QVERIFY(glassImage.pixelColor(31, 21).alpha() < 8);
        QCOMPARE(glassImage.pixelColor(100, 60), QColor(Qt::red));
        QVERIFY(glassImage.pixelColor(100, 113).alpha() > 0);
        QCOMPARE(glassImage.pixelColor(100, 135).alpha(), 0);

        // Bare: the content alone, corners and all.
        Surface bare = glass;
        bare.paneOpacity = 0.05;
        const QImage bareImage = render(bare, Qt::red);
        QCOMPARE(bareImage.pixelColor(31, 21), QColor(Qt::red));
        QCOMPARE(bareImage.pixelColor(100, 113).alpha(), 0);

        // Solid with a fallback colour: that colour, no shadow.
        Surface solid = glass;
        solid.quillEnabled = false;
        solid.solidFallbackColor = QColor(10, 120, 200);
        const QImage solidImage = render(solid);
        QCOMPARE(solidImage.pixelColor(100, 60), QColor(10, 120, 200));
        QCOMPARE(solidImage.pixelColor(100, 113).alpha(), 0);

        // Reduced without a fallback: the opaque window colour; unreduced, the
        // translucent material.
        solid.solidFallbackColor.reset();
        solid.quillEnabled = true;
        qputenv(QuillPaneSurface::reduceTransparencyVariable, "1");
        QCOMPARE(render(solid).pixelColor(100, 60), QColor(236, 236, 236));
        qunsetenv(QuillPaneSurface::reduceTransparencyVariable);
        solid.quillEnabled = false;
        QVERIFY(std::abs(render(solid).pixelColor(100, 60).alpha() - 255 * QuillPaneSurface::materialOpacity) <= 1);

        // Square bottom corners are filled to the corner.
        solid.roundsBottomCorners = false;
        QVERIFY(render(solid).pixelColor(31, 108).alpha() > 0);
        QCOMPARE(render(solid).pixelColor(31, 21).alpha(), 0);
    }

    void hostileGeometryDrawsNothing()
    {
        QImage image(50, 50, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        Surface settings;
        settings.cornerRadius = -4;
        for (const QRectF &rect : {QRectF(10, 10, 0, 0), QRectF(40, 40, -30, -30), QRectF(0, 0, qInf(), 10)})
            QuillPaneSurface::paint(painter, rect, lightPalette(), settings);
        // Nothing at all for an empty, inverted or endless rectangle.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(image.pixelColor(x, y).alpha() == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        // A radius beyond the rectangle is taken in: the surface is drawn.
        settings.cornerRadius = 1e9;
        QuillPaneSurface::paint(painter, QRectF(5, 5, 40, 40), lightPalette(), settings);
        painter.end();
        QVERIFY(image.pixelColor(25, 25).alpha() > 0);
    }

    // A large shadow is laid out from one kept frame: whatever its size, its
    // corners are the same, every row of its top and bottom edges and every
    // column of its sides is one colour, its middle is one colour, and the
    // shadow of a symmetric shape is symmetric.
    void shadowKeepsItsCornersAndStraightEdgesAtEverySize_data()
    {
        QTest::addColumn<QSize>("size");
        // The corner cell is 42 wide (radius 12, blur reach 15); the kept
        // frame holds 256 pixels of straight edge.
        QTest::newRow("just stretchable") << QSize(55, 55);
        QTest::newRow("one short of the kept stretch") << QSize(54 + 255, 54 + 255);
        QTest::newRow("the kept stretch") << QSize(54 + 256, 54 + 256);
        QTest::newRow("one past it") << QSize(54 + 257, 54 + 40);
        QTest::newRow("window sized") << QSize(1290, 760);
    }

    void shadowKeepsItsCornersAndStraightEdgesAtEverySize()
    {
        QFETCH(QSize, size);
        const int corner = 42;
        const auto shadow = [](const QSize &shape) {
            QImage image(shape + QSize(30, 30), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            SoftShadow::paint(painter, QuillPaneRoundedCornerShape{12, true, true, true, true, 0},
                              QRectF(QPointF(15, 15), QSizeF(shape)), 10, QPointF(), Qt::black);
            return image;
        };
        const QImage image = shadow(size);
        const QImage reference = shadow(QSize(55, 55));
        // Symmetric up to the rasteriser's rounding of the blurred outline.
        const QImage mirrored = image.mirrored(true, true);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY(std::abs(qAlpha(image.pixel(x, y)) - qAlpha(mirrored.pixel(x, y))) <= 1);
        }
        const int right = image.width() - corner;
        const int bottom = image.height() - corner;
        const int referenceFar = reference.width() - corner;
        QCOMPARE(image.copy(0, 0, corner, corner), reference.copy(0, 0, corner, corner));
        QCOMPARE(image.copy(right, 0, corner, corner), reference.copy(referenceFar, 0, corner, corner));
        QCOMPARE(image.copy(0, bottom, corner, corner), reference.copy(0, referenceFar, corner, corner));
        QCOMPARE(image.copy(right, bottom, corner, corner), reference.copy(referenceFar, referenceFar, corner, corner));
        for (int x = corner; x < right; ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (y >= corner && y < bottom)
                    QCOMPARE(image.pixel(x, y), image.pixel(corner, corner));
                else
                    QCOMPARE(image.pixel(x, y), reference.pixel(corner, y < corner ? y : y - bottom + referenceFar));
            }
        }
        for (int y = corner; y < bottom; ++y) {
            for (int x : {0, 7, corner - 1, right, image.width() - 1})
                QCOMPARE(image.pixel(x, y), reference.pixel(x < corner ? x : x - right + referenceFar, corner));
        }
    }

    // The corners blurred ahead on a worker are the ones a paint blurs itself:
    // painted once from the prepared frame, then again once other shadows
    // have pushed that frame out of the kept ones, the pixels are the same.
    void shadowPreparedAheadPaintsAsOneMadeAtPaint()
    {
        const QuillPaneRoundedCornerShape card{17, true, true, true, false, 3};
        const auto shadow = [](const QuillPaneRoundedCornerShape &shape, double blur) {
            QImage image(QSize(420, 300), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            SoftShadow::paint(painter, shape, QRectF(30.5, 24, 340, 240), blur, QPointF(0, 4), QColor(0, 0, 0, 90));
            return image;
        };
        SoftShadow::prepareAhead(card, 9);
        const QImage prepared = shadow(card, 9);
        // Each frame kept is about half a megabyte; the kept ones hold 16 MB.
        for (int radius = 20; radius < 80; ++radius)
            shadow(QuillPaneRoundedCornerShape{double(radius), true, true, true, true, 0}, 9);
        QCOMPARE(shadow(card, 9), prepared);
        QVERIFY(qAlpha(prepared.pixel(200, 270)) > 0);
    }

    void glassCardRimFadesAcrossTheCard()
    {
        const QLinearGradient rim = QuillGlassCard::rimGradient(QRectF(0, 0, 100, 60), Qt::black, 0.16);
        QCOMPARE(rim.start(), QPointF(0, 0));
        QCOMPARE(rim.finalStop(), QPointF(100, 60));
        QVERIFY(std::abs(rim.stops().first().second.alphaF() - 0.16) < 0.002);
        QVERIFY(std::abs(rim.stops().last().second.alphaF() - 0.056) < 0.002);
        const QLinearGradient none = QuillGlassCard::rimGradient(QRectF(0, 0, 100, 60), Qt::black, 0);
        QCOMPARE(none.stops().first().second.alpha(), 0);
    }
};

QUILLSTEAD_TEST_MAIN(QuillPaneChromeTest)
#include "tst_QuillPaneChrome.moc"

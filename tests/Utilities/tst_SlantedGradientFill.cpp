/*
 * Paints one gradient twice into equal images, once through SlantedGradientFill::fill and once
 * through QPainter::fillRect, and compares the results. Each data row sets the gradient's line,
 * the filled area, the painter's shift, the pixel ratio and the difference allowed. Both paintings
 * share one helper, so they differ only in the fill call.
 */
#include "Utilities/Painting/SlantedGradientFill.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QtTest>

#include <algorithm>

// Filled from copied rows, a slanted gradient lands within a level of the
// gradient filled pixel by pixel: slopes either way, steep or shallow, a
// part of the gradient's span, and a painter moved as a widget's is.
class SlantedGradientFillTest final : public QObject {
    Q_OBJECT

private:
    static QImage filled(const QLinearGradient &gradient, const QRect &area, QPoint moved, qreal ratio, bool rows)
    {
        QImage image(QSize(420, 300) * ratio, QImage::Format_RGB32);
        // Set before the painter opens, so that it draws in logical units: at ratio 2 the 400 by
        // 280 area covers 800 by 560 pixels.
        image.setDevicePixelRatio(ratio);
        // Magenta has no green while the gradient's green stays between 190 and 244, so a pixel
        // that only one of the fills covers fails the test.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.translate(moved);
        if (rows)
            SlantedGradientFill::fill(painter, area, gradient);
        else
            painter.fillRect(area, gradient);
        return image;
    }

    static int worstDifference(const QImage &a, const QImage &b)
    {
        int worst = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                // The largest gap in a single channel counts, not the sum: gaps of 1, 1 and 0 give
                // 1.
                worst = std::max({worst, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
            }
        }
        return worst;
    }

private slots:
    void rowsMatchTheGradient_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("end");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("tolerance");
        const QRect whole(0, 0, 400, 280);
        QTest::newRow("down and right") << QPointF(0, 0) << QPointF(399, 279) << whole << QPoint() << qreal(1) << 1;
        QTest::newRow("up and right") << QPointF(0, 279) << QPointF(399, 0) << whole << QPoint() << qreal(1) << 1;
        QTest::newRow("down and left") << QPointF(399, 0) << QPointF(0, 279) << whole << QPoint() << qreal(1) << 1;
        QTest::newRow("steep") << QPointF(10, 0) << QPointF(40, 279) << whole << QPoint() << qreal(1) << 1;
        QTest::newRow("a part, the painter moved")
            << QPointF(0, 0) << QPointF(399, 279) << QRect(37, 41, 301, 173) << QPoint(9, 6) << qreal(1) << 1;
        // The default pad spread holds the end colours outside the line: the corner (0, 0)
        // projects to about -0.54 and takes the colour at 0, (399, 279) to about 1.54 and takes
        // the colour at 1.
        QTest::newRow("beyond the ends") << QPointF(100, 80) << QPointF(300, 200) << whole << QPoint() << qreal(1) << 1;
        // Scaled, the gradient is filled as it is.
        QTest::newRow("2x") << QPointF(0, 0) << QPointF(399, 279) << whole << QPoint() << qreal(2) << 0;
    }

    void rowsMatchTheGradient()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, end);
        QFETCH(QRect, area);
        QFETCH(QPoint, moved);
        QFETCH(qreal, ratio);
        QFETCH(int, tolerance);
        QLinearGradient gradient(start, end);
        gradient.setColorAt(0, QColor(250, 244, 236));
        gradient.setColorAt(1, QColor(170, 190, 120));
        const QImage rows = filled(gradient, area, moved, ratio, true);
        const QImage whole = filled(gradient, area, moved, ratio, false);
        QVERIFY(worstDifference(rows, whole) <= tolerance);
    }
};

QTEST_MAIN(SlantedGradientFillTest)
#include "tst_SlantedGradientFill.moc"

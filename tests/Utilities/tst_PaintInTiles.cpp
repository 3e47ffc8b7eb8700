/*
 * Paints the same drawing twice on equal images, once in one go and once through
 * PaintInTiles::paint, and requires the two to match pixel for pixel. The drawings travel through
 * the test table as functions, next to a tile size and a device pixel ratio, and painted() makes
 * the images for both sides of the comparison.
 */
#include "Utilities/Painting/GlassPainter.h"
#include "Utilities/Painting/PaintInTiles.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QtTest>

#include <functional>

using Draw = std::function<void(QPainter &)>;
// Lets a drawing be stored in a column of the test table and fetched from it.
Q_DECLARE_METATYPE(Draw)

// Drawn in tiles, translucent shapes land on the pixels exactly as drawn
// whole: no tile is missed or blended twice, and the clip changes no edge.
class PaintInTilesTest final : public QObject {
    Q_OBJECT

private:
    // Without a tile size the drawing is painted whole, as the reference.
    static QImage painted(const Draw &draw, std::optional<QSize> tile, qreal ratio)
    {
        // The size in pixels is rounded, 301 by 203 at 1.5 becoming 452 by 305, while drawings
        // keep to logical coordinates.
        QImage image(QSize(301, 203) * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(QColor(40, 90, 160));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        if (tile)
            PaintInTiles::paint(painter, QRect(0, 0, 301, 203), *tile, [&] { draw(painter); });
        else
            draw(painter);
        return image;
    }

private slots:
    void tilesPaintAsTheWhole_data()
    {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<QSize>("tile");
        QTest::addColumn<qreal>("ratio");
        const Draw glass = [](QPainter &painter) {
            QPainterPath shape;
            shape.addRect(QRectF(0, 0, 301, 203));
            GlassPainter::paint(painter, shape, QPalette(QColor(230, 230, 235)), 0.6);
        };
        // The rings overlap and are translucent, so a strip painted twice would come out stronger.
        // Their fractional edges are antialiased, which shows up a clip that alters edge pixels.
        const Draw rings = [](QPainter &painter) {
            painter.setPen(Qt::NoPen);
            for (int step = 6; step >= 1; --step) {
                painter.setBrush(QColor(20, 120, 255, 30));
                painter.drawEllipse(QRectF(150.3, 100.7, 0, 0).adjusted(-step * 9.5, -step * 7.25, step * 9.5, step * 7.25));
            }
            painter.setPen(QPen(QColor(255, 255, 255, 90), 1.2));
            painter.drawEllipse(QRectF(40.5, 30.25, 220, 140));
        };
        // Turns antialiasing off itself, as painted() has switched it on.
        const Draw lines = [](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            QLinearGradient gradient(0, 0, 0, 203);
            gradient.setColorAt(0, QColor(250, 250, 250));
            gradient.setColorAt(1, QColor(200, 200, 210));
            painter.fillRect(QRect(0, 0, 301, 203), gradient);
            painter.setPen(QColor(255, 255, 255, 90));
            painter.drawLine(0, 202, 300, 202);
            painter.setPen(QColor(0, 0, 0, 60));
            painter.drawLine(0, 201, 300, 201);
            painter.drawLine(7, 0, 7, 202);
        };
        const Draw thinFill = [](QPainter &painter) { painter.fillRect(QRectF(4, 0, 1, 203), QColor(0, 0, 0, 36)); };
        QTest::newRow("glass over the whole, in rows") << glass << QSize(301, 32) << 1.0;
        QTest::newRow("glass at 2x") << glass << QSize(301, 32) << 2.0;
        QTest::newRow("translucent rings, in rows of 8") << rings << QSize(301, 8) << 1.0;
        // Tile borders fall inside pixels here: 37 by 19 at 1.5 is 55.5 by 28.5 pixels.
        QTest::newRow("rings in odd tiles at 1.5x") << rings << QSize(37, 19) << 1.5;
        QTest::newRow("glass at 1.25x, tiles across pixels") << glass << QSize(301, 32) << 1.25;
        QTest::newRow("lines at 1.25x") << lines << QSize(32, 32) << 1.25;
        QTest::newRow("gradient and lines, in squares") << lines << QSize(64, 64) << 1.0;
        // The line crosses the tile borders at 64, 128 and 192, where a gap or an overlap would
        // show.
        QTest::newRow("a thin translucent line, in rows") << thinFill << QSize(10, 64) << 1.0;
    }

    void tilesPaintAsTheWhole()
    {
        QFETCH(Draw, draw);
        QFETCH(QSize, tile);
        QFETCH(qreal, ratio);
        const QImage whole = painted(draw, std::nullopt, ratio);
        const QImage tiled = painted(draw, tile, ratio);
        // Guards against an empty pass: two images on which nothing was drawn would match as well.
        QVERIFY(whole != painted([](QPainter &) {}, std::nullopt, ratio));
        QCOMPARE(tiled, whole);
    }
};

QTEST_MAIN(PaintInTilesTest)
#include "tst_PaintInTiles.moc"

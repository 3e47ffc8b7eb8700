#include "support/TestEnvironment.h"

#include "Views/Editor/Pane/EditorNoteSurface.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// The surface leaves out its rounded clip, and its outline the line, for repaints
// away from the edge; a repaint of any part must still give what a whole repaint gives.
class EditorNoteSurfaceTest : public QObject {
    Q_OBJECT
private slots:
    void init() { TestEnvironment::instance().resetDefaults(); }

    void partialRepaintMatchesWholeRepaint_data()
    {
        QTest::addColumn<QRect>("area");
        // The surface is 400 x 300; its bottom corners are rounded with radius 18.
        QTest::newRow("middle") << QRect(150, 100, 60, 30);
        QTest::newRow("along the left edge") << QRect(0, 100, 40, 30);
        QTest::newRow("along the top edge") << QRect(150, 0, 60, 20);
        QTest::newRow("bottom left corner") << QRect(0, 270, 40, 30);
        QTest::newRow("bottom right corner") << QRect(370, 262, 30, 38);
        QTest::newRow("on a rounded corner's curve, clear of the straight edges") << QRect(3, 288, 8, 8);
        QTest::newRow("bottom edge between the corners") << QRect(150, 285, 60, 15);
    }
    void partialRepaintMatchesWholeRepaint()
    {
        QFETCH(QRect, area);
        EditorNoteSurface surface;
        surface.resize(400, 300);
        const QImage whole = render(surface, QRegion(surface.rect()));
        const QImage part = render(surface, QRegion(area));
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (part.pixel(x, y) != whole.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs").arg(x).arg(y)));
            }
        }
    }

private:
    static QImage render(QWidget &widget, const QRegion &region)
    {
        QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // The region's corner lands on the offset given.
        widget.render(&image, region.boundingRect().topLeft(), region);
        return image;
    }
};

QUILLSTEAD_TEST_MAIN(EditorNoteSurfaceTest)
#include "tst_EditorNoteSurface.moc"

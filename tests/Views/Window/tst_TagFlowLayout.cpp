/*
 * Runs a wrapping layout of fixed-size items through hand-computed cases. Each data row gives item
 * sizes, a width, the expected height and the expected rectangles; the test builds a layout from
 * the sizes, asks for its height, then places it and reads back where the items landed. A separate
 * test covers a size request that proposes no width.
 */
#include "support/TestEnvironment.h"

#include "Views/Window/Inspector/TagFlowLayout.h"

#include <QSpacerItem>

namespace {

// Fixed-size items; the layout owns them.
TagFlowLayout *layoutWith(const QList<QSize> &sizes, QWidget *host)
{
    auto *layout = new TagFlowLayout(6, 6, host);
    for (const QSize &size : sizes)
        layout->addItem(new QSpacerItem(size.width(), size.height(), QSizePolicy::Fixed, QSizePolicy::Fixed));
    return layout;
}

QList<QRect> placed(TagFlowLayout *layout)
{
    QList<QRect> rects;
    for (int i = 0; i < layout->count(); ++i)
        rects.append(layout->itemAt(i)->geometry());
    return rects;
}

} // namespace

class TagFlowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void unproposedWidthIs200();
};

void TagFlowLayoutTest::geometry_data()
{
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QList<QRect>>("rects");

    QTest::newRow("no items") << QList<QSize>{} << 100 << 0 << QList<QRect>{};
    // Three 30-wide items fit a 102-wide row (30 + 6 + 30 + 6 + 30); seven make three rows.
    QList<QSize> seven(7, QSize(30, 20));
    QList<QRect> sevenRects;
    for (int i = 0; i < 7; ++i)
        sevenRects.append(QRect((i % 3) * 36, (i / 3) * 26, 30, 20));
    // The height is three rows of 20 plus two gaps of 6, so 72. Item 4 falls in column 1 of row 1,
    // at (36, 26).
    QTest::newRow("three per row") << seven << 102 << 3 * 20 + 12 << sevenRects;
    QTest::newRow("exact fit stays") << QList<QSize>{{50, 10}, {44, 10}} << 100 << 10
                                     << QList<QRect>{{0, 0, 50, 10}, {56, 0, 44, 10}};
    // 50 + 6 + 45 is 101, one more than the width, so the second item starts at 10 + 6 = 16.
    QTest::newRow("one past wraps") << QList<QSize>{{50, 10}, {45, 10}} << 100 << 26
                                    << QList<QRect>{{0, 0, 50, 10}, {0, 16, 45, 10}};
    // An item wider than the row keeps its full width and takes the first row, with no empty row
    // above it.
    QTest::newRow("oversized first") << QList<QSize>{{150, 10}, {20, 10}} << 100 << 26
                                     << QList<QRect>{{0, 0, 150, 10}, {0, 16, 20, 10}};
    // The tallest item sets the row height: the third starts at 30 + 6 = 36, not 16.
    QTest::newRow("rows top-aligned") << QList<QSize>{{20, 30}, {20, 10}, {80, 10}} << 60 << 46
                                      << QList<QRect>{{0, 0, 20, 30}, {26, 0, 20, 10}, {0, 36, 80, 10}};
}

void TagFlowLayoutTest::geometry()
{
    QFETCH(QList<QSize>, sizes);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QList<QRect>, rects);

    QWidget host;
    TagFlowLayout *layout = layoutWith(sizes, &host);
    QVERIFY(layout->hasHeightForWidth());
    QCOMPARE(layout->heightForWidth(width), height);
    QCOMPARE(layout->sizeThatFits(double(width)), QSizeF(width, height));
    // Items get their rectangles only here, so this must precede reading them back.
    layout->setGeometry(QRect(0, 0, width, height));
    QCOMPARE(placed(layout), rects);

    // Placing inside an offset rectangle moves everything with it.
    layout->setGeometry(QRect(10, 5, width, height));
    QList<QRect> shifted;
    for (const QRect &rect : rects)
        shifted.append(rect.translated(10, 5));
    QCOMPARE(placed(layout), shifted);
}

void TagFlowLayoutTest::unproposedWidthIs200()
{
    QWidget host;
    TagFlowLayout *layout = layoutWith({{120, 10}, {120, 10}}, &host);
    // 120 + 6 + 120 is 246, past 200, hence two rows: 10 + 6 + 10 = 26.
    QCOMPARE(layout->sizeThatFits(std::nullopt), QSizeF(200, 26));
    QCOMPARE(layout->sizeHint(), QSize(200, 26));
}

QUILLSTEAD_TEST_MAIN(TagFlowLayoutTest)
#include "tst_TagFlowLayout.moc"

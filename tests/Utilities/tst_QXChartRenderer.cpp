/*
 * Checks the chart renderer at two levels. Most tests call layout() on a block and compare the
 * rectangles, scales, texts and angles it returns, without painting. The rest call image() or
 * pngData() and look at pixels, sizes and time. Layout coordinates have y growing upwards from the
 * bottom edge, while image pixels count down from the top, so a test that goes from one to the
 * other has to flip y. Blocks mostly come from block(), whose points are labelled Q1, Q2 and so
 * on, and many expected texts depend on those labels.
 */
#include "support/RenderChecks.h"
#include "support/TestEnvironment.h"

#include "Models/Records/QXChartModels.h"
#include "Utilities/Charts/QXChartRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageReader>
#include <QBuffer>

#include <cfloat>
#include <cmath>

namespace {

using namespace QXChartRenderer;

QXChartBlock block(QXChartKind kind, const QList<double> &values = {120, 160, 90, 210}, double width = 460,
                   double height = 300)
{
    QXChartBlock b;
    b.kind = kind;
    b.width = width;
    b.height = height;
    // Cleared first, so that the chart holds just the given values.
    b.dataPoints.clear();
    for (qsizetype i = 0; i < values.size(); ++i)
        b.dataPoints.append({QUuid::createUuid(), QStringLiteral("Q%1").arg(i + 1), values[i], std::nullopt});
    // Runs once the fields are filled, so the layout sees the block in its normalised form.
    b.normalizeForPersistence();
    return b;
}

// The expected geometry is written to two decimals, hence the default tolerance; pass a finer one
// where the value is exact.
bool near(double a, double b, double tolerance = 0.01)
{
    return std::fabs(a - b) <= tolerance;
}

bool near(const QRectF &a, const QRectF &b)
{
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) && near(a.height(), b.height());
}

QString describe(const QRectF &r)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool finiteRect(const QRectF &r)
{
    return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) && std::isfinite(r.height());
}

// Writes into a screenshots folder beside the test program, creating it if needed. The same name
// replaces the picture of an earlier run.
QString savePng(const QImage &image, const QString &name)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

} // namespace

class QXChartRendererTest : public QObject {
    Q_OBJECT
private slots:
    void defaultBarChartLayout()
    {
        const Layout l = layout(block(QXChartKind::bar));
        // On the 460 by 300 card the plot area ends at 442 and 282, which leaves 18 on the right
        // and at the top. The axis plot is inset by a further 16 at the sides and 28 above and
        // below.
        QVERIFY2(near(l.plotArea, QRectF(18, 16, 424, 266)), qPrintable(describe(l.plotArea)));
        QVERIFY2(near(l.axisPlot, QRectF(34, 44, 392, 210)), qPrintable(describe(l.axisPlot)));
        // Values all above zero: the axis starts at 0 and the bars stand on it.
        // Ticks are round numbers: up to 210 and a margin, in steps of 50.
        QCOMPARE(l.scaleMin, 0.0);
        QCOMPARE(l.scaleMax, 250.0);
        // Five steps share the height of 210, so the lines are 42 apart, from 44 up to 254.
        QCOMPARE(l.gridLines, (QList<double>{44, 86, 128, 170, 212, 254}));
        QStringList axis;
        for (const Text &t : l.axisLabels)
            axis.append(t.text);
        QCOMPARE(axis, (QStringList{"0", "50", "100", "150", "200", "250"}));
        // The label for 50 sits 2 above its grid line at 86 and starts 6 in from the plot's left
        // edge.
        QVERIFY(near(l.axisLabels[1].rect, QRectF(40, 88, 64, 14)));
        QCOMPARE(l.zeroLine, 44.0);
        QCOMPARE(l.bars.size(), 4);
        // Four bars share 392, so each slot is 98 wide and the first centre is 34 + 49 = 83, which
        // is 62 plus half the bar's 42. The height is 120/250 of 210, or 100.8.
        QVERIFY2(near(l.bars[0].rect, QRectF(62, 44, 42, 210.0 * 120 / 250)), qPrintable(describe(l.bars[0].rect)));
        QVERIFY2(near(l.bars[3].rect, QRectF(356, 44, 42, 210.0 * 210 / 250)), qPrintable(describe(l.bars[3].rect)));
        QCOMPARE(l.bars[0].color, QColor::fromRgbF(0.36f, 0.63f, 0.98f, 1.0f));
        QList<double> centres;
        for (const Text &t : l.pointLabels)
            centres.append(t.rect.center().x());
        // Each category's label sits under its bar.
        QCOMPARE(centres.size(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(centres[i], l.bars[i].rect.center().x()), qPrintable(QString::number(centres[i])));
        // The label is 80 wide around the same centre, 83. Its top, at 38, stays below the zero
        // line at 44 because y grows upwards.
        QVERIFY(near(l.pointLabels[0].rect, QRectF(43, 22, 80, 16)));
        // Dark default background: white ink.
        QVERIFY(!l.style.usesLightBackground);
        QCOMPARE(l.style.primaryText, QColor::fromRgbF(1, 1, 1, 0.9f));
        QVERIFY(!l.title && !l.caption);
    }

    void valueScales_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QStringList>("ticks");
        // A line's axis need not contain zero: 90 to 210 gets 50 to 250, where bars of the same
        // values start at 0.
        QTest::newRow("line of the default values")
            << int(QXChartKind::line) << QList<double>{120, 160, 90, 210} << 50.0 << 250.0
            << QStringList{"50", "100", "150", "200", "250"};
        // Equal values have no span of their own, yet the axis must have one. The line gets room
        // on both sides, the bars of the next row only above.
        QTest::newRow("line, all equal") << int(QXChartKind::line) << QList<double>{5, 5, 5} << 3.0 << 7.0
                                         << QStringList{"3", "4", "5", "6", "7"};
        QTest::newRow("bar, all equal") << int(QXChartKind::bar) << QList<double>{5, 5, 5} << 0.0 << 6.0
                                        << QStringList{"0", "2", "4", "6"};
        // Zero is the upper end here. No room is added on the side where there are no values.
        QTest::newRow("bar, all negative") << int(QXChartKind::bar) << QList<double>{-10, -30} << -40.0 << 0.0
                                           << QStringList{"-40", "-30", "-20", "-10", "0"};
        // The step of 0.5 needs a decimal, and then all the labels carry one, including the whole
        // numbers.
        QTest::newRow("bar, all zero") << int(QXChartKind::bar) << QList<double>{0, 0} << 0.0 << 2.0
                                       << QStringList{"0.0", "0.5", "1.0", "1.5", "2.0"};
        QTest::newRow("bar, both signs") << int(QXChartKind::bar) << QList<double>{-10, 30} << -20.0 << 40.0
                                         << QStringList{"-20", "-10", "0", "10", "20", "30", "40"};
        QTest::newRow("line, thousands") << int(QXChartKind::line) << QList<double>{1200, 1350, 1600} << 1100.0 << 1700.0
                                         << QStringList{"1100", "1200", "1300", "1400", "1500", "1600", "1700"};
        // The values span only 0.18, but the axis does not close in on them: it runs from -1.0 to
        // 1.5.
        QTest::newRow("line, fractions") << int(QXChartKind::line) << QList<double>{0.12, 0.3, 0.2} << -1.0 << 1.5
                                         << QStringList{"-1.0", "-0.5", "0.0", "0.5", "1.0", "1.5"};
    }

    void valueScales()
    {
        QFETCH(int, kind);
        QFETCH(QList<double>, values);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QStringList, ticks);
        // The table stores the kind as an int, so it is cast back here.
        const Layout l = layout(block(QXChartKind(kind), values));
        QCOMPARE(l.scaleMin, min);
        QCOMPARE(l.scaleMax, max);
        QStringList shown;
        for (const Text &t : l.axisLabels)
            shown.append(t.text);
        QCOMPARE(shown, ticks);
        QCOMPARE(l.gridLines.size(), ticks.size());
    }

    void negativeBarsHangBelowTheZeroLine()
    {
        const Layout l = layout(block(QXChartKind::bar, {-50, 0}));
        // QRectF calls the smaller y top(). With y growing upwards that is the lower end of the
        // bar on screen, and bottom() is the edge on the zero line.
        QVERIFY(l.bars[0].rect.top() < l.zeroLine);
        QCOMPARE(l.bars[0].rect.bottom(), l.zeroLine);
        QCOMPARE(l.bars[1].rect.height(), 2.0); // a zero bar is still visible
    }

    void pieLayout()
    {
        const Layout l = layout(block(QXChartKind::pie));
        QVERIFY(near(l.legendWidth, 144.16));
        // The legend takes 144.16 of the 424 wide plot area. With 8 left free on either side, the
        // pie gets 424 - 144.16 - 16 = 263.84, and 266 - 16 = 250 in height.
        QVERIFY2(near(l.pieRect, QRectF(26, 24, 263.84, 250)), qPrintable(describe(l.pieRect)));
        QCOMPARE(l.radius, 105.0);
        QVERIFY(near(l.centre.x(), 157.92) && near(l.centre.y(), 149));
        QCOMPARE(l.slices.size(), 4);
        // Slices begin at twelve o'clock, and negative sweeps run clockwise. The values add up to
        // 580, so the first sweep is 120/580 of 360, or 74.48, and the next slice starts where it
        // ends.
        QCOMPARE(l.slices[0].startAngle, 90.0);
        QVERIFY(near(l.slices[0].sweep, -74.48));
        QVERIFY(near(l.slices[1].startAngle, 90 - 74.48));
        double total = 0;
        for (const Slice &s : l.slices)
            total += s.sweep;
        QVERIFY(near(total, -360));
        QCOMPARE(l.legendRows.size(), 4);
        QVERIFY(near(l.legendRows[0].text.rect, QRectF(311.84, 252, 130.16, 18)));
        // The swatch starts 8 to the right of the pie's rectangle, and the text 14 after the
        // swatch's left edge, reaching to the plot area's right edge at 442.
        QVERIFY(near(l.legendRows[0].swatch, QRectF(297.84, 256, 9, 9)));
        QCOMPARE(l.legendRows[3].text.text, QStringLiteral("Q4  210"));
        QVERIFY(!l.hole && !l.compactLegend);
        const Layout donut = layout(block(QXChartKind::donut));
        QVERIFY(donut.hole);
        // The hole shares the pie's centre. Its radius of 50.4 is 0.48 of the outer 105.
        QVERIFY(near(*donut.hole, QRectF(157.92 - 50.4, 149 - 50.4, 100.8, 100.8)));
    }

    void narrowPieHasOneCompactLegendLine()
    {
        const Layout l = layout(block(QXChartKind::pie, {1, 2, 3, 4, 5}, 300, 300));
        QCOMPARE(l.legendWidth, 0.0);
        QVERIFY(l.legendRows.isEmpty());
        QVERIFY(l.compactLegend);
        // The single line names the first four points and leaves out the fifth, and it shows no
        // values.
        QCOMPARE(l.compactLegend->text, QStringLiteral("Q1  Q2  Q3  Q4"));
        QVERIFY(near(l.compactLegend->rect, QRectF(18, 16, 264, 16)));
    }

    void smallestChartWithTitleAndCaption()
    {
        QXChartBlock b = block(QXChartKind::pie, {1, 2}, 220, 180);
        b.title = QStringLiteral("Title");
        b.caption = QStringLiteral("Caption");
        const Layout l = layout(b);
        QVERIFY(l.title && l.caption);
        // Read upwards from the bottom: the caption ends at 38, the plot runs from 48 to 132 and
        // the title starts at 140. The order on screen is therefore title, chart, caption.
        QVERIFY(near(l.plotArea, QRectF(18, 48, 184, 84)));
        QVERIFY(near(l.title->rect, QRectF(18, 140, 184, 22)));
        QVERIFY(near(l.caption->rect, QRectF(18, 12, 184, 26)));
        QCOMPARE(l.radius, 30.0);
    }

    void pieOfNothingPositiveHasEqualSlices()
    {
        // Neither zero nor a negative value can have a share. When no value is positive, all
        // points count as 1, so three slices get 120 degrees each and the legend shows that 1
        // instead of the stored value.
        const Layout l = layout(block(QXChartKind::pie, {0, -4, 0}));
        for (const Slice &s : l.slices)
            QVERIFY(near(s.sweep, -120));
        for (const LegendRow &row : l.legendRows)
            QVERIFY2(row.text.text.endsWith(QStringLiteral("  1")), qPrintable(row.text.text));
    }

    void lineWithOnePointIsOneCentredDot()
    {
        const Layout l = layout(block(QXChartKind::line, {7}));
        QCOMPARE(l.linePoints.size(), 1);
        // One point leaves no distance to spread over the width, so it goes to the middle.
        QCOMPARE(l.linePoints[0].point.x(), l.axisPlot.center().x());
        QCOMPARE(l.pointLabels.size(), 1);
    }

    void pointLabelStride_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("labelled");
        // Up to six points are all labelled, as the last row shows; with seven, only every second
        // one is.
        QTest::newRow("seven") << 7 << QList<int>{0, 2, 4, 6};
        // Steps of two end at 10. The last point is labelled as well, although that puts two
        // labels side by side.
        QTest::newRow("twelve") << 12 << QList<int>{0, 2, 4, 6, 8, 10, 11};
        QTest::newRow("six") << 6 << QList<int>{0, 1, 2, 3, 4, 5};
    }

    void pointLabelStride()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, labelled);
        // The parentheses matter: braces would make a list of two numbers, the count and 1.0.
        QList<double> values(count, 1.0);
        const Layout l = layout(block(QXChartKind::line, values));
        QStringList shown;
        for (const Text &t : l.pointLabels)
            shown.append(t.text);
        QStringList expected;
        for (const int i : labelled)
            expected.append(QStringLiteral("Q%1").arg(i + 1));
        QCOMPARE(shown, expected);
    }

    void inkFollowsTheBackground()
    {
        QXChartBlock white = block(QXChartKind::line);
        // The components are red, green, blue and opacity, each from 0 to 1.
        white.backgroundColor = {1, 1, 1, 1};
        const Layout light = layout(white);
        QVERIFY(light.style.usesLightBackground);
        QCOMPARE(light.style.secondaryText, QColor::fromRgbF(0, 0, 0, 0.58f));
        QCOMPARE(light.style.plotOverlay, QColor::fromRgbF(0, 0, 0, 0.045f));
        // A light colour that is nearly transparent does not count as light.
        white.backgroundColor = {1, 1, 1, 0.3};
        QVERIFY(!layout(white).style.usesLightBackground);
        QVERIFY(near(relativeLuminance({1, 1, 1, 1}), 1.0, 1e-9));
        // The channels are made linear before they are weighed, so a middle grey of 0.5 has a
        // luminance of about 0.214, not 0.5.
        QVERIFY(near(relativeLuminance({0.5, 0.5, 0.5, 1}), 0.214, 0.001));
    }

    void numberTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 147.0 << "147";
        QTest::newRow("negative whole") << -21.0 << "-21";
        // A value this close to a whole number is written as one. Others get one decimal, which is
        // why 0.04 reads "0.0".
        QTest::newRow("near whole") << 120.0004 << "120";
        QTest::newRow("half") << 2.5 << "2.5";
        QTest::newRow("small") << 0.04 << "0.0";
        // Whole numbers are written out only within the range of a signed 64-bit integer, about
        // 9.22e18 either way. 1e308 and -1e19 lie outside and use the exponent form; 9.2e18 is
        // still inside.
        QTest::newRow("beyond 64 bits") << 1e308 << "1e+308";
        QTest::newRow("below 64 bits") << -1e19 << "-1e+19";
        QTest::newRow("largest 64-bit neighbour") << 9.2e18 << "9200000000000000000";
    }

    void numberTexts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(numberText(value), text);
    }

    void extremeValuesStayFinite_data()
    {
        QTest::addColumn<int>("kind");
        // The rows come from the list of kinds, so a kind added to it is tested without a change
        // here.
        for (const QXChartKind kind : QXChartKinds::all())
            QTest::newRow(qPrintable(QXChartKinds::storedText(kind))) << int(kind);
    }

    void extremeValuesStayFinite()
    {
        QFETCH(int, kind);
        // Each case strains a different sum. The span from -1e308 to 1e308 is too large for a
        // double, as is the total of two values of 1e308, and 5e-324 is the smallest positive
        // double, so dividing by it soon overflows.
        const QList<QList<double>> cases = {{1e308, -1e308}, {DBL_MAX, -DBL_MAX, 0}, {5e-324, 0}, {1e308, 1e308}};
        for (const QList<double> &values : cases) {
            const Layout l = layout(block(QXChartKind(kind), values));
            QVERIFY(std::isfinite(l.scaleMin) && std::isfinite(l.scaleMax));
            for (const Bar &bar : l.bars)
                QVERIFY2(finiteRect(bar.rect), qPrintable(describe(bar.rect)));
            for (const LinePoint &p : l.linePoints)
                QVERIFY(std::isfinite(p.point.y()));
            for (const Slice &s : l.slices)
                QVERIFY(std::isfinite(s.sweep) && std::isfinite(s.startAngle));
            // The limit on length catches a huge number written out with its hundreds of digits.
            // Legend rows also carry the label and two spaces, so they are allowed four characters
            // more.
            for (const Text &t : l.axisLabels + l.pointLabels)
                QVERIFY2(t.text.size() < 16, qPrintable(t.text));
            for (const LegendRow &row : l.legendRows)
                QVERIFY2(row.text.text.size() < 20, qPrintable(row.text.text));
        }
    }

    void thousandsOfPointsAndLongLabelsRenderInBoundedTime()
    {
        QXChartBlock b = block(QXChartKind::line, QList<double>(5000, 1.0));
        // The values run from -40 to 56 and repeat, so the bars and the line cross zero many
        // times.
        for (qsizetype i = 0; i < b.dataPoints.size(); ++i)
            b.dataPoints[i].value = double(i % 97) - 40;
        b.dataPoints[0].label = QString(200000, QLatin1Char('W'));
        b.title = QString(100000, QLatin1Char('T'));
        b.caption = QStringList(20000, QStringLiteral("word")).join(QLatin1Char(' '));
        for (const QXChartKind kind : QXChartKinds::all()) {
            b.kind = kind;
            QElapsedTimer timer;
            timer.start();
            // The timed part covers layout and painting together, at three times the size.
            const QImage drawn = image(b, 3);
            QVERIFY(!drawn.isNull());
            // Generous bound: a freeze, not a speed goal (bench_Charts measures speed).
            QVERIFY2(timer.elapsed() < 20000, qPrintable(QString::number(timer.elapsed())));
        }
    }

    void defaultBlockGivesA1380By900Png()
    {
        // A plain block, not one from block(), so the renderer works with the type's own defaults:
        // 460 by 300 at scale 3.
        QXChartBlock b;
        const std::optional<QByteArray> png = pngData(b, 3);
        QVERIFY(png);
        // QBuffer takes a pointer to a mutable array, although the data is only read here.
        QBuffer buffer(const_cast<QByteArray *>(&*png));
        QImageReader reader(&buffer, "png");
        QCOMPARE(reader.size(), QSize(1380, 900));
        const QImage drawn = image(b, 3);
        QCOMPARE(drawn.devicePixelRatio(), 3.0);
        // Transparent outside the rounded card, filled inside it.
        QCOMPARE(qAlpha(drawn.pixel(0, 0)), 0);
        // pixel() counts device pixels, so the middle of the card is at 690, 450 and not at 230,
        // 150.
        QVERIFY(qAlpha(drawn.pixel(690, 450)) > 200);
        // A scale that is not a number is treated as 1, giving the size in points.
        QCOMPARE(image(b, std::nan("")).size(), QSize(460, 300));
    }

    void transparentBackgroundClearsTheDonutHole()
    {
        QXChartBlock b = block(QXChartKind::donut);
        b.backgroundColor = {1, 1, 1, 0};
        const Layout l = layout(b);
        QVERIFY(!l.fillsBackground);
        const QImage drawn = image(b, 1);
        // At scale 1 a point is a pixel, and only y has to be flipped: 300 - 149 = 151.
        const QPoint centre(int(l.centre.x()), int(300 - l.centre.y()));
        QCOMPARE(qAlpha(drawn.pixel(centre)), 0);
        // The ring itself is drawn.
        QVERIFY(qAlpha(drawn.pixel(centre + QPoint(0, -80))) > 200);
    }

    void rendersEveryKindForLooking()
    {
        for (const QXChartKind kind : QXChartKinds::all()) {
            // Seven values with a negative one among them take each kind through the bar below
            // zero, the skipped labels and the pie value without a share.
            QXChartBlock b = block(kind, {120, 160, 90, 210, -30, 75, 140});
            b.title = QStringLiteral("Quarterly revenue by region and a title long enough to be cut short");
            b.caption = QStringLiteral("Figures in thousands; the caption wraps onto a second line when it is longer than the card is wide");
            // One kind gets a white card, so both dark and light ink are tested for legibility.
            if (kind == QXChartKind::line)
                b.backgroundColor = {1, 1, 1, 1};
            const QImage drawn = image(b, 2);
            // Saved before the checks, so the picture is there to look at when one of them fails.
            savePng(drawn, QStringLiteral("chart-") + QXChartKinds::storedText(kind));
            // What every chart must show, light or dark card alike: its size,
            // the title and the caption legible, the first item in its colour.
            const QString name = QXChartKinds::storedText(kind);
            QCOMPARE(drawn.size(), QSize(920, 600));
            // The areas are in device pixels at scale 2, counted from the top: the title's band
            // first, then the caption's near the bottom edge.
            QVERIFY2(RenderChecks::showsLegibleInk(drawn, QRect(20, 20, 880, 70), 400), qPrintable(name));
            QVERIFY2(RenderChecks::showsLegibleInk(drawn, QRect(20, 520, 880, 60), 400), qPrintable(name));
            // The blue of the first item is searched for only between those two bands. The
            // tolerance lets slightly blended pixels count.
            QVERIFY2(RenderChecks::pixelsNear(drawn, QRect(20, 90, 880, 420), QColor::fromRgbF(0.36f, 0.63f, 0.98f), 10) > 300,
                     qPrintable(name));
        }
    }
};

QUILLSTEAD_TEST_MAIN(QXChartRendererTest)
#include "tst_QXChartRenderer.moc"

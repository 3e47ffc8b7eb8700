/*
 * Checks how a chart block is read from JSON, repaired and written back. Reading cases pass
 * literal text through fromJson or fromJsonData and look at the result, while repair cases break a
 * block in memory and call normalizeForPersistence on it. The round trip joins the two halves.
 * Size limits, default values and stored spellings are literals here, so changing one in the model
 * means changing it in these cases too. The cases share no state and can run in any order.
 */
#include "support/TestEnvironment.h"

#include "Models/Records/QXChartModels.h"
#include "Platform/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

// Text that is not a JSON object gives an empty object, so a mistyped literal would be read as the
// default chart instead of being refused.
QJsonObject parse(const char *json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

QXChartBlock read(const char *json)
{
    // A failed read is logged and replaced by a default block, which lets the caller's comparisons
    // fail with the reason printed before them. Cases that test refusal itself use fromJsonData
    // and look at ok().
    auto block = QXChartBlock::fromJson(parse(json));
    if (!block)
        qWarning("%s", qPrintable(block.errorMessage()));
    return block ? *block : QXChartBlock{};
}

} // namespace

class QXChartModelsTest : public QObject {
    Q_OBJECT
private slots:
    void emptyObjectReadsAsDefaultChart()
    {
        // Read before the block is made, to give createdAt a lower bound; the check further down
        // allows it to be up to 1 ms earlier.
        const QDateTime before = QDateTime::currentDateTimeUtc();
        const QXChartBlock block = read("{}");
        QCOMPARE(block.kind, QXChartKind::bar);
        QCOMPARE(block.width, 460.0);
        QCOMPARE(block.height, 300.0);
        QVERIFY(block.title.isEmpty() && block.caption.isEmpty());
        QCOMPARE(block.dataPoints.size(), 4);
        const QStringList labels = {"Q1", "Q2", "Q3", "Q4"};
        const double values[] = {120, 160, 90, 210};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(block.dataPoints[i].label, labels[i]);
            QCOMPARE(block.dataPoints[i].value, values[i]);
            QCOMPARE(block.dataPoints[i].color, QXChartRGBAColor::defaultPointPalette()[i]);
        }
        QCOMPARE(block.updatedAt, block.createdAt);
        QVERIFY(block.createdAt >= before.addMSecs(-1));
        QVERIFY(!block.id.isNull());
        QCOMPARE(block.backgroundColor, (QXChartRGBAColor{0.075, 0.078, 0.086, 0.98}));
    }

    void readingRules_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("empty points") << QByteArray(R"({"dataPoints":[]})") << true;
        QTest::newRow("null points") << QByteArray(R"({"dataPoints":null})") << true;
        QTest::newRow("capital kind") << QByteArray(R"({"kind":"Bar"})") << false;
        QTest::newRow("unknown kind") << QByteArray(R"({"kind":"scatter"})") << false;
        // The id and label are valid, which leaves the missing value as the only cause of the
        // refusal.
        QTest::newRow("point without value")
            << QByteArray(R"({"dataPoints":[{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","label":"a"}]})") << false;
        QTest::newRow("width as text") << QByteArray(R"({"width":"100"})") << false;
        // QUuid itself accepts braces, so this row holds the reader to a stricter form than
        // QUuid's own parsing.
        QTest::newRow("braced id") << QByteArray(R"({"id":"{6F9619FF-8B86-D011-B42D-00CF4FC964FF}"})") << false;
        QTest::newRow("colour missing alpha")
            << QByteArray(R"({"chartColor":{"red":1,"green":1,"blue":1}})") << false;
        // 1e300 is a valid finite double but far beyond the milliseconds a QDateTime can hold.
        QTest::newRow("date out of range") << QByteArray(R"({"createdAt":1e300})") << false;
        // This has to go through fromJsonData, because parse() would turn the array into an empty
        // object that decodes.
        QTest::newRow("not an object") << QByteArray("[1]") << false;
    }
    void readingRules()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto block = QXChartBlock::fromJsonData(json);
        QCOMPARE(block.ok(), decodes);
        // The rows that decode have an empty or a null point list, and both are expected to fall
        // back to the four default points.
        if (decodes)
            QCOMPARE(block->dataPoints.size(), 4);
    }

    void createdAtStandsInForMissingUpdatedAt()
    {
        const QXChartBlock block = read(R"({"createdAt":700000000.5})");
        QCOMPARE(block.createdAt, JsonCodec::dateFromReferenceSeconds(700000000.5));
        QCOMPARE(block.updatedAt, block.createdAt);
    }

    void sizesAreClamped_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("expectedWidth");
        QTest::addColumn<double>("expectedHeight");
        QTest::newRow("small") << 100.0 << 50.0 << 220.0 << 180.0;
        QTest::newRow("large") << 5000.0 << 900.0 << 760.0 << 560.0;
        QTest::newRow("in range") << 500.0 << 400.0 << 500.0 << 400.0;
        // NaN compares false with everything, so the limit it ends on depends on how the clamp
        // orders its comparisons. The row fixes that to the upper limit for both sizes.
        QTest::newRow("not a number") << std::nan("") << std::nan("") << 760.0 << 560.0;
        QTest::newRow("infinite") << -std::numeric_limits<double>::infinity() << std::numeric_limits<double>::infinity()
                                  << 220.0 << 560.0;
    }
    void sizesAreClamped()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QXChartBlock block;
        block.width = width;
        block.height = height;
        block.normalizeForPersistence();
        QTEST(block.width, "expectedWidth");
        QTEST(block.height, "expectedHeight");
    }

    void pointsAreRepaired()
    {
        QXChartBlock block;
        block.title = QStringLiteral("  Sales \n");
        // The default points must go first, so that index i below is the point labelled with i.
        block.dataPoints.clear();
        for (int i = 0; i < 8; ++i)
            block.dataPoints.append({QUuid::createUuid(), QStringLiteral(" p%1 ").arg(i), double(i), std::nullopt});
        block.dataPoints[2].label = QStringLiteral("   ");
        block.dataPoints[3].value = std::numeric_limits<double>::infinity();
        block.dataPoints[4].color = QXChartRGBAColor{1.5, -0.2, std::nan(""), 0.5};
        block.normalizeForPersistence();

        QCOMPARE(block.title, QStringLiteral("Sales"));
        QCOMPARE(block.dataPoints[0].label, QStringLiteral("p0"));
        // A blank label takes its position counted from one, so index 2 becomes Item 3.
        QCOMPARE(block.dataPoints[2].label, QStringLiteral("Item 3"));
        QCOMPARE(block.dataPoints[3].value, 0.0);
        // Each component is repaired by itself: 1.5 falls to 1, -0.2 rises to 0, NaN becomes 0 and
        // the valid alpha stays.
        QCOMPARE(block.dataPoints[4].color, (QXChartRGBAColor{1.0, 0.0, 0.0, 0.5}));
        // Points without a colour take the palette in turn. Index 7 gets entry 1, as 7 mod 6 = 1
        // when six entries repeat.
        QCOMPARE(block.dataPoints[7].color, QXChartRGBAColor::defaultPointPalette()[1]);

        // Repairing a repaired block must change nothing, or each save would alter the chart
        // again.
        const QXChartBlock again = block.normalized();
        QCOMPARE(again, block);
    }

    // A stored chart of 20,000 points reads as its first points only, and a
    // block given more in memory is cut the same way before it is written.
    void pointsPastTheBoundAreDropped()
    {
        QJsonArray points;
        for (int i = 0; i < 20000; ++i)
            points.append(QJsonObject{{u"id"_qs, JsonCodec::uuidString(QUuid::createUuid())},
                                      {u"label"_qs, QString::number(i)}, {u"value"_qs, i}});
        const auto block = QXChartBlock::fromJsonData(
            QJsonDocument(QJsonObject{{u"kind"_qs, u"pie"_qs}, {u"dataPoints"_qs, points}}).toJson());
        QVERIFY2(block, qPrintable(block.errorMessage()));
        QCOMPARE(block->dataPoints.size(), QXChartBlock::maximumDataPoints);
        // Labels count from 0, so this last label shows that the tail was cut and the order kept.
        QCOMPARE(block->dataPoints.last().label, QString::number(QXChartBlock::maximumDataPoints - 1));

        QXChartBlock grown = *block;
        grown.dataPoints.append(grown.dataPoints.first());
        grown.normalizeForPersistence();
        QCOMPARE(grown.dataPoints.size(), QXChartBlock::maximumDataPoints);
    }

    void writingNormalisesACopy()
    {
        QXChartBlock block;
        block.width = 1000;
        block.dataPoints[0].value = std::nan("");
        const QJsonObject json = block.toJson();
        QCOMPARE(json.value("width").toDouble(), 760.0);
        QCOMPARE(json.value("dataPoints").toArray().at(0).toObject().value("value").toDouble(), 0.0);
        // The block keeps its 1000 and its NaN although 760 and 0 were written, so writing must
        // not repair the caller's object.
        QCOMPARE(block.width, 1000.0);
        QVERIFY(std::isnan(block.dataPoints[0].value));
        QCOMPARE(json.value("id").toString(), JsonCodec::uuidString(block.id));
    }

    void jsonRoundTrip()
    {
        QXChartBlock block;
        block.kind = QXChartKind::donut;
        block.title = QStringLiteral("Title");
        block.caption = QStringLiteral("Caption");
        block.width = 333.25;
        block.createdAt = JsonCodec::dateFromReferenceSeconds(1000.5);
        block.updatedAt = JsonCodec::dateFromReferenceSeconds(2000.25);
        // Needed because writing normalises a copy: without it the decoded block could differ from
        // this one through repair alone.
        block.normalizeForPersistence();
        const auto decoded = QXChartBlock::fromJsonData(block.toJsonData());
        QVERIFY(decoded);
        QCOMPARE(*decoded, block);
    }

    void blocksDifferingOnlyInUpdatedAtDiffer()
    {
        QXChartBlock a;
        QXChartBlock b = a;
        QCOMPARE(a, b);
        // One millisecond is the smallest step a QDateTime holds.
        b.updatedAt = a.updatedAt.addMSecs(1);
        QVERIFY(a != b);
    }

    void kinds()
    {
        QStringList texts;
        for (const QXChartKind kind : QXChartKinds::all())
            texts << QXChartKinds::storedText(kind);
        QCOMPARE(texts, (QStringList{"bar", "line", "pie", "donut"}));
        QCOMPARE(QXChartKinds::fromStoredText("pie"), QXChartKind::pie);
        QVERIFY(!QXChartKinds::fromStoredText("Pie"));
    }
};

QUILLSTEAD_TEST_MAIN(QXChartModelsTest)
#include "tst_QXChartModels.moc"

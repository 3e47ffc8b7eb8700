/*
 * Exercises shapes from stored bytes to painted pixels. Payload cases send edited JSON through
 * ShapeStore and compare counts, defaults and rewritten bytes; outline cases compare path points
 * with worked coordinates; drawing cases paint into an off-screen image and read pixels back.
 * Connector, snapshot, hit-testing and group cases work on short lists built on the spot, in which
 * shapes refer to each other by id. ShapeFixtures::shape supplies most starting shapes, so its
 * stroke width and other defaults are part of several expected numbers. No state is carried from
 * one case to the next.
 */
#include "support/ShapeFixtures.h"
#include "support/TestEnvironment.h"

#include "Models/ShapeEngine/EditorShapeSelectionSnapshot.h"
#include "Models/ShapeEngine/ShapeConnectors.h"
#include "Models/ShapeEngine/ShapeQueries.h"
#include "Models/ShapeEngine/ShapeStore.h"
#include "Platform/JsonCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

namespace {

using T = QuillNoteShapeType;

// Holds the nine keys a shape cannot do without and none of the optional ones. Every good or bad
// payload starts from it, so a change here reaches the decoding table and the test of the
// defaults.
const char *const requiredOnly = R"({"id":"6f1c2b7e-0a4d-4c55-9a0e-1d2e3f405162","shapeType":"rectangle",
    "origin":[10,20],"size":[100,50],"fillColor":{"red":1,"green":0,"blue":0,"alpha":1},
    "strokeColor":{"red":0,"green":0,"blue":1,"alpha":0.5},"strokeWidth":2,"opacity":1,"rotation":0})";

// The required-only shape with `extra` merged in (a key set to undefined is removed).
QByteArray payloadWith(const QJsonObject &extra, bool twoShapes = false)
{
    // Parsed afresh on each call, so one row's edits cannot leak into another.
    QJsonObject object = QJsonDocument::fromJson(requiredOnly).object();
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        // The marker text is what the rows use for removal, because a QJsonObject does not keep a
        // key inserted with an undefined value.
        if (it.value().isUndefined() || (it.value().isString() && it.value().toString() == QLatin1String("<remove>")))
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    QJsonArray array;
    // The untouched shape goes first, so that a row can show whether a good shape survives a bad
    // one after it.
    if (twoShapes)
        array.append(QJsonDocument::fromJson(requiredOnly).object());
    array.append(object);
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Lists path elements, which are not all points on the outline: a cubic curve takes three, two
// control points and its end. A closed straight outline comes back to its first point, which is
// why the expected lists repeat it.
QList<QPointF> points(const QPainterPath &path)
{
    QList<QPointF> list;
    for (int i = 0; i < path.elementCount(); ++i)
        list.append(path.elementAt(i));
    return list;
}

// Fractions of a side, such as 0.35 of 200, need not be exact in binary, so points are compared
// with a small absolute tolerance.
bool near(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
}

QImage render(const QuillNoteShape &shape, const QSize &size = QSize(300, 300))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Starting from alpha 0 lets the drawing cases tell
    // painted pixels from untouched ones by alpha alone.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    shape.draw(&painter);
    return image;
}

} // namespace

// Lets the enum be a column of the outline table. The macro has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(QuillNoteShapeType)

class ShapeEngineTest : public QObject {
    Q_OBJECT
private slots:
    void catalogueHasThirtyThreeTypesInSevenCategories()
    {
        const QList<QuillNoteShapeType> &types = QuillNoteShapeTypes::allCases();
        QCOMPARE(types.size(), 33);
        QHash<ShapeCategory, int> counts;
        for (QuillNoteShapeType type : types) {
            // Going to the stored text and back also catches two types sharing one text, since one
            // of them would then come back as the other.
            QCOMPARE(QuillNoteShapeTypes::fromRawValue(QuillNoteShapeTypes::rawValue(type)), std::optional(type));
            ++counts[QuillNoteShapeTypes::category(type)];
        }
        // Indexed by the integer value of the category, so the order here must follow the enum.
        // The counts add up to the 33 types: 10 + 8 + 5 + 2 + 3 + 4 + 1.
        const QList<int> expected{10, 8, 5, 2, 3, 4, 1};
        QStringList titles;
        for (ShapeCategory category : ShapeCategories::allCases()) {
            QCOMPARE(counts.value(category), expected[int(category)]);
            titles << ShapeCategories::rawValue(category);
        }
        QCOMPARE(titles, QStringList({"Basic Shapes", "Geometry", "Arrows", "Lines", "Callouts", "Objects", "Text"}));
        QCOMPARE(QuillNoteShapeTypes::displayName(T::arrowDouble), QStringLiteral("Double Arrow"));
        // Two types may share a symbol, so a symbol name cannot serve to identify a type.
        QCOMPARE(QuillNoteShapeTypes::sfSymbol(T::rhombus), QuillNoteShapeTypes::sfSymbol(T::diamond));
        QCOMPARE(QuillNoteShapeTypes::sfSymbol(T::thoughtBubble), QStringLiteral("bubble.left.and.bubble.right"));
        // Stored names are case-sensitive, and an unknown one gives no value instead of a
        // fallback.
        QVERIFY(!QuillNoteShapeTypes::fromRawValue(QStringLiteral("Rectangle")));
        QVERIFY(!ShapeTextAlignments::fromRawValue(QStringLiteral("justified")));
    }

    // --- Payload ---

    void decodeIsAllOrNothing_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("count");
        const auto add = [](const char *name, const QByteArray &payload, int count) {
            QTest::newRow(name) << payload << count;
        };
        add("empty bytes", QByteArray(), 0);
        add("empty array", "[]", 0);
        add("not JSON", "[{\"id\":", 0);
        add("object, not array", QByteArray(requiredOnly), 0);
        add("array of numbers", "[1,2]", 0);
        add("required only", payloadWith({}), 1);
        // The expected count is 0, not 1: the valid shape in front is given up together with the
        // incomplete one.
        add("second lacks size", payloadWith({{"size", "<remove>"}}, true), 0);
        add("second lacks rotation", payloadWith({{"rotation", "<remove>"}}, true), 0);
        add("unknown type", payloadWith({{"shapeType", "hexagram"}}), 0);
        add("unknown alignment", payloadWith({{"textAlignment", "justified"}}), 0);
        // Null in an optional key counts as if the key were absent, while an unknown text in the
        // same key, as in the row above, refuses the payload.
        add("null alignment", payloadWith({{"textAlignment", QJsonValue::Null}}), 1);
        add("null optional ids", payloadWith({{"groupID", QJsonValue::Null}, {"connectorStartShapeID", QJsonValue::Null}}), 1);
        add("width as string", payloadWith({{"strokeWidth", "2"}}), 0);
        // A wrong type is refused even where the key may be left out; it does not fall back to the
        // default.
        add("optional of wrong type", payloadWith({{"isLocked", "yes"}}), 0);
        add("colour missing alpha", payloadWith({{"fillColor", QJsonObject{{"red", 1}, {"green", 1}, {"blue", 1}}}}), 0);
        add("origin of one number", payloadWith({{"origin", QJsonArray{1}}}), 0);
        add("origin with a string", payloadWith({{"origin", QJsonArray{1, "2"}}}), 0);
        add("fractional zIndex", payloadWith({{"zIndex", 2.5}}), 0);
        add("whole zIndex written as 3.0", payloadWith({{"zIndex", 3.0}}), 1);
        // A signed 64-bit integer ends near 9.22e18, so 1e19 cannot be held.
        add("zIndex beyond 64 bits", payloadWith({{"zIndex", 1e19}}), 0);
        add("bad group id", payloadWith({{"groupID", "not-a-uuid"}}), 0);
        add("lower-case id", payloadWith({{"id", "6f1c2b7e-0a4d-4c55-9a0e-1d2e3f405162"}}), 1);
        add("unknown key ignored", payloadWith({{"shadow", true}}), 1);
        // Written by hand: Qt would not write an overflowing number.
        QByteArray overflow = payloadWith({{"opacity", 12345}});
        // The replacement changes every match, so the placeholder digits must occur nowhere else
        // in the payload, the id included.
        overflow.replace("12345", "1e999");
        add("number beyond double", overflow, 0);
    }
    void decodeIsAllOrNothing()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, count);
        QCOMPARE(ShapeStore::decode(payload).size(), count);
        // No stored payload at all must give an empty list as well, the same as empty bytes.
        QCOMPARE(ShapeStore::decode(std::nullopt).size(), 0);
    }

    void requiredKeysAloneGiveTheDefaults()
    {
        const QList<QuillNoteShape> shapes = ShapeStore::decode(payloadWith({}));
        QCOMPARE(shapes.size(), 1);
        const QuillNoteShape &shape = shapes.first();
        // The payload spells this id in lower case. QUuid compares values, so the case of the
        // letters plays no part.
        QCOMPARE(shape.id, QUuid(QStringLiteral("6F1C2B7E-0A4D-4C55-9A0E-1D2E3F405162")));
        QCOMPARE(shape.origin, QPointF(10, 20));
        QCOMPARE(shape.size, QSizeF(100, 50));
        QCOMPARE(shape.strokeColor, (CodableColor{0, 0, 1, 0.5}));
        QVERIFY(shape.text.isEmpty());
        // The default text colour follows the application palette, so the expected value is asked
        // for at run time; a literal would depend on the desktop theme.
        QCOMPARE(shape.textColor, CodableColor::fromColor(QGuiApplication::palette().color(QPalette::Text)));
        QCOMPARE(shape.textFontSize, 14.0);
        QCOMPARE(shape.textAlignment, ShapeTextAlignment::center);
        QVERIFY(!shape.connectorStartShapeID && !shape.connectorEndShapeID && !shape.groupID);
        QCOMPARE(shape.connectorEndpointInset, 0.0);
        // The cast is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(shape.zIndex, qint64(0));
        QCOMPARE(shape.cornerRadius, 8.0);
        QVERIFY(!shape.isLocked);
    }

    void encodeWritesOptionalIdsOnlyWhenSetAndRoundTrips()
    {
        QuillNoteShape plain = ShapeFixtures::shape(T::textBox, QRectF(1.5, 2.25, 300.3, 40.1));
        // 0.3, 0.1, 0.7 and 0.9 have no exact binary form, so the round trip below also tests that
        // enough digits are written.
        plain.fillColor = CodableColor{0.3, 0.1, 0.7, 0.9};
        const QJsonObject plainJson = plain.toJson();
        // Seventeen keys are written whatever their values. The three optional ids are left out
        // when unset, and setting all of them gives the 20 expected further down.
        QCOMPARE(plainJson.size(), 17);
        QVERIFY(!plainJson.contains("groupID") && !plainJson.contains("connectorStartShapeID")
                && !plainJson.contains("connectorEndShapeID"));
        QCOMPARE(plainJson.value("origin").toArray(), QJsonArray({1.5, 2.25}));
        QCOMPARE(plainJson.value("id").toString(), plain.id.toString(QUuid::WithoutBraces).toUpper());

        // A duplicate has its own id, so the two shapes in the payload stay distinct.
        QuillNoteShape full = plain.duplicate();
        full.text = QStringLiteral("Ünïcode \"quoted\"\nsecond line");
        full.textAlignment = ShapeTextAlignment::right;
        full.connectorStartShapeID = plain.id;
        full.connectorEndShapeID = QUuid::createUuid();
        full.groupID = QUuid::createUuid();
        // Minus 2 to the power of 60 is far outside 32 bits, so a zIndex narrowed to int on its
        // way through JSON would come back changed.
        full.zIndex = -(qint64(1) << 60);
        full.rotation = -33.3;
        full.isLocked = true;
        QCOMPARE(full.toJson().size(), 20);

        const Result<std::optional<QByteArray>> payload = ShapeStore::encode({plain, full});
        QVERIFY(payload.ok() && payload.value());
        // The text field does contain a line break, but JSON escapes it as a backslash and an n. A
        // raw newline byte would therefore mean that the indented form had been written.
        QVERIFY(!payload.value()->contains('\n'));
        const QList<QuillNoteShape> read = ShapeStore::decode(*payload.value());
        QCOMPARE(read.size(), 2);
        // Every field, through the writer's own form, and the bytes again.
        QCOMPARE(read[0].toJson(), plain.toJson());
        QCOMPARE(read[1].toJson(), full.toJson());
        QCOMPARE(read[0].fillColor.red, 0.3);
        QCOMPARE(ShapeStore::encode(read).value(), payload.value());

        // An empty list is a success without a value, which callers must keep apart from a failed
        // encode.
        const Result<std::optional<QByteArray>> none = ShapeStore::encode({});
        QVERIFY(none.ok() && !none.value());
    }

    void shapeWithANonFiniteNumberCannotBeEncoded()
    {
        // JSON has no way to write NaN or infinity. Each function spoils one number in a different
        // place: a plain field, the connector inset and a component inside a colour.
        for (const auto &spoil : std::initializer_list<std::function<void(QuillNoteShape &)>>{
                 [](QuillNoteShape &s) { s.rotation = std::nan(""); },
                 [](QuillNoteShape &s) { s.connectorEndpointInset = INFINITY; },
                 [](QuillNoteShape &s) { s.textColor.alpha = -INFINITY; }}) {
            QuillNoteShape shape = ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 10, 10));
            spoil(shape);
            // The sound oval in front shows that one bad shape fails the whole encode and is not
            // quietly left out.
            QVERIFY(!ShapeStore::encode({ShapeFixtures::shape(T::oval, QRectF(0, 0, 5, 5)), shape}).ok());
        }
    }

    void colourComponentsKeepTheirPrecisionAndRange()
    {
        // A picked colour keeps 16-bit precision; an extended one keeps values outside 0…1.
        const CodableColor picked = CodableColor::fromColor(QColor::fromRgbF(0.3f, 0.6f, 0.9f, 0.25f));
        // The tolerance tells the two depths apart: 0.3 stored in 8 bits is off by about 0.002,
        // twenty times too much, while in 16 bits the error stays below 0.00001.
        QVERIFY(qAbs(picked.red - 0.3) < 1e-4 && qAbs(picked.blue - 0.9) < 1e-4 && qAbs(picked.alpha - 0.25) < 1e-4);
        const CodableColor wide = CodableColor::fromColor(QColor::fromRgbF(1.5f, -0.25f, 0.5f).toExtendedRgb());
        // 1.5 and -0.25 are exact in binary, so they can be compared without a tolerance.
        QCOMPARE(wide.red, 1.5);
        QCOMPARE(wide.green, -0.25);
        // Range is lost only on the way back to a plain colour: 1.5 is held to 1 and -0.25 to 0.
        QCOMPARE(wide.toColor(), QColor::fromRgbF(1.0f, 0.0f, 0.5f));
    }

    void duplicateIsANewFreeShape()
    {
        // The source carries a lock, a group, two joined ends and an inset, so that each thing a
        // copy has to drop is really there to be dropped.
        QuillNoteShape source = ShapeFixtures::shape(T::arrowLine, QRectF(10, 10, 80, 4));
        source.isLocked = true;
        source.groupID = QUuid::createUuid();
        source.zIndex = 4;
        source.connectorStartShapeID = QUuid::createUuid();
        source.connectorEndShapeID = QUuid::createUuid();
        source.connectorEndpointInset = 6;
        source.text = QStringLiteral("kept");
        const QuillNoteShape copy = source.duplicate();
        QVERIFY(copy.id != source.id);
        QVERIFY(!(copy == source));
        // The copy is moved by 20 in both directions, from (10, 10) to (30, 30), and its zIndex
        // goes one above the source, from 4 to 5.
        QCOMPARE(copy.origin, QPointF(30, 30));
        QCOMPARE(copy.zIndex, qint64(5));
        QVERIFY(!copy.isLocked && !copy.groupID && !copy.connectorStartShapeID && !copy.connectorEndShapeID);
        QCOMPARE(copy.connectorEndpointInset, 0.0);
        QCOMPARE(copy.text, source.text);
        QCOMPARE(copy.strokeColor, source.strokeColor);
    }

    void hostileFilesDecodeToNothing()
    {
        for (const QString &path : TestEnvironment::hostileInputs()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            // The path is given as the failure text, since the loop would not otherwise show which
            // input was decoded.
            QVERIFY2(ShapeStore::decode(bytes).isEmpty(), qPrintable(path));
        }
    }

    // --- Outlines ---

    void outlinesFollowTheirTables_data()
    {
        QTest::addColumn<QuillNoteShapeType>("type");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QList<QPointF>>("expected");
        // The sides differ, so a measure taken from the width cannot pass for one taken from the
        // height.
        const QRectF wide(0, 0, 200, 100);
        QTest::newRow("triangle apex on top") << T::triangle << wide
                                              << QList<QPointF>{{100, 0}, {200, 100}, {0, 100}, {100, 0}};
        // The top corners are drawn in by 36, which is 0.18 of the width 200, leaving 36 and 164.
        QTest::newRow("trapezoid narrow on top")
            << T::trapezoid << wide << QList<QPointF>{{36, 0}, {164, 0}, {200, 100}, {0, 100}, {36, 0}};
        // This row and the next fit a notch of 0.08 of the width, held to 16: 0.08 × 220 = 17.6 is
        // cut to 16, while 0.08 × 100 = 8 stands.
        QTest::newRow("banner 220 notched 16") << T::banner << QRectF(0, 0, 220, 40)
                                               << QList<QPointF>{{0, 0}, {220, 0}, {204, 20}, {220, 40}, {0, 40}, {16, 20}, {0, 0}};
        QTest::newRow("banner 100 notched 8") << T::banner << QRectF(0, 0, 100, 40)
                                              << QList<QPointF>{{0, 0}, {100, 0}, {92, 20}, {100, 40}, {0, 40}, {8, 20}, {0, 0}};
        // The head takes 0.35 of the length, 70 of 200, and so starts at x = 130. The shaft leaves
        // 15 of the 100 height free on each side.
        QTest::newRow("arrow right") << T::arrowRight << wide
                                     << QList<QPointF>{{0, 15}, {130, 15}, {130, 0}, {200, 50}, {130, 100}, {130, 85}, {0, 85}, {0, 15}};
        // The frame is turned with the arrow, 100 wide and 200 high, so the same shares apply
        // along the other axis: a head 70 long and a shaft from 15 to 85.
        QTest::newRow("arrow up tip on top") << T::arrowUp << QRectF(0, 0, 100, 200)
                                             << QList<QPointF>{{15, 200}, {15, 70}, {0, 70}, {50, 0}, {100, 70}, {85, 70}, {85, 200}, {15, 200}};
        QTest::newRow("chevron") << T::chevron << wide
                                 << QList<QPointF>{{0, 0}, {178, 0}, {200, 50}, {178, 100}, {0, 100}, {22, 50}, {0, 0}};
        QTest::newRow("diamond") << T::diamond << wide
                                 << QList<QPointF>{{100, 0}, {200, 50}, {100, 100}, {0, 50}, {100, 0}};
        // Unlike the diamond, the side corners stop 40 short of the frame, 0.2 of the width on
        // each side.
        QTest::newRow("rhombus") << T::rhombus << wide
                                 << QList<QPointF>{{100, 0}, {160, 50}, {100, 100}, {40, 50}, {100, 0}};
        QTest::newRow("parallelogram") << T::parallelogram << wide
                                       << QList<QPointF>{{44, 0}, {200, 0}, {156, 100}, {0, 100}, {44, 0}};
        QTest::newRow("tag") << T::tag << wide
                             << QList<QPointF>{{20, 0}, {148, 0}, {200, 50}, {148, 100}, {20, 100}, {0, 50}, {20, 0}};
        // The arms are 30 thick both ways, 0.3 of the shorter side 100 and not of each side by
        // itself: 85 to 115 across and 35 to 65 down.
        QTest::newRow("plus arms 0.3 m") << T::plus << wide
                                         << QList<QPointF>{{85, 0}, {115, 0}, {115, 35}, {200, 35}, {200, 65}, {115, 65},
                                                           {115, 100}, {85, 100}, {85, 65}, {0, 65}, {0, 35}, {85, 35}, {85, 0}};
        // Each of the two heads takes a quarter of the width, 50 of 200, which leaves a shaft from
        // 50 to 150.
        QTest::newRow("double arrow") << T::arrowDouble << wide
                                      << QList<QPointF>{{0, 50}, {50, 0}, {50, 15}, {150, 15}, {150, 0}, {200, 50},
                                                        {150, 100}, {150, 85}, {50, 85}, {50, 100}, {0, 50}};
        QTest::newRow("arrow left") << T::arrowLeft << wide
                                    << QList<QPointF>{{200, 15}, {70, 15}, {70, 0}, {0, 50}, {70, 100}, {70, 85}, {200, 85}, {200, 15}};
        QTest::newRow("arrow down") << T::arrowDown << QRectF(0, 0, 100, 200)
                                    << QList<QPointF>{{15, 0}, {15, 130}, {0, 130}, {50, 200}, {100, 130}, {85, 130}, {85, 0}, {15, 0}};
        // The frame does not start at the origin, so a path that ignored the rectangle's position
        // would fail here. The line runs at half the height, 10 + 4 / 2 = 12.
        QTest::newRow("line") << T::line << QRectF(10, 10, 80, 4) << QList<QPointF>{{10, 12}, {90, 12}};
        // Head 12 long (width 60 or more) and 0.4 × 4 = 1.6 high each side.
        QTest::newRow("arrow line") << T::arrowLine << QRectF(0, 0, 100, 4)
                                    << QList<QPointF>{{0, 2}, {100, 2}, {88, 0.4}, {100, 2}, {88, 3.6}};
        // The sheet closes on its sixth point; the last three draw the fold as a separate open
        // line. With a fold of 24, the corner is cut at x = 200 - 24 = 176.
        QTest::newRow("document fold open")
            << T::document << wide
            << QList<QPointF>{{0, 0}, {176, 0}, {200, 24}, {200, 100}, {0, 100}, {0, 0}, {176, 0}, {176, 24}, {200, 24}};
    }
    void outlinesFollowTheirTables()
    {
        QFETCH(QuillNoteShapeType, type);
        QFETCH(QRectF, rect);
        QFETCH(QList<QPointF>, expected);
        const QList<QPointF> actual = points(ShapeFixtures::shape(type, rect).bezierPath(rect));
        // QCOMPARE leaves the test on a mismatch, so the loop below cannot index past the end of
        // the expected list.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i)
            QVERIFY2(near(actual[i], expected[i]), qPrintable(QStringLiteral("point %1: %2,%3").arg(i).arg(actual[i].x()).arg(actual[i].y())));
    }

    void curvedAndRoundOutlinesKeepTheirMeasures()
    {
        const auto path = [](QuillNoteShapeType type, const QRectF &rect, double corner = 8) {
            QuillNoteShape shape = ShapeFixtures::shape(type, rect);
            shape.cornerRadius = corner;
            return shape.bezierPath(rect);
        };
        const QRectF wide(0, 0, 200, 100);
        // The circle takes the shorter side as its diameter and is centred, so it starts at x =
        // (200 - 100) / 2 = 50.
        QCOMPARE(path(T::circle, wide).boundingRect(), QRectF(50, 0, 100, 100));
        // Star: outer radius 50 at the top, inner radius 19.
        const QList<QPointF> star = points(path(T::star, wide));
        QVERIFY(near(star[0], QPointF(100, 0)));
        // Point 1 is the first inner corner, 0.38 × 50 = 19 from the centre. Rounding to nine
        // decimals removes the noise of the sine, cosine and square root.
        QCOMPARE(std::round(QLineF(QPointF(100, 50), star[1]).length() * 1e9) / 1e9, 19.0);
        // Polygons start at the top centre and run clockwise.
        const QList<QPointF> hexagon = points(path(T::hexagon, wide));
        QVERIFY(near(hexagon[0], QPointF(100, 0)));
        // With y growing downwards, clockwise from the top means that the next corner lies to the
        // right of the centre.
        QVERIFY(hexagon[1].x() > 100);
        // The shield's point is at the bottom; the heart starts there too.
        QCOMPARE(path(T::shield, wide).boundingRect().bottom(), 100.0);
        QVERIFY(near(points(path(T::shield, wide)).first(), QPointF(100, 0)));
        QVERIFY(near(points(path(T::heart, wide)).first(), QPointF(100, 100)));
        // Pills and corner radii are held to half a side.
        QCOMPARE(path(T::pill, QRectF(0, 0, 180, 90)).controlPointRect(), QRectF(0, 0, 180, 90));
        const QPainterPath tall = path(T::pill, QRectF(0, 0, 40, 100));
        // The radius is held to 20, half of the width, so the top arc is centred on (20, 20). The
        // point (2, 8) is about 21.6 away, from 18 across and 12 up, and falls outside the rounded
        // end; a square corner would contain it.
        QVERIFY(tall.contains(QPointF(20, 1)) && !tall.contains(QPointF(2, 8)));
        QVERIFY(path(T::roundedRectangle, QRectF(0, 0, 40, 40), 500).contains(QPointF(20, 20)));
        // A short cylinder's ends are 10 high and reach e/4 = 2.5 beyond the frame.
        const QRectF cylinder = path(T::cylinder, QRectF(0, 0, 80, 40)).boundingRect();
        QCOMPARE(cylinder.top(), -2.5);
        QCOMPARE(cylinder.bottom(), 42.5);
        // A thought bubble under 100 high reaches below its frame.
        QCOMPARE(path(T::thoughtBubble, QRectF(0, 0, 100, 50)).boundingRect().bottom(), 0.78 * 50 + 22);
        // A tall speech bubble's tail is 20 high.
        const QList<QPointF> bubble = points(path(T::speechBubble, QRectF(0, 0, 100, 200)));
        // The tail comes last in the path, so its points are counted from the end, past the
        // elements of the rounded corners. The body stops at 200 - 20 = 180 and the tip uses the
        // rest of the height.
        QCOMPARE(bubble[bubble.size() - 4], QPointF(25, 180));
        QCOMPARE(bubble[bubble.size() - 3], QPointF(19, 200));
        QCOMPARE(bubble[bubble.size() - 2], QPointF(39, 180));
    }

    void cloudFillsWhereItsLobesOverlapItsBase()
    {
        const QRectF rect(0, 0, 200, 100);
        const QPainterPath cloud = ShapeFixtures::shape(T::cloud, rect).bezierPath(rect);
        QCOMPARE(cloud.fillRule(), Qt::WindingFill);
        // Inside the base and the middle lobe at once.
        QVERIFY(cloud.contains(QPointF(104, 40)));
        // The same outline under the odd-even rule treats a doubly covered point as a hole. This
        // proves that the tested point lies in an overlap; without it the check above could pass
        // under either rule.
        QPainterPath evenOdd = cloud;
        evenOdd.setFillRule(Qt::OddEvenFill);
        QVERIFY(!evenOdd.contains(QPointF(104, 40)));
    }

    void everyTypeSurvivesDegenerateAndHugeFrames()
    {
        for (QuillNoteShapeType type : QuillNoteShapeTypes::allCases()) {
            // An empty frame, one with a negative width and one of 1e12 a side cover divisions by
            // zero, reversed sides and loss of precision.
            for (const QRectF &rect : {QRectF(0, 0, 0, 0), QRectF(0, 0, -50, 30), QRectF(0, 0, 1e12, 1e12)}) {
                QuillNoteShape shape = ShapeFixtures::shape(type, rect);
                shape.text = QStringLiteral("text");
                const QPainterPath path = shape.bezierPath(rect);
                for (const QPointF &point : points(path))
                    QVERIFY(std::isfinite(point.x()) && std::isfinite(point.y()));
                // The picture is not looked at. The call has to return for each type and frame,
                // and the text set above sends it through the text drawing as well.
                render(shape, QSize(40, 40));
            }
        }
    }

    // What a partial repaint redraws must hold everything a shape paints.
    void paintedBoundsHoldEveryOutline()
    {
        for (QuillNoteShapeType type : QuillNoteShapeTypes::allCases()) {
            // Very small, tall and flat frames matter because parts of fixed size, such as a short
            // cylinder's ends, then reach beyond the frame.
            for (const QSizeF &size : {QSizeF(6, 6), QSizeF(120, 80), QSizeF(30, 300), QSizeF(300, 20)}) {
                QuillNoteShape shape = ShapeFixtures::shape(type, QRectF(QPointF(40, 60), size));
                shape.strokeWidth = 6;
                shape.rotation = 33;
                // QTransform applies these calls to a point in reverse order: the shape is first
                // centred on the origin, then turned, then moved into place. For the 120 × 80
                // size, the local centre (60, 40) lands on (100, 100) whatever the angle. Another
                // order would turn the shape about its corner.
                QTransform transform;
                transform.translate(40 + size.width() / 2, 60 + size.height() / 2);
                transform.rotate(33);
                transform.translate(-size.width() / 2, -size.height() / 2);
                // The outline is asked for at the origin because the transform already adds the
                // position. The control point rectangle encloses the curves, so it is at least as
                // strict as their exact bounds.
                const QRectF outline = transform.map(shape.bezierPath(QRectF(QPointF(), size))).controlPointRect();
                // Half of the stroke width of 6 lies outside the outline, hence the margin of 3.
                QVERIFY2(shape.paintedBounds(false).contains(outline.adjusted(-3, -3, 3, 3)),
                         qPrintable(QuillNoteShapeTypes::rawValue(type)));
            }
        }
    }

    // --- Drawing ---

    void drawingFillsStrokesAndRotates()
    {
        // Opacity 0.5 with fill alpha 0.3 fills at 0.15.
        QuillNoteShape box = ShapeFixtures::shape(T::rectangle, QRectF(10, 10, 100, 60));
        box.fillColor = CodableColor{1, 0, 0, 0.3};
        box.opacity = 0.5;
        // 0.15 × 255 = 38.25, so an alpha of 38 is expected. The pixel is the centre of the box,
        // clear of its stroke.
        QCOMPARE(qAlpha(render(box).pixel(60, 40)), qRound(0.15 * 255));

        // A line is never filled.
        QuillNoteShape line = ShapeFixtures::shape(T::line, QRectF(10, 10, 100, 40));
        line.fillColor = CodableColor{1, 0, 0, 1};
        const QImage lineImage = render(line);
        // The pixel lies inside the frame but off the line, which runs at half the height: 10 + 40
        // / 2 = 30. The next check reads a pixel on it.
        QCOMPARE(qAlpha(lineImage.pixel(60, 20)), 0);
        QVERIFY(qAlpha(lineImage.pixel(60, 30)) > 0);

        // 90 degrees turns a 200 × 100 shape at the origin about (100, 50).
        QuillNoteShape turned = ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 200, 100));
        turned.rotation = 90;
        const QImage turnedImage = render(turned);
        // Turned, the box covers x from 50 to 150 and y from -50 to 150. So (100, 140) becomes
        // painted, while (20, 50), inside the box before the turn, is now clear.
        QVERIFY(qAlpha(turnedImage.pixel(100, 140)) > 0);
        QCOMPARE(qAlpha(turnedImage.pixel(20, 50)), 0);
        QVERIFY(turned.paintedBounds(false).contains(QRectF(50, -50, 100, 200)));
    }

    void textStaysInsideItsBox()
    {
        QuillNoteShape box = ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 160, 60));
        box.fillColor = CodableColor{1, 1, 1, 1};
        // White fill and no stroke leave the text as the only thing that can darken a pixel.
        box.strokeWidth = 0;
        box.textColor = CodableColor{0, 0, 0, 0.85};
        box.opacity = 1;
        // 31 characters repeated 20,000 times give 620,000, so the case also runs through the
        // layout of a very long text.
        box.text = QString(QStringLiteral("many words that will never fit ")).repeated(20000);
        const QImage image = render(box, QSize(170, 70));
        // The text box is the frame less 8 at the left and right and 6 at the top and bottom: 160
        // - 16 = 144 by 60 - 12 = 48.
        const QRect inside(8, 6, 144, 48);
        bool inked = false;
        // The scan stays one pixel inside the shape. Beyond it the image is transparent, and a
        // transparent pixel has red 0 and would count as ink.
        for (int y = 1; y < 59; ++y) {
            for (int x = 1; x < 159; ++x) {
                // Full ink at alpha 0.85 over white gives a red of about 38. The limit of 200 also
                // catches the paler edges of the letters.
                const bool dark = qRed(image.pixel(x, y)) < 200;
                if (!inside.contains(x, y))
                    QVERIFY2(!dark, qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                inked = inked || dark;
            }
        }
        // Without this the case would pass if no text were drawn at all.
        QVERIFY(inked);

        // Too small a box shows no text at all.
        for (const QSizeF &small : {QSizeF(16, 60), QSizeF(100, 12)}) {
            // Both sizes leave nothing after the margins: 16 - 2 × 8 = 0 in width and 12 - 2 × 6 =
            // 0 in height. Comparing with the same shape without text keeps the fill out of the
            // result.
            QuillNoteShape tiny = box;
            tiny.size = small;
            QuillNoteShape empty = tiny;
            empty.text.clear();
            QCOMPARE(render(tiny), render(empty));
        }
    }

    void selectionFrameIgnoresRotation()
    {
        QuillNoteShape shape = ShapeFixtures::shape(T::rectangle, QRectF(50, 50, 100, 40));
        // Turned by 45 degrees, the corners would lie elsewhere, so handles that followed the
        // rotation would miss the pixels checked below.
        shape.rotation = 45;
        QImage image(220, 160, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        shape.drawSelectionHandles(&painter, QColor(0, 100, 255));
        // Painting has to be finished before the image is read.
        painter.end();
        // White handle centres at the unrotated corners and edge middles.
        for (const QPoint &centre : {QPoint(50, 50), QPoint(150, 90), QPoint(100, 50), QPoint(50, 70)})
            QCOMPARE(image.pixel(centre), qRgb(255, 255, 255));
    }

    // --- Connectors ---

    void connectorEndsLieOnTheOutline()
    {
        QuillNoteShape box = ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 100, 50));
        QCOMPARE(ShapeConnectors::connectorEndpoint(box, QPointF(250, 25)), QPointF(100, 25));
        // A target on the centre gives no direction to follow, so the centre itself is returned.
        QCOMPARE(ShapeConnectors::connectorEndpoint(box, QPointF(50, 25)), QPointF(50, 25));
        // From the centre (50, 25) the ray runs at 45 degrees. It meets the bottom edge after 25
        // down, before it reaches the side 50 away, which gives (75, 50).
        QCOMPARE(ShapeConnectors::connectorEndpoint(box, QPointF(150, 125)), QPointF(75, 50));
        QuillNoteShape oval = ShapeFixtures::shape(T::oval, QRectF(0, 0, 100, 50));
        const QPointF onEllipse = ShapeConnectors::connectorEndpoint(oval, QPointF(150, 125));
        // The point has to satisfy the ellipse equation for half axes 50 and 25; on the outline
        // the two squares add up to 1.
        QVERIFY(std::abs(std::pow((onEllipse.x() - 50) / 50, 2) + std::pow((onEllipse.y() - 25) / 25, 2) - 1) < 1e-9);
    }

    void connectorFramesFollowTheirEnds_data()
    {
        QTest::addColumn<QRectF>("start");
        QTest::addColumn<QRectF>("end");
        QTest::addColumn<double>("inset");
        QTest::addColumn<double>("height");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<double>("rotation");
        // Box edges at x 100 and 150: 50 apart.
        QTest::newRow("side by side") << QRectF(0, 0, 100, 100) << QRectF(150, 0, 100, 100) << 0.0 << 4.0
                                      << QRectF(100, 48, 50, 4) << 0.0;
        // Edges at 100 and 180 drawn in by 10 leave 110 to 170, which is 60 long. A height of 4
        // centred on y = 50 starts at 48.
        QTest::newRow("inset pulls in") << QRectF(0, 0, 100, 100) << QRectF(180, 0, 100, 100) << 10.0 << 4.0
                                        << QRectF(110, 48, 60, 4) << 0.0;
        QTest::newRow("negative inset pushes out") << QRectF(0, 0, 100, 100) << QRectF(150, 0, 100, 100) << -5.0
                                                   << 4.0 << QRectF(95, 48, 60, 4) << 0.0;
        // Ends cross: 10 apart reversed, held to 20 long, turned round.
        QTest::newRow("inset 30 crosses") << QRectF(0, 0, 100, 100) << QRectF(150, 0, 100, 100) << 30.0 << 4.0
                                          << QRectF(115, 48, 20, 4) << 180.0;
        // Both ends fall on the shared centre (50, 50). The length is held to 20, so the frame
        // runs from 40 to 60 at angle 0.
        QTest::newRow("same centre") << QRectF(0, 0, 100, 100) << QRectF(25, 25, 50, 50) << 0.0 << 4.0
                                     << QRectF(40, 48, 20, 4) << 0.0;
        // The height is held to 24 and stays centred on the line: 50 - 12 = 38.
        QTest::newRow("thickness held to 24") << QRectF(0, 0, 100, 100) << QRectF(150, 0, 100, 100) << 0.0 << 90.0
                                              << QRectF(100, 38, 50, 24) << 0.0;
        QTest::newRow("thickness held to 4") << QRectF(0, 0, 100, 100) << QRectF(150, 0, 100, 100) << 0.0 << 0.5
                                             << QRectF(100, 48, 50, 4) << 0.0;
        // The stored frame is the one before rotation. The ends (50, 100) and (50, 300) are 200
        // apart around (50, 200), so the flat frame starts at x = 50 - 100 and y = 200 - 2 and is
        // then turned by 90 degrees about its centre.
        QTest::newRow("downward") << QRectF(0, 0, 100, 100) << QRectF(0, 300, 100, 100) << 0.0 << 4.0
                                  << QRectF(-50, 198, 200, 4) << 90.0;
    }
    void connectorFramesFollowTheirEnds()
    {
        QFETCH(QRectF, start);
        QFETCH(QRectF, end);
        QFETCH(double, inset);
        QFETCH(double, height);
        QFETCH(QRectF, frame);
        QFETCH(double, rotation);
        // A width of 120 matches no expected frame, so the length has to come from the two ends.
        QuillNoteShape connector = ShapeFixtures::shape(T::line, QRectF(0, 0, 120, height));
        connector.connectorEndpointInset = inset;
        ShapeConnectors::refreshConnectorFrame(connector, ShapeFixtures::shape(T::rectangle, start),
                                               ShapeFixtures::shape(T::rectangle, end));
        QCOMPARE(connector.frame(), frame);
        // A half turn may come out as 180 or -180, which look the same, so only the size of the
        // angle is compared.
        QCOMPARE(std::abs(connector.rotation), rotation);
    }

    void brokenConnectorsDetachWithoutLoopsOrNaN()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 50, 50)),
                                     ShapeFixtures::shape(T::rectangle, QRectF(200, 0, 50, 50))};
        QuillNoteShape missing = ShapeFixtures::shape(T::line, QRectF(7, 8, 90, 4));
        missing.connectorStartShapeID = shapes[0].id;
        missing.connectorEndShapeID = QUuid::createUuid();
        QuillNoteShape self = ShapeFixtures::shape(T::arrowLine, QRectF(0, 0, 90, 4));
        self.connectorStartShapeID = self.id;
        self.connectorEndShapeID = self.id;
        // This connector starts at another connector, itself joined to its own id. Following such
        // links without a limit would not end.
        QuillNoteShape viaConnector = ShapeFixtures::shape(T::line, QRectF(0, 0, 90, 4));
        viaConnector.connectorStartShapeID = self.id;
        viaConnector.connectorEndShapeID = shapes[1].id;
        QuillNoteShape oneEnd = ShapeFixtures::shape(T::line, QRectF(3, 3, 30, 4));
        oneEnd.connectorStartShapeID = QUuid::createUuid();
        // The order sets the indexes used below: 2 has an end that is not in the list, 3 is joined
        // to itself, 4 starts at a connector and 5 has only one end set.
        shapes << missing << self << viaConnector << oneEnd;

        // While dragging, a broken connector stays as it is.
        ShapeConnectors::refreshConnectors(shapes, {shapes[0].id});
        QCOMPARE(shapes[2].frame(), QRectF(7, 8, 90, 4));
        QVERIFY(shapes[2].connectorEndShapeID);

        ShapeConnectors::refreshAllConnectorFrames(shapes);
        QCOMPARE(shapes[2].frame(), QRectF(7, 8, 90, 4));
        // Both ids are cleared although the start shape exists, so a connector is not left half
        // joined by the full refresh.
        QVERIFY(!shapes[2].connectorStartShapeID && !shapes[2].connectorEndShapeID);
        // Joined to itself: both ends at its centre, 20 long at angle 0.
        QCOMPARE(shapes[3].size, QSizeF(20, 4));
        QCOMPARE(shapes[3].rotation, 0.0);
        QVERIFY(shapes[4].isAttachedConnector() && shapes[4].isFinite());
        QCOMPARE(shapes[5].frame(), QRectF(3, 3, 30, 4));
        for (const QuillNoteShape &shape : shapes)
            QVERIFY(shape.isFinite());
        // Far-apart ends beyond any screen stay finite.
        shapes[1].origin = QPointF(1e300, 1e300);
        // The square of 1e300 exceeds the largest double, about 1.8e308. A length taken as the
        // root of a plain sum of squares would be infinite here.
        ShapeConnectors::refreshAllConnectorFrames(shapes);
        QVERIFY(shapes[4].isFinite());
    }

    void makeConnectorJoinsExactlyTwoShapes()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 50, 50)),
                                     ShapeFixtures::shape(T::rectangle, QRectF(200, 0, 50, 50)),
                                     ShapeFixtures::shape(T::line, QRectF(0, 100, 50, 4)),
                                     ShapeFixtures::shape(T::oval, QRectF(0, 300, 50, 50))};
        shapes[1].zIndex = 7;
        QVERIFY(!ShapeConnectors::makeConnector(shapes, {shapes[0].id, shapes[1].id, shapes[3].id}, true));
        QVERIFY(!ShapeConnectors::makeConnector(shapes, {shapes[0].id}, true));
        // The start is the earlier in the list, whatever the selection order.
        const std::optional<QuillNoteShape> connector =
            ShapeConnectors::makeConnector(shapes, {shapes[1].id, shapes[2].id, shapes[0].id}, true);
        // Three ids were selected, but the line among them does not count as an end, which leaves
        // the required two shapes. Three boxes and ovals together were refused above.
        QVERIFY(connector);
        QCOMPARE(connector->shapeType, T::arrowLine);
        QCOMPARE(connector->connectorStartShapeID, shapes[0].id);
        QCOMPARE(connector->connectorEndShapeID, shapes[1].id);
        // One above the zIndex of 7 given to the end shape, so the connector is drawn over what it
        // joins.
        QCOMPARE(connector->zIndex, qint64(8));
        QCOMPARE(connector->cornerRadius, 0.0);
        QCOMPARE(connector->strokeWidth, 2.0);
        // The edges facing each other are at x = 50 and x = 200, so the connector is 150 long; its
        // height of 4 is centred on y = 25.
        QCOMPARE(connector->frame(), QRectF(50, 23, 150, 4));
        QCOMPARE(ShapeConnectors::makeConnector(shapes, {shapes[0].id, shapes[3].id}, false)->shapeType, T::line);
    }

    // --- Selection snapshot ---

    void snapshotReportsCommonValues()
    {
        QCOMPARE(EditorShapeSelectionSnapshot::make({}), EditorShapeSelectionSnapshot());
        // An empty selection does not count as all locked, though a plain check over no shapes
        // would say so.
        QVERIFY(!EditorShapeSelectionSnapshot().allLocked);

        QuillNoteShape a = ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 10, 10));
        const EditorShapeSelectionSnapshot one = EditorShapeSelectionSnapshot::make({a});
        QCOMPARE(one.selectedCount, 1);
        QCOMPARE(one.commonFillColor, std::optional<QColor>(a.fillColor.toColor()));
        QCOMPARE(one.commonStrokeWidth, std::optional<double>(2.0));
        QCOMPARE(one.commonTextAlignment, std::optional<ShapeTextAlignment>(ShapeTextAlignment::center));
        QVERIFY(!one.hasTextCapableSelection && !one.hasConnectorSelection && !one.commonConnectorInset);

        QuillNoteShape b = ShapeFixtures::shape(T::textBox, QRectF(0, 0, 10, 10));
        // Only the alpha is changed, which is enough for the two shapes to have no fill colour in
        // common.
        b.fillColor.alpha = 0.5;
        b.isLocked = true;
        b.textFontSize = 20;
        const EditorShapeSelectionSnapshot two = EditorShapeSelectionSnapshot::make({a, b});
        QCOMPARE(two.selectedCount, 2);
        QVERIFY(!two.commonFillColor);
        QCOMPARE(two.commonStrokeColor, std::optional<QColor>(a.strokeColor.toColor()));
        QVERIFY(!two.commonTextFontSize);
        QVERIFY(two.hasTextCapableSelection);
        QVERIFY(!two.allLocked);
        a.isLocked = true;
        QVERIFY(EditorShapeSelectionSnapshot::make({a, b}).allLocked);

        QuillNoteShape connector = ShapeFixtures::shape(T::line, QRectF(0, 0, 10, 4));
        // One joined end makes no attached connector; the flag is expected only once the second id
        // is set further down.
        connector.connectorStartShapeID = a.id;
        connector.connectorEndpointInset = 3;
        const EditorShapeSelectionSnapshot withLine = EditorShapeSelectionSnapshot::make({a, connector});
        QVERIFY(withLine.hasConnectorSelection);
        QVERIFY(!withLine.hasAttachedConnectorSelection);
        // The rectangle in the selection has an inset too, but only connectors are asked, so 3
        // still counts as common.
        QCOMPARE(withLine.commonConnectorInset, std::optional<double>(3.0));
        connector.connectorEndShapeID = b.id;
        QVERIFY(EditorShapeSelectionSnapshot::make({connector}).hasAttachedConnectorSelection);
    }

    // --- Hit testing and groups ---

    void hitTestingPrefersTheTopShapeAndGrowsSmallOnes()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(100, 100, 50, 50)),
                                     ShapeFixtures::shape(T::rectangle, QRectF(120, 120, 50, 50)),
                                     ShapeFixtures::shape(T::line, QRectF(300, 100, 100, 4))};
        // The list is captured by reference, so later changes to zIndex and origin count in the
        // calls after them.
        const auto hit = [&shapes](const QPointF &point) { return int(ShapeQueries::shapeAtPoint(shapes, point)); };
        // Equal zIndex: the earlier in the list.
        QCOMPARE(hit(QPointF(130, 130)), 0);
        shapes[1].zIndex = 1;
        QCOMPARE(hit(QPointF(130, 130)), 1);
        // Left and top edges inclusive, right and bottom exclusive, 8 beyond.
        QCOMPARE(hit(QPointF(92, 100)), 0);
        QCOMPARE(hit(QPointF(91, 100)), -1);
        // The right edge is at 120 + 50 = 170, and 8 beyond it is 178, the first x that no longer
        // hits.
        QCOMPARE(hit(QPointF(177.9, 140)), 1);
        QCOMPARE(hit(QPointF(178, 140)), -1);
        // A 4-point line answers up to 12 points above and below its box.
        QCOMPARE(hit(QPointF(350, 88)), 2);
        // The line's frame runs from y = 100 to 104, so with 12 added on both sides it answers
        // from 88 up to, but not including, 116.
        QCOMPARE(hit(QPointF(350, 87.9)), -1);
        QCOMPARE(hit(QPointF(350, 115.9)), 2);
        // A frame beats the grown area of a higher shape.
        shapes[2].zIndex = 9;
        shapes[2].origin = QPointF(100, 155);
        // The line now lies at y = 155, and its grown area starts at 143, so it also covers this
        // point. The first box wins with zIndex 0 against 9 because the point is inside its real
        // frame.
        QCOMPARE(hit(QPointF(110, 149)), 0);

        QCOMPARE(ShapeQueries::drawingOrder(shapes), QList<qsizetype>({0, 1, 2}));
        shapes[0].zIndex = 10;
        // The result holds list indexes from the lowest zIndex to the highest. With values 10, 1
        // and 9 the first shape moves to the end and is painted last; the list itself is not
        // reordered.
        QCOMPARE(ShapeQueries::drawingOrder(shapes), QList<qsizetype>({1, 2, 0}));
    }

    void groupsAreSharedGroupIds()
    {
        QList<QuillNoteShape> shapes{ShapeFixtures::shape(T::rectangle, QRectF(0, 0, 5, 5)),
                                     ShapeFixtures::shape(T::oval, QRectF(0, 0, 5, 5)),
                                     ShapeFixtures::shape(T::star, QRectF(0, 0, 5, 5))};
        const QUuid group = QUuid::createUuid();
        shapes[0].groupID = group;
        shapes[2].groupID = group;
        // The members come back in list order and include the shape that was asked about,
        // whichever member that is.
        QCOMPARE(ShapeQueries::groupedShapes(shapes, shapes[2]), QList<QuillNoteShape>({shapes[0], shapes[2]}));
        QCOMPARE(ShapeQueries::groupedShapes(shapes, shapes[1]), QList<QuillNoteShape>({shapes[1]}));
        QuillNoteShape stray = ShapeFixtures::shape(T::plus, QRectF(0, 0, 5, 5));
        stray.groupID = QUuid::createUuid();
        // The shape is neither in the list nor shares a group with anything there, yet it is
        // returned itself, so the result is not empty.
        QCOMPARE(ShapeQueries::groupedShapes(shapes, stray), QList<QuillNoteShape>({stray}));
    }
};

// The .moc include after this line supplies the meta-object code for the Q_OBJECT class declared
// in this source file; the build needs it in order to link.
QUILLSTEAD_TEST_MAIN(ShapeEngineTest)
#include "tst_ShapeEngine.moc"

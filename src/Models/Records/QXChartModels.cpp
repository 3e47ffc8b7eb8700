/*
 * Reads, writes and tidies the data of a chart: its kind, texts, points, size, colours and dates.
 * Reading checks types strictly but not the ranges of sizes and colours, and ends by normalising
 * the block, which brings those into bounds. Writing normalises a copy first, so stored charts
 * obey the same limits. The first wrong value stops the reading, and its error passes up unchanged
 * through point, block and byte level.
 */
#include "QXChartModels.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace {

Error decodingError(const QString &detail)
{
    return Error{QStringLiteral("The chart data couldn't be read because it isn't in the correct format (%1).").arg(detail)};
}

// Reads an optional key: absent or null gives nullopt, a value of another type fails.
template <typename Check>
Result<std::optional<QJsonValue>> optionalValue(const QJsonObject &object, const QString &key, Check isRightType)
{
    // Three outcomes must stay apart: an error for a wrong type, an empty optional for no value,
    // and a filled one. Callers therefore test the result first and the optional inside it second.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QJsonValue>();
    if (!isRightType(value))
        return decodingError(key);
    return std::optional<QJsonValue>(value);
}

// The check is a pointer to one of QJsonValue's own type tests. A null value fails just as a
// missing key does.
Result<QJsonValue> requiredValue(const QJsonObject &object, const QString &key, bool (QJsonValue::*isRightType)() const)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull() || !(value.*isRightType)())
        return decodingError(key);
    return value;
}

// Dates beyond a few thousand years cannot be represented; they fail like a mistyped value.
std::optional<QDateTime> dateFromSeconds(double seconds)
{
    // The limit of 1.0e11 seconds is roughly 3,170 years to either side of the reference date.
    // Testing for a finite number first keeps NaN out, which would slip through the comparison.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1.0e11)
        return std::nullopt;
    const QDateTime date = JsonCodec::dateFromReferenceSeconds(seconds);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

// Brings a colour component into 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. Infinity gives 0, not
// 1, because it is caught before the capping.
double clampComponent(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double capped = std::min(value, 1.0);
    return capped < 0 ? 0 : capped;
}

// min first, then max, so a NaN ends up at the upper bound.
double clampSide(double value, double lower, double upper)
{
    // Without this test NaN would pass through both calls below, as every comparison with it is
    // false. Infinities need no such care and end at the nearer bound.
    if (std::isnan(value))
        return upper;
    return std::max(std::min(value, upper), lower);
}

} // namespace

namespace QXChartKinds {

QList<QXChartKind> all() { return {QXChartKind::bar, QXChartKind::line, QXChartKind::pie, QXChartKind::donut}; }

// These texts are the stored form of a chart's kind, so changing one makes charts saved with the
// old text unreadable.
QString storedText(QXChartKind kind)
{
    switch (kind) {
    case QXChartKind::bar: return QStringLiteral("bar");
    case QXChartKind::line: return QStringLiteral("line");
    case QXChartKind::pie: return QStringLiteral("pie");
    case QXChartKind::donut: return QStringLiteral("donut");
    }
    return QStringLiteral("bar");
}

// The match is exact and case-sensitive. It goes through all(), so a new kind must be listed there
// to be readable.
std::optional<QXChartKind> fromStoredText(const QString &text)
{
    for (const QXChartKind kind : all()) {
        if (storedText(kind) == text)
            return kind;
    }
    return std::nullopt;
}

} // namespace QXChartKinds

QXChartRGBAColor QXChartRGBAColor::normalized() const
{
    return {clampComponent(red), clampComponent(green), clampComponent(blue), clampComponent(alpha)};
}

// One shared list, built on first use. defaultDataPoints() takes its first four entries by index,
// so it must not become shorter than that.
const QList<QXChartRGBAColor> &QXChartRGBAColor::defaultPointPalette()
{
    static const QList<QXChartRGBAColor> palette = {
        {0.36, 0.63, 0.98, 1.0}, {0.28, 0.78, 0.62, 1.0}, {0.96, 0.72, 0.32, 1.0},
        {0.91, 0.42, 0.55, 1.0}, {0.62, 0.52, 0.96, 1.0}, {0.36, 0.82, 0.88, 1.0},
    };
    return palette;
}

QJsonObject QXChartRGBAColor::toJson() const
{
    return {{QStringLiteral("red"), red}, {QStringLiteral("green"), green},
            {QStringLiteral("blue"), blue}, {QStringLiteral("alpha"), alpha}};
}

Result<QXChartRGBAColor> QXChartRGBAColor::fromJson(const QJsonObject &object)
{
    QXChartRGBAColor color;
    // Targets and keys run in parallel, and the order of one must match the other. All four
    // components are required, but their range is left to normalized().
    double *targets[] = {&color.red, &color.green, &color.blue, &color.alpha};
    const QString keys[] = {QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue"), QStringLiteral("alpha")};
    for (int i = 0; i < 4; ++i) {
        auto value = requiredValue(object, keys[i], &QJsonValue::isDouble);
        if (!value)
            return value.error();
        *targets[i] = value->toDouble();
    }
    return color;
}

QJsonObject QXChartDataPoint::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), JsonCodec::uuidString(id)},
                       {QStringLiteral("label"), label},
                       {QStringLiteral("value"), value}};
    if (color)
        object.insert(QStringLiteral("color"), color->toJson());
    return object;
}

// Id, label and value are required and the colour is optional. A point without one keeps it unset
// here, and the block's normalising later gives it a palette colour by position.
Result<QXChartDataPoint> QXChartDataPoint::fromJson(const QJsonObject &object)
{
    QXChartDataPoint point;
    auto id = requiredValue(object, QStringLiteral("id"), &QJsonValue::isString);
    if (!id)
        return id.error();
    const auto uuid = JsonCodec::parseUuid(id->toString());
    if (!uuid)
        return decodingError(QStringLiteral("id"));
    point.id = *uuid;

    auto label = requiredValue(object, QStringLiteral("label"), &QJsonValue::isString);
    if (!label)
        return label.error();
    point.label = label->toString();

    auto value = requiredValue(object, QStringLiteral("value"), &QJsonValue::isDouble);
    if (!value)
        return value.error();
    point.value = value->toDouble();

    auto color = optionalValue(object, QStringLiteral("color"), [](const QJsonValue &v) { return v.isObject(); });
    if (!color)
        return color.error();
    if (*color) {
        // A colour that is present must be complete: one missing component fails the point instead
        // of falling back to the palette.
        auto decoded = QXChartRGBAColor::fromJson((**color).toObject());
        if (!decoded)
            return decoded.error();
        point.color = *decoded;
    }
    return point;
}

// Each call creates new ids, so two charts that start from these points do not share any.
QList<QXChartDataPoint> QXChartBlock::defaultDataPoints()
{
    const auto &palette = QXChartRGBAColor::defaultPointPalette();
    return {
        {QUuid::createUuid(), QStringLiteral("Q1"), 120, palette[0]},
        {QUuid::createUuid(), QStringLiteral("Q2"), 160, palette[1]},
        {QUuid::createUuid(), QStringLiteral("Q3"), 90, palette[2]},
        {QUuid::createUuid(), QStringLiteral("Q4"), 210, palette[3]},
    };
}

QXChartRGBAColor QXChartBlock::defaultBackgroundColor() { return {0.075, 0.078, 0.086, 0.98}; }
QXChartRGBAColor QXChartBlock::defaultChartColor() { return {0.36, 0.63, 0.98, 1.0}; }

// Changes the block in place so that sizes, colours, labels and values are fit to store and draw.
// The dates, the id and the kind are left alone.
void QXChartBlock::normalizeForPersistence()
{
    title = title.trimmed();
    caption = caption.trimmed();
    width = clampSide(width, minimumWidth, maximumWidth);
    height = clampSide(height, minimumHeight, maximumHeight);
    backgroundColor = backgroundColor.normalized();
    chartColor = chartColor.normalized();

    // Keeps the first points and drops the rest before the loop, so no work goes into points that
    // would be lost.
    if (dataPoints.size() > maximumDataPoints)
        dataPoints.resize(maximumDataPoints);
    const auto &palette = QXChartRGBAColor::defaultPointPalette();
    for (qsizetype i = 0; i < dataPoints.size(); ++i) {
        QXChartDataPoint &point = dataPoints[i];
        point.label = point.label.trimmed();
        // The number is the point's position counted from 1, so a blank label on the third point
        // becomes "Item 3".
        if (point.label.isEmpty())
            point.label = QStringLiteral("Item %1").arg(i + 1);
        if (!std::isfinite(point.value))
            point.value = 0;
        // A colour of the point's own wins and is only clamped. Otherwise the palette repeats:
        // with six colours, the seventh point has index 6, and 6 % 6 = 0 gives it the first colour
        // again.
        point.color = point.color.value_or(palette[i % palette.size()]).normalized();
    }
    // A chart always ends up with something to draw. The default points come with labels, finite
    // values and colours, so they can be added after the loop.
    if (dataPoints.isEmpty())
        dataPoints = defaultDataPoints();
}

QXChartBlock QXChartBlock::normalized() const
{
    QXChartBlock copy = *this;
    copy.normalizeForPersistence();
    return copy;
}

QJsonObject QXChartBlock::toJson() const
{
    // Works on a normalised copy, which leaves this block untouched and keeps infinities and NaN
    // out of the sizes, values and colours, as JSON cannot express them.
    const QXChartBlock block = normalized();
    QJsonArray points;
    for (const QXChartDataPoint &point : block.dataPoints)
        points.append(point.toJson());
    return {
        {QStringLiteral("id"), JsonCodec::uuidString(block.id)},
        {QStringLiteral("kind"), QXChartKinds::storedText(block.kind)},
        {QStringLiteral("title"), block.title},
        {QStringLiteral("caption"), block.caption},
        {QStringLiteral("dataPoints"), points},
        {QStringLiteral("width"), block.width},
        {QStringLiteral("height"), block.height},
        {QStringLiteral("backgroundColor"), block.backgroundColor.toJson()},
        {QStringLiteral("chartColor"), block.chartColor.toJson()},
        {QStringLiteral("createdAt"), JsonCodec::referenceSeconds(block.createdAt)},
        {QStringLiteral("updatedAt"), JsonCodec::referenceSeconds(block.updatedAt)},
    };
}

QByteArray QXChartBlock::toJsonData() const { return JsonCodec::compactBytes(toJson()); }

// Each key of the block is optional and a missing one keeps the value a new block starts with. A
// key that is present with a wrong type fails the whole chart.
Result<QXChartBlock> QXChartBlock::fromJson(const QJsonObject &object)
{
    const auto isString = [](const QJsonValue &v) { return v.isString(); };
    const auto isNumber = [](const QJsonValue &v) { return v.isDouble(); };
    const auto isObject = [](const QJsonValue &v) { return v.isObject(); };

    QXChartBlock block;
    auto id = optionalValue(object, QStringLiteral("id"), isString);
    if (!id)
        return id.error();
    if (*id) {
        // Text that is no UUID is an error, and the chart does not quietly get another id.
        const auto uuid = JsonCodec::parseUuid((**id).toString());
        if (!uuid)
            return decodingError(QStringLiteral("id"));
        block.id = *uuid;
    }

    auto kind = optionalValue(object, QStringLiteral("kind"), isString);
    if (!kind)
        return kind.error();
    if (*kind) {
        const auto parsed = QXChartKinds::fromStoredText((**kind).toString());
        if (!parsed)
            return decodingError(QStringLiteral("kind"));
        block.kind = *parsed;
    }

    // Each pair ties a key to the field it fills, so both texts go through the same check.
    for (auto [key, target] : {std::pair{QStringLiteral("title"), &block.title},
                               std::pair{QStringLiteral("caption"), &block.caption}}) {
        auto text = optionalValue(object, key, isString);
        if (!text)
            return text.error();
        if (*text)
            *target = (**text).toString();
    }

    auto points = optionalValue(object, QStringLiteral("dataPoints"), [](const QJsonValue &v) { return v.isArray(); });
    if (!points)
        return points.error();
    if (*points) {
        // A stored list replaces the starting points even when it is empty. An empty one is then
        // filled with the default points by the normalising at the end.
        block.dataPoints.clear();
        const QJsonArray array = (**points).toArray();
        for (const QJsonValue &entry : array) {
            if (!entry.isObject())
                return decodingError(QStringLiteral("dataPoints"));
            // Entries past the limit are decoded too, so a malformed one there still fails the
            // chart although it would not be kept.
            auto point = QXChartDataPoint::fromJson(entry.toObject());
            if (!point)
                return point.error();
            // What normalising would drop is not kept.
            if (block.dataPoints.size() < maximumDataPoints)
                block.dataPoints.append(*point);
        }
    }

    for (auto [key, target] : {std::pair{QStringLiteral("width"), &block.width},
                               std::pair{QStringLiteral("height"), &block.height}}) {
        auto number = optionalValue(object, key, isNumber);
        if (!number)
            return number.error();
        // Taken as it stands, however large or negative. The normalising at the end clamps it.
        if (*number)
            *target = (**number).toDouble();
    }

    for (auto [key, target] : {std::pair{QStringLiteral("backgroundColor"), &block.backgroundColor},
                               std::pair{QStringLiteral("chartColor"), &block.chartColor}}) {
        auto color = optionalValue(object, key, isObject);
        if (!color)
            return color.error();
        if (*color) {
            auto decoded = QXChartRGBAColor::fromJson((**color).toObject());
            if (!decoded)
                return decoded.error();
            *target = *decoded;
        }
    }

    auto created = optionalValue(object, QStringLiteral("createdAt"), isNumber);
    if (!created)
        return created.error();
    if (*created) {
        const auto date = dateFromSeconds((**created).toDouble());
        if (!date)
            return decodingError(QStringLiteral("createdAt"));
        block.createdAt = *date;
    }
    // Must stand between the two reads: a chart without a stored change date then counts as last
    // changed when it was created. With createdAt 1000 and no updatedAt, both dates are 1000.
    block.updatedAt = block.createdAt;
    auto updated = optionalValue(object, QStringLiteral("updatedAt"), isNumber);
    if (!updated)
        return updated.error();
    if (*updated) {
        const auto date = dateFromSeconds((**updated).toDouble());
        if (!date)
            return decodingError(QStringLiteral("updatedAt"));
        block.updatedAt = *date;
    }

    // Runs after all fields are in, so whatever sizes, colours or labels were stored, the caller
    // receives a block within its limits.
    block.normalizeForPersistence();
    return block;
}

Result<QXChartBlock> QXChartBlock::fromJsonData(const QByteArray &data)
{
    const auto object = JsonCodec::parseObject(data);
    // This error has no key to name, so the reason takes its place in the brackets of the message.
    if (!object)
        return decodingError(QStringLiteral("not a JSON object"));
    return fromJson(*object);
}

#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

enum class QXChartKind { bar, line, pie, donut };

namespace QXChartKinds {
QList<QXChartKind> all();
QString storedText(QXChartKind kind);
// Exactly the four lower-case words; anything else is no kind.
std::optional<QXChartKind> fromStoredText(const QString &text);
} // namespace QXChartKinds

// sRGB components, meant to lie in 0...1.
struct QXChartRGBAColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    // Every component clamped to 0...1; a non-finite one becomes 0.
    QXChartRGBAColor normalized() const;
    static const QList<QXChartRGBAColor> &defaultPointPalette();

    QJsonObject toJson() const;
    static Result<QXChartRGBAColor> fromJson(const QJsonObject &object);

    friend bool operator==(const QXChartRGBAColor &, const QXChartRGBAColor &) = default;
};

struct QXChartDataPoint {
    QUuid id;
    QString label;
    double value = 0;
    std::optional<QXChartRGBAColor> color;

    QJsonObject toJson() const;
    static Result<QXChartDataPoint> fromJson(const QJsonObject &object);

    friend bool operator==(const QXChartDataPoint &, const QXChartDataPoint &) = default;
};

// A chart embedded in note text. Every component may rely on a block that
// went through normalizeForPersistence(): it runs after every decode and on
// a copy before every encode.
struct QXChartBlock {
    QUuid id = QUuid::createUuid();
    QXChartKind kind = QXChartKind::bar;
    QString title;
    QString caption;
    QList<QXChartDataPoint> dataPoints = defaultDataPoints();
    double width = 460;
    double height = 300;
    QXChartRGBAColor backgroundColor = defaultBackgroundColor();
    QXChartRGBAColor chartColor = defaultChartColor();
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = createdAt;

    static constexpr double minimumWidth = 220;
    static constexpr double maximumWidth = 760;
    static constexpr double minimumHeight = 180;
    static constexpr double maximumHeight = 560;
    // More points than the widest chart can tell apart; past this a stored
    // chart keeps its first points, so showing it stays quick.
    static constexpr qsizetype maximumDataPoints = 200;

    // Four new points (Q1...Q4), with fresh ids on every call.
    static QList<QXChartDataPoint> defaultDataPoints();
    static QXChartRGBAColor defaultBackgroundColor();
    static QXChartRGBAColor defaultChartColor();

    // Idempotent: trims texts, clamps the size and colours, keeps at most
    // maximumDataPoints points, repairs labels, values and point colours, and
    // never leaves the point list empty.
    void normalizeForPersistence();
    QXChartBlock normalized() const;

    // The JSON of a normalised copy; the block itself is left as it is.
    QJsonObject toJson() const;
    QByteArray toJsonData() const;
    // Absent or null keys take their defaults; a mistyped key, an unknown
    // kind or an incomplete point or colour fails the whole decode.
    static Result<QXChartBlock> fromJson(const QJsonObject &object);
    static Result<QXChartBlock> fromJsonData(const QByteArray &data);

    friend bool operator==(const QXChartBlock &, const QXChartBlock &) = default;
};

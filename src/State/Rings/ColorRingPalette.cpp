/*
 * Encodes, decodes and stores the colour ring's palette and splits it into rows. Stored bytes pass
 * through fromJson, which rejects the whole value on one bad entry, and then padded, which only
 * lengthens short lists. Storing uses the same decoder to decide whether the old value deserves a
 * copy first.
 */
#include "ColorRingPalette.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>

#include <cmath>

namespace {

// A palette of a few hundred swatches is a few kilobytes; anything this
// large is not one.
constexpr qsizetype largestReadable = 4 * 1024 * 1024;

} // namespace

QList<CodableRGBAColor> ColorRingPalette::swatchesForRow(int row) const
{
    // Widened before multiplying, so a huge row number cannot overflow int. With 12 swatches, row
    // 1 starts at 6, while row 2 starts at 12 and is empty.
    const qsizetype start = qsizetype(row) * swatchesPerRow;
    if (row < 0 || start >= swatches.size())
        return {};
    return swatches.mid(start, swatchesPerRow);
}

int ColorRingPalette::rowCount() const
{
    // Adding 5 rounds the division up: 7 swatches give 12 / 6 = 2 rows. An empty palette gives 5 /
    // 6 = 0, which is raised to 1.
    return std::max<int>(1, int((swatches.size() + swatchesPerRow - 1) / swatchesPerRow));
}

const ColorRingPalette &ColorRingPalette::defaultPalette()
{
    // Must hold at least normalCount entries, because padded() indexes it up to that length.
    static const ColorRingPalette palette{{
        {1, 1, 1, 1},
        {0.35, 0.68, 1, 1},
        {1, 0.42, 0.42, 1},
        {0.4, 0.87, 0.55, 1},
        {1, 0.78, 0.28, 1},
        {0.75, 0.55, 1, 1},
        {0.65, 0.65, 0.65, 1},
        {0.2, 0.78, 0.75, 1},
        {1, 0.55, 0.68, 1},
        {0.55, 0.9, 0.22, 1},
        {1, 0.7, 0.5, 1},
        {0.45, 0.55, 0.8, 1},
    }};
    return palette;
}

QByteArray ColorRingPalette::toJson() const
{
    QJsonArray list;
    for (const CodableRGBAColor &swatch : swatches)
        list.append(swatch.toJson());
    return JsonCodec::compactBytes(QJsonObject{{QStringLiteral("swatches"), list}});
}

std::optional<ColorRingPalette> ColorRingPalette::fromJson(const QByteArray &data)
{
    // Tested before parsing, so oversized data costs no parse.
    if (data.size() > largestReadable)
        return std::nullopt;
    const std::optional<QJsonObject> object = JsonCodec::parseObject(data);
    if (!object)
        return std::nullopt;
    const QJsonValue list = object->value(QStringLiteral("swatches"));
    if (!list.isArray() || list.toArray().size() > largestSwatchCount)
        return std::nullopt;
    ColorRingPalette palette;
    for (const QJsonValue &entry : list.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        const Result<CodableRGBAColor> swatch = CodableRGBAColor::fromJson(entry.toObject());
        if (!swatch)
            return std::nullopt;
        for (double component : {swatch->red, swatch->green, swatch->blue, swatch->alpha})
            if (!std::isfinite(component))
                return std::nullopt;
        palette.swatches.append(*swatch);
    }
    // An empty list is a valid result here, distinct from absent; padding then turns it into the
    // full default palette.
    return palette;
}

ColorRingPalette ColorRingPalette::padded() const
{
    ColorRingPalette palette = *this;
    const QList<CodableRGBAColor> &defaults = defaultPalette().swatches;
    // Positions are kept: a palette of 8 gains the defaults at 8 to 11, not the first four. One of
    // 12 or more skips the loop and is never cut.
    for (qsizetype index = palette.swatches.size(); index < normalCount; ++index)
        palette.swatches.append(defaults.at(index));
    return palette;
}

std::optional<ColorRingPalette> ColorRingPalette::normalizedPalette(const QByteArray &data)
{
    const std::optional<ColorRingPalette> palette = fromJson(data);
    return palette ? std::optional(palette->padded()) : std::nullopt;
}

void ColorRingPalette::storeInPreferences(const QByteArray &json)
{
    UserDefaults &defaults = UserDefaults::standard();
    // The copy is made only while none exists, so a later unreadable value does not replace the
    // first one kept.
    if (defaults.contains(preferenceKey) && !defaults.contains(unreadableCopyKey)) {
        const std::optional<QByteArray> stored = defaults.dataValue(preferenceKey);
        // A value that is not data at all counts as unreadable too, hence the copy takes the raw
        // value rather than bytes.
        if (!stored || !fromJson(*stored))
            defaults.setValue(unreadableCopyKey, defaults.value(preferenceKey));
    }
    defaults.setData(preferenceKey, json);
}

std::optional<QByteArray> ColorRingPalette::readProjectFile(const QString &projectRootURL)
{
    const QString path = ProjectLibraryController::projectDataDirectoryURL(projectRootURL) + QLatin1Char('/') + projectFileName;
    // The reason for a failed read is dropped; callers see only that there is no file to use.
    return BoundedFileRead::read(path, largestProjectFileSize).toOptional();
}

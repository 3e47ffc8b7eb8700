#pragma once

#include "State/Appearance/CodableRGBAColor.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The colour ring's palette: swatches in reading order, six to a ring row.
// One value for the whole application, kept as JSON data under
// "colorRing.palette.v1".
struct ColorRingPalette {
    QList<CodableRGBAColor> swatches;

    bool operator==(const ColorRingPalette &other) const = default;

    static constexpr int swatchesPerRow = 6;
    // The normal length; shorter stored palettes are filled up to it.
    static constexpr int normalCount = 12;
    // Far more than any ring shows; a longer list is taken as no palette.
    static constexpr int largestSwatchCount = 384;
    // A project's palette file larger than this is not read.
    static constexpr qint64 largestProjectFileSize = 64 * 1024;

    // Positions 6r up to min(count, 6r + 6); empty past the end.
    QList<CodableRGBAColor> swatchesForRow(int row) const;
    // At least 1: an empty palette still has one, empty, row.
    int rowCount() const;

    static const ColorRingPalette &defaultPalette();

    // {"swatches":[{"red":…,"green":…,"blue":…,"alpha":…},…]}, compact.
    QByteArray toJson() const;
    // The whole value or nothing: not JSON, a missing key, a mistyped or
    // non-finite component, more than largestSwatchCount swatches, or data
    // past a few megabytes gives absent. No padding.
    static std::optional<ColorRingPalette> fromJson(const QByteArray &data);
    // This palette, when shorter than twelve, filled from the default
    // palette's swatches at the missing positions.
    ColorRingPalette padded() const;
    // Decoded and, when shorter than twelve, filled from the default
    // palette's swatches at the missing positions.
    static std::optional<ColorRingPalette> normalizedPalette(const QByteArray &data);

    // Writes the palette under preferenceKey. A stored value that does not
    // decode is first kept once under unreadableCopyKey, so a palette the user
    // made is never silently lost to the overwrite.
    static void storeInPreferences(const QByteArray &json);
    // The project's palette file, read only when it is a regular file no
    // larger than largestProjectFileSize; absent otherwise.
    static std::optional<QByteArray> readProjectFile(const QString &projectRootURL);

    static inline const QString preferenceKey = QStringLiteral("colorRing.palette.v1");
    static inline const QString unreadableCopyKey = QStringLiteral("colorRing.palette.v1.unreadable");
    static inline const QString projectFileName = QStringLiteral("color-ring-palette.json");
    static inline const QString didChangeNotification = QStringLiteral("Quillstead.ColorRing.PaletteDidChange");
};

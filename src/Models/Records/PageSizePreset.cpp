/*
 * Maps each paper size to its stored text and its dimensions, and finds the preset again from the
 * text. Reading searches the list of all presets, so one missing from that list could be written
 * but not read back.
 */
#include "PageSizePreset.h"

namespace PageSizePresets {

QList<PageSizePreset> allCases()
{
    return {PageSizePreset::usLetter, PageSizePreset::a4, PageSizePreset::legal, PageSizePreset::a5};
}

QString rawValue(PageSizePreset preset)
{
    switch (preset) {
    case PageSizePreset::usLetter:
        return QStringLiteral("US Letter");
    case PageSizePreset::a4:
        return QStringLiteral("A4");
    case PageSizePreset::legal:
        return QStringLiteral("US Legal");
    case PageSizePreset::a5:
        return QStringLiteral("A5");
    }
    // Reached only by a value outside the enum, such as one cast from an integer.
    return QStringLiteral("US Letter");
}

std::optional<PageSizePreset> fromRawValue(const QString &text)
{
    for (PageSizePreset preset : allCases()) {
        if (rawValue(preset) == text)
            return preset;
    }
    return std::nullopt;
}

QSizeF pageSize(PageSizePreset preset)
{
    switch (preset) {
    case PageSizePreset::usLetter:
        // A point is 1/72 inch, so 8.5 by 11 inches gives 612 by 792.
        return {612, 792};
    case PageSizePreset::a4:
        return {595, 842};
    case PageSizePreset::legal:
        return {612, 1008};
    case PageSizePreset::a5:
        return {420, 595};
    }
    return {612, 792};
}

QSizeF pageSize(const QString &text)
{
    return pageSize(fromRawValue(text).value_or(PageSizePreset::usLetter));
}

} // namespace PageSizePresets

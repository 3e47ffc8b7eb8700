/*
 * Translates between property ids and their stable archive names through one table, which both
 * lookups scan.
 */
#include "TextFormatProperties.h"

namespace TextFormatProperties {

namespace {

struct Entry {
    int id;
    const char *name;
};

// ReplacedByDrawnGrid, DrawnGlyph, AnchorNamesHash and ShapedApart have no entry, so name()
// returns an empty string for them and id() never yields them. A property that is to be archived
// needs a line here as well as its id.
constexpr Entry entries[] = {
    {ChartBlockData, "Quillstead.chartBlockData"},
    {AutoTagBaseFontSize, "com.quillstead.autoTagBaseFontSize"},
    {Attachment, "Quillstead.attachment"},
    {TextList, "Quillstead.textList"},
    {DefaultTabInterval, "Quillstead.defaultTabInterval"},
    {HyphenationFactor, "Quillstead.hyphenationFactor"},
    {KeepLinesTogether, "Quillstead.keepLinesTogether"},
    {KeepWithNextLevel, "Quillstead.keepWithNextLevel"},
    {WidowControlFactor, "Quillstead.widowControlFactor"},
    {LeftList, "Quillstead.leftList"},
};

} // namespace

QString name(int propertyId)
{
    for (const Entry &entry : entries) {
        if (entry.id == propertyId)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

std::optional<int> id(const QString &name)
{
    for (const Entry &entry : entries) {
        // The match is exact, case included.
        if (name == QLatin1String(entry.name))
            return entry.id;
    }
    return std::nullopt;
}

} // namespace TextFormatProperties

/*
 * Turns the label setting into the text kept in the preferences and back; the reverse search
 * compares against the forward mapping, so the two can't drift apart.
 */
#include "BrainMapLabelVisibility.h"

namespace BrainMapLabelVisibilities {

QString rawValue(BrainMapLabelVisibility visibility)
{
    switch (visibility) {
    case BrainMapLabelVisibility::focused:
        return QStringLiteral("focused");
    case BrainMapLabelVisibility::always:
        return QStringLiteral("always");
    case BrainMapLabelVisibility::hidden:
        return QStringLiteral("hidden");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return QStringLiteral("focused");
}

std::optional<BrainMapLabelVisibility> fromRawValue(const QString &raw)
{
    for (BrainMapLabelVisibility visibility :
         {BrainMapLabelVisibility::focused, BrainMapLabelVisibility::always, BrainMapLabelVisibility::hidden}) {
        if (rawValue(visibility) == raw)
            return visibility;
    }
    return std::nullopt;
}

} // namespace BrainMapLabelVisibilities

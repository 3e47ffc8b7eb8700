/*
 * Maps a layout speed to its stored text and back; the reverse search compares against the forward
 * mapping, so a changed text takes effect both ways.
 */
#include "BrainMapLayoutSpeed.h"

namespace BrainMapLayoutSpeeds {

QString rawValue(BrainMapLayoutSpeed speed)
{
    switch (speed) {
    case BrainMapLayoutSpeed::fast:
        return QStringLiteral("fast");
    case BrainMapLayoutSpeed::animated:
        return QStringLiteral("animated");
    case BrainMapLayoutSpeed::staticLayout:
        // The enumerator has a longer name than its text because static is a C++ keyword.
        return QStringLiteral("static");
    }
    return QStringLiteral("fast");
}

std::optional<BrainMapLayoutSpeed> fromRawValue(const QString &raw)
{
    for (BrainMapLayoutSpeed speed :
         {BrainMapLayoutSpeed::fast, BrainMapLayoutSpeed::animated, BrainMapLayoutSpeed::staticLayout}) {
        if (rawValue(speed) == raw)
            return speed;
    }
    return std::nullopt;
}

} // namespace BrainMapLayoutSpeeds

#pragma once

#include <QString>

#include <optional>

// How a rebuild lays the graph out: one quiet run, an animated run, or none.
enum class BrainMapLayoutSpeed { fast, animated, staticLayout };

namespace BrainMapLayoutSpeeds {

QString rawValue(BrainMapLayoutSpeed speed);
// "fast", "animated" or "static", exact case; anything else is none.
std::optional<BrainMapLayoutSpeed> fromRawValue(const QString &raw);

} // namespace BrainMapLayoutSpeeds

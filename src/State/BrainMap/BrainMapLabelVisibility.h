#pragma once

#include <QString>

#include <optional>

// Which nodes show a label: the selected, hovered and highlighted ones, all,
// or none.
enum class BrainMapLabelVisibility { focused, always, hidden };

namespace BrainMapLabelVisibilities {

QString rawValue(BrainMapLabelVisibility visibility);
// "focused", "always" or "hidden", exact case; anything else is none.
std::optional<BrainMapLabelVisibility> fromRawValue(const QString &raw);

} // namespace BrainMapLabelVisibilities

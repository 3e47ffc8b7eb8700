#pragma once

#include <QString>

// How much of a title is shown. A title is one line; laying out a line of a
// million characters (a project received from elsewhere) took close to a
// minute, while this many lay out at once. Longer titles are shown cut; the
// stored title is left as it is until the user edits it.
namespace ShownTitle {

inline constexpr qsizetype maxLength = 1000;

// The title cut to maxLength characters, never inside a surrogate pair.
QString cut(const QString &title);

} // namespace ShownTitle

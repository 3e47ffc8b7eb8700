#pragma once

#include <QString>

#include <optional>

// Bounds the structure of HTML from outside before Qt's HTML import sees it:
// the import's time grows with the product of element count and depth, and
// its layout about doubles with each level of tables inside tables.
namespace HtmlStructureGuard {

// About 4 MB of UTF-8 text: Qt's import of it takes seconds and hundreds of
// megabytes, so longer HTML is taken as its plain text instead.
inline constexpr qsizetype maximumLength = 4 * 1024 * 1024;
// Far deeper than any document a person writes.
inline constexpr int maximumElementDepth = 128;

// The HTML with elements past the depth bound left out (their text kept) and
// tables nested past the table bound flattened into text: cells separated by
// a space, rows by a line break. One pass, linear in the input. Absent when
// the HTML is longer than the bound.
std::optional<QString> bounded(const QString &html);

} // namespace HtmlStructureGuard

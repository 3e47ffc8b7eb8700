#pragma once

#include <QString>

#include <optional>

// Bounds the structure of HTML from outside before Qt's HTML import sees it:
// the import's time grows with the product of element count and depth, and
// with the square of the places it names (anchors); its layout about doubles
// with each level of tables inside tables, and lays a table out whole.
namespace HtmlStructureGuard {

// About 4 MB of UTF-8 text: Qt's import of it takes seconds and hundreds of
// megabytes, so longer HTML is taken as its plain text instead.
inline constexpr qsizetype maximumLength = 4 * 1024 * 1024;
// Far deeper than any document a person writes.
inline constexpr int maximumElementDepth = 128;
// Places named by an "id", or a link's "name": Qt's import files the text of
// each under one hash and compares it with every one before, so 8,000 took
// seconds; five hundred take some tens of milliseconds.
inline constexpr int maximumAnchors = 500;

// The HTML with elements past the depth bound left out (their text kept),
// tables nested past the table bound flattened into text (cells separated by
// a space, a paragraph a row), the rows and tables past the cells a note's
// table holds (TableEngine), counted over all the tables, flattened the same
// way, and the anchors past the anchor bound left out. One pass, linear in
// the input. Absent when the HTML is longer than the bound.
std::optional<QString> bounded(const QString &html);

} // namespace HtmlStructureGuard

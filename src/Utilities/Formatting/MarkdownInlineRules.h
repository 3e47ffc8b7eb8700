#pragma once

#include <QString>

#include <vector>

// The inline Markdown rules of the highlighter as scanners that take time
// linear in the line. Each finds what a global regular-expression match
// would, leftmost first and each content as short as it can be:
//   bold           (\*\*|__)(.+?)\1
//   italic         (?<!\*|\w)(\*|_)(?!\*|\s)(.+?)(?<!\*|\s)\1(?!\*|\w)
//   strikethrough  ~~(.+?)~~
//   inline code    `([^`\n]+?)`
//   link           \[([^\]]+)\]\(([^)]+)\)
// The expressions backtrack over the rest of the line at every unclosed
// marker, which made long lines cost the square of their length. A line is
// one paragraph's text and holds no line feed.
namespace MarkdownInlineRules {

// A match and its captures, as [start, end) offsets into the line.
struct Match {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype start1 = 0;
    qsizetype end1 = 0;
    qsizetype start2 = 0;
    qsizetype end2 = 0;
};

std::vector<Match> bold(const QString &line);
std::vector<Match> italic(const QString &line);
std::vector<Match> strikethrough(const QString &line);
std::vector<Match> inlineCode(const QString &line);
std::vector<Match> link(const QString &line);

} // namespace MarkdownInlineRules

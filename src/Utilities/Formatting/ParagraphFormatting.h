#pragma once

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <functional>
#include <optional>
#include <utility>

class QTextDocument;

// The paragraph-level formatting rules of the editor's commands. Paragraph
// settings live on QTextBlockFormat, so they always cover whole paragraphs.
namespace ParagraphFormatting {

// A tab stop a command sets: of the kind given, or without one a left stop,
// unless the paragraph already has a stop at that position, which stays as it is.
struct TabStop {
    double position = 0;
    std::optional<QTextOption::TabType> type;
};

// The names a command gives the kinds: "left", "center", "right", "decimal".
QString tabTypeName(QTextOption::TabType type);
std::optional<QTextOption::TabType> tabTypeNamed(const QString &name);

// The metrics one post of the paragraph metrics command sets; a metric that is
// absent keeps the paragraph's own value. Values are taken exactly as given.
struct ParagraphMetrics {
    std::optional<double> lineSpacing;
    std::optional<double> paragraphSpacingBefore;
    std::optional<double> paragraphSpacingAfter;
    std::optional<double> firstLineHeadIndent;
    std::optional<double> headIndent;
    std::optional<double> tailIndent;
    std::optional<double> defaultTabInterval;
    // Tab stops in place of the paragraph's own (none for an empty list).
    std::optional<QList<TabStop>> tabStops;
    std::optional<double> hyphenationFactor;
    std::optional<bool> keepsLinesTogether;
    std::optional<bool> keepWithNext;
    std::optional<bool> widowControl;

    QTextBlockFormat applied(const QTextBlockFormat &format) const;
};

// "\n", U+000C, "\n": the page break of note text.
inline const QString pageBreakText = QStringLiteral("\n\u000C\n");

// For a range of positive length: from the start of the line holding `start` to
// the end of the line holding the last character, its terminator included (a
// soft line break U+2028 ends a line too). An empty range stays as it is.
std::pair<int, int> effectiveParagraphRange(const QTextDocument *document, int start, int end);

// Applies `change` to the block format of every paragraph that [start, end)
// touches (the caret's paragraph for an empty range). Returns whether any changed.
bool transformBlocks(QTextDocument *document, int start, int end,
                     const std::function<QTextBlockFormat(const QTextBlockFormat &)> &change);

bool setAlignment(QTextDocument *document, int start, int end, Qt::Alignment alignment);

// Sets (or, without a colour, removes) the background colour over [start, end).
bool setBackground(QTextDocument *document, int start, int end, const std::optional<QColor> &color);

// Inserts the page break at `position`, in place of [position, end) when that is
// not empty. Its characters are in the system font at 1 point, on a centred
// paragraph of their own. Returns the position after the break.
int insertPageBreak(QTextDocument *document, int position, int end);

// The format of a page break's characters: the system font at 1 point. It
// takes no colour: the form feed draws nothing (the view draws the break's
// marker over it), and a colour would be stored with the note.
QTextCharFormat pageBreakMarkerFormat();

} // namespace ParagraphFormatting

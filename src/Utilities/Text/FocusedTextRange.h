#pragma once

#include <QString>

#include <optional>

class QTextDocument;

// The part of a document that focus mode leaves undimmed around the caret.
namespace FocusedTextRange {

struct Range {
    int start = 0;
    int length = 0;
    bool operator==(const Range &) const = default;
};

inline const QString paragraphGranularity = QStringLiteral("paragraph");
inline const QString sentenceGranularity = QStringLiteral("sentence");

// Paragraph granularity (anything but "sentence"): the paragraph with its
// terminator. Sentence granularity: the sentence holding the caret, without its
// trailing white space; none when the caret stands between sentences, except at
// the very end of the text, which focuses the last sentence.
std::optional<Range> compute(const QTextDocument *document, int caret, const QString &granularity);

} // namespace FocusedTextRange

#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Finds the words of a paragraph worth checking. Web addresses, e-mail
// addresses and code-like tokens (digits, underscores, slashes, dots or a
// capital inside a word, operators) are skipped whole, as are single letters
// and anything inside the excluded ranges (links).
namespace SpellingWordScanner {

struct Word {
    int start = 0;
    int length = 0;
    friend bool operator==(const Word &, const Word &) = default;
};

struct Range {
    int start = 0;
    int length = 0;
};

// The words of `text`, in order; `excluded` is sorted by start.
QList<Word> words(QStringView text, const QList<Range> &excluded = {});

// The longest word checked; longer runs of letters are no prose.
inline constexpr int maximumWordLength = 64;

} // namespace SpellingWordScanner

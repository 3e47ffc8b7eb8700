/*
 * Changes traits, underline, strikethrough, font and letter case over a range of a document, and
 * finds the word at a position. The formatting edits pair a function that maps one character
 * format to another with a document function that hands it to TextRuns::transform. Case changes
 * replace text instead, run by run, and may alter its length, so a caller keeping a selection
 * needs the length changeCase() returns. Capitalising and word finding share one test for what
 * belongs to a word.
 */
#include "CharacterFormatting.h"

#include "TextRuns.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace CharacterFormatting {

namespace {

const QString systemFamilyName = QStringLiteral(".AppleSystemUIFont");

bool isUnderlined(const QTextCharFormat &format)
{
    // A stored style decides first, so a wavy or dashed underline also counts and is toggled off.
    if (format.hasProperty(QTextFormat::TextUnderlineStyle))
        return format.underlineStyle() != QTextCharFormat::NoUnderline;
    return format.fontUnderline();
}

bool isLetterOrNumber(QChar c)
{
    // Counting combining marks keeps a word whole when an accent is stored as a separate character
    // after its letter.
    return c.isLetterOrNumber() || c.category() == QChar::Mark_NonSpacing;
}

} // namespace

QFont resolvedFont(const QTextCharFormat &format, const QFont &base)
{
    // Attributes the format sets win; the rest come from the base font.
    return format.font().resolve(base);
}

bool hasTrait(const QFont &font, FontTrait trait)
{
    return trait == FontTrait::bold ? font.bold() : font.italic();
}

QTextCharFormat toggledTrait(const QTextCharFormat &format, FontTrait trait, const QFont &base)
{
    // Judged on the resolved font, so text that is bold only through the base font gets an
    // explicit normal weight. Qt's bold() is true for weights above Medium, so semibold text also
    // turns normal.
    const bool has = hasTrait(resolvedFont(format, base), trait);
    QTextCharFormat result = format;
    if (trait == FontTrait::bold)
        result.setFontWeight(has ? QFont::Normal : QFont::Bold);
    else
        result.setFontItalic(!has);
    return result;
}

QTextCharFormat toggledUnderline(const QTextCharFormat &format)
{
    QTextCharFormat result = format;
    // The value 0 is stored, not removed, so the run says "no underline" explicitly.
    result.setUnderlineStyle(isUnderlined(format) ? QTextCharFormat::NoUnderline : QTextCharFormat::SingleUnderline);
    return result;
}

QTextCharFormat toggledStrikethrough(const QTextCharFormat &format)
{
    QTextCharFormat result = format;
    result.setFontStrikeOut(!format.fontStrikeOut());
    return result;
}

QTextCharFormat withFont(const QTextCharFormat &format, const QFont &font)
{
    QTextCharFormat result = format;
    // Only family, size, weight and italic are replaced; colour, underline and other properties
    // carry over from the copy.
    result.setFontFamilies(QStringList{font.family()});
    result.setFontPointSize(font.pointSizeF());
    result.setFontWeight(font.weight());
    result.setFontItalic(font.italic());
    return result;
}

bool toggleTrait(QTextDocument *document, int start, int end, FontTrait trait, const QFont &base)
{
    // The choice is made for each format passed in, not once for the selection, so differing
    // formats may be switched in opposite directions.
    return TextRuns::transform(document, start, end,
                               [&](const QTextCharFormat &format) { return toggledTrait(format, trait, base); });
}

bool toggleUnderline(QTextDocument *document, int start, int end)
{
    return TextRuns::transform(document, start, end, toggledUnderline);
}

bool toggleStrikethrough(QTextDocument *document, int start, int end)
{
    return TextRuns::transform(document, start, end, toggledStrikethrough);
}

bool applyFont(QTextDocument *document, int start, int end, const QString &familyName, double size, const QFont &base)
{
    return TextRuns::transform(document, start, end, [&](const QTextCharFormat &format) {
        return withFont(format, convertedFont(resolvedFont(format, base), familyName, size));
    });
}

QFont convertedFont(const QFont &font, const QString &familyName, double size)
{
    QFont converted = font;
    // A size of zero or less means keep the present size.
    if (size > 0)
        converted.setPointSizeF(size);
    if (familyName == systemFamilyName) {
        // This branch starts from a fresh system font, so only size, boldness and italic survive
        // from the old one.
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        // pointSizeF() is -1 for a font sized in pixels; the system font then keeps its own size.
        if (converted.pointSizeF() > 0)
            system.setPointSizeF(converted.pointSizeF());
        system.setWeight(font.bold() ? QFont::Bold : QFont::Normal);
        system.setItalic(font.italic());
        return system;
    }
    // An empty or uninstalled family leaves the current family in place, while a new size still
    // applies.
    if (!familyName.isEmpty() && QFontDatabase::hasFamily(familyName))
        converted.setFamilies(QStringList{familyName});
    return converted;
}

QString changedCase(const QString &text, CaseChange change, bool atWordStart)
{
    switch (change) {
    case CaseChange::uppercase:
        return text.toUpper();
    case CaseChange::lowercase:
        return text.toLower();
    case CaseChange::capitalize:
        break;
    }
    QString result;
    result.reserve(text.size());
    bool wordStart = atWordStart;
    for (const QChar c : text) {
        if (isLetterOrNumber(c)) {
            // Converted as a string because one character can become two: "ß" uppercases to "SS".
            // Letters after the first are lowered, so "heLLo wORLD" becomes "Hello World".
            result += wordStart ? QString(c).toUpper() : QString(c).toLower();
            wordStart = false;
        } else {
            result += c;
            wordStart = true;
        }
    }
    return result;
}

int changeCase(QTextDocument *document, int start, int end, CaseChange change)
{
    if (!document || end <= start)
        return 0;
    // Back to front, so a run whose length changes does not move the ones still to do.
    const QList<TextRuns::Run> runs = TextRuns::inRange(document, start, end);
    // Sums the length changes: uppercasing the 6 characters of "straße" adds 1, and the result is
    // 7.
    int delta = 0;
    QTextCursor cursor(document);
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        cursor.setPosition(it->start);
        cursor.setPosition(it->end, QTextCursor::KeepAnchor);
        const QString original = cursor.selectedText();
        // Looks at the character before the run, so a word split by formatting, such as a bold
        // "hel" followed by a plain "lo", is not capitalised again in the middle.
        const bool atWordStart = it->start == 0 || !isLetterOrNumber(document->characterAt(it->start - 1));
        const QString replaced = changedCase(original, change, atWordStart);
        if (replaced == original)
            continue;
        // Inserting over the selection replaces it, and passing the run's format keeps its look.
        cursor.insertText(replaced, it->format);
        delta += int(replaced.size() - original.size());
    }
    return end - start + delta;
}

std::pair<int, int> wordRange(const QTextDocument *document, int position)
{
    const QTextBlock block = document->findBlock(position);
    const QString text = block.text();
    // Clamped to the block, so the word is sought within one paragraph only.
    int offset = std::clamp(position - block.position(), 0, int(text.size()));
    // From inside or at the end of a word, take that word; otherwise the next one.
    if (offset > 0 && (offset == text.size() || !isLetterOrNumber(text.at(offset))) && isLetterOrNumber(text.at(offset - 1)))
        --offset;
    // In "one  two", offset 3 has stepped back into "one" and gives 0 to 3, while offset 4 moves
    // on to 5 and gives 5 to 8.
    while (offset < text.size() && !isLetterOrNumber(text.at(offset)))
        ++offset;
    int from = offset;
    while (from > 0 && isLetterOrNumber(text.at(from - 1)))
        --from;
    int to = offset;
    while (to < text.size() && isLetterOrNumber(text.at(to)))
        ++to;
    // With no word at or after the position, both ends meet at the end of the block's text, an
    // empty range.
    return {block.position() + from, block.position() + to};
}

} // namespace CharacterFormatting

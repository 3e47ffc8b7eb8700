#pragma once

#include <QFont>
#include <QString>
#include <QTextCharFormat>

class QTextDocument;

// The character-level formatting rules of the editor's commands, on a
// document range or on a single format (the typing format of a caret).
// Callers choose between the two and own undo and change reporting.
namespace CharacterFormatting {

enum class FontTrait { bold, italic };
enum class CaseChange { uppercase, lowercase, capitalize };

// The font a format shows: its own font properties over `base`.
QFont resolvedFont(const QTextCharFormat &format, const QFont &base);
bool hasTrait(const QFont &font, FontTrait trait);

// A run without the trait gains it, a run with it loses it.
QTextCharFormat toggledTrait(const QTextCharFormat &format, FontTrait trait, const QFont &base);
// Not underlined (or no underline stored) becomes single; any underline style becomes none.
QTextCharFormat toggledUnderline(const QTextCharFormat &format);
QTextCharFormat toggledStrikethrough(const QTextCharFormat &format);
// The format with every font property taken from `font`.
QTextCharFormat withFont(const QTextCharFormat &format, const QFont &font);

// Each run is decided by itself, so mixed runs are inverted rather than made uniform.
bool toggleTrait(QTextDocument *document, int start, int end, FontTrait trait, const QFont &base);
bool toggleUnderline(QTextDocument *document, int start, int end);
bool toggleStrikethrough(QTextDocument *document, int start, int end);
// Every run gets its own font converted to `familyName` at `size`.
bool applyFont(QTextDocument *document, int start, int end, const QString &familyName, double size, const QFont &base);

// The sentinel ".AppleSystemUIFont" stands for the system font. A family that is
// not installed leaves the font's family as it was; the size and the bold and
// italic traits always carry over.
QFont convertedFont(const QFont &font, const QString &familyName, double size);

// Changes the letters of [start, end) in place, keeping each run's format.
// Returns the length of the range afterwards (case mappings can change it).
int changeCase(QTextDocument *document, int start, int end, CaseChange change);
// The word around or after `position`, as the case commands take it without a selection.
std::pair<int, int> wordRange(const QTextDocument *document, int position);
QString changedCase(const QString &text, CaseChange change, bool atWordStart);

} // namespace CharacterFormatting

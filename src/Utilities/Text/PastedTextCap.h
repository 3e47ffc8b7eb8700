#pragma once

#include <QtGlobal>

// How much clipboard text a note takes at once. Qt inserts text at about 10 MB
// a second and holds the window meanwhile, so a plain note takes as much as a
// plain text file imports. A rich note's first save also encodes every new
// paragraph, so it takes as much as a rich import: half of that.
namespace PastedTextCap {

inline constexpr qsizetype plainNoteCharacters = 8 * 1024 * 1024;
inline constexpr qsizetype richNoteCharacters = 4 * 1024 * 1024;

constexpr qsizetype maximumCharacters(bool richNote)
{
    return richNote ? richNoteCharacters : plainNoteCharacters;
}

// Over the cap, beeps and says why nothing was pasted, and answers true.
bool refuse(qsizetype characters, bool richNote);

} // namespace PastedTextCap

#pragma once

#include "DrawnTextRecorder.h"

#include <QByteArray>

// Qt's PDF writer maps each drawn glyph back to text through the font's own
// character map. Where several characters share a glyph it names the wrong
// one (a Kangxi radical for the ideograph, an Arabic presentation form for
// the letter, the "fi" ligature for its two letters); a glyph outside the
// map (a Devanagari conjunct, any character beyond the first plane) names
// nothing; and the glyphs go in the order they are drawn, so a vowel sign
// drawn before its consonant copies out before it. Copying or searching the
// PDF then gives other text than the note holds.
namespace PDFTextLayer {

// The PDF Qt wrote while `drawn` was painted: every such map entry named
// by the characters it stands for, and each left-to-right run whose glyphs
// still read otherwise marked with the run's own text. A page whose runs do
// not line up with its text objects keeps only the map changes. Input that
// cannot be read or rewritten comes back unchanged.
QByteArray withPlainText(const QByteArray &pdf, const DrawnTextPages &drawn);

} // namespace PDFTextLayer

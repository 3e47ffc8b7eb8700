#pragma once

#include "DrawnTextRecorder.h"

class QpdfMemoryDocument;

// Qt's PDF writer maps each drawn glyph back to text through the font's own
// character map. Where several characters share a glyph it names one of them
// for all (a CJK radical for the ideograph, an ideograph beyond the first
// plane for its twin, a mirrored bracket for the other one, the "fi"
// ligature for its two letters); a glyph outside the map (a Devanagari
// conjunct, a shadda with its kasra, a variation) names nothing; and the
// glyphs go in the order they are drawn, so a vowel sign drawn before its
// consonant copies out before it, and a right-to-left word, its glyphs
// drawn from the right, falls apart into letters and marks. Copying or
// searching the PDF then gives other text than the note holds.
namespace PDFTextLayer {

// Makes the PDF Qt wrote while `drawn` was painted through a
// DrawnTextRecorder copy its text out as typed. Each text object is paired
// with the run whose number its fill colour carries, and given that run's
// colour back; a run's words whose glyphs read otherwise than it holds, or
// stack, are marked with its own text (the font maps keep only a default
// name each); the right-to-left stretches of each line are marked with the
// text that readers put back in the order it was typed (ReadingOrder); and
// the text of runs drawn wholly outside the clip is taken out. An object of
// no run keeps the text Qt gave it. False when nothing changed, or a change
// failed.
bool putPlainText(QpdfMemoryDocument &document, const DrawnTextPages &drawn);

} // namespace PDFTextLayer

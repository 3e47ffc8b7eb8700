#pragma once

#include "DrawnTextRecorder.h"

class QpdfMemoryDocument;

// Qt's PDF writer maps each drawn glyph back to text through the font's own
// character map. Where several characters share a glyph it names the wrong
// one (a CJK radical for the ideograph, an Arabic presentation form for the
// letter, the "fi" ligature for its two letters); a glyph outside the map (a
// Devanagari conjunct, a shadda with its kasra, any character beyond the
// first plane) names nothing; and the glyphs go in the order they are drawn,
// so a vowel sign drawn before its consonant copies out before it, and a
// right-to-left word, its glyphs drawn from the right, falls apart into
// letters and marks. Copying or searching the PDF then gives other text than
// the note holds.
namespace PDFTextLayer {

// Makes the PDF Qt wrote while `drawn` was painted copy its text out as typed:
// each glyph of the font maps named by the text it was drawn for where a
// run shows that plainly, else by the character the map gave it in its
// plain form; each left-to-right word whose glyphs still read otherwise or
// stack (a mark drawn where its letter is), and every right-to-left word,
// marked with the word's own text; and the text of runs drawn wholly outside
// the clip taken out. Each text object is matched with the run it was drawn
// for; one that no run fits keeps only the map changes, its neighbours
// everything. False when nothing changed, or a change failed.
bool putPlainText(QpdfMemoryDocument &document, const DrawnTextPages &drawn);

} // namespace PDFTextLayer

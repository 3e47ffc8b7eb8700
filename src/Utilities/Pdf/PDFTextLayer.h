#pragma once

#include <QByteArray>

// Qt's PDF writer maps each drawn glyph back to text through the font's own
// character map, and where several characters share a glyph it names the
// wrong one: a Kangxi radical for the ideograph, an Arabic presentation
// form for the letter, the "fi" ligature for its two letters. Copying or
// searching the PDF then gives other text than the note holds.
namespace PDFTextLayer {

// The PDF with every such mapping (CJK radicals and compatibility
// ideographs, alphabetic and Arabic presentation forms) named by the
// characters it stands for. Input that cannot be read or rewritten comes
// back unchanged.
QByteArray withPlainCharacterMaps(const QByteArray &pdf);

} // namespace PDFTextLayer

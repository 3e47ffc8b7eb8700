#pragma once

// poppler reports every damaged object it meets, and a damaged file can make
// it report millions. Each document opened may print a few lines, on the
// thread that opened it, until that thread opens another; the rest are
// dropped, with one line saying so.
namespace PopplerMessages {

inline constexpr int linesPerDocument = 5;

// Call before opening a document: this thread's next messages are its.
void documentOpening();

} // namespace PopplerMessages

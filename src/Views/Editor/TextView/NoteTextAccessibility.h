#pragma once

// The note text view's accessible interface: the text, caret, selection and
// character boxes of an editable text, and its misspelt words as the text
// attribute "invalid:spelling", which screen readers announce.
namespace NoteTextAccessibility {

// Installs the interface for every note text view; once per process.
void install();

} // namespace NoteTextAccessibility

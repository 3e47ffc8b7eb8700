#pragma once

#include <QColor>
#include <QTextCharFormat>

#include <climits>

class QTextDocument;

// Earlier versions wrote the theme's text colour into every run typed
// without a colour of its own, so a note kept the look it was written under
// (near-white text on a white page after a switch to a light theme). Such a
// run is recognised by its colour being exactly, to the 8-bit component, the
// editor text colour of one of the built-in themes, fully opaque; it is read
// as text with no colour, which the current theme (or the page) colours. So
// is a link coloured exactly a built-in theme's link colour, which HTML read
// by an earlier version took from the palette. Any other colour is the
// user's and stays.
namespace ThemeDefaultTextColor {

bool isThemeDefault(const QColor &color);
// The format without its foreground when that is a theme default (for its text, or for a link).
QTextCharFormat withoutThemeDefault(QTextCharFormat format);
// Clears the theme-default foreground from every run (of the paragraphs
// meeting [from, to]); true when any changed.
bool clear(QTextDocument &document, int from = 0, int to = INT_MAX);

} // namespace ThemeDefaultTextColor

#pragma once

#include <QColor>
#include <QPalette>

// The editor pane's colours: the canvas behind the note's text, the page paper
// and the desk around it in page view, and the text and caret colours. Each is
// worked out afresh from the appearance preferences.
namespace EditorPaneCanvas {

// Clear while the editor's glass is on and strong enough, else the theme's
// own surface (the palette's base), which its text colour reads on.
QColor fallbackEditorCanvasColor(const QPalette &palette);
QColor editorCanvasBackground(bool teleprompterMode, const QPalette &palette);
// What the note's text is drawn over: the page in page view, else the canvas
// made opaque over the glass standing in for the window behind it.
QColor textSurfaceColor(const QPalette &palette);
// The editor text colour while it is on, else the palette's text colour;
// where that does not read on the text's surface (4.5:1), the palette's text
// colour, else black or white.
QColor typingColor(const QPalette &palette);
QColor cursorColor(const QPalette &palette);
QColor deskBackgroundColor(bool teleprompterMode, const QPalette &palette);
// The opacity of the desk glass in page view; negative when there is none.
double deskGlassOpacity();
QColor pagePaperBackground();
bool hasPagePaperGlass();
// The fill that stands in for a glass layer drawn at `opacity`.
QColor glassColor(const QPalette &palette, double opacity);

} // namespace EditorPaneCanvas

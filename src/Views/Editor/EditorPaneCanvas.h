#pragma once

#include <QColor>
#include <QPalette>

// The editor pane's colours: the canvas behind the note's text, the page paper
// and the desk around it in page view, and the text and caret colours. Each is
// worked out afresh from the appearance preferences.
namespace EditorPaneCanvas {

// Clear while the editor's glass is on and strong enough, else black.
QColor fallbackEditorCanvasColor();
QColor editorCanvasBackground(bool teleprompterMode);
QColor typingColor(const QPalette &palette);
QColor cursorColor(const QPalette &palette);
QColor deskBackgroundColor(bool teleprompterMode);
// The opacity of the desk glass in page view; negative when there is none.
double deskGlassOpacity();
QColor pagePaperBackground();
bool hasPagePaperGlass();
// The fill that stands in for a glass layer drawn at `opacity`.
QColor glassColor(const QPalette &palette, double opacity);

} // namespace EditorPaneCanvas

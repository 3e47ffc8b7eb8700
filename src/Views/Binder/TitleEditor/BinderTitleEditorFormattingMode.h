#pragma once

// Whether a colour chosen in the shared colour panel colours a rich title's
// text or highlights it. Set just before the panel is brought forward for a
// title; nothing resets it. Main thread only.
namespace BinderTitleEditorFormattingMode {

enum class ColorMode { foreground, highlight };

ColorMode colorMode();
void setColorMode(ColorMode mode);

} // namespace BinderTitleEditorFormattingMode

/*
 * Keeps the mode in one variable shared by the whole process, foreground until setColorMode()
 * changes it.
 */
#include "BinderTitleEditorFormattingMode.h"

namespace BinderTitleEditorFormattingMode {

namespace {
ColorMode currentMode = ColorMode::foreground;
}

ColorMode colorMode()
{
    return currentMode;
}

void setColorMode(ColorMode mode)
{
    currentMode = mode;
}

} // namespace BinderTitleEditorFormattingMode

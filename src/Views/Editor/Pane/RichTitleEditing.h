#pragma once

#include "Utilities/Formatting/FontConversion.h"

#include <QColor>

class QTextEdit;

// What a rich title editor answers for the formatting toolbar. The title
// editor is a QTextEdit subclass that also derives from this; while it has the
// keyboard focus the toolbar formats the title instead of the note. Bold,
// italic and underline reach it as the responder-chain actions "toggleBold",
// "toggleItalic" and "toggleUnderline" (slots it may offer); without such a
// slot those buttons do nothing to a title.
class RichTitleEditing {
public:
    virtual ~RichTitleEditing() = default;

    virtual QTextEdit *titleTextView() = 0;
    // A colour from the shared colour panel: the text colour or the highlight,
    // as BinderTitleEditorFormattingMode::colorMode() says.
    virtual void changeColor(const QColor &color) = 0;
    // A change from the shared font panel.
    virtual void changeFont(const FontConversion &change) = 0;
    // Removes the highlight of the selection.
    virtual void clearHighlightSelection() = 0;
};

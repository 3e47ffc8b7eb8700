#pragma once

#include "Utilities/Formatting/CharacterFormatting.h"

#include <QFont>
#include <QString>

#include <optional>

class QTextEdit;
class RichTitleEditing;

// How the formatting toolbar formats a focused rich title instead of the note:
// the commands act on the title editor directly, never over the command bus.
// Main thread only; nothing is kept between calls.
namespace TitleEditorFormattingRoute {

// The title editor that has the focus in the active window, else in the main
// window; none when any other widget (the note's own text view included) has it.
RichTitleEditing *focusedTitleEditor();

// Bold, italic and underline go to the focus widget's "toggleBold",
// "toggleItalic" and "toggleUnderline"; strikethrough flips each run; any
// other command (the alignments among them) does nothing to a title.
void routeTitleEditorFormat(const QString &name, RichTitleEditing *editor);

// Converts each selected run, keeping its traits, to the family and size; the
// absent ones come from the typing font. Without a selection only the typing
// font changes.
void applyTitleEditorFontChange(QTextEdit *view, const std::optional<QString> &familyName,
                                const std::optional<double> &size);
QFont convertedTitleFont(const QFont &font, const QString &familyName, double size);

// A struck run loses the line and any other run gains it; without a
// selection only the typing format flips.
void toggleTitleStrikethrough(QTextEdit *view);
// The same rule for bold and italic, and for underline.
void toggleTitleTrait(QTextEdit *view, CharacterFormatting::FontTrait trait);
void toggleTitleUnderline(QTextEdit *view);

} // namespace TitleEditorFormattingRoute

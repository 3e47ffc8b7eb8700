#pragma once

#include "Models/Editor/EditorParagraphStyleRole.h"
#include "Utilities/Formatting/CharacterFormatting.h"
#include "Utilities/Formatting/ParagraphFormatting.h"

#include <QColor>
#include <QString>

#include <optional>

class QTextEdit;

// The formatting commands of the editor command bus, on any text edit. A
// selection is changed as one named undo step; with only a caret, character
// settings go to the typing format alone (no step), while paragraph settings
// go to the caret's paragraph, which Qt formats as a whole (one step).
namespace EditorFormattingCommands {

namespace UndoName {
inline const QString bold = QStringLiteral("Bold");
inline const QString italic = QStringLiteral("Italic");
inline const QString underline = QStringLiteral("Underline");
inline const QString strikethrough = QStringLiteral("Strikethrough");
inline const QString alignment = QStringLiteral("Alignment");
inline const QString font = QStringLiteral("Font");
inline const QString textColor = QStringLiteral("Text Color");
inline const QString makeUppercase = QStringLiteral("Make Uppercase");
inline const QString makeLowercase = QStringLiteral("Make Lowercase");
inline const QString capitalize = QStringLiteral("Capitalize");
inline const QString link = QStringLiteral("Link");
inline const QString pageBreak = QStringLiteral("Page Break");
inline const QString paragraphStyle = QStringLiteral("Paragraph Style");
inline const QString paragraphSettings = QStringLiteral("Paragraph Settings");
inline const QString paragraphBackground = QStringLiteral("Paragraph Background");
} // namespace UndoName

void toggleFontTrait(QTextEdit *view, CharacterFormatting::FontTrait trait);
void toggleUnderline(QTextEdit *view);
void toggleStrikethrough(QTextEdit *view);
void setAlignment(QTextEdit *view, Qt::Alignment alignment);

// The typing format's font, else the view's font.
QFont currentFont(const QTextEdit *view);
// Every run of the selection (or only the typing format) takes the family and
// the size; an absent one is the current font's.
void applyRequestedFont(QTextEdit *view, const std::optional<QString> &familyName, const std::optional<double> &size);

void setForegroundColor(QTextEdit *view, const QColor &color);
// A colour highlights, none clears ("Highlight" / "Clear Highlight").
void setHighlight(QTextEdit *view, const std::optional<QColor> &color);
// The selection, or the word at the caret, which is then selected.
void changeCase(QTextEdit *view, CharacterFormatting::CaseChange change);

// In place of the selection, with the caret after it.
void insertPageBreak(QTextEdit *view);
// The role's font (the editor font at the role's size) and spacing.
void applyParagraphRole(QTextEdit *view, EditorParagraphStyleRole role, const QString &editorFontName);
// Whole lines of the selection; with a caret only the typing format.
void applyParagraphBackground(QTextEdit *view, const std::optional<QColor> &color);
void applyParagraphMetrics(QTextEdit *view, const ParagraphFormatting::ParagraphMetrics &metrics);

// Links the selection (or, with a caret, the link it stands in) to `url`; an
// empty url removes the link.
void setLink(QTextEdit *view, const QString &url);
// The link under the caret or at the selection's start, and its whole range.
struct LinkRun {
    QString url;
    int start = 0;
    int end = 0;
};
std::optional<LinkRun> linkAt(const QTextEdit *view);

} // namespace EditorFormattingCommands

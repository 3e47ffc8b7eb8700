#pragma once

#include <QString>

// Formatting commands for the editor. Posted without user info (as the menu
// bar does), only the active document text view acts on them.
namespace EditorFormatNotifications {

inline const QString bold = QStringLiteral("Quillstead.EditorFormat.Bold");
inline const QString italic = QStringLiteral("Quillstead.EditorFormat.Italic");
inline const QString underline = QStringLiteral("Quillstead.EditorFormat.Underline");
inline const QString strikethrough = QStringLiteral("Quillstead.EditorFormat.Strikethrough");

} // namespace EditorFormatNotifications

#pragma once

#include <QString>

// The editor mode of a note editor. Only "Rich Text" is rich; every other value
// is treated as plain text, and "Markdown" adds Markdown colouring.
namespace EditorModes {

inline const QString richText = QStringLiteral("Rich Text");
inline const QString plainText = QStringLiteral("Plain Text");
inline const QString markdown = QStringLiteral("Markdown");

inline bool isRich(const QString &mode)
{
    return mode == richText;
}

} // namespace EditorModes

/*
 * Writes bookmark names onto a text format in a shape that keeps format hashes distinct.
 */
#include "AnchorNames.h"

#include "TextFormatProperties.h"

namespace AnchorNames {

void set(QTextFormat &format, const QStringList &names)
{
    // Cleared first, so going from two names to one leaves no joined text from the old list
    // behind.
    format.clearProperty(TextFormatProperties::AnchorNamesHash);
    if (names.isEmpty()) {
        format.clearProperty(QTextFormat::AnchorName);
        return;
    }
    format.setProperty(QTextFormat::IsAnchor, true);
    if (names.size() == 1) {
        format.setProperty(QTextFormat::AnchorName, names.first());
        return;
    }
    format.setProperty(QTextFormat::AnchorName, names);
    format.setProperty(TextFormatProperties::AnchorNamesHash, names.join(QChar(0x1F)));
}

} // namespace AnchorNames

#pragma once

#include <QByteArray>
#include <QColor>
#include <QTextDocument>

#include <optional>

// The RTF stored beside a note's rich-content payload (bodyRTF, titleRTF)
// and used by export. Text only: attachments are left out.
namespace QuillsteadRTF {

// Absent for an empty document, so deleted text never survives in a stale
// RTF body. With a background colour the RTF carries it as the document
// background; colours are written as their sRGB component values.
std::optional<QByteArray> data(const QTextDocument &text, const std::optional<QColor> &documentBackgroundColor = std::nullopt);

} // namespace QuillsteadRTF

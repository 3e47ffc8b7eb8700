#pragma once

#include <QList>
#include <QString>

#include <optional>

// Where an image sits in the text flow; stored as its title text.
enum class QuillNoteImageWrapMode { inlineWithText, topAndBottom, behindText, inFrontOfText };

namespace QuillNoteImageWrapModes {
QList<QuillNoteImageWrapMode> all();
QString storedText(QuillNoteImageWrapMode mode);
// Exact text, case included; anything else is no wrap mode.
std::optional<QuillNoteImageWrapMode> fromStoredText(const QString &text);
// Behind and in front of the text the image floats over a 1 x 1 placeholder.
bool isFloating(QuillNoteImageWrapMode mode);
} // namespace QuillNoteImageWrapModes

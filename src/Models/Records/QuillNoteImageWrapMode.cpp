/*
 * Converts wrap modes to their stored text and back, and tells which ones float. Reading has no
 * table of its own: it walks all() and compares against storedText(), so a mode must appear in
 * both before its text can be read back.
 */
#include "QuillNoteImageWrapMode.h"

namespace QuillNoteImageWrapModes {

QList<QuillNoteImageWrapMode> all()
{
    return {QuillNoteImageWrapMode::inlineWithText, QuillNoteImageWrapMode::topAndBottom,
            QuillNoteImageWrapMode::behindText, QuillNoteImageWrapMode::inFrontOfText};
}

QString storedText(QuillNoteImageWrapMode mode)
{
    switch (mode) {
    case QuillNoteImageWrapMode::inlineWithText: return QStringLiteral("In Line with Text");
    case QuillNoteImageWrapMode::topAndBottom: return QStringLiteral("Top and Bottom");
    case QuillNoteImageWrapMode::behindText: return QStringLiteral("Behind Text");
    case QuillNoteImageWrapMode::inFrontOfText: return QStringLiteral("In Front of Text");
    }
    // Reached only by a value outside the four enumerators, such as one made by a cast.
    return QStringLiteral("In Line with Text");
}

std::optional<QuillNoteImageWrapMode> fromStoredText(const QString &text)
{
    for (const QuillNoteImageWrapMode mode : all()) {
        if (storedText(mode) == text)
            return mode;
    }
    return std::nullopt;
}

bool isFloating(QuillNoteImageWrapMode mode)
{
    return mode == QuillNoteImageWrapMode::behindText || mode == QuillNoteImageWrapMode::inFrontOfText;
}

} // namespace QuillNoteImageWrapModes

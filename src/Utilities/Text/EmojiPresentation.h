#pragma once

#include <QString>

// The Unicode Emoji_Presentation property: characters shown as emoji by
// default, without a variation selector. QChar has no such property.
namespace EmojiPresentation {

bool hasEmojiPresentation(char32_t codePoint);
// True when the text is not empty and every code point (not UTF-16 unit) has
// the property; a variation selector or a joiner does not.
bool isEmojiPresentationText(const QString &text);

} // namespace EmojiPresentation

#pragma once

#include <QTextFormat>

// Whether a run of text is a link: an anchor with a target, as the link
// panel, automatic link detection and the rich text readers write one, and
// as a click opens it. A named anchor without a target (pasted web pages
// carry them) is only a place in the text, and a target without the anchor
// mark is not shown, opened or exported as a link, so neither is one.
inline bool isLinkFormat(const QTextFormat &format)
{
    return format.isCharFormat() && format.boolProperty(QTextFormat::IsAnchor)
        && !format.stringProperty(QTextFormat::AnchorHref).isEmpty();
}

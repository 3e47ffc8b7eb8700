#pragma once

#include <QFont>

// The desktop's text styles (body, callout, subheadline, caption, caption 2,
// title 2), sized relative to the application font so they follow the
// user's font size the way the styles follow the system's.
namespace SemanticFont {

enum class Role { body, callout, subheadline, caption, caption2, title2 };

QFont font(Role role, QFont::Weight weight = QFont::Normal);

} // namespace SemanticFont

#pragma once

#include <QByteArray>
#include <QColor>

#include <optional>

// The colour of a rich title's first character, which tints the row icon;
// `labelColor` when the title is absent, unreadable, empty or uncoloured.
QColor binderTitleColor(const std::optional<QByteArray> &titleRTF, const QColor &labelColor);

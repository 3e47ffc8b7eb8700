#pragma once

#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>

// Body text and the six heading levels of rich note text.
enum class EditorParagraphStyleRole { body, heading1, heading2, heading3, heading4, heading5, heading6 };

namespace EditorParagraphStyleRoles {

const QList<EditorParagraphStyleRole> &allCases();
const QList<EditorParagraphStyleRole> &headingCases();

// "Body", "Heading 1" … "Heading 6"; the form formatting requests carry.
QString rawValue(EditorParagraphStyleRole role);
std::optional<EditorParagraphStyleRole> fromRawValue(const QString &rawValue);

// The preference key that holds the role's size.
QString sizePreferenceKey(EditorParagraphStyleRole role);
double defaultSize(EditorParagraphStyleRole role);
// The stored size when above 0, else the default; read afresh on every call.
double configuredSize(EditorParagraphStyleRole role);
double spacingBefore(EditorParagraphStyleRole role);
double spacingAfter(EditorParagraphStyleRole role);

// The role of a run from its font size. A run within 1 pt of the body size is
// body before any heading is tried, so body text never reads as the heading that
// happens to share its size.
EditorParagraphStyleRole role(const QTextCharFormat &attributes, double bodyFontSize);

// A copy of `existing` with the role's spacing before and after; nothing else changes.
QTextBlockFormat mergedParagraphStyle(const std::optional<QTextBlockFormat> &existing, EditorParagraphStyleRole role);

} // namespace EditorParagraphStyleRoles

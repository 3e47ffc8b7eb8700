#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Rich titles (notes, folders, projects) are stored as RTF; lists, search
// results and window titles show their plain text.
namespace BinderRTF {

// The text of the RTF, trimmed of white space and line breaks at both ends.
// Absent for absent or unreadable bytes and for text that trims to nothing.
std::optional<QString> plainString(const QByteArray &rtf);
std::optional<QString> plainString(const std::optional<QByteArray> &rtf);

// The rich title with its text replaced by `text`, in the font and colour of
// its first character. Absent for an absent, unreadable or empty title.
std::optional<QByteArray> retitled(const std::optional<QByteArray> &rtf, const QString &text);

} // namespace BinderRTF

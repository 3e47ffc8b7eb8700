#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// Links to other notes inside note text: "quillstead://note/<UUID>", with
// the earlier scheme "quillbook" still accepted.
namespace InternalNoteLink {

// Scheme and host compare ignoring case, the UUID must be in its 36-character
// form (either case); later path pieces, a query and a fragment are ignored.
std::optional<QUuid> noteID(const QString &link);

} // namespace InternalNoteLink

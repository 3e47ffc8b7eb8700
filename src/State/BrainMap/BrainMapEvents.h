#pragma once

#include <QString>

// The brain map window's posts on the command bus.
namespace BrainMapEvents {

// User info: "noteID", the note's id as a QUuid value.
inline const QString openNote = QStringLiteral("Quillstead.BrainMapOpenNote");

} // namespace BrainMapEvents

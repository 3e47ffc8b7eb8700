#pragma once

#include "Models/Records/NoteRecord.h"
#include "NoteTemplateRecord.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The note templates of the whole library: one JSON file per template in
// "Templates" under the library root, written once and later deleted, never
// rewritten. Main thread only; every file access is synchronous.
namespace NoteTemplateStore {

// A file larger than this is no template and is not read: the list is built
// on the main thread whenever the sheet opens, so it stays small enough to
// read and decode at once.
inline constexpr qint64 maxTemplateFileBytes = 16 * 1024 * 1024;

QString templatesDirectoryURL();

// A new template of the note's content under the trimmed name, written
// atomically as "<id>.json". An error for a blank name, content past the
// file bound or a failed write; never a record whose file is not there.
Result<NoteTemplateRecord> saveTemplate(const QString &name, const NoteRecord &note);

// Every regular template file within the bound that reads, newest first, ties by name (localised,
// case ignored), then in listing order. Hidden files, other extensions
// (".JSON" too), folders and files that do not decode are left out; each
// record keeps the path it was read from.
QList<NoteTemplateRecord> loadTemplates();

// Removes the file the listed template was read from.
Status deleteTemplate(const NoteTemplateRecord &record);

// Pretty-printed, keys sorted, dates ISO 8601, bytes Base64; absent fields left out.
QByteArray encode(const NoteTemplateRecord &record);
// A missing or mistyped required field (tags included) fails the record; an
// optional one may be missing or null but not of another type.
Result<NoteTemplateRecord> decode(const QJsonObject &object);

} // namespace NoteTemplateStore

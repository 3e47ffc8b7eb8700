#pragma once

// Helpers shared by the sources of AppState; not for use elsewhere.

#include "Models/Records/FolderRecord.h"
#include "Models/Store/NotesAhead.h"

#include "Platform/UuidKey.h"

#include <QLoggingCategory>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class UserDefaults;

Q_DECLARE_LOGGING_CATEGORY(lcSelectionSync)
Q_DECLARE_LOGGING_CATEGORY(lcProjectBootstrap)

namespace AppStateSupport {

// Titles and paths reach the log only while the category's debug level is
// on (off by default); otherwise the field reads "<private>".
QString sensitiveField(const QLoggingCategory &category, const QString &value);
// The canonical upper-case form, or "nil".
QString uuidOrNil(const std::optional<QUuid> &id);
// A new Trash folder: at the project root, icon "trash", created now.
FolderRecord makeTrashFolder();
// Case-insensitive equality that ignores the user's locale.
bool sameIgnoringCase(const QString &a, const QString &b);
// Ascending, case ignored, under the user's locale; any thread.
bool localizedCaseInsensitiveLess(const QString &a, const QString &b);
// User-perceived characters.
qsizetype graphemeCount(const QString &text);
// A stored value read the way the preferences read a Boolean: a Boolean as
// it is, a number as non-zero, a string "true"/"yes" or a non-zero integer
// as true; absent only when nothing is stored.
std::optional<bool> preferenceAsBool(const UserDefaults &defaults, const QString &key);
// A stored number, or a string holding one; anything else stored reads as 0.
std::optional<double> preferenceAsDouble(const UserDefaults &defaults, const QString &key);

// Every note the store holds in those containers, for reading them ahead.
NotesAhead everyNoteOf(const QSet<UuidKey> &containers);

} // namespace AppStateSupport

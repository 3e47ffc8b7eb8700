#pragma once

#include <QStringList>
#include <QTextFormat>

// The names of the places in a note that links lead to (bookmarks), on the
// format of the text they name. Qt finds a document's format by its hash, and
// hashes a list-valued property by its type alone: formats told apart only by
// lists of names all share one hash and each new one is compared with every
// other, so thousands of bookmarks took seconds. A single name is kept as a
// string, which hashes by its text; several carry their joined text beside
// them for the hash. QTextCharFormat::anchorNames() reads either.
namespace AnchorNames {

// Sets `names` on `format` (as an anchor when there are any), or clears them.
void set(QTextFormat &format, const QStringList &names);

} // namespace AnchorNames

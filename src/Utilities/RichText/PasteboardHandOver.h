#pragma once

#include "Platform/Result.h"
#include "Platform/SelectionHandOver.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

// What a paste, drop or clipboard import takes of what another program
// offers, handed over beside the window: the first picture type, the list of
// files, the first RTF type, HTML and plain text, each up to the most its
// reader reads (more is told as too large, not taken).
namespace PasteboardHandOver {

QList<SelectionHandOver::Wanted> wanted(const QStringList &offered);

// Any thread: `source` handed over as data the pasteboard readers take,
// belonging to `into`.
Result<std::unique_ptr<QMimeData>, SelectionHandOver::Failure> read(const SelectionHandOver::Source &source,
                                                                    QThread *into);

// Why nothing came of a hand-over, for its alert: of a paste, a drop or an
// import of the clipboard.
enum class From { clipboard, drop, clipboardImport };
QString title(From from);
QString message(SelectionHandOver::Failure why, From from);
// Tells it, with a beep, in a warning alert.
void tell(SelectionHandOver::Failure why, From from);

} // namespace PasteboardHandOver

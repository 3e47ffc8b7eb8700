/*
 * Picks which of another program's offered types to fetch, fetches them, and words the alert when
 * that fails. read() passes wanted() to SelectionHandOver to make the choice, then wraps the
 * contents as mime data living on the thread that will use it. A failure comes back as a reason,
 * which tell() turns into a beep and a warning made from title() and message().
 */
#include "PasteboardHandOver.h"

#include "HtmlStructureGuard.h"
#include "PasteboardRichText.h"

#include "Platform/HandedOverMimeData.h"
#include "Platform/UserInteraction.h"
#include "Utilities/Images/PasteboardImageReader.h"
#include "Utilities/Text/PastedTextCap.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace PasteboardHandOver {

namespace {

// A list of files as long as this names thousands of them.
constexpr qint64 maxFileListBytes = 4 * 1024 * 1024;
// Text of more bytes than this holds more characters than its reader takes,
// however it is encoded (UTF-8 takes at most three bytes for each UTF-16 unit).
constexpr qint64 bytesFor(qsizetype characters)
{
    // Widened before multiplying, so the product is worked out in 64 bits. HTML's 4,194,304
    // characters give a bound of 12,582,912 bytes.
    return 3 * qint64(characters);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("PasteboardHandOver", text);
}

// The order of `types` decides, not the order of the offer: with "application/rtf" offered before
// "text/rtf", the RTF list still gives "text/rtf".
std::optional<QString> firstOf(const QStringList &types, const QStringList &offered)
{
    const auto found = std::find_if(types.cbegin(), types.cend(), [&](const QString &type) { return offered.contains(type); });
    return found == types.cend() ? std::nullopt : std::optional(*found);
}

} // namespace

QList<SelectionHandOver::Wanted> wanted(const QStringList &offered)
{
    QList<SelectionHandOver::Wanted> taken;
    if (const std::optional<QString> picture = firstOf(PasteboardImageReader::imageTypes(), offered))
        taken.append({*picture, PasteboardImageReader::maxFileBytes});
    if (offered.contains(QLatin1String("text/uri-list")))
        taken.append({QStringLiteral("text/uri-list"), maxFileListBytes});
    // Uses the same list in the same order as PasteboardRichText::offer(), so the one RTF type
    // fetched is the one looked for there first.
    if (const std::optional<QString> rtf = firstOf(PasteboardRichText::rtfTypes(), offered))
        taken.append({*rtf, PasteboardRichText::maxRtfEncodedBytes});
    if (offered.contains(QLatin1String("text/html")))
        taken.append({QStringLiteral("text/html"), bytesFor(HtmlStructureGuard::maximumLength)});
    if (offered.contains(QLatin1String("text/plain")))
        taken.append({QStringLiteral("text/plain"), bytesFor(PastedTextCap::maximumCharacters(false))});
    return taken;
}

Result<std::unique_ptr<QMimeData>, SelectionHandOver::Failure> read(const SelectionHandOver::Source &source,
                                                                    QThread *into)
{
    const Result<SelectionHandOver::Contents, SelectionHandOver::Failure> contents =
        SelectionHandOver::read(source, wanted);
    if (!contents)
        return contents.error();
    auto mime = std::make_unique<HandedOverMimeData>(*contents);
    // A QObject can only be pushed to another thread from the thread it lives on, and only without
    // a parent; the object was made just above, so both hold here.
    mime->moveToThread(into);
    return std::unique_ptr<QMimeData>(std::move(mime));
}

QString title(From from)
{
    switch (from) {
    case From::clipboard:
        return tr("Unable to Paste");
    case From::drop:
        return tr("Unable to Drop");
    case From::clipboardImport:
        break;
    }
    return tr("Unable to Import from Clipboard");
}

QString message(SelectionHandOver::Failure why, From from)
{
    // A clipboard import shares the "copied" wording with a paste; only a drop speaks of dragging.
    const bool dragged = from == From::drop;
    QString reason;
    switch (why) {
    case SelectionHandOver::Failure::OwnerChanged:
        reason = dragged ? tr("The program it was dragged from let go of it before all of it was handed over.")
                         : tr("Something else was copied before all of it was handed over.");
        break;
    case SelectionHandOver::Failure::TimedOut:
        // The sentence is chosen first and the seconds are filled in afterwards, so both variants
        // need their %1, translations included.
        reason = (dragged ? tr("The program it was dragged from handed nothing over for %1 seconds.")
                          : tr("The program it was copied from handed nothing over for %1 seconds."))
                     .arg(SelectionHandOver::patience.count());
        break;
    case SelectionHandOver::Failure::Refused:
        reason = dragged ? tr("The program it was dragged from would not hand it over.")
                         : tr("The program it was copied from would not hand it over.");
        break;
    case SelectionHandOver::Failure::NoConnection:
        reason = tr("The connection to the display was lost while it was handed over.");
        break;
    }
    // The ending says what became of the action. Only a paste that lost its owner suggests trying
    // again, because the clipboard then holds something newer that can be pasted.
    switch (from) {
    case From::clipboard:
        return reason + u' '
            + (why == SelectionHandOver::Failure::OwnerChanged
                   ? tr("Nothing was pasted; paste again to paste what is on the clipboard now.")
                   : tr("Nothing was pasted."));
    case From::drop:
        return reason + u' ' + tr("Nothing was dropped.");
    case From::clipboardImport:
        break;
    }
    return reason + u' ' + tr("Nothing was imported.");
}

void tell(SelectionHandOver::Failure why, From from)
{
    UserInteraction::current().beep();
    UserInteraction::current().showAlert({title(from), message(why, from), UserInteraction::AlertStyle::Warning});
}

} // namespace PasteboardHandOver

#include "PasteboardHandOver.h"

#include "HtmlStructureGuard.h"
#include "PasteboardRichText.h"

#include "Platform/HandedOverMimeData.h"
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
    return 3 * qint64(characters);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("PasteboardHandOver", text);
}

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
    mime->moveToThread(into);
    return std::unique_ptr<QMimeData>(std::move(mime));
}

QString title(From from)
{
    return from == From::clipboard ? tr("Unable to Paste") : tr("Unable to Drop");
}

QString message(SelectionHandOver::Failure why, From from)
{
    const bool clipboard = from == From::clipboard;
    switch (why) {
    case SelectionHandOver::Failure::OwnerChanged:
        return clipboard ? tr("Something else was copied before all of it was handed over, so nothing was pasted. "
                              "Paste again to paste what is on the clipboard now.")
                         : tr("The program it was dragged from let go of it before all of it was handed over, so "
                              "nothing was dropped.");
    case SelectionHandOver::Failure::TimedOut:
        return (clipboard ? tr("The program it was copied from handed nothing over for %1 seconds, so nothing was "
                               "pasted.")
                          : tr("The program it was dragged from handed nothing over for %1 seconds, so nothing was "
                               "dropped."))
            .arg(SelectionHandOver::patience.count());
    case SelectionHandOver::Failure::Refused:
        return clipboard ? tr("The program it was copied from would not hand it over, so nothing was pasted.")
                         : tr("The program it was dragged from would not hand it over, so nothing was dropped.");
    case SelectionHandOver::Failure::NoConnection:
        break;
    }
    return clipboard ? tr("The connection to the display was lost while it was handed over, so nothing was pasted.")
                     : tr("The connection to the display was lost while it was handed over, so nothing was dropped.");
}

} // namespace PasteboardHandOver

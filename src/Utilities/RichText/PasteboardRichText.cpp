#include "PasteboardRichText.h"

#include "NoteFragmentMimeData.h"
#include "SafeHtmlDocument.h"

#include "Platform/UserInteraction.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>
#include <QTextCursor>

namespace PasteboardRichText {

namespace {

const QStringList &rtfMimeTypes()
{
    static const QStringList types = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                      QStringLiteral("text/richtext")};
    return types;
}

} // namespace

bool hasRtf(const QMimeData *mime)
{
    for (const QString &type : rtfMimeTypes()) {
        if (mime->hasFormat(type))
            return true;
    }
    return false;
}

std::unique_ptr<QTextDocument> readNoteFragment(const QMimeData *mime)
{
    const auto *note = qobject_cast<const NoteFragmentMimeData *>(mime);
    if (!note || note->fragment().isEmpty())
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    QTextCursor(document.get()).insertFragment(note->fragment());
    return document;
}

std::unique_ptr<QTextDocument> readRtf(const QMimeData *mime, RtfRefusal *refusal)
{
    RtfRefusal found = RtfRefusal::None;
    for (const QString &type : rtfMimeTypes()) {
        if (!mime->hasFormat(type))
            continue;
        const QByteArray rtf = mime->data(type);
        if (rtf.size() > maxRtfEncodedBytes) {
            found = RtfRefusal::TooLarge;
            break;
        }
        RtfReadSize size;
        if (std::unique_ptr<QTextDocument> document = RtfDocumentReader::read(rtf, maxRtfBytes, &size)) {
            ListMarkerRecognizer::convertNativeLists(document.get());
            found = RtfRefusal::None;
            if (refusal)
                *refusal = found;
            return document;
        }
        found = size.overLimit ? RtfRefusal::TooLarge : RtfRefusal::Unreadable;
        if (size.overLimit)
            break;
    }
    if (refusal)
        *refusal = found;
    return nullptr;
}

std::unique_ptr<QTextDocument> readHtml(const QMimeData *mime)
{
    if (!mime->hasHtml())
        return nullptr;
    auto document = std::make_unique<SafeHtmlDocument>();
    if (!document->setBoundedHtml(mime->html()))
        return nullptr;
    document->adoptInlineImages();
    ListMarkerRecognizer::convertNativeLists(document.get());
    return document;
}

std::unique_ptr<QTextDocument> read(const QMimeData *mime, RtfRefusal *refusal)
{
    if (refusal)
        *refusal = RtfRefusal::None;
    if (std::unique_ptr<QTextDocument> document = readNoteFragment(mime))
        return document;
    if (std::unique_ptr<QTextDocument> document = readRtf(mime, refusal))
        return document;
    return readHtml(mime);
}

void tellRefusal(RtfRefusal refusal)
{
    if (refusal == RtfRefusal::None)
        return;
    const QString reason = refusal == RtfRefusal::TooLarge
        ? QCoreApplication::translate("PasteboardRichText",
                                      "The clipboard holds rich text of more than %1 MB, more than a note takes at once.")
              .arg(maxRtfBytes / (1024 * 1024))
        : QCoreApplication::translate("PasteboardRichText", "The clipboard holds RTF that Quillstead can't read.");
    UserInteraction::current().beep();
    UserInteraction::current().showAlert(
        {QCoreApplication::translate("PasteboardRichText", "Unable to Paste"),
         reason + u' ' + QCoreApplication::translate("PasteboardRichText", "Nothing was pasted.")});
}

} // namespace PasteboardRichText

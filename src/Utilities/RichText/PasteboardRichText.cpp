#include "PasteboardRichText.h"

#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "NoteFragmentMimeData.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "SafeHtmlDocument.h"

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

std::unique_ptr<QTextDocument> readRtf(const QMimeData *mime)
{
    for (const QString &type : rtfMimeTypes()) {
        if (!mime->hasFormat(type))
            continue;
        const QByteArray rtf = mime->data(type);
        if (rtf.size() > maxRtfEncodedBytes)
            return nullptr;
        if (std::unique_ptr<QTextDocument> document = RtfDocumentReader::read(rtf, maxRtfBytes, nullptr)) {
            ListMarkerRecognizer::convertNativeLists(document.get());
            return document;
        }
    }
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

std::unique_ptr<QTextDocument> read(const QMimeData *mime)
{
    if (std::unique_ptr<QTextDocument> document = readNoteFragment(mime))
        return document;
    if (std::unique_ptr<QTextDocument> document = readRtf(mime))
        return document;
    return readHtml(mime);
}

} // namespace PasteboardRichText

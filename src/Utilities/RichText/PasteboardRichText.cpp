/*
 * Reads rich text from mime data in two steps, so that the slow one can run away from the main
 * thread: offer() copies out the RTF and HTML, and read() builds a document from that copy,
 * turning to HTML when the RTF gives none. The overload taking mime data tries a note's own
 * fragment before either. cutMessage() and tellCut() then explain a read that ended without a
 * document.
 */
#include "PasteboardRichText.h"

#include "NoteFragmentMimeData.h"
#include "SafeHtmlDocument.h"

#include "Platform/HandedOverMimeData.h"
#include "Platform/UserInteraction.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/RichText/HtmlStructureGuard.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringList>
#include <QTextCursor>

namespace PasteboardRichText {

const QStringList &rtfTypes()
{
    static const QStringList types = {QStringLiteral("text/rtf"), QStringLiteral("application/rtf"),
                                      QStringLiteral("text/richtext")};
    return types;
}

namespace {

// Rich text shorter than this, without pictures, reads within a frame or two.
constexpr qsizetype quickReadCharacters = 64 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("PasteboardRichText", text);
}

} // namespace

bool hasRtf(const QMimeData *mime)
{
    for (const QString &type : rtfTypes()) {
        if (mime->hasFormat(type))
            return true;
    }
    return false;
}

bool Offer::readsLong() const
{
    // A plain byte search, not a parse: a longer control word that begins the same way also
    // matches, which only makes the read count as long. Without a match, 65,536 bytes are still
    // quick and 65,537 are not.
    if (rtf && (rtf->size() > quickReadCharacters || rtf->contains("\\pict")))
        return true;
    // A picture of a page is only ever taken from a "data:" URL.
    return html && (html->size() > quickReadCharacters || html->contains(u"data:", Qt::CaseInsensitive));
}

Offer offer(const QMimeData *mime)
{
    Offer offered;
    if (!mime)
        return offered;
    for (const QString &type : rtfTypes()) {
        if (mime->hasFormat(type)) {
            offered.rtfTooLarge = HandedOverMimeData::isOverBound(mime, type);
            if (!offered.rtfTooLarge)
                offered.rtf = mime->data(type);
            // The first offered type settles it even when it is over its bound; later RTF types
            // are not tried in its place.
            break;
        }
    }
    offered.htmlTooLarge = HandedOverMimeData::isOverBound(mime, QStringLiteral("text/html"));
    if (mime->hasHtml() && !offered.htmlTooLarge)
        offered.html = mime->html();
    return offered;
}

PictureIntake::LeftOut Read::picturesLeftOut() const
{
    return document ? PictureIntake::leftOut(*document) : PictureIntake::LeftOut{};
}

Read read(const Offer &offer, Pictures pictures)
{
    Read outcome;
    // offer() leaves `rtf` unset when it sets this flag, so readRtf() is not called below and the
    // refusal stands.
    if (offer.rtfTooLarge)
        outcome.rtfRefusal = RtfRefusal::TooLarge;
    outcome.htmlTooLarge = offer.htmlTooLarge;
    if (offer.rtf) {
        // A refusal recorded here stays in the outcome when the HTML is read instead.
        outcome.document = readRtf(*offer.rtf, &outcome.rtfRefusal, pictures);
        if (outcome.document)
            return outcome;
    }
    if (offer.html) {
        outcome.document = readHtml(*offer.html, pictures);
        // Replacing the flag loses nothing, as offer() does not set `html` together with
        // `htmlTooLarge`. HTML that gives no document though it is within the length bound is not
        // reported as too large.
        outcome.htmlTooLarge = !outcome.document && offer.html->size() > HtmlStructureGuard::maximumLength;
    }
    return outcome;
}

std::unique_ptr<QTextDocument> readNoteFragment(const QMimeData *mime)
{
    // The cast gives null for null mime data and for data of another class, so both end as "no
    // fragment".
    const auto *note = qobject_cast<const NoteFragmentMimeData *>(mime);
    if (!note || note->fragment().isEmpty())
        return nullptr;
    auto document = std::make_unique<QTextDocument>();
    QTextCursor(document.get()).insertFragment(note->fragment());
    return document;
}

std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf, RtfRefusal *refusal, Pictures pictures)
{
    const auto refused = [refusal](RtfRefusal why) {
        if (refusal)
            *refusal = why;
        return nullptr;
    };
    // Two bounds apply. This one, 16 times 4 MB or 64 MB, limits the encoded bytes before any
    // parsing; the reader then limits what the document holds to 4 MB. So 20 MB of RTF passes here
    // and is refused only if the reader finds too much in it.
    if (rtf.size() > maxRtfEncodedBytes)
        return refused(RtfRefusal::TooLarge);
    RtfReadSize size;
    std::unique_ptr<QTextDocument> document = RtfDocumentReader::read(rtf, maxRtfBytes, &size, nullptr, pictures);
    if (!document)
        return refused(size.overLimit ? RtfRefusal::TooLarge : RtfRefusal::Unreadable);
    // Done before the document is handed out, as in readHtml(), so callers get text-marked lists
    // from either source.
    ListMarkerRecognizer::convertNativeLists(document.get());
    if (refusal)
        *refusal = RtfRefusal::None;
    return document;
}

std::unique_ptr<QTextDocument> readHtml(const QString &html, Pictures pictures)
{
    auto document = std::make_unique<SafeHtmlDocument>();
    if (!document->setBoundedHtml(html))
        return nullptr;
    // Left as they are, pictures are never read: nothing but the text is wanted.
    if (pictures == Pictures::Kept)
        document->adoptInlineImages();
    ListMarkerRecognizer::convertNativeLists(document.get());
    return document;
}

std::unique_ptr<QTextDocument> read(const QMimeData *mime)
{
    // The fragment goes first because it keeps the charts and pictures that the RTF and HTML
    // beside it may not.
    if (std::unique_ptr<QTextDocument> document = readNoteFragment(mime))
        return document;
    return read(offer(mime)).document;
}

QString cutMessage(const Read &read, bool plainTextTaken)
{
    if (read.document)
        return {};
    QString reason;
    // Too large is told ahead of unreadable, so damaged RTF beside overlong HTML is reported by
    // size. When both are too large, the HTML's bound is the one named: 4,194,304 / 1,048,576
    // gives "4 MB".
    if (read.rtfRefusal == RtfRefusal::TooLarge || read.htmlTooLarge) {
        reason = tr("The clipboard holds rich text of more than %1 MB, more than a note takes at once.")
                     .arg(read.htmlTooLarge ? HtmlStructureGuard::maximumLength / (1024 * 1024)
                                            : maxRtfBytes / (1024 * 1024));
    } else if (read.rtfRefusal == RtfRefusal::Unreadable) {
        reason = tr("The clipboard holds RTF that Quillstead can't read.");
    } else {
        // No document and no refusal means there was no rich text to miss, so nothing is told.
        return {};
    }
    return reason + u' '
        + (plainTextTaken ? tr("Its plain text was pasted, without formatting or pictures.") : tr("Nothing was pasted."));
}

void tellCut(const Read &read, bool plainTextTaken)
{
    const QString message = cutMessage(read, plainTextTaken);
    if (message.isEmpty())
        return;
    // Plain text standing in is a lesser loss than an empty paste, so the alert is informational
    // then and a warning otherwise.
    UserInteraction::current().beep();
    UserInteraction::current().showAlert(
        {plainTextTaken ? tr("Pasted as Plain Text") : tr("Unable to Paste"), message,
         plainTextTaken ? UserInteraction::AlertStyle::Informational : UserInteraction::AlertStyle::Warning});
}

} // namespace PasteboardRichText

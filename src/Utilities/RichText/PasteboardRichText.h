#pragma once

#include "Utilities/Images/PictureIntake.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>

class QMimeData;

// Rich text from the clipboard or a drop, each source read into a document of
// its own. Lists that draw their own markers come back as text-marked list
// items, and nothing is ever fetched from a file or the network.
namespace PasteboardRichText {

// Why the clipboard's RTF gave no document.
enum class RtfRefusal {
    None, // there was none, or it was read
    TooLarge, // it holds more than an RTF file imports
    Unreadable, // it is damaged, nested too deeply, or no RTF at all
};

// What the clipboard or a drop offers as RTF and HTML, copied off it on the
// main thread: plain data, read on any thread.
struct Offer {
    // The bytes of its first RTF type.
    std::optional<QByteArray> rtf;
    std::optional<QString> html;
    // Offered by another program larger than they were handed over up to.
    bool rtfTooLarge = false;
    bool htmlTooLarge = false;

    bool isEmpty() const { return !rtf && !html && !rtfTooLarge && !htmlTooLarge; }
    // Whether reading it may hold a thread for longer than a frame: it may
    // hold pictures, each checked by decoding it, or it is long.
    bool readsLong() const;
};
Offer offer(const QMimeData *mime);

// What reading an offer gave: the first source that reads, RTF before HTML.
struct Read {
    std::unique_ptr<QTextDocument> document;
    // Why the offer's RTF gave no document, also when the HTML read.
    RtfRefusal rtfRefusal = RtfRefusal::None;
    // The HTML was longer than a note imports and was not read.
    bool htmlTooLarge = false;

    // The pictures the document's readers left out.
    PictureIntake::LeftOut picturesLeftOut() const;
};
// Whether pictures are read (each checked by decoding it), or left out
// unread, for a reader that wants the text alone.
using Pictures = RtfDocumentReader::Pictures;

// Any thread; the document belongs to the calling thread.
Read read(const Offer &offer, Pictures pictures = Pictures::Kept);

// Text copied from a note of this process, with its pictures and charts.
// Main thread: the pictures are the note's own, read already.
std::unique_ptr<QTextDocument> readNoteFragment(const QMimeData *mime);
// None for RTF holding more than an RTF file imports (reading it takes
// about a second per 4 MB), measured as the import measures it: by what the
// document holds, pictures by their own bytes and without the fallback
// copies beside them; and for RTF that does not read. `refusal`, when
// given, says which. The caller takes the HTML or plain text instead.
std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf, RtfRefusal *refusal = nullptr,
                                       Pictures pictures = Pictures::Kept);
inline constexpr qsizetype maxRtfBytes = 4 * 1024 * 1024;
// The RTF itself, pictures in hex and fallbacks included, is read whole up to this.
inline constexpr qsizetype maxRtfEncodedBytes = 16 * maxRtfBytes;
// None for HTML too long to import; the caller takes the plain text instead.
std::unique_ptr<QTextDocument> readHtml(const QString &html, Pictures pictures = Pictures::Kept);
// The first of the three that reads: note fragment, RTF, HTML. Main thread.
std::unique_ptr<QTextDocument> read(const QMimeData *mime);

// What was not taken of a read, for its one notice; empty when the document
// holds all the rich text there was. `plainTextTaken`: the clipboard's plain
// text stands in for rich text that gave no document.
QString cutMessage(const Read &read, bool plainTextTaken);
// Tells, with a beep, why nothing of the rich text was pasted, or that only
// its plain text was; nothing when cutMessage() is empty.
void tellCut(const Read &read, bool plainTextTaken);

bool hasRtf(const QMimeData *mime);
// The RTF types read, in the order they are tried.
const QStringList &rtfTypes();

} // namespace PasteboardRichText

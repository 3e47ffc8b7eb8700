#pragma once

#include <QTextDocument>

#include <memory>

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

// Text copied from a note of this process, with its pictures and charts.
std::unique_ptr<QTextDocument> readNoteFragment(const QMimeData *mime);
// None for RTF holding more than an RTF file imports (reading it holds the
// window about a second per 4 MB), measured as the import measures it: by
// what the document holds, pictures by their own bytes and without the
// fallback copies beside them; and for RTF that does not read. `refusal`,
// when given, says which. The caller takes the HTML or plain text instead.
std::unique_ptr<QTextDocument> readRtf(const QMimeData *mime, RtfRefusal *refusal = nullptr);
inline constexpr qsizetype maxRtfBytes = 4 * 1024 * 1024;
// The RTF itself, pictures in hex and fallbacks included, is read whole up to this.
inline constexpr qsizetype maxRtfEncodedBytes = 16 * maxRtfBytes;
// None for HTML too long to import; the caller takes the plain text instead.
std::unique_ptr<QTextDocument> readHtml(const QMimeData *mime);
// The first of the three that reads: note fragment, RTF, HTML. `refusal`
// says why RTF on the clipboard gave no document, also when the HTML read.
std::unique_ptr<QTextDocument> read(const QMimeData *mime, RtfRefusal *refusal = nullptr);

// Beeps and tells the user why nothing of the clipboard's RTF was pasted,
// for a refusal other than None.
void tellRefusal(RtfRefusal refusal);

bool hasRtf(const QMimeData *mime);

} // namespace PasteboardRichText

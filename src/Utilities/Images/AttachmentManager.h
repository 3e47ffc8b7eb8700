#pragma once

#include "Models/Tables/TableGridForm.h"
#include "Utilities/RichText/RichTextPieces.h"

#include "Platform/Result.h"

#include <QByteArray>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QTextDocument>

#include <memory>
#include <optional>

namespace TextDocumentArchive {
class BlockCache;
class PartialDecode;
}

// The only code that writes and reads rich-content payloads. Both
// directions normalise the image and chart attachments in the text; every
// failure is an absent result, and callers then fall back to the note's RTF
// body, then its plain text. Main thread only, but for decodedArchive(),
// holdsAttachments(), archivePayload() of a text that holds none, and
// attributedString() into a document of the calling thread's own.
namespace AttachmentManager {

// Whether any format of `text` holds a picture or a chart.
bool holdsAttachments(const QTextDocument &text);

// The payload of a copy of `text`. Characters and formats of `text` stay as
// they are, but attachment objects it shares with the copy are prepared in
// place (a chart is normalised and re-rendered, an image gains its file).
std::optional<QByteArray> archivePayload(const QTextDocument &text);
// Replaces `out` with the same payload, encoded through the cache kept for
// `text`, in out's own buffer when nothing else shares it.
void archivePayload(const QTextDocument &text, TextDocumentArchive::BlockCache &cache, QByteArray &out);
// The same payload into `pieces`, for any thread to join: the archive as
// pieces shared with what the cache keeps (RichTextPieces::archive), or,
// for a text the cache cannot follow, the payload itself.
void archivePayloadPieces(const QTextDocument &text, TextDocumentArchive::BlockCache &cache, RichTextPieces &pieces);

// A new document, or null for an absent, unreadable or other-version
// payload. An empty document comes back empty; callers treat it as absent.
std::unique_ptr<QTextDocument> attributedString(const std::optional<QByteArray> &payload);
// The same built into `document`, which must be empty (a view's own document
// saves copying a long note into it); false, with nothing built, where the
// other gives null. With undo on, the changes are undo steps of `document`.
// Text and empty paragraphs without a font of their own take `unfontedTextFont`;
// tables with collapsed borders are built in `tableForm`.
bool attributedString(const std::optional<QByteArray> &payload, QTextDocument &document,
                      const std::optional<QFont> &unfontedTextFont = std::nullopt,
                      TableGridForm::TableForm tableForm = TableGridForm::TableForm::Stored);

// The archive a payload holds, decoded from Base64; none for a payload
// attributedString() refuses by its form. Any thread: a note's payload is
// decoded as it is read ahead of its showing.
std::optional<QByteArray> decodedArchive(const QByteArray &payload);
// Keeps that archive for that very payload, so that showing it does not
// decode it again.
void keepDecodedArchive(const QByteArray &payload, const QByteArray &archive);

// attributedString() into a document shown while it is built, a part at a
// time (TextDocumentArchive::PartialDecode); each part's attachments are
// readied as it comes in. Once every part is in, the document is what
// attributedString() builds.
class PartialAttributedString {
public:
    // Null, with nothing built, where attributedString() gives false.
    static std::unique_ptr<PartialAttributedString> start(const std::optional<QByteArray> &payload, QTextDocument &document,
                                                          const std::optional<QFont> &unfontedTextFont = std::nullopt,
                                                          TableGridForm::TableForm tableForm = TableGridForm::TableForm::Stored);
    ~PartialAttributedString();
    PartialAttributedString(const PartialAttributedString &) = delete;
    PartialAttributedString &operator=(const PartialAttributedString &) = delete;

    // The positions a part was built over, from the start of the paragraph it went on in.
    struct Part {
        int from = 0;
        int to = 0;
    };
    bool atEnd() const;
    // Builds until at least `characters` more are in, or all is.
    Part buildPart(int characters);

private:
    PartialAttributedString(QTextDocument &document, std::unique_ptr<TextDocumentArchive::PartialDecode> decode);
    QPointer<QTextDocument> m_document;
    std::unique_ptr<TextDocumentArchive::PartialDecode> m_decode;
};

// The bytes a note keeps for the picture in a file (PictureIntake: PNG and
// JPEG as they are, other pictures as PNG). The error says why not, for an
// alert: the file cannot be read, is larger than a decoder may allocate, has
// more pixels than a note takes, or is no picture of a format a note takes.
Result<QByteArray> imageData(const QString &filePath);

} // namespace AttachmentManager

#pragma once

#include "Models/Records/TextAttachment.h"
#include "Models/Tables/TableGridForm.h"
#include "SharedPieces.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFont>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>

class TextBlockKeys;

// This app's versioned binary archive of a QTextDocument: frames, tables
// with their spans, blocks with their formats and lists, fragments with
// their character formats (links and this app's own properties included),
// and the image and chart attachments through their coder keys.
//
// Once written, a version stays readable. The decoder builds only the node
// types it knows, checks every length and count against the bytes that
// remain, caps nesting and table size, and refuses unknown versions.
namespace TextDocumentArchive {

constexpr quint16 currentVersion = 1;

QByteArray encode(const QTextDocument &document);
// Cheap check of the archive's signature, which the decoder reads first.
bool looksLikeArchive(const QByteArray &data);
// Null for anything that is not a complete, well-formed archive.
std::unique_ptr<QTextDocument> decode(const QByteArray &data);
// Builds the archive into `document`, which must be empty, as one edit; false,
// with nothing built, for anything decode() refuses. Given a font, text and
// empty paragraphs that carry no font of their own take its family and size
// as they are built, which costs nothing like a pass over a long note after.
bool decode(const QByteArray &data, QTextDocument &document, const std::optional<QFont> &unfontedTextFont = std::nullopt,
            TableGridForm::TableForm tableForm = TableGridForm::TableForm::Stored);

// decode() into a document shown while it is built: the whole archive is
// checked first, then built a part at a time, each part whole top-level
// paragraphs, tables and frames appended where the part before ended, as one
// edit. Once every part is in, the document is what decode() builds. The
// document may change between parts (a part goes on after whatever is typed
// at its end) and may go away, which ends the building.
class PartialDecode {
public:
    // Null, with nothing built, for anything decode() refuses.
    static std::unique_ptr<PartialDecode> start(const QByteArray &data, QTextDocument &document,
                                                const std::optional<QFont> &unfontedTextFont = std::nullopt,
                                                TableGridForm::TableForm tableForm = TableGridForm::TableForm::Stored);
    ~PartialDecode();
    PartialDecode(const PartialDecode &) = delete;
    PartialDecode &operator=(const PartialDecode &) = delete;

    bool atEnd() const;
    // Builds until at least `characters` more are in, or all is.
    void buildPart(int characters);

private:
    PartialDecode();
    struct Private;
    std::unique_ptr<Private> d;
};

// encode() for one document encoded again and again: each paragraph's node
// is kept under its key, so an encode after a small edit writes only the
// paragraphs that changed, and the Base64 of the rest is copied. Gives
// exactly what encode() gives. Main thread only.
class BlockCache {
public:
    // Called before the attachments are written, with every attachment of the
    // text's fragments (once per run) and whether any fragment carries chart
    // data; false abandons the encode.
    using AttachmentCheck = std::function<bool(const QList<TextAttachmentPtr> &attachments, bool chartData)>;

    // `keys` belong to the document this cache is used with, and outlive it.
    explicit BlockCache(TextBlockKeys *keys);
    ~BlockCache();
    BlockCache(const BlockCache &) = delete;
    BlockCache &operator=(const BlockCache &) = delete;

    // Appends the Base64 of encode(document) to `out`; false, appending
    // nothing, when `prepare` refuses.
    bool appendBase64(const QTextDocument &document, QByteArray &out, const AttachmentCheck &prepare);
    // The same appended as pieces, each kept paragraph's Base64 shared.
    bool appendBase64(const QTextDocument &document, SharedPieces<QByteArray> &out, const AttachmentCheck &prepare);
    // encode(document) itself appended as pieces, each kept paragraph's node
    // and each picture's bytes shared: nothing of the size of the note is
    // copied or encoded here, and any thread may join them or make their Base64.
    bool appendArchive(const QTextDocument &document, SharedPieces<QByteArray> &out, const AttachmentCheck &prepare);
    // Where many paragraphs are new since the last encode (a long note just
    // opened, a long paste), writes them as the next encode would until
    // `deadline` (a run of them at least), so that encode takes them as kept:
    // called a part per turn, the first save of a long note costs a step per
    // run of paragraphs on the main thread rather than its whole encoding.
    // True once nothing is left to prepare; the document may change between
    // calls.
    bool prepare(const QTextDocument &document, const QDeadlineTimer &deadline);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace TextDocumentArchive

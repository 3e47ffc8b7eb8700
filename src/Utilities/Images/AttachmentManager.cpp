/*
 * Turns note text into its stored payload and back, readying image and chart attachments on the
 * way, and reads picture files. When saving, a text with charts is cloned and the clone stamped
 * with chart data before encoding, while other texts are encoded directly; the cached variants
 * fall back to that path when the cache refuses. When loading, the payload is decoded to an
 * archive, with a memo for repeated payloads, and a PartialAttributedString builds the document
 * from it part by part, normalizing the attachments of each part.
 */
#include "AttachmentManager.h"

#include "ImageDecoding.h"
#include "PictureIntake.h"
#include "Utilities/RichText/HeldBytesMemo.h"
#include "Utilities/RichText/RichNoteContentPayload.h"
#include "Utilities/RichText/TextDocumentArchive.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include "Models/Records/QXChartAttachment.h"
#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/BoundedFileRead.h"

#include <QFileInfo>
#include "Platform/MainThread.h"

#include <QTextBlock>
#include <QThread>
#include <QTextCursor>

#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace AttachmentManager {

namespace {

// A stretch of one block's text over which the attachment value is the
// same (a null value included), with the format of its first character.
struct AttachmentRun {
    int start = 0;
    int end = 0;
    TextAttachmentPtr attachment;
    QTextCharFormat firstFormat;
};

// Walks whole blocks, from the one holding `from` to the last one starting at or before `to`, so a
// run can begin before `from` or end after `to`.
QList<AttachmentRun> attachmentRuns(const QTextDocument &document, int from = 0, int to = INT_MAX)
{
    // A long note has tens of thousands of runs over a few hundred formats:
    // each format is asked for its attachment once.
    const QList<QTextFormat> formats = document.allFormats();
    // The outer optional tells a format not yet looked up from one known to have no attachment, so
    // a null result is remembered too.
    std::vector<std::optional<TextAttachmentPtr>> attachments(size_t(formats.size()));
    // Returns a reference into the vector, which holds only because the vector gets its full size
    // up front and never grows.
    const auto attachmentOf = [&](int index) -> const TextAttachmentPtr & {
        std::optional<TextAttachmentPtr> &known = attachments[size_t(index)];
        if (!known)
            known = TextAttachment::fromFormat(formats.at(index));
        return *known;
    };
    QList<AttachmentRun> runs;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        // Reset for each block, so the same attachment on both sides of a paragraph break gives
        // two runs and no run covers a block separator.
        bool open = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int index = fragment.charFormatIndex();
            const TextAttachmentPtr &attachment = attachmentOf(index);
            // Compares pointers, not contents: two separate attachment objects stay two runs even
            // when they hold the same data. Neighbouring fragments without an attachment join into
            // one run, whatever their fonts.
            if (open && runs.last().attachment == attachment) {
                runs.last().end = fragment.position() + fragment.length();
                continue;
            }
            runs.append({fragment.position(), fragment.position() + fragment.length(), attachment,
                         formats.at(index).toCharFormat()});
            open = true;
        }
    }
    return runs;
}

// Readies an image attachment for display and archiving; false for anything else.
bool prepareImage(const TextAttachmentPtr &attachment)
{
    auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(attachment);
    if (!image)
        return false;
    image->prepareForDisplay();
    // A wrapper that is already there is kept; one is made only when the image has none.
    if (!image->fileWrapper())
        image->setFileWrapper(image->makeFileWrapper());
    return true;
}

// Chooses the chart object a run ends up with. A live chart is returned untouched when it is
// preferred; otherwise the JSON in the format wins and is written into the live object, or into a
// new one when there is none. Without usable JSON the live chart is returned, which is null when
// the run has no chart at all.
std::shared_ptr<QXChartAttachment> normalizedChartAttachment(const TextAttachmentPtr &value, const QTextCharFormat &first,
                                                             bool preferLiveAttachment)
{
    auto live = std::dynamic_pointer_cast<QXChartAttachment>(value);
    if (preferLiveAttachment && live)
        return live;
    std::optional<QXChartBlock> block;
    const QVariant data = first.property(TextFormatProperties::ChartBlockData);
    // The type is compared exactly because QVariant would also convert other types, such as a
    // string, to a byte array.
    if (data.metaType() == QMetaType::fromType<QByteArray>())
        block = QXChartBlock::fromJsonData(data.toByteArray()).toOptional();
    if (block) {
        if (live) {
            // The existing object is updated rather than replaced, so whatever else points to it
            // sees the new data.
            live->setChartBlock(block->normalized());
            live->prepareForDisplay();
            return live;
        }
        return std::make_shared<QXChartAttachment>(*block);
    }
    return live;
}

void normalizeAttachments(QTextDocument &document, bool preferLiveChartAttachment, int from = 0, int to = INT_MAX)
{
    // Attachments are readied in place: those of a text another thread made
    // were made with it, and are that thread's alone.
    Q_ASSERT_X(isMainThread() || document.thread() == QThread::currentThread(), "normalizeAttachments",
               "a text of another thread");
    // The runs are collected before any edit; their positions stay right because merging formats
    // neither adds nor removes text.
    const QList<AttachmentRun> runs = attachmentRuns(document, from, to);
    for (const AttachmentRun &run : runs) {
        // An image is readied through its object alone, so its run needs no new format.
        if (prepareImage(run.attachment))
            continue;
        auto chart = normalizedChartAttachment(run.attachment, run.firstFormat, preferLiveChartAttachment);
        if (!chart)
            continue;
        chart->prepareForDisplay();
        // The stamp carries only the attachment and its JSON. Since it is merged and not set, the
        // run keeps its other formatting, such as its font or link.
        QTextCharFormat stamp;
        TextAttachment::setAttachment(stamp, chart);
        // The JSON is written from the chosen chart, so that object and data agree whichever of
        // the two won.
        stamp.setProperty(TextFormatProperties::ChartBlockData, chart->chartBlock().normalized().toJsonData());
        QTextCursor cursor(&document);
        cursor.setPosition(run.start);
        cursor.setPosition(run.end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(stamp);
    }
}

// Whether stamping the chart runs would change the text's formats. Images
// are readied through their attachment objects, which a copy of the
// document shares with the original, so they need no copy.
bool needsChartStamps(const QList<AttachmentRun> &runs)
{
    return std::any_of(runs.cbegin(), runs.cend(), [](const AttachmentRun &run) {
        // Either sign is enough, a live chart object or chart JSON alone, because
        // normalizedChartAttachment() can produce a chart from each of them.
        return std::dynamic_pointer_cast<QXChartAttachment>(run.attachment)
            || run.firstFormat.property(TextFormatProperties::ChartBlockData).metaType()
            == QMetaType::fromType<QByteArray>();
    });
}

} // namespace

// Both paths return a value, which the cached variants rely on when they dereference the result.
// The 1 is the payload version, the only one decodedArchive() accepts.
std::optional<QByteArray> archivePayload(const QTextDocument &text)
{
    const QList<AttachmentRun> runs = attachmentRuns(text);
    if (needsChartStamps(runs)) {
        std::unique_ptr<QTextDocument> copy(text.clone());
        // The copy is thrown away after encoding, so its edits need no undo history.
        copy->setUndoRedoEnabled(false);
        // The live chart is preferred here, so the stamped JSON follows the object's present state
        // and not the data last stored in the format.
        normalizeAttachments(*copy, true);
        return RichNoteContentPayload{1, TextDocumentArchive::encode(*copy)}.toJson();
    }
    // A long note is copied only to be read; without charts it is read as it is.
    for (const AttachmentRun &run : runs) {
        if (run.attachment) {
            // Readying an image changes an object the live text uses, so the main thread is
            // required, but only once an attachment is found; a text with none passes this loop
            // without the check.
            assertMainThread();
            prepareImage(run.attachment);
        }
    }
    return RichNoteContentPayload{1, TextDocumentArchive::encode(text)}.toJson();
}

// Answers from the document's list of formats without walking its text. Chart JSON counts even
// where no live object is attached.
bool holdsAttachments(const QTextDocument &text)
{
    const QList<QTextFormat> formats = text.allFormats();
    return std::any_of(formats.cbegin(), formats.cend(), [](const QTextFormat &format) {
        return format.hasProperty(TextFormatProperties::ChartBlockData) || TextAttachment::fromFormat(format);
    });
}

namespace {

// Refuses texts with charts, which are stamped on a copy of the text first,
// which a cache cannot follow; prepares the images.
bool prepareForCache(const QList<TextAttachmentPtr> &attachments, bool chartData)
{
    const bool charts = chartData || std::any_of(attachments.cbegin(), attachments.cend(), [](const TextAttachmentPtr &a) {
        return std::dynamic_pointer_cast<QXChartAttachment>(a) != nullptr;
    });
    // Refuses before any image is touched; the callers then turn to archivePayload(), which
    // readies the images itself.
    if (charts)
        return false;
    assertMainThread();
    for (const TextAttachmentPtr &attachment : attachments)
        prepareImage(attachment);
    return true;
}

} // namespace

// Writes the JSON head, the Base64 archive and the tail straight into `out`, so no separate
// payload has to be built first.
void archivePayload(const QTextDocument &text, TextDocumentArchive::BlockCache &cache, QByteArray &out)
{
    out.resize(0);
    out += RichNoteContentPayload::jsonHead(1);
    if (!cache.appendBase64(text, out, prepareForCache)) {
        // By now `out` holds the head, so the whole value is replaced and not appended to.
        out = *archivePayload(text);
        return;
    }
    out += RichNoteContentPayload::jsonTail;
}

// Leaves exactly one of the two members filled: the archive when the cache can serve the text, or
// else the finished JSON payload. The other is reset, so nothing from an earlier call remains
// beside it.
void archivePayloadPieces(const QTextDocument &text, TextDocumentArchive::BlockCache &cache, RichTextPieces &pieces)
{
    pieces.payload.reset();
    // Collected in a local and moved over only on success, so a refused attempt leaves no partial
    // archive in `pieces`.
    SharedPieces<QByteArray> archive;
    if (cache.appendArchive(text, archive, prepareForCache)) {
        pieces.archive = std::move(archive);
        return;
    }
    pieces.archive.reset();
    pieces.payload = SharedPieces<QByteArray>(*archivePayload(text));
}

std::unique_ptr<QTextDocument> attributedString(const std::optional<QByteArray> &payload)
{
    auto document = std::make_unique<QTextDocument>();
    // Undo is off while the note is built and on again afterwards, so the user cannot undo the
    // loading itself.
    document->setUndoRedoEnabled(false);
    if (!attributedString(payload, *document))
        return nullptr;
    document->setUndoRedoEnabled(true);
    return document;
}

// Builds the whole note as a single part. Returns false when start() gives nothing: the payload is
// absent, cannot be read or has a version other than 1, or its archive cannot be decoded.
bool attributedString(const std::optional<QByteArray> &payload, QTextDocument &document,
                      const std::optional<QFont> &unfontedTextFont, TableGridForm::TableForm tableForm)
{
    std::unique_ptr<PartialAttributedString> parts = PartialAttributedString::start(payload, document, unfontedTextFont, tableForm);
    if (!parts)
        return false;
    parts->buildPart(INT_MAX);
    return true;
}

namespace {

// A note shown again, or read ahead of its showing, hands in the very payload
// it did before: its archive is not decoded from Base64 again.
HeldBytesMemo<QByteArray> &decodedArchives()
{
    static HeldBytesMemo<QByteArray> archives(4, 64 * 1024 * 1024);
    return archives;
}

// Only a successful decode is remembered; a payload that fails is parsed again on each call.
std::optional<QByteArray> archiveOf(const QByteArray &payload)
{
    if (const QByteArray *archive = decodedArchives().find(payload))
        return *archive;
    std::optional<QByteArray> archive = decodedArchive(payload);
    if (archive)
        keepDecodedArchive(payload, *archive);
    return archive;
}

} // namespace

// Does not touch the memo, so a caller can decode first and hand the result to
// keepDecodedArchive() as a separate step.
std::optional<QByteArray> decodedArchive(const QByteArray &payload)
{
    std::optional<RichNoteContentPayload> decoded = RichNoteContentPayload::fromJson(payload);
    if (!decoded || decoded->version != 1)
        return std::nullopt;
    return std::move(decoded->archiveData);
}

// Puts the archive in the memo that archiveOf() searches, so a later start() with the same payload
// can skip the decoding.
void keepDecodedArchive(const QByteArray &payload, const QByteArray &archive)
{
    decodedArchives().remember(payload, archive, archive.size());
}

std::unique_ptr<PartialAttributedString> PartialAttributedString::start(const std::optional<QByteArray> &payload,
                                                                        QTextDocument &document,
                                                                        const std::optional<QFont> &unfontedTextFont,
                                                                        TableGridForm::TableForm tableForm)
{
    if (!payload)
        return nullptr;
    const std::optional<QByteArray> archive = archiveOf(*payload);
    if (!archive)
        return nullptr;
    std::unique_ptr<TextDocumentArchive::PartialDecode> decode =
        TextDocumentArchive::PartialDecode::start(*archive, document, unfontedTextFont, tableForm);
    if (!decode)
        return nullptr;
    return std::unique_ptr<PartialAttributedString>(new PartialAttributedString(document, std::move(decode)));
}

PartialAttributedString::PartialAttributedString(QTextDocument &document, std::unique_ptr<TextDocumentArchive::PartialDecode> decode)
    : m_document(&document)
    , m_decode(std::move(decode))
{
}

PartialAttributedString::~PartialAttributedString() = default;

// A null document counts as the end, which is what lets buildPart() use m_document without a check
// of its own.
bool PartialAttributedString::atEnd() const
{
    return !m_document || m_decode->atEnd();
}

// Returns the range to look at again after the new text is in. If the last paragraph began at 120
// and the document then counts 151 characters, the part is 120 to 150, as the count includes the
// final separator. At the end it returns an empty part and changes nothing.
PartialAttributedString::Part PartialAttributedString::buildPart(int characters)
{
    if (atEnd())
        return {};
    // Parts go on at the end, into its last paragraph.
    const Part part{m_document->lastBlock().position(), 0};
    m_decode->buildPart(characters);
    const int to = m_document->characterCount() - 1;
    // Here the stored JSON is preferred over the live chart, the reverse of saving. The range
    // spares earlier paragraphs, except the one the new part continues, which is normalized again.
    normalizeAttachments(*m_document, false, part.from, to);
    return {part.from, to};
}

Result<QByteArray> imageData(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // A file larger than a decoder may allocate is never read whole.
    const auto bytes = BoundedFileRead::read(filePath, qint64(ImageDecoding::allocationLimitMB) * 1024 * 1024);
    // Excess size is told apart from other read failures so that the message can name the limit.
    if (!bytes && bytes.error().failure == BoundedFileRead::Failure::TooLarge)
        return Error{QStringLiteral("“%1” is larger than %2 MB, the most Quillstead reads for a picture.")
                         .arg(name)
                         .arg(ImageDecoding::allocationLimitMB)};
    if (!bytes)
        return Error{QStringLiteral("“%1” can't be read: %2.").arg(name, BoundedFileRead::describe(bytes.error().failure))};
    const Result<QByteArray, PictureIntake::Refusal> kept = PictureIntake::keptBytes(*bytes);
    if (kept)
        return *kept;
    switch (kept.error()) {
    case PictureIntake::Refusal::TooLarge:
        return Error{QStringLiteral("“%1” is larger than the %2 million pixels Quillstead takes for a picture.")
                         .arg(name)
                         .arg(ImageDecoding::maxPixels / 1'000'000)};
    case PictureIntake::Refusal::TooCostly:
        return Error{QStringLiteral("“%1” would take too long to show.").arg(name)};
    case PictureIntake::Refusal::SampleDepth:
        return Error{QStringLiteral("“%1” is a JPEG of more than 8 bits a sample; Quillstead reads 8-bit JPEG only.").arg(name)};
    // Leaves the switch for the general message below, which also ends the function for a refusal
    // without a case of its own.
    case PictureIntake::Refusal::NotAPicture:
        break;
    }
    return Error{QStringLiteral("“%1” isn't a picture Quillstead can read.").arg(name)};
}

} // namespace AttachmentManager

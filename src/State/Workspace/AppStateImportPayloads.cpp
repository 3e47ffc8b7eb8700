/*
 * Turns files and clipboard content into the title, plain body, RTF and attachment archive that a
 * note is made from. A file passes through readImportFile, optionally convertImportFile, then
 * importPayload; the clipboard passes through clipboardImportOffer, readClipboardImport, then
 * clipboardImportPayload. The stages are split so that reading and parsing can happen on another
 * thread, with documents handed over by moveToThread. Failures travel as Result errors whose text
 * is meant for the user.
 */
#include "AppState.h"
#include "State/Workspace/AppStateClipboardImport.h"

#include "Models/Records/QuillNoteImageAttachment.h"
#include "Platform/BoundedFileRead.h"
#include "Models/Records/TextAttachment.h"
#include "Utilities/Images/AttachmentManager.h"
#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Images/PasteboardImageReader.h"
#include "Utilities/Images/PictureIntake.h"
#include "Utilities/Formatting/ListMarkerRecognizer.h"
#include "Utilities/RichText/PasteboardRichText.h"
#include "Utilities/RichText/QuillsteadRTF.h"
#include "Utilities/RichText/Rtf/RtfDocumentReader.h"
#include "Utilities/RichText/SafeHtmlDocument.h"
#include "Utilities/Text/ParagraphLength.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QThread>

namespace {

const QString clipboardImportTitle = QStringLiteral("Clipboard Import");
const QString clipboardImageTitle = QStringLiteral("Clipboard Image");
const QString clipboardImageLine = QStringLiteral("Imported image from clipboard");
const QString attachmentPlaceholder = QStringLiteral("[Attachment: Embedded content (not yet supported in v1)]");
// The character a QTextDocument holds in its text wherever an inline object such as a picture
// stands.
constexpr QChar objectReplacement(0xFFFC);

Error unreadableFile()
{
    return Error{QStringLiteral("The file couldn't be read.")};
}

// The division drops any fraction: 5242880 bytes reads as 5 MB, and a bound of one and a half MB
// would read as 1.
Error tooLarge(qint64 maxBytes)
{
    return Error{QStringLiteral("The file is larger than %1 MB.").arg(maxBytes / (1024 * 1024))};
}

// The whole file when it is a regular file within the bound; what is past
// the bound is never read. A file past it is refused as larger than
// `statedBytes`, the bound the user knows.
Result<QByteArray> readBoundedFile(const QString &path, qint64 maxBytes, qint64 statedBytes)
{
    Result<QByteArray, BoundedFileRead::ReadError> bytes = BoundedFileRead::read(path, maxBytes);
    if (bytes)
        return std::move(bytes).value();
    if (bytes.error().failure == BoundedFileRead::Failure::TooLarge)
        return tooLarge(statedBytes);
    return unreadableFile();
}

// Strict UTF-8; a NUL byte marks a binary file, which is no text either.
std::optional<QString> utf8Text(const QByteArray &bytes)
{
    if (bytes.contains('\0'))
        return std::nullopt;
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() converts lazily. Storing the result as a QString runs the conversion, which has to
    // happen before hasError() is asked.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The plain string of rich text: an object character reads as a space and
// a line separator as a line feed.
QString plainString(const QTextDocument &text)
{
    QString plain = text.toPlainText();
    plain.replace(objectReplacement, QLatin1Char(' '));
    plain.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return plain;
}

// The pictures left out are those the reader noted on `read`, the document it read into.
AppState::ImportedNotePayload richPayload(const QString &title, const QString &body, const QTextDocument &text,
                                          const QTextDocument &read)
{
    return {title, body, QuillsteadRTF::data(text), AttachmentManager::archivePayload(text), PictureIntake::leftOut(read)};
}

// A rich file's text as a note takes it.
Result<std::unique_ptr<QTextDocument>> importedDocument(const AppState::ImportFileRead &file)
{
    std::unique_ptr<QTextDocument> document;
    if (file.isRtf) {
        RtfReadSize size;
        document = RtfDocumentReader::read(file.richBytes, AppState::maxImportFileBytes, &size);
        // Checked before the null test, so that a file over the limit is reported as too large and
        // not as unreadable RTF.
        if (size.overLimit)
            return tooLarge(AppState::maxImportFileBytes);
        if (!document)
            return Error{QStringLiteral("The file is not RTF that Quillstead can read.")};
    } else {
        auto html = std::make_unique<SafeHtmlDocument>();
        if (!html->setBoundedHtml(QString::fromUtf8(file.richBytes)))
            return tooLarge(AppState::maxHtmlImportFileBytes);
        html->adoptInlineImages();
        document = std::move(html);
    }
    // Paragraphs are bounded last, on the text as the list conversion leaves it.
    ListMarkerRecognizer::convertNativeLists(document.get());
    ParagraphLength::breakLongParagraphs(*document);
    return document;
}

AppState::ImportedNotePayload filePayload(const QString &title, const QTextDocument &document)
{
    return richPayload(title, plainString(document), document, document);
}

bool isCellBlank(QChar c)
{
    // The Unicode space separators include the no-break and ideographic spaces. Carriage returns
    // and line feeds are not among them, so trimming a cell keeps its line ends.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// For a blank cell the first loop runs `start` up to `end`, the second does nothing, and the
// result is empty.
QString trimmedCell(const QString &cell)
{
    qsizetype start = 0;
    qsizetype end = cell.size();
    while (start < end && isCellBlank(cell.at(start)))
        ++start;
    while (end > start && isCellBlank(cell.at(end - 1)))
        --end;
    return cell.mid(start, end - start);
}

// Splits at every line feed that is not the second half of a CR LF pair.
QStringList linesKeepingCRLF(const QString &text)
{
    // "a\r\nb\nc" gives "a\r\nb" and "c". The pieces joined with line feeds give back the same
    // text, and there is at least one piece even for empty input.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\n') && !(i > 0 && text.at(i - 1) == QLatin1Char('\r'))) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

QTextCharFormat systemTextFormat(double pointSize, const QColor &color)
{
    QTextCharFormat format;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pointSize);
    format.setFont(font);
    format.setForeground(color);
    return format;
}

} // namespace

// Empty lines are skipped, so "\n\nTitle\nText" gives "Title". A line of spaces is not empty and
// can be returned, which is why the callers here trim the result and test it again before using it
// as a title.
QString AppState::firstLine(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    const QStringList lines = text.split(lineBreak, Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.first();
}

// Rewrites check characters as bracket markers and tabbed lines as cells parted by bars: "a\t b
// \tc" becomes "a | b | c". Lines without a tab keep their spacing.
QString AppState::normalizeChecklistAndTableText(const QString &text)
{
    QString rewritten = text;
    rewritten.replace(QChar(0x2610), QStringLiteral("[ ]"));
    rewritten.replace(QChar(0x2611), QStringLiteral("[x]"));
    rewritten.replace(QChar(0x2705), QStringLiteral("[x]"));
    rewritten.replace(QChar(0x2713), QStringLiteral("[x]"));
    QStringList lines = linesKeepingCRLF(rewritten);
    for (QString &line : lines) {
        if (!line.contains(QLatin1Char('\t')))
            continue;
        // Empty cells are kept, so columns stay in place: a line that starts with a tab gets an
        // empty first cell and begins with the bar.
        QStringList cells = line.split(QLatin1Char('\t'));
        for (QString &cell : cells)
            cell = trimmedCell(cell);
        line = cells.join(QStringLiteral(" | "));
    }
    // Undoes the split exactly, since the CR LF pairs were left inside the pieces.
    return lines.join(QLatin1Char('\n'));
}

// Tries the possible sources of a picture in turn and returns null when none gives one. An
// attachment that already is a note image is returned as the same shared object, not as a copy;
// the other sources give a new attachment.
std::shared_ptr<QuillNoteImageAttachment> AppState::quillImageAttachment(const QTextDocument &document,
                                                                         const QTextFormat &format)
{
    // A refusal becomes null, so that the caller can go on to another source.
    const auto fromBytes = [](const QByteArray &bytes) -> std::shared_ptr<QuillNoteImageAttachment> {
        const Result<QByteArray, PictureIntake::Refusal> kept = PictureIntake::keptBytes(bytes);
        return kept ? std::make_shared<QuillNoteImageAttachment>(*kept) : nullptr;
    };
    if (const TextAttachmentPtr attachment = TextAttachment::fromFormat(format)) {
        if (auto image = std::dynamic_pointer_cast<QuillNoteImageAttachment>(attachment)) {
            image->prepareForDisplay();
            return image;
        }
        // Bytes that are refused here do not end the search; the drawn picture below is tried
        // next.
        if (attachment->fileWrapper()) {
            if (auto image = fromBytes(attachment->fileWrapper()->contents))
                return image;
        }
        // What the attachment draws: a chart its rendered picture.
        if (const std::optional<QImage> drawn = ImageDecoding::decode(attachment->contents())) {
            if (const std::optional<QByteArray> png = ImageDecoding::pngData(*drawn))
                return std::make_shared<QuillNoteImageAttachment>(*png);
        }
        return nullptr;
    }
    if (format.isImageFormat()) {
        // Only resources the document already holds; SafeHtmlDocument never loads one.
        const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()));
        QImage image = qvariant_cast<QImage>(resource);
        // The document may hold the picture as raw bytes instead of a decoded image. Raw bytes go
        // through the intake check and are not re-encoded here, while a decoded image is written
        // out as PNG.
        if (image.isNull() && resource.typeId() == QMetaType::QByteArray)
            return fromBytes(resource.toByteArray());
        // One side is widened before multiplying: 50000 by 50000 pixels is 2,500,000,000, more
        // than a 32-bit int holds.
        if (!image.isNull() && qint64(image.width()) * image.height() <= ImageDecoding::maxPixels) {
            if (const std::optional<QByteArray> png = ImageDecoding::pngData(image))
                return std::make_shared<QuillNoteImageAttachment>(*png);
        }
    }
    return nullptr;
}

// Returns a copy in which each inline object is either a note image or a line of placeholder text;
// the document passed in is not edited. The objects are collected in a first pass and replaced in
// a second, because editing while walking the blocks would upset the fragment iterators.
std::unique_ptr<QTextDocument> AppState::normalizeImportedAttributed(const QTextDocument &text)
{
    std::unique_ptr<QTextDocument> copy(text.clone());
    struct Run {
        int position;
        QTextCharFormat format;
    };
    QList<Run> runs;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat() && !TextAttachment::fromFormat(format))
                continue;
            const QString fragmentText = fragment.text();
            // Neighbouring objects with equal formats can share one fragment, so each object
            // character is recorded by itself.
            for (int i = 0; i < fragmentText.size(); ++i) {
                if (fragmentText.at(i) == objectReplacement)
                    runs.append({fragment.position() + i, format});
            }
        }
    }
    QTextCursor cursor(copy.get());
    const QTextCharFormat placeholder = systemTextFormat(12, QColor::fromRgbF(0, 0, 0, 0.5f));
    // Last to first, so the earlier positions stay valid as lengths change.
    for (auto it = runs.crbegin(); it != runs.crend(); ++it) {
        cursor.setPosition(it->position);
        // Selects the one object character, which the insertion then replaces.
        cursor.setPosition(it->position + 1, QTextCursor::KeepAnchor);
        if (const auto image = quillImageAttachment(*copy, it->format))
            cursor.insertText(QString(objectReplacement), TextAttachment::objectFormat(image));
        else
            cursor.insertText(attachmentPlaceholder, placeholder);
    }
    return copy;
}

AppState::ImportedNotePayload AppState::importedPayload(const QTextDocument &attributedClipboard)
{
    const std::unique_ptr<QTextDocument> cleaned = normalizeImportedAttributed(attributedClipboard);
    // Done before the body is taken, so that the plain and the rich form are broken at the same
    // places.
    ParagraphLength::breakLongParagraphs(*cleaned);
    // Only the plain body is rewritten; the rich form keeps its check characters and tabs.
    const QString body = normalizeChecklistAndTableText(plainString(*cleaned));
    QString title = firstLine(body).trimmed();
    if (title.isEmpty())
        title = clipboardImportTitle;
    return richPayload(title, body, *cleaned, attributedClipboard);
}

// Picks the file kind by extension alone, then reads it within that kind's bound. Text is finished
// here, while RTF and HTML come back as raw bytes for convertImportFile or importPayload to parse.
Result<AppState::ImportFileRead> AppState::readImportFile(const QString &filePath)
{
    const QString name = QFileInfo(filePath).fileName();
    // A leading dot starts a name, not an extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.b.md" gives the title "a.b" and the extension "md". For ".txt" the dot is at 0, so the
    // name has no extension and the file is refused below.
    const QString title = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();

    const bool isText = extension == QLatin1String("txt") || extension == QLatin1String("md")
                     || extension == QLatin1String("markdown");
    const bool isRtf = extension == QLatin1String("rtf");
    const bool isHtml = extension == QLatin1String("html") || extension == QLatin1String("htm");
    if (!isText && !isRtf && !isHtml)
        return Error{QStringLiteral("Quillstead imports text, Markdown, RTF and HTML files only.")};

    const bool isMarkdown = isText && extension != QLatin1String("txt");
    const qint64 maxBytes = isMarkdown ? maxMarkdownImportFileBytes
                          : isText     ? maxTextImportFileBytes
                          : isHtml     ? maxHtmlImportFileBytes
                                       : maxImportFileBytes;
    // RTF is read up to a bound of its own, but a refusal states maxImportFileBytes, the same
    // limit that importedDocument passes to the RTF reader.
    Result<QByteArray> bytes = readBoundedFile(filePath, isRtf ? maxRtfImportFileBytes : maxBytes, maxBytes);
    if (!bytes)
        return bytes.error();
    ImportFileRead read;
    read.title = title;
    if (isText) {
        const std::optional<QString> text = utf8Text(*bytes);
        if (!text)
            return Error{QStringLiteral("The file is not UTF-8 text.")};
        // Plain text has no rich form, so the RTF and the archive stay unset.
        read.payload = ImportedNotePayload{title, ParagraphLength::bounded(*text), std::nullopt, std::nullopt};
        return read;
    }
    read.isRtf = isRtf;
    read.richBytes = std::move(bytes).value();
    return read;
}

// Does ahead of time the parsing that importPayload would otherwise do. Afterwards `read` holds a
// finished payload, a parsed document still to be turned into one, or an error in place of the
// read. Calling it again on such a result changes nothing.
void AppState::convertImportFile(Result<ImportFileRead> &read)
{
    if (!read || read->payload || read->richDocument)
        return;
    Result<std::unique_ptr<QTextDocument>> document = importedDocument(*read);
    if (!document) {
        read = document.error();
        return;
    }
    // moveToThread has to be called on the thread the document belongs to, and after it this
    // thread must leave the document alone.
    if (AttachmentManager::holdsAttachments(**document)) {
        // Its pictures are readied on the main thread.
        (*document)->moveToThread(QCoreApplication::instance()->thread());
        read->richDocument = std::move(document).value();
        return;
    }
    read->payload = filePayload(read->title, **document);
    // importPayload looks at the payload first, so the source bytes are no longer needed.
    read->richBytes.clear();
}

// Starts from the furthest stage reached: a ready payload, a parsed document, or the raw bytes. It
// therefore works whether or not convertImportFile ran before it.
Result<AppState::ImportedNotePayload> AppState::importPayload(const ImportFileRead &file)
{
    if (file.payload)
        return *file.payload;
    if (file.richDocument)
        return filePayload(file.title, *file.richDocument);
    const Result<std::unique_ptr<QTextDocument>> document = importedDocument(file);
    if (!document)
        return document.error();
    return filePayload(file.title, **document);
}

Result<AppState::ImportedNotePayload> AppState::importPayload(const QString &filePath)
{
    const Result<ImportFileRead> read = readImportFile(filePath);
    if (!read)
        return read.error();
    return importPayload(read.value());
}

Result<AppState::ImportedNotePayload> AppState::clipboardImportPayload()
{
    return clipboardImportPayload(QGuiApplication::clipboard()->mimeData());
}

Result<AppState::ImportedNotePayload> AppState::clipboardImportPayload(const QMimeData *mime)
{
    // Runs all the stages on the calling thread, so the document is moved to the thread it is
    // already on.
    return clipboardImportPayload(readClipboardImport(clipboardImportOffer(mime), QThread::currentThread()));
}

AppState::ClipboardImportOffer AppState::clipboardImportOffer(const QMimeData *mime)
{
    ClipboardImportOffer offer;
    if (!mime)
        return offer;
    offer.rich = PasteboardRichText::offer(mime);
    if (mime->hasText())
        offer.text = mime->text();
    // PNG as found, else TIFF or another picture; JPEG stays JPEG.
    using PasteboardImageReader::Files;
    if (PasteboardImageReader::containsImageData(mime, Files::LeftAside))
        offer.picture = PasteboardImageReader::offer(mime, Files::LeftAside);
    return offer;
}

// Takes the first form that is there: rich text, then plain text, then a picture. `into` is the
// thread that will use the document, and it gets it before the result is returned.
AppState::ClipboardImportRead AppState::readClipboardImport(const ClipboardImportOffer &offer, QThread *into)
{
    ClipboardImportRead read;
    if (std::unique_ptr<QTextDocument> rich = PasteboardRichText::read(offer.rich).document) {
        rich->moveToThread(into);
        read.rich = std::move(rich);
        return read;
    }
    read.text = offer.text;
    // A picture is read only when no text was offered, so a clipboard with both is imported as its
    // text.
    if (!read.text && offer.picture)
        read.picture = PasteboardImageReader::imageData(*offer.picture);
    return read;
}

Result<AppState::ImportedNotePayload> AppState::clipboardImportPayload(const ClipboardImportRead &read)
{
    if (read.rich)
        return importedPayload(*read.rich);
    if (read.text) {
        // The bound is applied after the rewriting, which can lengthen a line: one tab becomes the
        // three characters of " | ", and one ballot box becomes "[ ]".
        const QString body = ParagraphLength::bounded(normalizeChecklistAndTableText(*read.text));
        QString title = firstLine(body).trimmed();
        if (title.isEmpty())
            title = clipboardImportTitle;
        return ImportedNotePayload{title, body, std::nullopt, std::nullopt};
    }
    if (!read.picture)
        return Error{QStringLiteral("The clipboard holds nothing that Quillstead can import.")};
    const Result<QByteArray, PictureIntake::Refusal> &picture = *read.picture;
    if (!picture)
        return Error{PictureIntake::LeftOut::of(picture.error()).message()};
    QTextDocument text;
    QTextCursor cursor(&text);
    // The trailing line feed puts the picture in a paragraph of its own below the caption.
    cursor.insertText(clipboardImageLine + QLatin1Char('\n'), systemTextFormat(14, QColor(Qt::black)));
    cursor.insertText(QString(objectReplacement),
                      TextAttachment::objectFormat(std::make_shared<QuillNoteImageAttachment>(*picture)));
    // The body is given as the caption alone, so the picture's object character does not turn into
    // a stray space in the plain text.
    return richPayload(clipboardImageTitle, clipboardImageLine, text, text);
}

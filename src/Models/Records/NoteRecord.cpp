/*
 * Works out whether a note is a PDF note and which title a list shows for it, drops and refills
 * its heavy content, and converts the whole record to and from JSON. Dropping and refilling work
 * on the same group of fields and keep the two content flags in step with them. The rules for PDF
 * notes and list titles decide what dropping has to leave behind, so a change to either rule must
 * be matched there. JSON carries the note's data but neither flag, while the hash covers the flags
 * as well because equality does.
 */
#include "NoteRecord.h"

#include "Models/Store/RecordHashing.h"
#include "Models/Store/RecordJsonReader.h"

#include "Models/Records/ShownTitle.h"
#include "Platform/JsonCodec.h"
#include "Utilities/RichText/BinderRTF.h"

#include <QJsonArray>
#include <QRegularExpression>

// With no type, the asset id alone decides and a payload counts for nothing. With a type, it must
// match after trimming and lower-casing, so " COM.Adobe.PDF " passes, and either an asset id or a
// non-empty payload must back it. Any other type means no PDF note, even with an asset id.
bool NoteRecord::isEmbeddedPDF() const
{
    const bool hasAsset = embeddedFileAssetID && !embeddedFileAssetID->trimmed().isEmpty();
    const bool hasPayload = embeddedFilePayload && !embeddedFilePayload->isEmpty();
    if (!embeddedFileType)
        return hasAsset;
    return embeddedFileType->trimmed().toLower() == QLatin1String(pdfFileType) && (hasAsset || hasPayload);
}

// Keeps what isEmbeddedPDF() and titleForList() need, so both answer the same before and after the
// call.
void NoteRecord::unloadContent()
{
    // A blank title makes the list fall back to the body's first line, so the body is dropped only
    // when the title has visible text.
    if (!title.trimmed().isEmpty())
        body = QString(QLatin1String(""));
    bodyRTF.reset();
    richContentPayload.reset();
    editorTypingAttributesPayload.reset();
    // Without an asset id, the embedded file decides whether this is a PDF note.
    if (!embeddedFileType || (embeddedFileAssetID && !embeddedFileAssetID->trimmed().isEmpty()))
        embeddedFilePayload.reset();
    shapesPayload.reset();
    contentLoaded = false;
    bodyCut = false;
}

// Leaves title, folder, dates, tags and the other light fields as they are here. Both flags are
// set without looking at the source's own, so the caller must pass a record that holds its full
// content.
void NoteRecord::loadContentFrom(const NoteRecord &source)
{
    body = source.body;
    bodyRTF = source.bodyRTF;
    richContentPayload = source.richContentPayload;
    editorTypingAttributesPayload = source.editorTypingAttributesPayload;
    embeddedFilePayload = source.embeddedFilePayload;
    shapesPayload = source.shapesPayload;
    contentLoaded = true;
    bodyCut = false;
}

QString NoteRecord::titleForList() const
{
    return titleForList(titleRTF, title, body);
}

// Needs no record, so a caller with just these three parts gets the same title as the member
// function, which forwards to it.
QString NoteRecord::titleForList(const std::optional<QByteArray> &titleRTF, const QString &title, const QString &body)
{
    // Whenever the rich title yields text, the plain title and the body are not looked at.
    if (auto rich = BinderRTF::plainString(titleRTF))
        return ShownTitle::cut(*rich);
    const QStringView plain = QStringView(title).trimmed();
    // One character more than the limit is copied, so an overlong title still reaches the cut as
    // overlong while the rest of it is left alone.
    if (!plain.isEmpty())
        return ShownTitle::cut(plain.left(ShownTitle::maxLength + 1).toString());
    // Only the first non-empty line counts, even when it is all blanks. The
    // body is read only as far as that line: it may run to megabytes.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    // For "\n\n  Plan\nrest" the first two rounds find empty lines at 0 and 1, and the third takes
    // positions 2 to 8 and returns "Plan".
    for (qsizetype start = 0; start < body.size();) {
        const QRegularExpressionMatch next = lineBreak.match(body, start);
        const qsizetype end = next.hasMatch() ? next.capturedStart() : body.size();
        if (end > start) {
            const QStringView first = QStringView(body).sliced(start, end - start).trimmed();
            if (first.isEmpty())
                break;
            return ShownTitle::cut(first.left(ShownTitle::maxLength + 1).toString());
        }
        // Reached only for an empty line, which means a break was matched at the start. Its end
        // therefore lies further on, and the loop always advances.
        start = next.capturedEnd();
    }
    return QStringLiteral("Untitled");
}

// Optional fields that are unset leave their key out instead of writing null. The content flags
// are not written, so a record read back has their defaults and counts as fully loaded.
QJsonObject NoteRecord::toJson() const
{
    QJsonObject object;
    // JSON has no byte type, so bytes travel as Base64 text. Base64 is plain ASCII, which makes
    // the Latin-1 conversion lossless.
    const auto putBytes = [&object](const char *key, const std::optional<QByteArray> &bytes) {
        if (bytes)
            object.insert(QLatin1String(key), QString::fromLatin1(bytes->toBase64()));
    };
    const auto putText = [&object](const char *key, const std::optional<QString> &text) {
        if (text)
            object.insert(QLatin1String(key), *text);
    };
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(id));
    object.insert(QStringLiteral("folderID"), JsonCodec::uuidString(folderID));
    object.insert(QStringLiteral("title"), title);
    object.insert(QStringLiteral("body"), body);
    object.insert(QStringLiteral("createdAt"), JsonCodec::iso8601String(createdAt));
    object.insert(QStringLiteral("updatedAt"), JsonCodec::iso8601String(updatedAt));
    object.insert(QStringLiteral("tags"), QJsonArray::fromStringList(tags));
    putBytes("bodyRTF", bodyRTF);
    putBytes("richContentPayload", richContentPayload);
    putBytes("editorTypingAttributesPayload", editorTypingAttributesPayload);
    putBytes("titleRTF", titleRTF);
    putText("iconName", iconName);
    putText("embeddedFileType", embeddedFileType);
    putText("embeddedFileAssetID", embeddedFileAssetID);
    putBytes("embeddedFilePayload", embeddedFilePayload);
    object.insert(QStringLiteral("isPinned"), isPinned);
    putBytes("shapesPayload", shapesPayload);
    putText("pdfSourceURLString", pdfSourceURLString);
    return object;
}

Result<NoteRecord> NoteRecord::fromJson(const QJsonObject &object)
{
    RecordJsonReader reader(object, QStringLiteral("note"));
    NoteRecord note;
    note.id = reader.requiredUuid(QStringLiteral("id"));
    note.folderID = reader.requiredUuid(QStringLiteral("folderID"));
    note.title = reader.requiredString(QStringLiteral("title"));
    note.body = reader.requiredString(QStringLiteral("body"));
    note.createdAt = reader.requiredDate(QStringLiteral("createdAt"));
    note.updatedAt = reader.requiredDate(QStringLiteral("updatedAt"));
    note.tags = reader.stringListOrEmpty(QStringLiteral("tags"));
    note.bodyRTF = reader.optionalBytes(QStringLiteral("bodyRTF"));
    note.richContentPayload = reader.optionalBytes(QStringLiteral("richContentPayload"));
    note.editorTypingAttributesPayload = reader.optionalBytes(QStringLiteral("editorTypingAttributesPayload"));
    note.titleRTF = reader.optionalBytes(QStringLiteral("titleRTF"));
    note.iconName = reader.optionalString(QStringLiteral("iconName"));
    note.embeddedFileType = reader.optionalString(QStringLiteral("embeddedFileType"));
    note.embeddedFileAssetID = reader.optionalString(QStringLiteral("embeddedFileAssetID"));
    note.embeddedFilePayload = reader.optionalBytes(QStringLiteral("embeddedFilePayload"));
    note.isPinned = reader.boolOrDefault(QStringLiteral("isPinned"), false);
    note.shapesPayload = reader.optionalBytes(QStringLiteral("shapesPayload"));
    note.pdfSourceURLString = reader.optionalString(QStringLiteral("pdfSourceURLString"));
    // The reader is asked once, after the last field. A new field must be read above this check,
    // or its failure would go unnoticed.
    if (!reader.ok())
        return reader.error();
    return note;
}

// Passes the seed from field to field, so each result depends on all fields before it. Equal notes
// must hash alike, so a field left out of equality must also leave this function.
size_t qHash(const NoteRecord &note, size_t seed)
{
    seed = qHashMulti(seed, note.id, note.folderID, note.title, note.body, note.createdAt, note.updatedAt, note.tags);
    seed = qHashOptional(note.bodyRTF, seed);
    seed = qHashOptional(note.richContentPayload, seed);
    seed = qHashOptional(note.editorTypingAttributesPayload, seed);
    seed = qHashOptional(note.titleRTF, seed);
    seed = qHashOptional(note.iconName, seed);
    seed = qHashOptional(note.embeddedFileType, seed);
    seed = qHashOptional(note.embeddedFileAssetID, seed);
    seed = qHashOptional(note.embeddedFilePayload, seed);
    seed = qHash(note.isPinned, seed);
    seed = qHashOptional(note.shapesPayload, seed);
    seed = qHash(note.contentLoaded, seed);
    seed = qHash(note.bodyCut, seed);
    return qHashOptional(note.pdfSourceURLString, seed);
}

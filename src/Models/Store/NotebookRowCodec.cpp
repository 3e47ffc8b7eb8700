/*
 * Translates folder and note rows to records and back by fixed attribute index. Reading starts in
 * mapFolder or mapNote, which pull each value through small helpers that check the stored type
 * first, so a mistyped value becomes an absent one instead of being converted. A bad required
 * value rejects the row, and the unreadable...Attribute functions repeat the same checks to tell
 * which one it was. Writing goes through folderValues and noteValues, whose list positions have to
 * match the indices used for reading. Tag lists are stored as JSON text and decoded through a
 * cache that the caller passes in.
 */
#include "NotebookRowCodec.h"

#include "Platform/JsonCodec.h"

#include <QJsonArray>
#include <QMetaType>

namespace NotebookRowCodec {

namespace {

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// SQLite stores an empty-but-present value as NULL when the bound QString or
// QByteArray is null; binding a non-null empty one keeps "present".
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

// Absent text becomes an invalid QVariant, while present but empty text goes through textValue, so
// the two stay distinct once bound.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? textValue(*text) : QVariant();
}

QVariant optionalBytes(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return QVariant();
    // The explicit pointer and zero length make an empty array that is not null, which a
    // default-constructed QByteArray would not be.
    return bytes->isNull() ? QVariant(QByteArray("", 0)) : QVariant(*bytes);
}

QVariant optionalUuid(const std::optional<QUuid> &id)
{
    return id ? encodeUuid(*id) : QVariant();
}

} // namespace

std::optional<QString> decodeText(const QVariant &value)
{
    // The type is compared exactly because toString() would also convert other types: a stored
    // number 42 would come back as the text "42".
    if (isNull(value) || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<QByteArray> decodeBytes(const QVariant &value)
{
    if (isNull(value) || value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

QVariant encodeUuid(const QUuid &id)
{
    return JsonCodec::uuidString(id);
}

QVariant encodeDate(const QDateTime &date)
{
    return JsonCodec::referenceSeconds(date);
}

QString encodeTags(const QStringList &tags)
{
    // Writes the exact text that decodeTags and TagListCache::decode compare against to skip
    // parsing.
    if (tags.isEmpty())
        return QStringLiteral("[]");
    return QString::fromUtf8(JsonCodec::compactBytes(QJsonArray::fromStringList(tags)));
}

QStringList decodeTags(const QString &json)
{
    if (json == QLatin1String("[]"))
        return {};
    const auto array = JsonCodec::parseArray(json.toUtf8());
    if (!array)
        return {};
    QStringList tags;
    tags.reserve(array->size());
    for (const QJsonValue &element : *array) {
        // One element that isn't a string discards the whole list: ["a",1] gives no tags, not just
        // "a".
        if (!element.isString())
            return {};
        tags.append(element.toString());
    }
    return tags;
}

namespace {

using Type = ColumnReader::Type;

bool isText(const ColumnReader &row, int attribute)
{
    return row.type(attribute) == Type::text;
}

std::optional<QString> textAt(const ColumnReader &row, int attribute)
{
    return isText(row, attribute) ? std::optional<QString>(row.text(attribute)) : std::nullopt;
}

std::optional<QByteArray> bytesAt(const ColumnReader &row, int attribute)
{
    return row.type(attribute) == Type::blob ? std::optional<QByteArray>(row.bytes(attribute)) : std::nullopt;
}

std::optional<QUuid> uuidAt(const ColumnReader &row, int attribute)
{
    // Text is parsed straight from the row's UTF-8 bytes, without building a QString. A blob is
    // refused even if its bytes would spell a valid id.
    return isText(row, attribute) ? JsonCodec::parseUuidUtf8(row.utf8(attribute)) : std::nullopt;
}

// Accepts both number types, so an integer 60 and a real 60.0 give the same date. A number that
// yields no valid QDateTime counts as absent, which makes mapFolder and mapNote reject the row
// when the date is required.
std::optional<QDateTime> dateAt(const ColumnReader &row, int attribute)
{
    double seconds;
    switch (row.type(attribute)) {
    case Type::integer:
        seconds = double(row.integer(attribute));
        break;
    case Type::real:
        seconds = row.real(attribute);
        break;
    default:
        return std::nullopt;
    }
    const QDateTime date = JsonCodec::dateFromReferenceSeconds(seconds);
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

// A non-zero number is true; anything else false.
bool flagAt(const ColumnReader &row, int attribute)
{
    switch (row.type(attribute)) {
    case Type::integer:
        return row.integer(attribute) != 0;
    case Type::real:
        return row.real(attribute) != 0.0;
    default:
        return false;
    }
}

} // namespace

QStringList TagListCache::decode(const ColumnReader &row, int attributeIndex)
{
    if (!isText(row, attributeIndex))
        return {};
    const QByteArrayView utf8 = row.utf8(attributeIndex);
    if (utf8 == QByteArrayView("[]"))
        return {};
    // Looked up by the stored bytes, so a known text is neither copied nor converted.
    auto found = m_lists.constFind(QByteArray::fromRawData(utf8.data(), utf8.size()));
    if (found == m_lists.constEnd())
        found = m_lists.insert(utf8.toByteArray(), decodeTags(row.text(attributeIndex)));
    return *found;
}

std::optional<FolderRecord> mapFolder(const ColumnReader &column, TagListCache &tags)
{
    const auto id = uuidAt(column, 0);
    const auto name = textAt(column, 1);
    const auto createdAt = dateAt(column, 2);
    // Checked before any optional attribute is read, so a rejected row costs no blob copies or tag
    // decoding.
    if (!id || !name || !createdAt)
        return std::nullopt;
    FolderRecord folder;
    folder.id = *id;
    folder.name = *name;
    folder.createdAt = *createdAt;
    // A parent id that can't be parsed reads as no parent; the folder itself is still returned.
    folder.parentFolderID = uuidAt(column, 3);
    folder.iconName = textAt(column, 4);
    folder.titleRTF = bytesAt(column, 5);
    folder.tags = tags.decode(column, 6);
    folder.isPinned = flagAt(column, 7);
    return folder;
}

std::optional<NoteRecord> mapNote(const ColumnReader &column, TagListCache &tags)
{
    const auto id = uuidAt(column, 0);
    const auto folderID = uuidAt(column, 1);
    // Not const, unlike its neighbours, so that the std::move below really moves the text instead
    // of copying it.
    auto title = textAt(column, noteTitleAttribute);
    const auto createdAt = dateAt(column, 4);
    const auto updatedAt = dateAt(column, 5);
    // The body is only tested for its type here; its text is built once, in mapNoteContent.
    if (!id || !folderID || !title || !isText(column, noteBodyAttribute) || !createdAt || !updatedAt)
        return std::nullopt;
    NoteRecord note;
    note.id = *id;
    note.folderID = *folderID;
    note.title = std::move(*title);
    note.createdAt = *createdAt;
    note.updatedAt = *updatedAt;
    note.tags = tags.decode(column, 6);
    note.titleRTF = bytesAt(column, noteTitleRTFAttribute);
    note.iconName = textAt(column, 11);
    note.embeddedFileType = textAt(column, 12);
    note.embeddedFileAssetID = textAt(column, 13);
    note.isPinned = flagAt(column, 15);
    note.pdfSourceURLString = textAt(column, 17);
    // The result can be ignored because the body's type was already checked above, and that is the
    // one thing that makes this call return false.
    mapNoteContent(column, note);
    return note;
}

int unreadableFolderAttribute(const ColumnReader &column)
{
    if (!uuidAt(column, 0))
        return 0;
    if (!isText(column, 1))
        return 1;
    return dateAt(column, 2) ? -1 : 2;
}

// Checks in ascending index order, so the lowest failing index wins: a row with an integer title
// and no dates gives 2, not 4.
int unreadableNoteAttribute(const ColumnReader &column)
{
    if (!uuidAt(column, 0))
        return 0;
    if (!uuidAt(column, noteFolderAttribute))
        return noteFolderAttribute;
    if (!isText(column, noteTitleAttribute))
        return noteTitleAttribute;
    if (!isText(column, noteBodyAttribute))
        return noteBodyAttribute;
    if (!dateAt(column, 4))
        return 4;
    return dateAt(column, noteUpdatedAttribute) ? -1 : noteUpdatedAttribute;
}

// Has to name the same indices that mapNoteContent reads. Index 10, the title's RTF, is not among
// them, nor are the embedded file's type and asset id at 12 and 13; mapNote reads those itself.
bool isNoteContentAttribute(int attributeIndex)
{
    switch (attributeIndex) {
    case noteBodyAttribute:
    case 7:
    case 8:
    case 9:
    case noteEmbeddedFileAttribute:
    case 16:
        return true;
    default:
        return false;
    }
}

bool mapNoteContent(const ColumnReader &column, NoteRecord &note)
{
    auto body = textAt(column, noteBodyAttribute);
    // Returns before anything is assigned, so on failure the note keeps its earlier content and
    // contentLoaded value.
    if (!body)
        return false;
    note.body = std::move(*body);
    note.bodyRTF = bytesAt(column, 7);
    note.richContentPayload = bytesAt(column, 8);
    note.editorTypingAttributesPayload = bytesAt(column, 9);
    note.embeddedFilePayload = bytesAt(column, 14);
    note.shapesPayload = bytesAt(column, 16);
    note.contentLoaded = true;
    return true;
}

QVariantList folderValues(const FolderRecord &folder)
{
    return {encodeUuid(folder.id),
            textValue(folder.name),
            encodeDate(folder.createdAt),
            optionalUuid(folder.parentFolderID),
            optionalText(folder.iconName),
            optionalBytes(folder.titleRTF),
            encodeTags(folder.tags),
            folder.isPinned ? 1 : 0};
}

// Each value's place in this list is its attribute index, for example body at 3, titleRTF at 10
// and shapesPayload at 16. Moving or inserting an entry shifts the ones after it away from the
// indices that mapNote and mapNoteContent read.
QVariantList noteValues(const NoteRecord &note)
{
    return {encodeUuid(note.id),
            encodeUuid(note.folderID),
            textValue(note.title),
            textValue(note.body),
            encodeDate(note.createdAt),
            encodeDate(note.updatedAt),
            encodeTags(note.tags),
            optionalBytes(note.bodyRTF),
            optionalBytes(note.richContentPayload),
            optionalBytes(note.editorTypingAttributesPayload),
            optionalBytes(note.titleRTF),
            optionalText(note.iconName),
            optionalText(note.embeddedFileType),
            optionalText(note.embeddedFileAssetID),
            optionalBytes(note.embeddedFilePayload),
            note.isPinned ? 1 : 0,
            optionalBytes(note.shapesPayload),
            optionalText(note.pdfSourceURLString)};
}

} // namespace NotebookRowCodec

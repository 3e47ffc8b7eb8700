/*
 * Converts folder and note records to lists of column values and back again. Columns are addressed
 * by position, so the order in folderValues and noteValues must agree with the indexes used by
 * mapFolder, mapNote and mapNoteContent. Decoding checks the stored type instead of converting: a
 * bad required column rejects the whole row, while a bad optional one is treated as absent. A
 * note's heavier content can be filled in separately through mapNoteContent, which mapNote also
 * uses.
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

// An absent value becomes an invalid QVariant, which is bound as NULL, while a present but empty
// string stays an empty string. decodeText relies on that difference to tell the two apart.
QVariant optionalText(const std::optional<QString> &text)
{
    return text ? textValue(*text) : QVariant();
}

QVariant optionalBytes(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return QVariant();
    // The empty literal with length 0 gives an array that is empty but not null, so present bytes
    // are not stored as NULL.
    return bytes->isNull() ? QVariant(QByteArray("", 0)) : QVariant(*bytes);
}

QVariant optionalUuid(const std::optional<QUuid> &id)
{
    return id ? encodeUuid(*id) : QVariant();
}

} // namespace

// A number is not turned into text here; a value of another type counts as absent, just as NULL
// does.
std::optional<QString> decodeText(const QVariant &value)
{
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

std::optional<QUuid> decodeUuid(const QVariant &value)
{
    const auto text = decodeText(value);
    return text ? JsonCodec::parseUuid(*text) : std::nullopt;
}

QVariant encodeDate(const QDateTime &date)
{
    return JsonCodec::referenceSeconds(date);
}

std::optional<QDateTime> decodeDate(const QVariant &value)
{
    if (isNull(value))
        return std::nullopt;
    // Integer types are accepted beside Double because SQLite may hand back a whole number of
    // seconds as an integer. Text is refused, even when it looks like a number.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const QDateTime date = JsonCodec::dateFromReferenceSeconds(value.toDouble());
        return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// An empty list is written as "[]" and not as NULL, because mapNote rejects a note whose tags
// column holds no text.
QString encodeTags(const QStringList &tags)
{
    if (tags.isEmpty())
        return QStringLiteral("[]");
    return QString::fromUtf8(JsonCodec::compactBytes(QJsonArray::fromStringList(tags)));
}

QStringList decodeTags(const QVariant &value)
{
    const auto text = decodeText(value);
    if (!text || *text == QLatin1String("[]"))
        return {};
    const auto array = JsonCodec::parseArray(text->toUtf8());
    if (!array)
        return {};
    QStringList tags;
    tags.reserve(array->size());
    for (const QJsonValue &element : *array) {
        // One element that is not a string discards the whole list: ["a", 1] gives no tags, not
        // just "a".
        if (!element.isString())
            return {};
        tags.append(element.toString());
    }
    return tags;
}

// Accepts numbers as well as booleans, since the flags are written as 1 or 0. NULL, text and other
// types read as false.
bool decodeBool(const QVariant &value)
{
    if (isNull(value))
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    default:
        return false;
    }
}

// Keyed by the exact stored text, so rows with the same tags column parse it once and can share
// one list. Text that fails to parse is remembered too, as an empty list.
QStringList TagListCache::decode(const QVariant &value)
{
    const auto text = decodeText(value);
    if (!text)
        return {};
    auto found = m_lists.constFind(*text);
    if (found == m_lists.constEnd())
        found = m_lists.insert(*text, decodeTags(value));
    return *found;
}

std::optional<FolderRecord> mapFolder(const ColumnReader &column, TagListCache &tags)
{
    const auto id = decodeUuid(column(0));
    const auto name = decodeText(column(1));
    const auto createdAt = decodeDate(column(2));
    // Only these three columns are required. An unreadable parent id leaves the folder without a
    // parent and does not reject the row.
    if (!id || !name || !createdAt)
        return std::nullopt;
    FolderRecord folder;
    folder.id = *id;
    folder.name = *name;
    folder.createdAt = *createdAt;
    folder.parentFolderID = decodeUuid(column(3));
    folder.iconName = decodeText(column(4));
    folder.titleRTF = decodeBytes(column(5));
    folder.tags = tags.decode(column(6));
    folder.isPinned = decodeBool(column(7));
    return folder;
}

std::optional<NoteRecord> mapNote(const ColumnReader &column, TagListCache &tags)
{
    const auto id = decodeUuid(column(0));
    const auto folderID = decodeUuid(column(1));
    const auto title = decodeText(column(noteTitleAttribute));
    const auto body = decodeText(column(noteBodyAttribute));
    const auto createdAt = decodeDate(column(4));
    const auto updatedAt = decodeDate(column(5));
    const QVariant tagsJSON = column(6);
    // The tags column must hold text, but that text need not parse: malformed JSON gives a note
    // with no tags. mapFolder is more lenient and accepts a missing tags column.
    if (!id || !folderID || !title || !body || !createdAt || !updatedAt || !decodeText(tagsJSON))
        return std::nullopt;
    NoteRecord note;
    note.id = *id;
    note.folderID = *folderID;
    note.title = *title;
    note.createdAt = *createdAt;
    note.updatedAt = *updatedAt;
    note.tags = tags.decode(tagsJSON);
    note.titleRTF = decodeBytes(column(10));
    note.iconName = decodeText(column(11));
    note.embeddedFileType = decodeText(column(12));
    note.embeddedFileAssetID = decodeText(column(13));
    note.isPinned = decodeBool(column(15));
    note.pdfSourceURLString = decodeText(column(17));
    // The result can be ignored because the body was already checked above, and a missing body is
    // the one way this call fails.
    mapNoteContent(column, note);
    return note;
}

// Tells the columns that carry note content from the light ones, such as title and dates. Keep it
// in step with the columns that mapNoteContent reads.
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

// Can fill a record that was mapped earlier, using the same column numbering as mapNote. The body
// is checked before anything is assigned, so a false result leaves the note unchanged,
// contentLoaded included.
bool mapNoteContent(const ColumnReader &column, NoteRecord &note)
{
    const auto body = decodeText(column(noteBodyAttribute));
    if (!body)
        return false;
    note.body = *body;
    note.bodyRTF = decodeBytes(column(7));
    note.richContentPayload = decodeBytes(column(8));
    note.editorTypingAttributesPayload = decodeBytes(column(9));
    note.embeddedFilePayload = decodeBytes(column(14));
    note.shapesPayload = decodeBytes(column(16));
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

// Position is the column index: bodyRTF is at 7, titleRTF at 10 and pdfSourceURLString at 17.
// Inserting a value in the middle shifts each later index in mapNote, mapNoteContent and
// isNoteContentAttribute.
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

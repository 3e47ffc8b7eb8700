#pragma once

#include "Models/Records/FolderRecord.h"
#include "Models/Records/NoteRecord.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>

// Turns store rows into records and back. A row's values come in the order of
// the entity's attributes (QuillsteadCoreDataModel); SQLite keeps whatever
// type a value was written with, so every read checks the type it gets.
namespace NotebookRowCodec {

// A row's values by attribute index with SQLite's own types, read in place:
// text and bytes are made only for what a record keeps. Each value is read
// only through the call for its type.
class ColumnReader {
public:
    enum class Type { null, integer, real, text, blob };
    virtual Type type(int attributeIndex) const = 0;
    virtual qint64 integer(int attributeIndex) const = 0;
    virtual double real(int attributeIndex) const = 0;
    // Text's UTF-8 bytes, valid while the row is.
    virtual QByteArrayView utf8(int attributeIndex) const = 0;
    virtual QString text(int attributeIndex) const = 0;
    virtual QByteArray bytes(int attributeIndex) const = 0;

protected:
    ~ColumnReader() = default;
};

// Decodes each distinct tag text once; notes that share tags then share one list.
class TagListCache {
public:
    QStringList decode(const ColumnReader &row, int attributeIndex);

private:
    QHash<QByteArray, QStringList> m_lists;
};

// Absent when "id", "name" or "createdAt" is missing or mistyped. Every
// other attribute missing or mistyped takes its default: none, no tags, not
// pinned.
std::optional<FolderRecord> mapFolder(const ColumnReader &column, TagListCache &tags);
// Absent when "id", "folderID", "title", "body", "createdAt" or "updatedAt"
// is missing or mistyped; the rest as for a folder.
std::optional<NoteRecord> mapNote(const ColumnReader &column, TagListCache &tags);
// The index of the first required attribute a row lacks or holds mistyped;
// -1 when it has them all. Reads attributes 0 to 2 of a folder, 0 to 5 of a note.
int unreadableFolderAttribute(const ColumnReader &column);
int unreadableNoteAttribute(const ColumnReader &column);

// A note's content attributes (body, RTF, rich payload, typing attributes,
// embedded file, shapes): what a note read without its content leaves out.
bool isNoteContentAttribute(int attributeIndex);
inline constexpr int noteFolderAttribute = 1;
inline constexpr int noteTitleAttribute = 2;
inline constexpr int noteBodyAttribute = 3;
inline constexpr int noteUpdatedAttribute = 5;
inline constexpr int noteTitleRTFAttribute = 10;
inline constexpr int noteEmbeddedFileTypeAttribute = 12;
inline constexpr int noteEmbeddedFileAssetAttribute = 13;
inline constexpr int noteEmbeddedFileAttribute = 14;
inline constexpr int notePinnedAttribute = 15;
// Reads the content attributes into `note`; `column` gives them by attribute
// index. False when the body is missing or mistyped.
bool mapNoteContent(const ColumnReader &column, NoteRecord &note);

// Values for every attribute, in attribute order, ready to bind.
QVariantList folderValues(const FolderRecord &folder);
QVariantList noteValues(const NoteRecord &note);

// Compact JSON array text; "[]" when empty.
QString encodeTags(const QStringList &tags);
// Anything but a JSON array of strings gives no tags.
QStringList decodeTags(const QString &json);

// The date form in the store: seconds since 2001-01-01 UTC, with milliseconds.
QVariant encodeDate(const QDateTime &date);

// A value read as a QVariant: only text, or only bytes.
std::optional<QString> decodeText(const QVariant &value);
std::optional<QByteArray> decodeBytes(const QVariant &value);
// Text in the upper-case 8-4-4-4-12 form, or absent.
QVariant encodeUuid(const QUuid &id);

} // namespace NotebookRowCodec

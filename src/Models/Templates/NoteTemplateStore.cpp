/*
 * Keeps note content as JSON template files and reads it back. Saving builds a record, encodes it
 * and writes it; listing reads each file within the size bound, parses and decodes it, passes over
 * what fails and sorts the rest. encode() and decode() share their key names and their idea of
 * which fields are optional, so they must change together. A record's filePath is set by saving
 * and by listing, never stored in the JSON, and is what deletion goes by.
 */
#include "NoteTemplateStore.h"

#include "Models/Store/Library/ProjectLibraryController.h"

#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace NoteTemplateStore {

namespace {

const QString templatesFolderName = QStringLiteral("Templates");

// A "Templates" that is a link (left by a copied or synced library) is not
// the library's own folder: nothing is listed, written or deleted through it.
bool templatesFolderIsLink()
{
    // Tests the entry itself, not what it points to. A folder that does not exist yet is no link,
    // so it can still be created.
    return QFileInfo(templatesDirectoryURL()).isSymLink();
}

// mkpath() also makes missing parents and accepts a folder that already stands, so this can run
// before every save and listing.
void ensureTemplatesDirectoryExists()
{
    if (!templatesFolderIsLink())
        QDir().mkpath(templatesDirectoryURL());
}

Error invalid(const char *key)
{
    return Error{QStringLiteral("The template's “%1” is missing or of the wrong type.").arg(QLatin1String(key))};
}

// Absent when missing or null; an error for another type.
Result<std::optional<QByteArray>> optionalBytes(const QJsonObject &object, const char *key)
{
    // A missing key gives undefined, which is distinct from a stored null; both count as absent
    // here.
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::optional<QByteArray>();
    if (!value.isString())
        return invalid(key);
    // Text that is not strict Base64 gets the same error as a value of another type.
    const std::optional<QByteArray> bytes = JsonCodec::decodeBase64Strict(value.toString());
    if (!bytes)
        return invalid(key);
    return std::optional<QByteArray>(*bytes);
}

} // namespace

QString templatesDirectoryURL()
{
    // Built anew at each call, so it follows whatever root the controller gives.
    return QDir(ProjectLibraryController::projectsDirectoryURL()).filePath(templatesFolderName);
}

QByteArray encode(const NoteTemplateRecord &record)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(record.id));
    object.insert(QStringLiteral("name"), record.name);
    object.insert(QStringLiteral("createdAt"), JsonCodec::iso8601String(record.createdAt));
    object.insert(QStringLiteral("updatedAt"), JsonCodec::iso8601String(record.updatedAt));
    object.insert(QStringLiteral("title"), record.title);
    object.insert(QStringLiteral("body"), record.body);
    // An absent value leaves its key out instead of writing null. A present but empty one is still
    // written, so the file tells the two apart.
    const auto putBytes = [&object](const char *key, const std::optional<QByteArray> &bytes) {
        if (bytes)
            object.insert(QLatin1String(key), QString::fromLatin1(bytes->toBase64()));
    };
    putBytes("bodyRTF", record.bodyRTF);
    putBytes("richContentPayload", record.richContentPayload);
    putBytes("editorTypingAttributesPayload", record.editorTypingAttributesPayload);
    putBytes("titleRTF", record.titleRTF);
    if (record.iconName)
        object.insert(QStringLiteral("iconName"), *record.iconName);
    // Written even when there are no tags, because decode() refuses a record without the array.
    object.insert(QStringLiteral("tags"), QJsonArray::fromStringList(record.tags));
    return JsonCodec::prettyBytes(object);
}

Result<NoteTemplateRecord> decode(const QJsonObject &object)
{
    NoteTemplateRecord record;
    const std::optional<QUuid> id = JsonCodec::uuidField(object, QStringLiteral("id"));
    if (!id)
        return invalid("id");
    record.id = *id;
    // Pairs each key with the field it fills, so a new required text needs only one more entry.
    // The first failure returns its key's error and the half-filled record is dropped.
    const std::pair<const char *, QString *> texts[] = {{"name", &record.name}, {"title", &record.title}, {"body", &record.body}};
    for (const auto &[key, target] : texts) {
        const std::optional<QString> text = JsonCodec::stringField(object, QLatin1String(key));
        if (!text)
            return invalid(key);
        *target = *text;
    }
    const std::pair<const char *, QDateTime *> dates[] = {{"createdAt", &record.createdAt}, {"updatedAt", &record.updatedAt}};
    for (const auto &[key, target] : dates) {
        const std::optional<QDateTime> date = JsonCodec::isoDateField(object, QLatin1String(key));
        if (!date)
            return invalid(key);
        *target = *date;
    }
    // Two layers are at work: a failed Result means a wrong type and ends the decoding, while a
    // successful one may hold an empty optional, which leaves the field absent.
    const std::pair<const char *, std::optional<QByteArray> *> byteFields[] = {
        {"bodyRTF", &record.bodyRTF},
        {"richContentPayload", &record.richContentPayload},
        {"editorTypingAttributesPayload", &record.editorTypingAttributesPayload},
        {"titleRTF", &record.titleRTF}};
    for (const auto &[key, target] : byteFields) {
        Result<std::optional<QByteArray>> bytes = optionalBytes(object, key);
        if (!bytes)
            return bytes.error();
        *target = std::move(bytes).value();
    }
    // Three cases: a string is taken, missing or null leaves the icon absent, and anything else,
    // such as a number, fails the record.
    const QJsonValue icon = object.value(QStringLiteral("iconName"));
    if (icon.isString())
        record.iconName = icon.toString();
    else if (!icon.isUndefined() && !icon.isNull())
        return invalid("iconName");
    const QJsonValue tags = object.value(QStringLiteral("tags"));
    if (!tags.isArray())
        return invalid("tags");
    // One bad element fails the whole record: ["work", 3] is an error, not a list with one tag.
    for (const QJsonValue &tag : tags.toArray()) {
        if (!tag.isString())
            return invalid("tags");
        record.tags.append(tag.toString());
    }
    return record;
}

// The name is checked before the disk is touched, and the size and the link before the write, so a
// refused save leaves no template file behind.
Result<NoteTemplateRecord> saveTemplate(const QString &name, const NoteRecord &note)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Error{QStringLiteral("A template needs a name.")};
    ensureTemplatesDirectoryExists();
    // Whole seconds: what the file keeps is what the record says.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    NoteTemplateRecord record;
    // A fresh id for each save also gives a fresh file name, so templates of the same name stand
    // side by side and none replaces another.
    record.id = QUuid::createUuid();
    record.name = trimmed;
    record.createdAt = now;
    record.updatedAt = now;
    record.title = note.title;
    record.body = note.body;
    record.bodyRTF = note.bodyRTF;
    record.richContentPayload = note.richContentPayload;
    record.editorTypingAttributesPayload = note.editorTypingAttributesPayload;
    record.titleRTF = note.titleRTF;
    record.iconName = note.iconName;
    record.tags = note.tags;
    // Set here so that the returned record can be handed to deleteTemplate() without listing
    // again.
    record.filePath = QDir(templatesDirectoryURL()).filePath(JsonCodec::uuidString(record.id) + QStringLiteral(".json"));
    const QByteArray encoded = encode(record);
    // What would not be listed again is not written.
    if (encoded.size() > maxTemplateFileBytes)
        return Error{QStringLiteral("The note is too large to keep as a template (more than %1 MB).")
                         .arg(maxTemplateFileBytes / (1024 * 1024))};
    // ensureTemplatesDirectoryExists() passes over a link silently; this check is what turns it
    // into an error the user can read.
    if (templatesFolderIsLink())
        return Error{QStringLiteral("The template couldn't be saved: the folder “%1” in “%2” is a link, and templates "
                                    "are kept only in a folder of the library's own.")
                         .arg(templatesFolderName, QDir(ProjectLibraryController::projectsDirectoryURL()).dirName())};
    // No permissions are given and the name is new, so the file gets the process's default mode.
    if (const Status written = AtomicFile::write(record.filePath, encoded, ProjectLibraryController::projectsDirectoryURL());
        !written)
        return written.error();
    return record;
}

QList<NoteTemplateRecord> loadTemplates()
{
    if (templatesFolderIsLink())
        return {};
    ensureTemplatesDirectoryExists();
    const QDir folder(templatesDirectoryURL());
    QList<NoteTemplateRecord> records;
    // The order by file name matters later: the stable sort falls back on it when dates and names
    // are both equal.
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files, QDir::Name)) {
        // suffix() is only the part after the last dot, so a leftover temporary such as
        // "<id>.json.1x9k.tmp" counts as "tmp" and is left out.
        if (entry.suffix() != QLatin1String("json"))
            continue;
        const Result<QByteArray, BoundedFileRead::ReadError> bytes
            = BoundedFileRead::read(entry.filePath(), maxTemplateFileBytes);
        // Here and below, a file that fails is skipped by itself, so one damaged template does not
        // hide the others.
        if (!bytes)
            continue;
        const std::optional<QJsonObject> object = JsonCodec::parseObject(*bytes);
        if (!object)
            continue;
        Result<NoteTemplateRecord> record = decode(*object);
        if (!record)
            continue;
        // Taken from the listing, not rebuilt from the id, so a template whose file was renamed by
        // hand can still be deleted.
        record->filePath = entry.filePath();
        records.append(std::move(record).value());
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The later updatedAt comes first; only equal dates compare names, where "Memo" and "memo" tie
    // and keep their listing order.
    std::stable_sort(records.begin(), records.end(), [&collator](const NoteTemplateRecord &a, const NoteTemplateRecord &b) {
        if (a.updatedAt != b.updatedAt)
            return a.updatedAt > b.updatedAt;
        return collator.compare(a.name, b.name) < 0;
    });
    return records;
}

Status deleteTemplate(const NoteTemplateRecord &record)
{
    // remove() also fails when the file is already gone, so deleting the same record twice reports
    // an error the second time.
    QFile file(record.filePath);
    if (record.filePath.isEmpty() || !file.remove())
        return Error{QStringLiteral("The template “%1” couldn't be deleted.").arg(record.name)};
    return {};
}

} // namespace NoteTemplateStore

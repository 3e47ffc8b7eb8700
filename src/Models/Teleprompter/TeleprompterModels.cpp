/*
 * Turns a list of teleprompter files into JSON and back, and keeps it in a file under the
 * project's data directory or, with no project root, in the user defaults. Decoding is all or
 * nothing: each object is read through a `Strict` that gathers failures, and one failing entry
 * discards the whole list. Loading answers an unusable list with an empty library, so saving looks
 * again at what is stored and puts an unreadable list aside before writing.
 */
#include "TeleprompterModels.h"

#include "Models/Store/Library/ProjectLibraryController.h"
#include "Models/Store/Library/RefusedProjectWrite.h"
#include "Platform/AtomicFile.h"
#include "Platform/BoundedFileRead.h"
#include "Platform/JsonCodec.h"
#include "Platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

// The decoders are strict: one missing required key or one mistyped value
// fails the whole document, as a typed decoder would.
struct Strict {
    // Set by the readers and not cleared, so one instance serves one object and is checked once
    // after a run of reads. Until then a value read may be a mere placeholder.
    bool failed = false;

    // A missing value is still handed back, so calls can be nested: the typed reader around it
    // fails too and supplies its own default.
    QJsonValue required(const QJsonObject &object, const QString &key)
    {
        const QJsonValue value = object.value(key);
        if (value.isUndefined() || value.isNull())
            failed = true;
        return value;
    }

    QUuid uuid(const QJsonValue &value)
    {
        const auto parsed = value.isString() ? JsonCodec::parseUuid(value.toString()) : std::nullopt;
        if (!parsed)
            failed = true;
        return parsed.value_or(QUuid());
    }

    // A JSON number that is a whole number within 64 bits; 100.5 and "100" fail.
    qint64 integer(const QJsonValue &value)
    {
        if (!value.isDouble()) {
            failed = true;
            return 0;
        }
        // Out-of-range or fractional numbers give the default, so two defaults tell.
        const qint64 first = value.toInteger(0);
        // For 100.5 the two calls give 0 and 1, which differ, so it fails. A stored 0 gives 0 both
        // times and passes, which a single call could not tell from the default.
        if (first != value.toInteger(1))
            failed = true;
        return first;
    }

    bool boolean(const QJsonValue &value)
    {
        if (!value.isBool())
            failed = true;
        return value.toBool();
    }

    // Seconds since 2001; a date the files cannot hold fails rather than moving.
    QDateTime date(const QJsonValue &value)
    {
        if (!value.isDouble()) {
            failed = true;
            return {};
        }
        const double seconds = value.toDouble();
        const QDateTime date = JsonCodec::dateFromReferenceSeconds(seconds);
        // Converting back shows whether the date still stands for the same moment. The one second
        // of tolerance leaves room for rounding, as QDateTime holds whole milliseconds.
        if (!date.isValid() || std::abs(JsonCodec::referenceSeconds(date) - seconds) > 1.0)
            failed = true;
        return date;
    }

    QByteArray base64(const QJsonValue &value)
    {
        const auto decoded = value.isString() ? JsonCodec::decodeBase64Strict(value.toString()) : std::nullopt;
        if (!decoded)
            failed = true;
        return decoded.value_or(QByteArray());
    }
};

// Null counts as absent here, so an optional key set to null leaves its field unset, while
// `required` fails on the same value.
bool present(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

// Shared by loading and by the check before saving, so both judge a project's file by the same
// size limit.
std::optional<QByteArray> readLibraryFile(const QString &path)
{
    return BoundedFileRead::read(path, TeleprompterLibraryStore::maximumLibraryBytes).toOptional();
}

} // namespace

// Unset fields are left out rather than written as null. An environment with nothing set becomes
// an empty object, which reads back as an environment, not as none.
QJsonObject TeleprompterFileEnvironment::toJson() const
{
    QJsonObject object;
    if (binderVisible)
        object.insert(QStringLiteral("binderVisible"), *binderVisible);
    if (editorPresetIndex)
        object.insert(QStringLiteral("editorPresetIndex"), *editorPresetIndex);
    if (inspectorVisible)
        object.insert(QStringLiteral("inspectorVisible"), *inspectorVisible);
    if (reservedPayload)
        object.insert(QStringLiteral("reservedPayload"), QString::fromLatin1(reservedPayload->toBase64()));
    return object;
}

// Every key may be missing, but one that is present with the wrong type fails the environment, and
// through it the file and the library.
std::optional<TeleprompterFileEnvironment> TeleprompterFileEnvironment::fromJson(const QJsonObject &object)
{
    Strict strict;
    TeleprompterFileEnvironment environment;
    const auto key = [](const char *name) { return QString::fromLatin1(name); };
    if (present(object, key("binderVisible")))
        environment.binderVisible = strict.boolean(object.value(key("binderVisible")));
    if (present(object, key("inspectorVisible")))
        environment.inspectorVisible = strict.boolean(object.value(key("inspectorVisible")));
    if (present(object, key("editorPresetIndex")))
        environment.editorPresetIndex = strict.integer(object.value(key("editorPresetIndex")));
    if (present(object, key("reservedPayload")))
        environment.reservedPayload = strict.base64(object.value(key("reservedPayload")));
    if (strict.failed)
        return std::nullopt;
    return environment;
}

// Rounds to the nearest multiple of 5 and keeps the result between 50 and 300. 137 is 27 steps
// with 2 left over and gives 135; 138 leaves 3, goes up to 28 steps and gives 140; 12 gives 2
// steps, raised to 10, so 50.
qint64 TeleprompterFile::clampSpeedPercent(qint64 speed)
{
    // Divided first, so nothing is multiplied before the clamp bounds it.
    qint64 steps = speed / 5;
    // In C++ the remainder takes the sign of `speed`, hence the separate test for negative values
    // below.
    const qint64 remainder = speed % 5;
    if (remainder >= 3)
        ++steps;
    else if (remainder <= -3)
        --steps;
    // The bounds count steps of 5, not percent.
    return std::clamp<qint64>(steps, 10, 60) * 5;
}

QJsonObject TeleprompterFile::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("createdAt"), JsonCodec::referenceSeconds(createdAt));
    object.insert(QStringLiteral("id"), JsonCodec::uuidString(id));
    object.insert(QStringLiteral("lastOpenedAt"), JsonCodec::referenceSeconds(lastOpenedAt));
    object.insert(QStringLiteral("noteID"), JsonCodec::uuidString(noteID));
    object.insert(QStringLiteral("speedPercent"), speedPercent);
    if (environment)
        object.insert(QStringLiteral("environment"), environment->toJson());
    return object;
}

std::optional<TeleprompterFile> TeleprompterFile::fromJson(const QJsonObject &object)
{
    Strict strict;
    TeleprompterFile file;
    file.id = strict.uuid(strict.required(object, QStringLiteral("id")));
    file.noteID = strict.uuid(strict.required(object, QStringLiteral("noteID")));
    file.speedPercent = strict.integer(strict.required(object, QStringLiteral("speedPercent")));
    file.createdAt = strict.date(strict.required(object, QStringLiteral("createdAt")));
    file.lastOpenedAt = strict.date(strict.required(object, QStringLiteral("lastOpenedAt")));
    if (strict.failed)
        return std::nullopt;
    if (present(object, QStringLiteral("environment"))) {
        const QJsonValue value = object.value(QStringLiteral("environment"));
        if (!value.isObject())
            return std::nullopt;
        // The environment is decoded with a `Strict` of its own, so its failure does not reach
        // `strict` here and has to be checked on the result.
        file.environment = TeleprompterFileEnvironment::fromJson(value.toObject());
        if (!file.environment)
            return std::nullopt;
    }
    return file;
}

// Sorts a copy, newest first, and leaves `files` in its stored order. Files opened at the same
// moment keep their order among themselves.
QList<TeleprompterFile> TeleprompterLibrary::orderedByRecency() const
{
    QList<TeleprompterFile> ordered = files;
    std::stable_sort(ordered.begin(), ordered.end(), [](const TeleprompterFile &a, const TeleprompterFile &b) {
        return a.lastOpenedAt > b.lastOpenedAt;
    });
    return ordered;
}

QByteArray TeleprompterLibrary::encode() const
{
    QJsonArray array;
    for (const TeleprompterFile &file : files)
        array.append(file.toJson());
    QJsonObject object;
    object.insert(QStringLiteral("files"), array);
    return JsonCodec::prettyBytes(object);
}

// A bad entry rejects the list instead of being skipped: a shortened list would pass as readable,
// and the next save would write over the entry for good. An empty `files` array is valid and gives
// an empty library.
std::optional<TeleprompterLibrary> TeleprompterLibrary::decode(const QByteArray &data)
{
    const auto object = JsonCodec::parseObject(data);
    if (!object)
        return std::nullopt;
    const QJsonValue files = object->value(QStringLiteral("files"));
    if (!files.isArray())
        return std::nullopt;
    TeleprompterLibrary library;
    const QJsonArray array = files.toArray();
    library.files.reserve(array.size());
    for (const QJsonValue &entry : array) {
        if (!entry.isObject())
            return std::nullopt;
        auto file = TeleprompterFile::fromJson(entry.toObject());
        if (!file)
            return std::nullopt;
        library.files.append(std::move(*file));
    }
    return library;
}

namespace TeleprompterLibraryStore {

QString libraryFilePath(const QString &projectRootURL)
{
    return QDir(ProjectLibraryController::projectDataDirectoryURL(projectRootURL)).filePath(fileName);
}

// Nothing stored, too much stored and undecodable data all give the same empty library, so callers
// cannot tell them apart.
TeleprompterLibrary load(const std::optional<QString> &projectRootURL)
{
    std::optional<QByteArray> data;
    if (projectRootURL) {
        data = readLibraryFile(libraryFilePath(*projectRootURL));
    } else {
        data = UserDefaults::standard().dataValue(globalLibraryKey);
        if (data && data->size() > maximumLibraryBytes)
            data.reset();
    }
    if (!data)
        return {};
    return TeleprompterLibrary::decode(*data).value_or(TeleprompterLibrary());
}

Status save(const TeleprompterLibrary &library, const std::optional<QString> &projectRootURL)
{
    const QByteArray data = library.encode();
    if (projectRootURL) {
        // The write at the end expects the folder to exist, so it is made first.
        if (const Result<QString> folder = ProjectLibraryController::ensureProjectDataDirectory(*projectRootURL); !folder)
            return folder.error();
        const QString path = libraryFilePath(*projectRootURL);
        // Asked before the existing file is read or moved, so a refused path is left untouched.
        if (!RefusedProjectWrite::allowed(*projectRootURL, path, QStringLiteral("The teleprompter library")))
            return Error{QStringLiteral("The teleprompter library would be written outside the project.")};
        if (QFileInfo::exists(path)) {
            const auto existing = readLibraryFile(path);
            // Such a file was loaded as an empty library. Without this step, one entry with a
            // speed of 100.5 would cost all the others at the next save.
            if (!existing || !TeleprompterLibrary::decode(*existing)) {
                // Not written over: when it cannot be moved aside, this save is skipped.
                if (!AtomicFile::setAside(path))
                    return Error{QStringLiteral("The unreadable teleprompter library couldn't be set aside.")};
            }
        }
        // A failed write leaves the library in memory; the next change writes it whole.
        return AtomicFile::write(path, data, *projectRootURL, std::nullopt, AtomicFile::Folder::mustExist);
    }
    UserDefaults &defaults = UserDefaults::standard();
    // A first save has no value to keep, and must not be taken for an unreadable one.
    if (defaults.contains(globalLibraryKey)) {
        const auto existing = defaults.dataValue(globalLibraryKey);
        if (!existing || existing->size() > maximumLibraryBytes || !TeleprompterLibrary::decode(*existing))
            defaults.setValue(unreadableGlobalLibraryKey, defaults.value(globalLibraryKey));
    }
    defaults.setData(globalLibraryKey, data);
    return {};
}

} // namespace TeleprompterLibraryStore

/*
 * Keeps a map of typed preference values in memory and mirrors it to one JSON file. Construction
 * loads the file; getters read only the map and give no value when the key is absent or its type
 * doesn't fit. Setters end in `store`, which updates the map, marks it dirty, schedules a save and
 * then emits `valueChanged`. Saves go through `writeAhead`, which hands over the whole map, while
 * `sync` also waits for the outcome. The typed getters rely on values being held in the types
 * `decodeValue` produces, so setters convert to those first.
 */
#include "UserDefaults.h"

#include "AtomicFile.h"
#include "BoundedFileRead.h"
#include "Diagnostics.h"
#include "JsonCodec.h"
#include "LatestFileWrite.h"
#include "MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

#include <algorithm>
#include <cmath>

namespace {

// On disk every value is {"type": ..., "value": ...} so nothing is lost to JSON's
// number and string ambiguities.
QJsonValue encodeValue(const QVariant &value)
{
    QJsonObject tagged;
    switch (value.typeId()) {
    case QMetaType::Bool:
        tagged.insert(QStringLiteral("type"), QStringLiteral("bool"));
        tagged.insert(QStringLiteral("value"), value.toBool());
        break;
    // All four integer types share one tag, so the original width is not kept: an Int comes back
    // from `decodeValue` as a LongLong.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        tagged.insert(QStringLiteral("type"), QStringLiteral("integer"));
        // Written as text because a reader that holds JSON numbers as doubles would round large
        // ones: 9007199254740993 would become 9007199254740992.
        tagged.insert(QStringLiteral("value"), QString::number(value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        tagged.insert(QStringLiteral("type"), QStringLiteral("double"));
        tagged.insert(QStringLiteral("value"), value.toDouble());
        break;
    case QMetaType::QString:
        tagged.insert(QStringLiteral("type"), QStringLiteral("string"));
        tagged.insert(QStringLiteral("value"), value.toString());
        break;
    case QMetaType::QByteArray:
        tagged.insert(QStringLiteral("type"), QStringLiteral("data"));
        tagged.insert(QStringLiteral("value"), QString::fromLatin1(value.toByteArray().toBase64()));
        break;
    case QMetaType::QDateTime:
        tagged.insert(QStringLiteral("type"), QStringLiteral("date"));
        tagged.insert(QStringLiteral("value"), JsonCodec::referenceSeconds(value.toDateTime()));
        break;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        QJsonArray items;
        // A nested item that can't be encoded leaves an entry here that is not a tagged object, so
        // `decodeValue` later refuses the whole array. `setValue` relies on this to reject such
        // lists.
        for (const QVariant &item : value.toList())
            items.append(encodeValue(item));
        tagged.insert(QStringLiteral("type"), QStringLiteral("array"));
        tagged.insert(QStringLiteral("value"), items);
        break;
    }
    case QMetaType::QVariantMap: {
        QJsonObject entries;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            entries.insert(it.key(), encodeValue(it.value()));
        tagged.insert(QStringLiteral("type"), QStringLiteral("dictionary"));
        tagged.insert(QStringLiteral("value"), entries);
        break;
    }
    default:
        // Undefined marks a type with no file form, and an invalid QVariant ends here too.
        // `isSupported` tests for exactly this result.
        return QJsonValue::Undefined;
    }
    return tagged;
}

// The inverse of `encodeValue`, except that widths collapse: integers come back as LongLong,
// floats as Double and string lists as QVariantList. The tag and the JSON kind must agree, so a
// "bool" holding a string gives nothing instead of being converted.
std::optional<QVariant> decodeValue(const QJsonValue &json, int depth = 0)
{
    // The outermost value has depth 0 and each array or dictionary adds one, so depth 64 is still
    // read and 65 is refused. This bounds the recursion on a deeply nested file, and through
    // `setValue` it limits what can be stored.
    if (!json.isObject() || depth > 64)
        return std::nullopt;
    const QJsonObject tagged = json.toObject();
    const QString type = tagged.value(QStringLiteral("type")).toString();
    const QJsonValue value = tagged.value(QStringLiteral("value"));
    if (type == QLatin1String("bool") && value.isBool())
        return QVariant(value.toBool());
    if (type == QLatin1String("integer") && value.isString()) {
        bool ok = false;
        const qlonglong number = value.toString().toLongLong(&ok);
        // Text such as "12x", or a number outside the signed 64-bit range, clears `ok` and is
        // refused; without the check it would be read as 0.
        return ok ? std::optional<QVariant>(QVariant(number)) : std::nullopt;
    }
    if (type == QLatin1String("double") && value.isDouble())
        return QVariant(value.toDouble());
    if (type == QLatin1String("string") && value.isString())
        return QVariant(value.toString());
    if (type == QLatin1String("data") && value.isString()) {
        auto bytes = JsonCodec::decodeBase64Strict(value.toString());
        return bytes ? std::optional<QVariant>(QVariant(*bytes)) : std::nullopt;
    }
    if (type == QLatin1String("date") && value.isDouble()) {
        const QDateTime date = JsonCodec::dateFromReferenceSeconds(value.toDouble());
        return date.isValid() ? std::optional<QVariant>(QVariant(date)) : std::nullopt;
    }
    if (type == QLatin1String("array") && value.isArray()) {
        QVariantList items;
        for (const QJsonValue &item : value.toArray()) {
            auto decoded = decodeValue(item, depth + 1);
            // One bad element fails the whole array, and the failure passes up through each
            // enclosing container. A shortened list would otherwise look like a valid one.
            if (!decoded)
                return std::nullopt;
            items.append(*decoded);
        }
        return QVariant(items);
    }
    if (type == QLatin1String("dictionary") && value.isObject()) {
        QVariantMap map;
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            auto decoded = decodeValue(it.value(), depth + 1);
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return QVariant(map);
    }
    return std::nullopt;
}

// Judges only the outermost type, since a container encodes to an object whatever it holds. Nested
// items are tested by the decoding step in `setValue`.
bool isSupported(const QVariant &value)
{
    return !encodeValue(value).isUndefined();
}

// Converts a value to the type it would have after a save and reload. Getters compare exact type
// ids, so an Int 5 stored as it is would be missed by `integerValue`, which looks for LongLong.
QVariant normalised(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QVariant(value.toLongLong());
    case QMetaType::Float:
        return QVariant(value.toDouble());
    case QMetaType::QStringList:
        return QVariant(value.toList());
    default:
        return value;
    }
}

UserDefaults *s_standard = nullptr;

} // namespace

UserDefaults::UserDefaults(const QString &filePath, Access access, QObject *parent)
    : QObject(parent), m_filePath(filePath), m_access(access)
{
    // Fills the map directly, not through `store`, so loading neither emits `valueChanged` nor
    // schedules a save.
    load();
    if (m_access == Access::ReadWrite) {
        m_saveTimer = new QTimer(this);
        m_saveTimer->setSingleShot(true);
        // A zero interval fires once control returns to the event loop, so a run of setter calls
        // in one handler leads to a single write.
        m_saveTimer->setInterval(0);
        connect(m_saveTimer, &QTimer::timeout, this, &UserDefaults::writeAhead);
        if (QCoreApplication::instance())
            connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &UserDefaults::sync);
    }
}

UserDefaults::~UserDefaults()
{
    // Writes changes whose timer has not fired yet; the timer is a child object and goes away with
    // this one.
    sync();
    // Clears the shared pointer so that it can't dangle; a later `standard()` call then creates a
    // new instance.
    if (s_standard == this)
        s_standard = nullptr;
}

QString UserDefaults::standardDomainName() { return QStringLiteral("com.quillstead.mac"); }

QString UserDefaults::domainFilePath(const QString &domainName)
{
    // The earlier product kept its domains in a folder named after it.
    const QString folder = domainName.startsWith(QStringLiteral("com.quillbook.")) ? QStringLiteral("/Quillbook/")
                                                                                   : QStringLiteral("/Quillstead/");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + folder + domainName
        + QStringLiteral(".json");
}

UserDefaults &UserDefaults::standard()
{
    if (!s_standard) {
        // Lives until exit; owned by the application object when there is one.
        s_standard = new UserDefaults(domainFilePath(standardDomainName()), Access::ReadWrite,
                                      QCoreApplication::instance());
    }
    return *s_standard;
}

// Only swaps the pointer: the previous instance is not deleted and ownership of the new one stays
// with the caller. Passing null makes the next `standard()` call create the default instance.
void UserDefaults::setStandard(UserDefaults *defaults) { s_standard = defaults; }

// The result is a snapshot read once, here. Being read-only, it has no save timer, ignores changes
// and leaves an unreadable file in place.
std::unique_ptr<UserDefaults> UserDefaults::openDomain(const QString &domainName)
{
    return std::make_unique<UserDefaults>(domainFilePath(domainName), Access::ReadOnly);
}

void UserDefaults::load()
{
    const Result<QByteArray, BoundedFileRead::ReadError> bytes = BoundedFileRead::read(m_filePath, maxFileBytes);
    // A file that doesn't exist yet is the normal first start, so the map stays empty and nothing
    // is reported. Other read errors continue below and are treated like bad JSON.
    if (!bytes && bytes.error().failure == BoundedFileRead::Failure::Missing)
        return;
    std::optional<QJsonObject> root;
    if (bytes)
        root = JsonCodec::parseObject(*bytes);
    if (!root) {
        Diagnostics::printLine(QStringLiteral("[UserDefaults] Unreadable preferences file set aside: %1").arg(m_filePath));
        if (m_access == Access::ReadWrite) {
            const QString aside = m_filePath + QStringLiteral(".unreadable-")
                + QString::number(QDateTime::currentSecsSinceEpoch());
            // Moving the file keeps its contents from being overwritten by the next save, which
            // writes to the same path. The seconds in the name keep copies from different times
            // apart.
            QFile::rename(m_filePath, aside);
        }
        return;
    }
    for (auto it = root->begin(); it != root->end(); ++it) {
        // Entries are decoded one by one, so a value that can't be read is skipped without losing
        // the others.
        if (auto value = decodeValue(it.value()))
            m_values.insert(it.key(), *value);
    }
}

void UserDefaults::writeAhead()
{
    // The timer can still fire after `sync` has already handed over the changes; the cleared flag
    // makes that run do nothing.
    if (!m_dirty || m_access == Access::ReadOnly)
        return;
    QJsonObject root;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        root.insert(it.key(), encodeValue(it.value()));
    if (!m_writer)
        m_writer = std::make_unique<LatestFileWrite>(m_filePath, QFileInfo(m_filePath).absolutePath());
    m_writer->write(JsonCodec::prettyBytes(root));
    // Cleared on handing over the bytes, before the outcome is known. `sync` learns of a failure
    // and sets the flag again.
    m_dirty = false;
}

bool UserDefaults::sync()
{
    writeAhead();
    // No writer means this object has never had anything to write, which counts as success, also
    // for a read-only domain.
    if (!m_writer)
        return true;
    const Status status = m_writer->waitForWrites();
    if (status)
        return true;
    Diagnostics::printLine(QStringLiteral("[UserDefaults] %1").arg(status.errorMessage()));
    // Written again at the next sync, as a change would be.
    m_dirty = true;
    return false;
}

void UserDefaults::scheduleSave()
{
    m_dirty = true;
    // The timer needs a running application's event loop. Without an application object the change
    // is written at once, and the caller waits for it.
    if (m_saveTimer && QCoreApplication::instance())
        m_saveTimer->start();
    else
        sync();
}

bool UserDefaults::contains(const QString &key) const { return m_values.contains(key); }
QStringList UserDefaults::keys() const { return m_values.keys(); }
QVariant UserDefaults::value(const QString &key) const { return m_values.value(key); }

// A missing key yields an invalid QVariant, whose type id differs as well, so one test covers both
// absent and mistyped values. The string "true" is not converted. The other typed getters work the
// same way.
std::optional<bool> UserDefaults::boolValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> UserDefaults::integerValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // A double is accepted only when it is a whole number: 3.0 gives 3, while 3.5 gives
        // nothing. The limit lies just below 2^53, under which doubles represent every integer
        // exactly, and it keeps the cast in range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return static_cast<qint64>(d);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    // Integers are accepted too, so a setting stored as 12 reads as 12.0.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong)
        return v.toDouble();
    return std::nullopt;
}

double UserDefaults::boundedDouble(const QString &key, double fallback, double lo, double hi) const
{
    const std::optional<double> stored = doubleValue(key);
    // NaN has to be caught here because `std::clamp` would return it unchanged. Other values are
    // pulled into range: with limits 10 and 40, a stored 55 gives 40. `lo` must not exceed `hi`.
    if (!stored || std::isnan(*stored))
        return fallback;
    return std::clamp(*stored, lo, hi);
}

std::optional<QString> UserDefaults::stringValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<QStringList> UserDefaults::stringListValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList result;
    for (const QVariant &item : v.toList()) {
        // A single non-string item rejects the whole list. An empty stored list is still a value
        // and gives an empty result, not nullopt.
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        result.append(item.toString());
    }
    return result;
}

std::optional<QVariantList> UserDefaults::arrayValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return v.toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return v.toMap();
}

std::optional<QByteArray> UserDefaults::dataValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QDateTime> UserDefaults::dateValue(const QString &key) const
{
    const QVariant v = m_values.value(key);
    if (v.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return v.toDateTime();
}

void UserDefaults::store(const QString &key, QVariant value)
{
    Q_ASSERT_X(m_access == Access::ReadWrite, "UserDefaults", "write to a read-only domain");
    if (m_access == Access::ReadOnly)
        return;
    assertMainThread();
    auto it = m_values.find(key);
    // The types are compared first because QVariant treats numbers of different types as equal:
    // replacing integer 1 with double 1.0 must count as a change. Storing an identical value
    // causes neither a save nor a signal.
    if (it != m_values.end() && it->typeId() == value.typeId() && *it == value)
        return;
    m_values.insert(key, std::move(value));
    scheduleSave();
    // Emitted last, so a slot that reads the key back already sees the new value.
    emit valueChanged(key);
}

void UserDefaults::setBool(const QString &key, bool value) { store(key, QVariant(value)); }
void UserDefaults::setInteger(const QString &key, qint64 value) { store(key, QVariant(qlonglong(value))); }
void UserDefaults::setDouble(const QString &key, double value) { store(key, QVariant(value)); }
void UserDefaults::setString(const QString &key, const QString &value) { store(key, QVariant(value)); }
void UserDefaults::setStringList(const QString &key, const QStringList &value) { store(key, normalised(QVariant(value))); }
// The result of `setValue` is dropped here and in `setDictionary`, so a refused value leaves the
// earlier one in place without notice.
void UserDefaults::setArray(const QString &key, const QVariantList &value) { setValue(key, QVariant(value)); }
void UserDefaults::setDictionary(const QString &key, const QVariantMap &value) { setValue(key, QVariant(value)); }
void UserDefaults::setData(const QString &key, const QByteArray &value) { store(key, QVariant(value)); }
void UserDefaults::setDate(const QString &key, const QDateTime &value) { store(key, QVariant(value)); }

bool UserDefaults::setValue(const QString &key, const QVariant &value)
{
    if (!isSupported(value))
        return false;
    // Round-trip through the file form so nested lists and maps hold only stored types.
    auto decoded = decodeValue(encodeValue(normalised(value)));
    // Reached when the outer type is supported but the contents are not, such as a list holding an
    // unsupported item or nesting beyond the depth limit. The stored value stays untouched.
    if (!decoded)
        return false;
    store(key, *decoded);
    return true;
}

void UserDefaults::removeObject(const QString &key)
{
    // Removing an absent key does nothing, so observers get a signal only when something was
    // really removed.
    if (m_access == Access::ReadOnly || !m_values.contains(key))
        return;
    assertMainThread();
    m_values.remove(key);
    scheduleSave();
    emit valueChanged(key);
}

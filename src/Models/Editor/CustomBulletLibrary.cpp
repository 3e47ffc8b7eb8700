/*
 * Keeps the user's custom list markers in memory and in the user defaults, and finds the marker a
 * line begins with. The constructor loads the stored list; adding, removing and moving each change
 * m_bullets and then call save(), which writes the full list and announces the change. Records
 * that cannot be read are skipped on loading, so the raw stored value is held in
 * m_unreadableStoredValue until the first successful encoding, when save() puts it under a
 * separate key before overwriting the original. The editing methods must run on the main thread.
 */
#include "CustomBulletLibrary.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// Missing or null reads as absent; any other non-number fails the record.
bool readComponent(const QJsonObject &object, const QString &key, std::optional<double> &out)
{
    const QJsonValue value = object.value(key);
    // Returns true without touching out, so the component stays absent and the record is still
    // accepted.
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

std::optional<CustomBullet> readRecord(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject record = value.toObject();
    const QJsonValue id = record.value(QStringLiteral("id"));
    const QJsonValue character = record.value(QStringLiteral("character"));
    const QJsonValue name = record.value(QStringLiteral("name"));
    // These three are required: a missing key reads as undefined and fails here.
    if (!id.isString() || !character.isString() || !name.isString())
        return std::nullopt;
    const std::optional<QUuid> uuid = JsonCodec::parseUuid(id.toString());
    if (!uuid)
        return std::nullopt;
    CustomBullet bullet;
    bullet.id = *uuid;
    bullet.character = character.toString();
    bullet.name = name.toString();
    // Components are read independently, so a record with just colorR is accepted;
    // CustomBullet::color() then gives no colour.
    if (!readComponent(record, QStringLiteral("colorR"), bullet.colorR)
        || !readComponent(record, QStringLiteral("colorG"), bullet.colorG)
        || !readComponent(record, QStringLiteral("colorB"), bullet.colorB)
        || !readComponent(record, QStringLiteral("colorA"), bullet.colorA))
        return std::nullopt;
    return bullet;
}

bool insertComponent(QJsonObject &record, const QString &key, const std::optional<double> &component)
{
    if (!component)
        return true;
    // JSON has no way to write infinity or NaN, so a component with such a value makes encode()
    // fail.
    if (!std::isfinite(*component))
        return false;
    record.insert(key, *component);
    return true;
}

} // namespace

CustomBulletLibrary &CustomBulletLibrary::shared()
{
    // Allocated once and not deleted, so the library stays usable while other static objects are
    // being destroyed at exit.
    static CustomBulletLibrary *library = new CustomBulletLibrary;
    return *library;
}

CustomBulletLibrary::CustomBulletLibrary(QObject *parent)
    : QObject(parent)
{
    load();
}

// Returns the first match in list order, so moving bullets can change which one wins when one
// marker begins with another.
std::optional<CustomBullet> CustomBulletLibrary::matchingBullet(const QString &linePrefix) const
{
    if (m_bullets.isEmpty())
        return std::nullopt;
    // Both sides are brought to the same composed form, so an accented letter matches whether it
    // was typed as one code point or as a letter plus a combining mark.
    const QString line = linePrefix.normalized(QString::NormalizationForm_C);
    for (const CustomBullet &bullet : m_bullets) {
        const QString mark = (bullet.character + QLatin1Char(' ')).normalized(QString::NormalizationForm_C);
        if (!line.startsWith(mark))
            continue;
        // A combining mark right after the space makes that space part of a
        // longer character, so the line does not begin with the mark and a space.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        // mark.size() counts UTF-16 units, the same units the finder's positions use. The position
        // is the one just after the space; if the line ends there, it counts as a boundary.
        graphemes.setPosition(int(mark.size()));
        if (graphemes.isAtBoundary())
            return bullet;
    }
    return std::nullopt;
}

void CustomBulletLibrary::addBullet(const CustomBullet &bullet)
{
    assertMainThread();
    // Appended without looking for an equal id, so keeping ids unique is up to the caller.
    m_bullets.append(bullet);
    save();
}

void CustomBulletLibrary::removeBullet(const QUuid &id)
{
    assertMainThread();
    // Removes every bullet with this id. The save below runs even when none matched, so listeners
    // are notified then too.
    m_bullets.removeIf([&id](const CustomBullet &bullet) { return bullet.id == id; });
    save();
}

// toOffset is a gap in the list as it was before the move, from 0 to its size. With A, B, C, D,
// moving offset 0 to 2 gives B, A, C, D, and moving offsets 0 and 2 to 4 gives B, D, A, C.
void CustomBulletLibrary::moveBullets(const QList<int> &offsets, int toOffset)
{
    assertMainThread();
    QList<int> moving;
    for (int offset : offsets) {
        // Offsets out of range and repeated ones are ignored, so a bullet cannot be moved twice.
        if (offset >= 0 && offset < m_bullets.size() && !moving.contains(offset))
            moving.append(offset);
    }
    std::sort(moving.begin(), moving.end());
    const int target = std::clamp(toOffset, 0, int(m_bullets.size()));

    QList<CustomBullet> moved;
    QList<CustomBullet> kept;
    int insertAt = 0;
    for (int index = 0; index < m_bullets.size(); ++index) {
        if (moving.contains(index)) {
            moved.append(m_bullets.at(index));
        } else {
            // Counts the staying bullets that stood before the target. This turns the old position
            // into one in the kept list: moving offset 0 to 2 counts just B, so insertAt is 1.
            if (index < target)
                ++insertAt;
            kept.append(m_bullets.at(index));
        }
    }
    // Adding i places the moved bullets one after another in their original order.
    for (int i = 0; i < moved.size(); ++i)
        kept.insert(insertAt + i, moved.at(i));
    m_bullets = kept;
    save();
}

// Fails as a whole just when the data is not a JSON array. Bad records are counted instead: three
// records, one of them without a name, give two bullets and skippedRecords 1.
std::optional<CustomBulletLibrary::Decoded> CustomBulletLibrary::decode(const QByteArray &data)
{
    const std::optional<QJsonArray> records = JsonCodec::parseArray(data);
    if (!records)
        return std::nullopt;
    Decoded decoded;
    for (const QJsonValue &value : *records) {
        if (std::optional<CustomBullet> bullet = readRecord(value))
            decoded.bullets.append(*bullet);
        else
            ++decoded.skippedRecords;
    }
    return decoded;
}

// Fails as a whole if one bullet cannot be written, so a partial list is not returned.
std::optional<QByteArray> CustomBulletLibrary::encode(const QList<CustomBullet> &bullets)
{
    QJsonArray records;
    for (const CustomBullet &bullet : bullets) {
        QJsonObject record;
        record.insert(QStringLiteral("id"), JsonCodec::uuidString(bullet.id));
        record.insert(QStringLiteral("character"), bullet.character);
        record.insert(QStringLiteral("name"), bullet.name);
        if (!insertComponent(record, QStringLiteral("colorR"), bullet.colorR)
            || !insertComponent(record, QStringLiteral("colorG"), bullet.colorG)
            || !insertComponent(record, QStringLiteral("colorB"), bullet.colorB)
            || !insertComponent(record, QStringLiteral("colorA"), bullet.colorA))
            return std::nullopt;
        records.append(record);
    }
    return JsonCodec::compactBytes(records);
}

void CustomBulletLibrary::load()
{
    const UserDefaults &defaults = UserDefaults::standard();
    // Nothing stored leaves the list empty and nothing to set aside.
    if (!defaults.contains(storageKey))
        return;
    const std::optional<QByteArray> stored = defaults.dataValue(storageKey);
    const std::optional<Decoded> decoded = stored ? decode(*stored) : std::nullopt;
    if (decoded)
        m_bullets = decoded->bullets;
    // Also covers a partly read list: the next save writes the good records alone, so the skipped
    // ones would be lost without this copy. The raw value is taken, since it need not be byte
    // data.
    if (!decoded || decoded->skippedRecords > 0)
        m_unreadableStoredValue = defaults.value(storageKey);
}

void CustomBulletLibrary::save()
{
    const std::optional<QByteArray> data = encode(m_bullets);
    // Returns before anything is touched, so the stored value stays as it was and no change is
    // announced.
    if (!data)
        return;
    // Must come before the write below, so that the old value is already set aside when storageKey
    // is replaced.
    keepUnreadableCopy();
    UserDefaults::standard().setData(storageKey, *data);
    emit bulletsChanged();
    NotificationCenter::defaultCenter().post(didChangeNotification);
}

// An earlier copy under the same key is never replaced: a second unreadable
// value goes under the next free numbered key.
void CustomBulletLibrary::keepUnreadableCopy()
{
    if (!m_unreadableStoredValue)
        return;
    UserDefaults &defaults = UserDefaults::standard();
    // Tries the plain key first, then the suffixes -2, -3 and so on, until a key is free or
    // already holds this value.
    for (int number = 1;; ++number) {
        const QString key = number == 1 ? unreadableCopyKey : unreadableCopyKey + QLatin1Char('-') + QString::number(number);
        if (!defaults.contains(key)) {
            defaults.setValue(key, *m_unreadableStoredValue);
            break;
        }
        // The same value was set aside before, so another copy is not needed.
        if (defaults.value(key) == *m_unreadableStoredValue)
            break;
    }
    // Cleared so that later saves do not go through the keys again.
    m_unreadableStoredValue.reset();
}

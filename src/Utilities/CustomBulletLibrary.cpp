/*
 * Holds the custom bullets in memory and mirrors them to the preferences as a JSON array. The
 * constructor fills the list from storage; after that, lookups read memory only, while adding or
 * removing a bullet edits the list and then calls save(), which writes all of it and announces the
 * change. encode() and decode() are the two halves of the stored form, so a field added to one
 * needs its counterpart in the other.
 */
#include "CustomBulletLibrary.h"

#include "Platform/JsonCodec.h"
#include "Platform/MainThread.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QJsonArray>

namespace {

// Missing or null reads as absent; any other non-number fails the record.
bool readComponent(const QJsonObject &object, const QString &key, std::optional<double> &out)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

} // namespace

CustomBulletLibrary &CustomBulletLibrary::shared()
{
    // Allocated once and never deleted, so references stay valid while other static objects are
    // destroyed at exit.
    static CustomBulletLibrary *library = new CustomBulletLibrary;
    return *library;
}

CustomBulletLibrary::CustomBulletLibrary()
{
    load();
}

std::optional<CustomBullet> CustomBulletLibrary::matchingBullet(const QString &linePrefix) const
{
    if (m_bullets.isEmpty())
        return std::nullopt;
    // Both sides are brought to composed form, so an accented mark typed as a letter plus a
    // combining accent still matches its single-character spelling.
    const QString line = linePrefix.normalized(QString::NormalizationForm_C);
    for (const CustomBullet &bullet : m_bullets) {
        // The space is part of the mark: a bullet "→" matches "→ milk" but not "→milk".
        const QString mark = (bullet.character + QLatin1Char(' ')).normalized(QString::NormalizationForm_C);
        if (line.startsWith(mark))
            return bullet;
    }
    return std::nullopt;
}

void CustomBulletLibrary::addBullet(const CustomBullet &bullet)
{
    assertMainThread();
    m_bullets.append(bullet);
    save();
}

void CustomBulletLibrary::removeBullet(const QUuid &id)
{
    assertMainThread();
    // Removes each bullet carrying the id, not just the first.
    m_bullets.removeIf([&id](const CustomBullet &bullet) { return bullet.id == id; });
    save();
}

QByteArray CustomBulletLibrary::encode(const QList<CustomBullet> &bullets)
{
    QJsonArray records;
    for (const CustomBullet &bullet : bullets) {
        QJsonObject record;
        record.insert(QStringLiteral("id"), JsonCodec::uuidString(bullet.id));
        record.insert(QStringLiteral("character"), bullet.character);
        record.insert(QStringLiteral("name"), bullet.name);
        // An absent colour component gets no key at all, which readComponent() turns back into an
        // absent value.
        if (bullet.colorR)
            record.insert(QStringLiteral("colorR"), *bullet.colorR);
        if (bullet.colorG)
            record.insert(QStringLiteral("colorG"), *bullet.colorG);
        if (bullet.colorB)
            record.insert(QStringLiteral("colorB"), *bullet.colorB);
        if (bullet.colorA)
            record.insert(QStringLiteral("colorA"), *bullet.colorA);
        records.append(record);
    }
    return JsonCodec::compactBytes(records);
}

std::optional<QList<CustomBullet>> CustomBulletLibrary::decode(const QByteArray &data)
{
    const std::optional<QJsonArray> records = JsonCodec::parseArray(data);
    if (!records)
        return std::nullopt;
    QList<CustomBullet> bullets;
    for (const QJsonValue &value : *records) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject record = value.toObject();
        const QJsonValue id = record.value(QStringLiteral("id"));
        const QJsonValue character = record.value(QStringLiteral("character"));
        const QJsonValue name = record.value(QStringLiteral("name"));
        if (!id.isString() || !character.isString() || !name.isString())
            return std::nullopt;
        const std::optional<QUuid> uuid = JsonCodec::parseUuid(id.toString());
        if (!uuid)
            return std::nullopt;
        CustomBullet bullet;
        bullet.id = *uuid;
        bullet.character = character.toString();
        bullet.name = name.toString();
        // A component that is missing leaves its optional empty and the record still loads; one
        // stored as text, say, rejects the array.
        if (!readComponent(record, QStringLiteral("colorR"), bullet.colorR)
            || !readComponent(record, QStringLiteral("colorG"), bullet.colorG)
            || !readComponent(record, QStringLiteral("colorB"), bullet.colorB)
            || !readComponent(record, QStringLiteral("colorA"), bullet.colorA))
            return std::nullopt;
        bullets.append(bullet);
    }
    return bullets;
}

void CustomBulletLibrary::load()
{
    const std::optional<QByteArray> stored = UserDefaults::standard().dataValue(storageKey);
    if (!stored)
        return;
    // Bytes that do not decode leave the list empty. Loading announces nothing, unlike save().
    if (std::optional<QList<CustomBullet>> decoded = decode(*stored))
        m_bullets = *decoded;
}

void CustomBulletLibrary::save()
{
    // Stored before either announcement, so a listener that reads the preferences in response is
    // given the new list. Signal handlers connected directly run before the notification is
    // posted.
    UserDefaults::standard().setData(storageKey, encode(m_bullets));
    emit bulletsChanged();
    NotificationCenter::defaultCenter().post(didChangeNotification);
}

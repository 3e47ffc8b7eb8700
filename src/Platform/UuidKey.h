#pragma once

#include <QHashFunctions>
#include <QUuid>

// An id as the key of a QHash or QSet. Qt's qHash(QUuid) folds the id's words
// together by exclusive or, so ids made in a pattern (as a crafted store's may
// be) all land in one bucket and every insert scans the ones before it. This
// key hashes all 16 bytes with the seed, as QByteArray's hash does. It is a
// QUuid in every other way, and a QUuid converts to it.
class UuidKey : public QUuid {
public:
    constexpr UuidKey() noexcept = default;
    constexpr UuidKey(const QUuid &id) noexcept : QUuid(id) {}
};

Q_DECLARE_TYPEINFO(UuidKey, Q_PRIMITIVE_TYPE);

inline size_t qHash(const UuidKey &key, size_t seed = 0) noexcept
{
    static_assert(sizeof(QUuid) == 16);
    return qHashBits(static_cast<const QUuid *>(&key), sizeof(QUuid), seed);
}

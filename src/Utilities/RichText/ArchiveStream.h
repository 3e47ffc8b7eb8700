#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>
#include <QVariant>

#include <optional>
#include <vector>

// Big-endian building blocks of this app's binary archives, with a value
// codec for the QVariant types that text formats and attachments hold. Every
// type has a fixed tag; nothing is ever created by type name.
class ArchiveWriter {
public:
    void u8(quint8 value) { m_data.append(char(value)); }
    void u16(quint16 value);
    void u32(quint32 value);
    void i32(qint32 value) { u32(quint32(value)); }
    void i64(qint64 value);
    void f64(double value);
    void bytes(const QByteArray &value);
    void string(const QString &value);
    void raw(const QByteArray &value) { m_data.append(value); }
    // A count written before its items are known: reserve, then patch.
    qsizetype placeholderU32();
    void patchU32(qsizetype at, quint32 value);

    // False, writing nothing, for a value of a type the codec does not know.
    bool value(const QVariant &value);
    static bool canWrite(const QVariant &value);

    // Properties of a text format: standard ids as numbers, this app's own
    // properties by their registered names; others and unknown value types
    // are left out. Returns how many were written after the count field.
    int formatProperties(const QTextFormat &format, const QList<int> &excluded = {});

    const QByteArray &data() const { return m_data; }
    QByteArray &data() { return m_data; }

    // Byte strings of at least `size` (a picture's bytes) are left out of
    // data(), their length written, and kept aside shared, with the place
    // they go: an archive written as pieces copies no picture.
    void spliceBytesFrom(qsizetype size) { m_spliceFrom = size; }
    struct Splice {
        qsizetype at = 0;
        QByteArray bytes;
    };
    const std::vector<Splice> &splices() const { return m_splices; }
    // Appends `other`'s data and its splices.
    void append(const ArchiveWriter &other);

private:
    QByteArray m_data;
    qsizetype m_spliceFrom = 0;
    std::vector<Splice> m_splices;
};

// Reads what ArchiveWriter wrote. Every length and count is checked against
// the bytes that remain before anything is allocated; the first failure
// latches, and later reads return zero values.
class ArchiveReader {
public:
    explicit ArchiveReader(const QByteArray &data)
        : m_data(data)
    {
    }

    bool ok() const { return !m_failed; }
    bool atEnd() const { return m_pos == m_data.size(); }
    qsizetype remaining() const { return m_data.size() - m_pos; }
    void fail() { m_failed = true; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    qint32 i32() { return qint32(u32()); }
    qint64 i64();
    double f64();
    QByteArray bytes();
    QString string();
    // Moves past a string without making it.
    void skipString();
    bool expect(const QByteArray &magic);

    // A count of items that each take at least `minimumItemSize` bytes.
    quint32 count(qsizetype minimumItemSize);

    // Absent for an unknown tag or malformed data (which also fails the reader).
    std::optional<QVariant> value(int depth = 0);

    // Reads properties into `format`. Standard ids in `excluded`, unknown
    // names and non-finite numbers are skipped. Fails only on malformed data.
    bool formatProperties(QTextFormat &format, const QList<int> &excluded = {});

    static constexpr int maxValueDepth = 8;

private:
    bool need(qsizetype size);

    const QByteArray &m_data;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

/*
 * Writes numbers, strings, variants and text format properties as a compact big-endian byte
 * stream, and reads them back. A variant is one tag byte followed by its content, so the writer's
 * and the reader's switch have to agree on every layout. The reader checks each length against the
 * bytes left; the first failure sticks, and later reads then give zeros or empty values, so a
 * caller can read several fields and test ok() once. The writer can hold large byte arrays aside
 * as splices, and its main buffer is then not the whole stream.
 */
#include "ArchiveStream.h"

#include "Utilities/Formatting/AnchorNames.h"
#include "Utilities/Formatting/TextFormatProperties.h"

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QPointF>
#include <QSizeF>
#include <QTextLength>
#include <QTextOption>
#include <QUuid>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// These numbers are part of the stored data: a new type takes an unused one, and renumbering would
// make existing archives unreadable.
enum Tag : quint8 {
    TagBool = 1,
    TagInt = 2,
    TagUInt = 3,
    TagLongLong = 4,
    TagDouble = 5,
    TagString = 6,
    TagStringList = 7,
    TagByteArray = 8,
    TagColor = 9,
    TagBrush = 10,
    TagPen = 11,
    TagTextLength = 12,
    TagList = 13,
    TagTab = 14,
    TagUuid = 15,
    TagSizeF = 16,
    TagPointF = 17,
    TagInvalidColor = 18,
};

// Says how a property's key is stored: a number for Qt's own properties, a name for those from
// QTextFormat::UserProperty up.
enum KeyKind : quint8 { KeyStandard = 0, KeyNamed = 1 };

void writeColor(ArchiveWriter &out, const QColor &color)
{
    const QRgba64 rgba = color.rgba64();
    out.u16(rgba.red());
    out.u16(rgba.green());
    out.u16(rgba.blue());
    out.u16(rgba.alpha());
}

// One statement per channel, because the order in which function arguments are evaluated is not
// fixed and the stream's order is.
QColor readColor(ArchiveReader &in)
{
    const quint16 r = in.u16();
    const quint16 g = in.u16();
    const quint16 b = in.u16();
    const quint16 a = in.u16();
    return QColor(QRgba64::fromRgba64(r, g, b, a));
}

bool isFinite(double value) { return std::isfinite(value); }

} // namespace

void ArchiveWriter::u16(quint16 value)
{
    const quint16 big = qToBigEndian(value);
    m_data.append(reinterpret_cast<const char *>(&big), sizeof big);
}

void ArchiveWriter::u32(quint32 value)
{
    const quint32 big = qToBigEndian(value);
    m_data.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// Writes a zero where a count not known yet belongs. The result is an offset for patchU32() rather
// than a pointer, since later writes may move the buffer.
qsizetype ArchiveWriter::placeholderU32()
{
    const qsizetype at = m_data.size();
    u32(0);
    return at;
}

void ArchiveWriter::patchU32(qsizetype at, quint32 value) { qToBigEndian<quint32>(value, m_data.data() + at); }

void ArchiveWriter::i64(qint64 value)
{
    const quint64 big = qToBigEndian(quint64(value));
    m_data.append(reinterpret_cast<const char *>(&big), sizeof big);
}

// Stores the bit pattern itself, so the value comes back exactly, with no rounding through text.
void ArchiveWriter::f64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    i64(qint64(bits));
}

// With splicing on, a value of m_spliceFrom bytes or more leaves only its length in the buffer. If
// the length is written at offset 10, the splice is recorded at 14, where its content belongs.
void ArchiveWriter::bytes(const QByteArray &value)
{
    u32(quint32(value.size()));
    if (m_spliceFrom > 0 && value.size() >= m_spliceFrom)
        m_splices.push_back({m_data.size(), value});
    else
        m_data.append(value);
}

// Splice positions count from the start of their own writer's buffer, so they move by what is
// already here: a splice at 14 appended after 100 bytes ends up at 114.
void ArchiveWriter::append(const ArchiveWriter &other)
{
    const qsizetype offset = m_data.size();
    m_data.append(other.m_data);
    for (const Splice &splice : other.m_splices)
        m_splices.push_back({offset + splice.at, splice.bytes});
}

// The length counts UTF-16 units, not bytes: "ab" is stored as the number 2 and then four bytes. A
// null string is stored like an empty one.
void ArchiveWriter::string(const QString &value)
{
    u32(quint32(value.size()));
    const qsizetype start = m_data.size();
    m_data.resize(start + value.size() * 2);
    qToBigEndian<quint16>(value.utf16(), value.size(), m_data.data() + start);
}

// Has to stay in step with value(): a type accepted here without a case there would fall into its
// default branch and be written as a tab. Lists are checked down to their innermost items, so one
// unsupported item refuses the whole list.
bool ArchiveWriter::canWrite(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QStringList:
    case QMetaType::QByteArray:
    case QMetaType::QColor:
    case QMetaType::QBrush:
    case QMetaType::QPen:
    case QMetaType::QTextLength:
    case QMetaType::QUuid:
    case QMetaType::QSizeF:
    case QMetaType::QPointF:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant &item : value.toList()) {
            if (!canWrite(item))
                return false;
        }
        return true;
    default:
        return value.metaType() == QMetaType::fromType<QTextOption::Tab>();
    }
}

bool ArchiveWriter::value(const QVariant &value)
{
    // Checked before the first byte goes out, so a refusal leaves the stream as it was.
    if (!canWrite(value))
        return false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        u8(TagBool);
        u8(value.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
        u8(TagInt);
        i32(value.toInt());
        break;
    case QMetaType::UInt:
        u8(TagUInt);
        u32(value.toUInt());
        break;
    case QMetaType::LongLong:
        u8(TagLongLong);
        i64(value.toLongLong());
        break;
    case QMetaType::Double:
        u8(TagDouble);
        f64(value.toDouble());
        break;
    case QMetaType::QString:
        u8(TagString);
        string(value.toString());
        break;
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        u8(TagStringList);
        u32(quint32(list.size()));
        for (const QString &item : list)
            string(item);
        break;
    }
    case QMetaType::QByteArray:
        u8(TagByteArray);
        bytes(value.toByteArray());
        break;
    case QMetaType::QColor: {
        const QColor color = value.value<QColor>();
        // An invalid colour has a tag of its own and no content; written as channels it would come
        // back as a valid colour.
        if (!color.isValid()) {
            u8(TagInvalidColor);
            break;
        }
        u8(TagColor);
        writeColor(*this, color);
        break;
    }
    case QMetaType::QBrush: {
        // Gradients and textures keep their colour only.
        const QBrush brush = value.value<QBrush>();
        // The reader refuses styles above DiagCrossPattern, so those are stored as solid.
        const Qt::BrushStyle style = brush.style() <= Qt::DiagCrossPattern ? brush.style() : Qt::SolidPattern;
        u8(TagBrush);
        u8(quint8(style));
        writeColor(*this, brush.color());
        break;
    }
    case QMetaType::QPen: {
        const QPen pen = value.value<QPen>();
        u8(TagPen);
        u8(quint8(pen.style() <= Qt::DashDotDotLine ? pen.style() : Qt::SolidLine));
        f64(pen.widthF());
        // Qt's cap styles are multiples of 0x10: RoundCap, 0x20, is stored as 2 and shifted back
        // on reading.
        u8(quint8(pen.capStyle() >> 4));
        u8(quint8(pen.joinStyle() >> 6));
        writeColor(*this, pen.color());
        break;
    }
    case QMetaType::QTextLength: {
        const QTextLength length = value.value<QTextLength>();
        u8(TagTextLength);
        u8(quint8(length.type()));
        f64(length.rawValue());
        break;
    }
    case QMetaType::QVariantList: {
        const QVariantList list = value.toList();
        u8(TagList);
        u32(quint32(list.size()));
        // Named through this, as the parameter hides the method. The result needs no check:
        // canWrite() has already passed each item.
        for (const QVariant &item : list)
            this->value(item);
        break;
    }
    case QMetaType::QUuid:
        u8(TagUuid);
        raw(value.toUuid().toRfc4122());
        break;
    case QMetaType::QSizeF: {
        const QSizeF size = value.toSizeF();
        u8(TagSizeF);
        f64(size.width());
        f64(size.height());
        break;
    }
    case QMetaType::QPointF: {
        const QPointF point = value.toPointF();
        u8(TagPointF);
        f64(point.x());
        f64(point.y());
        break;
    }
    // Only a tab gets here, as canWrite() has refused the other types without a case.
    default: {
        const auto tab = value.value<QTextOption::Tab>();
        u8(TagTab);
        f64(tab.position);
        u8(quint8(tab.type));
        u16(tab.delimiter.unicode());
        break;
    }
    }
    return true;
}

// Skips excluded properties, values that cannot be written and user properties without a name, so
// the count is known only at the end and patched in then. The map is sorted by id, which keeps the
// order of the entries stable.
int ArchiveWriter::formatProperties(const QTextFormat &format, const QList<int> &excluded)
{
    const qsizetype countAt = placeholderU32();
    int written = 0;
    const QMap<int, QVariant> properties = format.properties();
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it) {
        const int id = it.key();
        if (excluded.contains(id) || !canWrite(it.value()))
            continue;
        if (id >= QTextFormat::UserProperty) {
            const QString name = TextFormatProperties::name(id);
            if (name.isEmpty())
                continue;
            u8(KeyNamed);
            string(name);
        } else {
            u8(KeyStandard);
            u32(quint32(id));
        }
        value(it.value());
        ++written;
    }
    patchU32(countAt, quint32(written));
    return written;
}

// The gate in front of the reads. The size is compared with what remains instead of being added to
// the position, which could overflow. After a failure even a size of 0 is refused, so a length
// that could not be read is not taken for an empty value.
bool ArchiveReader::need(qsizetype size)
{
    if (m_failed || size < 0 || size > remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

quint8 ArchiveReader::u8()
{
    if (!need(1))
        return 0;
    return quint8(m_data[m_pos++]);
}

quint16 ArchiveReader::u16()
{
    if (!need(2))
        return 0;
    const quint16 value = qFromBigEndian<quint16>(m_data.constData() + m_pos);
    m_pos += 2;
    return value;
}

quint32 ArchiveReader::u32()
{
    if (!need(4))
        return 0;
    const quint32 value = qFromBigEndian<quint32>(m_data.constData() + m_pos);
    m_pos += 4;
    return value;
}

qint64 ArchiveReader::i64()
{
    if (!need(8))
        return 0;
    const quint64 value = qFromBigEndian<quint64>(m_data.constData() + m_pos);
    m_pos += 8;
    return qint64(value);
}

double ArchiveReader::f64()
{
    const quint64 bits = quint64(i64());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray ArchiveReader::bytes()
{
    const quint32 size = u32();
    if (!need(qsizetype(size)))
        return {};
    QByteArray value = m_data.mid(m_pos, size);
    m_pos += size;
    return value;
}

QString ArchiveReader::string()
{
    const quint32 length = u32();
    // Checked before the string is allocated, so a damaged length cannot ask for gigabytes.
    if (!need(qsizetype(length) * 2))
        return {};
    QString value(qsizetype(length), Qt::Uninitialized);
    qFromBigEndian<quint16>(m_data.constData() + m_pos, length, value.data());
    m_pos += qsizetype(length) * 2;
    return value;
}

void ArchiveReader::skipString()
{
    const quint32 length = u32();
    if (need(qsizetype(length) * 2))
        m_pos += qsizetype(length) * 2;
}

bool ArchiveReader::expect(const QByteArray &magic)
{
    if (!need(magic.size()) || m_data.mid(m_pos, magic.size()) != magic) {
        m_failed = true;
        return false;
    }
    m_pos += magic.size();
    return true;
}

// Refuses a count the remaining bytes cannot hold: with 20 bytes left and items of at least 6, 3
// passes and 4 fails. Dividing avoids the overflow a multiplication could bring.
quint32 ArchiveReader::count(qsizetype minimumItemSize)
{
    const quint32 value = u32();
    if (!m_failed && qsizetype(value) > remaining() / std::max<qsizetype>(1, minimumItemSize)) {
        m_failed = true;
        return 0;
    }
    return value;
}

// Cases that meet bad content break out to the common failure at the end. Input that stops inside
// a value can still yield one made of zeros, so a result counts only while ok() holds.
std::optional<QVariant> ArchiveReader::value(int depth)
{
    const quint8 tag = u8();
    if (m_failed)
        return std::nullopt;
    switch (tag) {
    case TagBool:
        return QVariant(u8() != 0);
    case TagInt:
        return QVariant(i32());
    case TagUInt:
        return QVariant(u32());
    case TagLongLong:
        return QVariant(i64());
    case TagDouble:
        return QVariant(f64());
    case TagString:
        return QVariant(string());
    case TagStringList: {
        // An item takes at least the 4 bytes of its length.
        const quint32 size = count(4);
        QStringList list;
        for (quint32 i = 0; i < size && ok(); ++i)
            list.append(string());
        return QVariant(list);
    }
    case TagByteArray:
        return QVariant(bytes());
    case TagColor:
        return QVariant(readColor(*this));
    case TagInvalidColor:
        return QVariant(QColor());
    case TagBrush: {
        const quint8 style = u8();
        const QColor color = readColor(*this);
        if (style > Qt::DiagCrossPattern)
            break;
        return QVariant(QBrush(color, Qt::BrushStyle(style)));
    }
    case TagPen: {
        const quint8 style = u8();
        const double width = f64();
        const quint8 cap = u8();
        const quint8 join = u8();
        const QColor color = readColor(*this);
        if (style > Qt::DashDotDotLine || cap > 2 || join > 2 || !isFinite(width))
            break;
        QPen pen(QBrush(color), width, Qt::PenStyle(style), Qt::PenCapStyle(cap << 4), Qt::PenJoinStyle(join << 6));
        return QVariant(pen);
    }
    case TagTextLength: {
        const quint8 type = u8();
        const double raw = f64();
        if (type > QTextLength::PercentageLength || !isFinite(raw))
            break;
        return QVariant(QTextLength(QTextLength::Type(type), raw));
    }
    case TagList: {
        // Bounds the recursion: a nested list costs only 5 bytes of input, so a short stream could
        // otherwise exhaust the stack.
        if (depth >= maxValueDepth)
            break;
        // The smallest item is a single byte, the tag of an invalid colour.
        const quint32 size = count(1);
        QVariantList list;
        for (quint32 i = 0; i < size; ++i) {
            auto item = value(depth + 1);
            if (!item)
                return std::nullopt;
            list.append(*item);
        }
        return QVariant(list);
    }
    case TagTab: {
        QTextOption::Tab tab;
        tab.position = f64();
        const quint8 type = u8();
        tab.delimiter = QChar(u16());
        if (type > QTextOption::DelimiterTab || !isFinite(tab.position))
            break;
        tab.type = QTextOption::TabType(type);
        return QVariant::fromValue(tab);
    }
    case TagUuid: {
        if (!need(16))
            break;
        const QByteArray raw = m_data.mid(m_pos, 16);
        m_pos += 16;
        return QVariant(QUuid::fromRfc4122(raw));
    }
    case TagSizeF: {
        const double w = f64();
        const double h = f64();
        return QVariant(QSizeF(w, h));
    }
    case TagPointF: {
        const double x = f64();
        const double y = f64();
        return QVariant(QPointF(x, y));
    }
    default:
        break;
    }
    m_failed = true;
    return std::nullopt;
}

// Sets properties as they are read, so when this returns false the format may already hold some of
// them.
bool ArchiveReader::formatProperties(QTextFormat &format, const QList<int> &excluded)
{
    // The smallest entry is 6 bytes: the kind, a 4-byte number or name length, and a value's tag.
    const quint32 properties = count(6);
    for (quint32 i = 0; i < properties && ok(); ++i) {
        const quint8 kind = u8();
        int id = -1;
        if (kind == KeyStandard) {
            const quint32 standard = u32();
            // An excluded or out-of-range number leaves id at -1, as an unknown name does below:
            // the entry is dropped and reading goes on.
            if (standard < quint32(QTextFormat::UserProperty) && !excluded.contains(int(standard)))
                id = int(standard);
        } else if (kind == KeyNamed) {
            id = TextFormatProperties::id(string()).value_or(-1);
        } else {
            // The length of an unknown kind of key cannot be told, so there is no way to find the
            // next entry.
            fail();
            break;
        }
        // Read even for an entry about to be dropped: values carry no overall size, and decoding
        // one is the way past it.
        const auto value = this->value();
        if (!value)
            break;
        if (id < 0 || (value->metaType().id() == QMetaType::Double && !isFinite(value->toDouble())))
            continue;
        // toStringList() turns a single string into a list of one, so either stored form is
        // accepted.
        if (id == QTextFormat::AnchorName)
            AnchorNames::set(format, value->toStringList());
        else
            format.setProperty(id, *value);
    }
    return ok();
}

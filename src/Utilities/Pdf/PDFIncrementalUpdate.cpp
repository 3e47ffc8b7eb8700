#include "PDFIncrementalUpdate.h"

#include <QtEndian>

#include <algorithm>

namespace PDFIncrementalUpdate {

namespace {

constexpr QByteArrayView startXrefKeyword("startxref");
// A section of a file we wrote ourselves never lists this many objects.
constexpr qint64 maxSectionEntries = 1 << 22;

bool isWhitespace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipWhitespace(const QByteArray &bytes, qsizetype pos)
{
    while (pos < bytes.size() && isWhitespace(bytes.at(pos)))
        ++pos;
    return pos;
}

// A non-negative decimal at `pos`, moving `pos` past it.
std::optional<qint64> readNumber(const QByteArray &bytes, qsizetype &pos)
{
    qint64 value = 0;
    const qsizetype start = pos;
    while (pos < bytes.size() && bytes.at(pos) >= '0' && bytes.at(pos) <= '9' && pos - start < 18)
        value = value * 10 + (bytes.at(pos++) - '0');
    if (pos == start)
        return std::nullopt;
    return value;
}

// The offset of the last cross-reference section.
std::optional<qint64> lastSectionOffset(const QByteArray &bytes)
{
    const qsizetype keyword = bytes.lastIndexOf(startXrefKeyword);
    if (keyword < 0)
        return std::nullopt;
    qsizetype pos = skipWhitespace(bytes, keyword + startXrefKeyword.size());
    const std::optional<qint64> offset = readNumber(bytes, pos);
    if (!offset || *offset >= bytes.size())
        return std::nullopt;
    return offset;
}

bool isTableAt(const QByteArray &bytes, qint64 offset)
{
    return QByteArrayView(bytes).sliced(skipWhitespace(bytes, offset)).startsWith("xref");
}

// Runs of consecutive object numbers: "start count" pairs.
QList<std::pair<int, int>> runs(const QList<int> &sortedNumbers)
{
    QList<std::pair<int, int>> list;
    for (const int number : sortedNumbers) {
        if (!list.isEmpty() && list.last().first + list.last().second == number)
            ++list.last().second;
        else
            list.append({number, 1});
    }
    return list;
}

} // namespace

std::optional<QList<ObjectID>> objectsWrittenAfter(const QByteArray &bytes, qsizetype from)
{
    const std::optional<qint64> offset = lastSectionOffset(bytes);
    if (!offset || *offset < from || !isTableAt(bytes, *offset))
        return std::nullopt;
    qsizetype pos = skipWhitespace(bytes, *offset) + 4;
    QList<ObjectID> objects;
    for (;;) {
        pos = skipWhitespace(bytes, pos);
        if (QByteArrayView(bytes).sliced(pos).startsWith("trailer"))
            return objects;
        const std::optional<qint64> start = readNumber(bytes, pos);
        pos = skipWhitespace(bytes, pos);
        const std::optional<qint64> count = readNumber(bytes, pos);
        if (!start || !count || *count > maxSectionEntries || *start > maxSectionEntries)
            return std::nullopt;
        pos = skipWhitespace(bytes, pos);
        // Entries are 20 bytes: ten digits of offset, five of generation, the type, an end of line.
        for (qint64 i = 0; i < *count; ++i, pos += 20) {
            if (pos + 20 > bytes.size())
                return std::nullopt;
            qsizetype field = pos;
            const std::optional<qint64> entryOffset = readNumber(bytes, field);
            field = pos + 11;
            const std::optional<qint64> generation = readNumber(bytes, field);
            if (!entryOffset || !generation || generation > 65535)
                return std::nullopt;
            if (bytes.at(pos + 17) == 'n' && *entryOffset >= from)
                objects.append({int(*start + i), int(*generation)});
        }
    }
}

std::optional<QByteArray> appended(const QByteArray &bytes, const Revision &revision)
{
    const std::optional<qint64> previous = lastSectionOffset(bytes);
    if (!previous || revision.objects.isEmpty())
        return std::nullopt;
    QByteArray out = bytes;
    if (!out.endsWith('\n'))
        out += '\n';
    QList<std::pair<ObjectID, qint64>> offsets;
    for (const auto &[id, body] : revision.objects) {
        offsets.append({id, out.size()});
        out += QByteArray::number(id.number) + ' ' + QByteArray::number(id.generation) + " obj\n" + body + "\nendobj\n";
    }
    std::sort(offsets.begin(), offsets.end(), [](const auto &a, const auto &b) { return a.first.number < b.first.number; });

    const QByteArray prev = " /Prev " + QByteArray::number(*previous);
    if (isTableAt(bytes, *previous)) {
        const qint64 sectionOffset = out.size();
        out += "xref\n";
        QList<int> numbers;
        for (const auto &entry : offsets)
            numbers.append(entry.first.number);
        qsizetype index = 0;
        for (const auto &[start, count] : runs(numbers)) {
            out += QByteArray::number(start) + ' ' + QByteArray::number(count) + '\n';
            for (int i = 0; i < count; ++i, ++index) {
                const auto &[id, offset] = offsets.at(index);
                out += QByteArray::number(offset).rightJustified(10, '0') + ' '
                    + QByteArray::number(id.generation).rightJustified(5, '0') + " n\r\n";
            }
        }
        out += "trailer\n<< /Size " + QByteArray::number(std::max<qint64>(revision.size, numbers.last() + 1)) + ' '
            + revision.trailerEntries + prev + " >>\nstartxref\n" + QByteArray::number(sectionOffset) + "\n%%EOF\n";
        return out;
    }

    // After a cross-reference stream, another one: it lists itself too.
    const int streamNumber = int(std::max<qint64>(revision.size, offsets.last().first.number + 1));
    const qint64 streamOffset = out.size();
    offsets.append({{streamNumber, 0}, streamOffset});
    QByteArray index;
    QByteArray rows;
    QList<int> numbers;
    for (const auto &entry : offsets)
        numbers.append(entry.first.number);
    for (const auto &[start, count] : runs(numbers))
        index += QByteArray::number(start) + ' ' + QByteArray::number(count) + ' ';
    for (const auto &[id, offset] : offsets) {
        char row[11];
        row[0] = 1;
        qToBigEndian<quint64>(quint64(offset), row + 1);
        qToBigEndian<quint16>(quint16(id.generation), row + 9);
        rows.append(row, sizeof row);
    }
    out += QByteArray::number(streamNumber) + " 0 obj\n<< /Type /XRef /Size " + QByteArray::number(streamNumber + 1)
        + " /W [1 8 2] /Index [" + index.trimmed() + "] " + revision.trailerEntries + prev + " /Length "
        + QByteArray::number(rows.size()) + " >>\nstream\n" + rows + "\nendstream\nendobj\nstartxref\n"
        + QByteArray::number(streamOffset) + "\n%%EOF\n";
    return out;
}

} // namespace PDFIncrementalUpdate

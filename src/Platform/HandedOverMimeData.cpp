#include "HandedOverMimeData.h"

#include <QStringDecoder>

namespace {

// HTML as Qt's clipboard reads it: UTF-16 when it starts with its byte
// order mark (some browsers hand it over so), else as the page declares,
// else UTF-8.
QString decodedHtml(const QByteArray &bytes)
{
    if (bytes.size() >= 2 && ((uchar(bytes[0]) == 0xff && uchar(bytes[1]) == 0xfe)
                              || (uchar(bytes[0]) == 0xfe && uchar(bytes[1]) == 0xff)))
        return QStringDecoder(QStringConverter::Utf16).decode(bytes);
    const std::optional<QStringConverter::Encoding> declared = QStringConverter::encodingForHtml(bytes);
    return QStringDecoder(declared.value_or(QStringConverter::Utf8)).decode(bytes);
}

} // namespace

HandedOverMimeData::HandedOverMimeData(const SelectionHandOver::Contents &contents)
    : m_offered(contents.offered)
    , m_overBound(contents.overBound)
{
    for (const auto &[type, bytes] : contents.data) {
        if (type == QLatin1String("text/plain"))
            setText(QString::fromUtf8(bytes));
        else if (type == QLatin1String("text/html"))
            setHtml(decodedHtml(bytes));
        else
            setData(type, bytes);
    }
}

QStringList HandedOverMimeData::formats() const
{
    return m_offered;
}

bool HandedOverMimeData::hasFormat(const QString &type) const
{
    return m_offered.contains(type);
}

bool HandedOverMimeData::isOverBound(const QMimeData *mime, const QString &type)
{
    const auto *handed = qobject_cast<const HandedOverMimeData *>(mime);
    return handed && handed->m_overBound.contains(type);
}

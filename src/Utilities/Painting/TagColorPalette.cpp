#include "TagColorPalette.h"


namespace TagColorPalette {

const QList<QColor> &colors()
{
    static const QList<QColor> palette = {
        QColor::fromRgbF(1.0f, 0.42f, 0.42f),  QColor::fromRgbF(1.0f, 0.63f, 0.27f), QColor::fromRgbF(0.99f, 0.80f, 0.34f),
        QColor::fromRgbF(0.29f, 0.85f, 0.98f), QColor::fromRgbF(0.11f, 0.82f, 0.63f), QColor::fromRgbF(0.33f, 0.63f, 1.0f),
        QColor::fromRgbF(0.55f, 0.37f, 1.0f),  QColor::fromRgbF(1.0f, 0.42f, 0.83f), QColor::fromRgbF(0.67f, 0.75f, 0.84f),
        QColor::fromRgbF(0.56f, 0.56f, 0.58f),
    };
    return palette;
}

// FNV-1a over the UTF-8 bytes: the same on every run and every machine,
// where Qt's string hash is seeded per process and differs between CPUs.
QColor autoColor(const QString &tagName)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : tagName.toLower().toUtf8()) {
        hash ^= quint8(byte);
        hash *= 0x100000001b3ULL;
    }
    return colors().at(qsizetype(hash % quint64(colors().size())));
}

} // namespace TagColorPalette

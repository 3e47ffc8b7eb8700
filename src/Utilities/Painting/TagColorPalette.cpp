#include "TagColorPalette.h"

#include <QHashFunctions>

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

QColor autoColor(const QString &tagName)
{
    const size_t hash = qHash(tagName.toLower(), QHashSeed::globalSeed());
    return colors().at(qsizetype(hash % size_t(colors().size())));
}

} // namespace TagColorPalette

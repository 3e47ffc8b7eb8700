#include "TestImages.h"

#include <QBuffer>

namespace TestImages {

QByteArray encoded(QSize size, const QColor &color, const char *format, QImage::Format pixels)
{
    QImage image(size, pixels);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace TestImages

#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace TestImages {

// An image of `size` filled with `color`, encoded as `format` ("PNG", "JPG"…).
QByteArray encoded(QSize size, const QColor &color, const char *format = "PNG",
                   QImage::Format pixels = QImage::Format_RGB32);

} // namespace TestImages

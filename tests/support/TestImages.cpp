#include "TestImages.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace TestImages {

QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray encoded(QSize size, const QColor &color, const char *format, QImage::Format pixels)
{
    QImage image(size, pixels);
    image.fill(color);
    return encoded(image, format);
}

QByteArray jpeg(const QImage &image, int quality, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

QByteArray photoJPEG(QSize size, bool progressive, QImage::Format pixels)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 grain = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            grain = grain * 1103515245 + 12345;
            const int noise = int((grain >> 16) % 9) - 4;
            image.setPixel(x, y, qRgb(std::clamp(x * 255 / size.width() + noise, 0, 255),
                                      std::clamp(y * 255 / size.height() + noise, 0, 255), std::clamp(160 + noise, 0, 255)));
        }
    }
    return jpeg(image.convertToFormat(pixels), 85, progressive);
}

QByteArray sweptPhotoJPEG(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sweep(0, 0, size.width(), size.height());
    sweep.setColorAt(0, QColor(30, 90, 160));
    sweep.setColorAt(1, QColor(230, 180, 90));
    painter.fillRect(image.rect(), sweep);
    painter.setPen(QPen(QColor(250, 250, 250, 90), 9));
    for (int x = 0; x < size.width(); x += 97)
        painter.drawLine(x, 0, size.width() - x, size.height());
    painter.end();
    return jpeg(image, 80);
}

QByteArray withExifOrientation(const QByteArray &jpeg, int orientation)
{
    // SOI, then the JFIF segment, whose length follows its marker.
    const qsizetype afterJfif = 4 + ((uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5)));
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\0\0"
                    "MM\0*\0\0\0\x08"            // big-endian, the first directory at 8
                    "\0\x01"                     // of one entry:
                    "\x01\x12\0\x03\0\0\0\x01"   // the orientation, one SHORT,
                    "\0\0\0\0"                   // its value (set below)
                    "\0\0\0\0",                  // and no next directory
                    36);
    exif[29] = char(orientation);
    return jpeg.left(afterJfif) + exif + jpeg.mid(afterJfif);
}

QByteArray adobeCmykJPEG()
{
    // One block a component, each flat: its DC coefficient alone, against a
    // quantisation of 1. DC codes: size 0 is "0", 10 is "10", 11 is "110";
    // the only AC code is the end of block, "0". A sample of 255 (no ink) is
    // +1016, 10 bits; one of 0 (full ink) is -1024, 11 bits, sent as 1023.
    const QByteArray noInk = "10" "1111111000" "0";
    const QByteArray fullInk = "110" "01111111111" "0";
    const QByteArray bits = noInk + fullInk + fullInk + noInk; // C M Y K: red
    QByteArray scan;
    for (qsizetype i = 0; i < bits.size(); i += 8) {
        const uchar byte = uchar(bits.mid(i, 8).leftJustified(8, '1').toUInt(nullptr, 2));
        scan.append(char(byte));
        if (byte == 0xFF)
            scan.append('\0');
    }
    QByteArray file("\xFF\xD8", 2);
    file += QByteArray("\xFF\xEE\x00\x0E" "Adobe" "\x00\x64\x00\x00\x00\x00\x00", 16);
    file += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01');
    file += QByteArray("\xFF\xC0\x00\x14\x08\x00\x08\x00\x08\x04"
                       "\x01\x11\x00\x02\x11\x00\x03\x11\x00\x04\x11\x00", 22);
    file += QByteArray("\xFF\xC4\x00\x16\x00" "\x01\x01\x01\0\0\0\0\0\0\0\0\0\0\0\0\0" "\x00\x0A\x0B", 24);
    file += QByteArray("\xFF\xC4\x00\x14\x10" "\x01\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0" "\x00", 22);
    file += QByteArray("\xFF\xDA\x00\x0E\x04\x01\x00\x02\x00\x03\x00\x04\x00\x00\x3F\x00", 16);
    return file + scan + QByteArray("\xFF\xD9", 2);
}

QByteArray twelveBitJPEG()
{
    QByteArray file("\xFF\xD8", 2);
    file += QByteArray("\xFF\xDB\x00\x43\x00", 5) + QByteArray(64, '\x01');
    // Extended sequential, 12 bits, 8 x 8, one component.
    file += QByteArray("\xFF\xC1\x00\x0B\x0C\x00\x08\x00\x08\x01\x01\x11\x00", 13);
    // A DC table whose only code ("0") is size 0, an AC table whose only one is the end of block.
    file += QByteArray("\xFF\xC4\x00\x14\x00\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    file += QByteArray("\xFF\xC4\x00\x14\x10\x01", 6) + QByteArray(15, '\0') + QByteArray(1, '\0');
    file += QByteArray("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00", 10);
    // DC difference 0, end of block: "00", padded with ones.
    return file + QByteArray("\x3F\xFF\xD9", 3);
}

QByteArray withStrayByteBeforeTables(const QByteArray &jpeg)
{
    // SOI, then the JFIF segment, whose length follows its marker.
    const qsizetype afterJfif = 4 + ((uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5)));
    return jpeg.left(2) + QByteArray(1, '\0') + jpeg.mid(afterJfif);
}

} // namespace TestImages

#include "PictureIntake.h"

#include "ImageDecoding.h"

#include "Platform/UserInteraction.h"

#include <QTextDocument>
#include <QVariant>

namespace PictureIntake {

namespace {

constexpr auto notPicturesProperty = "quillstead.leftOutNotPictures";
constexpr auto tooLargeProperty = "quillstead.leftOutTooLarge";

QString pictures(int count)
{
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

} // namespace

Result<QByteArray, Refusal> keptBytes(const QByteArray &bytes)
{
    const std::optional<ImageDecoding::Format> format = ImageDecoding::format(bytes);
    const QSize size = ImageDecoding::size(bytes);
    if (!format || !size.isValid())
        return Refusal::NotAPicture;
    if (qint64(size.width()) * size.height() > ImageDecoding::maxPixels)
        return Refusal::TooLarge;
    // Decoded once its size is known, so that bytes kept as a picture show as one.
    const std::optional<QImage> image = ImageDecoding::decode(bytes);
    if (!image)
        return Refusal::NotAPicture;
    if (*format == ImageDecoding::Format::Png || *format == ImageDecoding::Format::Jpeg)
        return bytes;
    if (std::optional<QByteArray> png = ImageDecoding::pngData(*image))
        return *png;
    return Refusal::NotAPicture;
}

LeftOut LeftOut::of(Refusal why)
{
    LeftOut one;
    one.add(why);
    return one;
}

void LeftOut::add(Refusal why)
{
    if (why == Refusal::TooLarge)
        ++tooLarge;
    else
        ++notPictures;
}

void LeftOut::add(const LeftOut &other)
{
    notPictures += other.notPictures;
    tooLarge += other.tooLarge;
}

QString LeftOut::message() const
{
    QStringList sentences;
    if (tooLarge > 0)
        sentences.append(QStringLiteral("%1 larger than a note takes (%2 million pixels) %3 left out.")
                             .arg(pictures(tooLarge))
                             .arg(ImageDecoding::maxPixels / 1'000'000)
                             .arg(tooLarge == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    if (notPictures > 0)
        sentences.append(QStringLiteral("%1 in a format Quillstead doesn't read %2 left out; it takes PNG, JPEG, GIF, BMP and TIFF.")
                             .arg(pictures(notPictures), notPictures == 1 ? QStringLiteral("was") : QStringLiteral("were")));
    return sentences.join(QLatin1Char(' '));
}

void noteLeftOut(QTextDocument &document, Refusal why)
{
    const char *property = why == Refusal::TooLarge ? tooLargeProperty : notPicturesProperty;
    document.setProperty(property, document.property(property).toInt() + 1);
}

LeftOut leftOut(const QTextDocument &document)
{
    return {document.property(notPicturesProperty).toInt(), document.property(tooLargeProperty).toInt()};
}

void tell(const LeftOut &leftOut)
{
    if (!leftOut.any())
        return;
    UserInteraction::current().showAlert({alertTitle, leftOut.message(), UserInteraction::AlertStyle::Informational});
}

void tell(Refusal why)
{
    tell(LeftOut::of(why));
}

} // namespace PictureIntake

/*
 * Decides which bytes a note keeps for an incoming picture, and counts and reports the pictures it
 * refuses. A refusal from keptBytes is a Refusal value, which a reader can tally on the
 * QTextDocument through noteLeftOut. leftOut later turns that tally back into a LeftOut, and tell
 * shows it as a single alert. The tally lives in dynamic properties of the document, so it goes
 * where the document goes, and reading it does not reset it.
 */
#include "PictureIntake.h"

#include "ImageDecoding.h"

#include "Platform/UserInteraction.h"

#include <QTextDocument>
#include <QVariant>

namespace PictureIntake {

namespace {

// The writer and the reader of the tally share these names; a property never set reads back as 0.
constexpr auto notPicturesProperty = "quillstead.leftOutNotPictures";
constexpr auto tooLargeProperty = "quillstead.leftOutTooLarge";
constexpr auto tooCostlyProperty = "quillstead.leftOutTooCostly";
constexpr auto sampleDepthProperty = "quillstead.leftOutSampleDepth";

const char *propertyOf(Refusal why)
{
    switch (why) {
    case Refusal::NotAPicture:
        return notPicturesProperty;
    case Refusal::TooLarge:
        return tooLargeProperty;
    case Refusal::TooCostly:
        return tooCostlyProperty;
    case Refusal::SampleDepth:
        return sampleDepthProperty;
    }
    // Reached only by a value outside the enumerators, which is then counted as not a picture.
    return notPicturesProperty;
}

QString pictures(int count)
{
    return count == 1 ? QStringLiteral("1 picture") : QStringLiteral("%1 pictures").arg(count);
}

QString were(int count)
{
    return count == 1 ? QStringLiteral("was") : QStringLiteral("were");
}

} // namespace

Result<QByteArray, Refusal> keptBytes(const QByteArray &bytes)
{
    // Decoded, within the limits, so that bytes kept as a picture show as
    // one; a picture its decoder finds past the limits while it reads is
    // refused like one whose header says so.
    const Result<QImage, ImageDecoding::Check> image = ImageDecoding::read(bytes);
    if (!image) {
        switch (image.error()) {
        case ImageDecoding::Check::TooManyPixels:
            return Refusal::TooLarge;
        case ImageDecoding::Check::TooManyScans:
        case ImageDecoding::Check::TooCostly:
            return Refusal::TooCostly;
        case ImageDecoding::Check::SampleDepth:
            return Refusal::SampleDepth;
        case ImageDecoding::Check::NoPicture:
        case ImageDecoding::Check::Fits:
            break;
        }
        return Refusal::NotAPicture;
    }
    // Dereferenced unchecked below, so this relies on format() recognising whatever read() has
    // just decoded.
    const std::optional<ImageDecoding::Format> format = ImageDecoding::format(bytes);
    if (*format == ImageDecoding::Format::Png || *format == ImageDecoding::Format::Jpeg)
        return bytes;
    // Other formats are encoded again from the image already decoded, so the note keeps those
    // pixels and not the original bytes; a failed encoding is refused.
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
    switch (why) {
    case Refusal::NotAPicture:
        ++notPictures;
        break;
    case Refusal::TooLarge:
        ++tooLarge;
        break;
    case Refusal::TooCostly:
        ++tooCostly;
        break;
    case Refusal::SampleDepth:
        ++sampleDepth;
        break;
    }
}

void LeftOut::add(const LeftOut &other)
{
    notPictures += other.notPictures;
    tooLarge += other.tooLarge;
    tooCostly += other.tooCostly;
    sampleDepth += other.sampleDepth;
}

// Reasons with a count of 0 are skipped, and the order is fixed whatever order they were added in.
// With tooLarge 1 and notPictures 2, the text opens "1 picture larger than" with "was", then "2
// pictures in a format" with "were". The pixel limit is cut to whole millions by integer division.
QString LeftOut::message() const
{
    QStringList sentences;
    if (tooLarge > 0)
        sentences.append(QStringLiteral("%1 larger than a note takes (%2 million pixels) %3 left out.")
                             .arg(pictures(tooLarge))
                             .arg(ImageDecoding::maxPixels / 1'000'000)
                             .arg(were(tooLarge)));
    if (tooCostly > 0)
        sentences.append(QStringLiteral("%1 that would take too long to show %2 left out.")
                             .arg(pictures(tooCostly), were(tooCostly)));
    if (sampleDepth > 0)
        sentences.append(QStringLiteral("%1 in JPEG of more than 8 bits a sample %2 left out; Quillstead reads 8-bit JPEG only.")
                             .arg(pictures(sampleDepth), were(sampleDepth)));
    if (notPictures > 0)
        sentences.append(QStringLiteral("%1 in a format Quillstead doesn't read %2 left out; it takes PNG, JPEG, GIF, BMP and TIFF.")
                             .arg(pictures(notPictures), were(notPictures)));
    return sentences.join(QLatin1Char(' '));
}

void noteLeftOut(QTextDocument &document, Refusal why)
{
    const char *property = propertyOf(why);
    // An unset property converts to 0, so the first refusal of a kind stores 1.
    document.setProperty(property, document.property(property).toInt() + 1);
}

LeftOut leftOut(const QTextDocument &document)
{
    // Filled by position: the order must match LeftOut's fields, since all are int and a swap
    // would still compile.
    return {document.property(notPicturesProperty).toInt(), document.property(tooLargeProperty).toInt(),
            document.property(tooCostlyProperty).toInt(), document.property(sampleDepthProperty).toInt()};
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

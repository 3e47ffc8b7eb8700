/*
 * Swaps images in a PDF for the JPEG files they were painted from. putOwnFiles pairs the k-th
 * picture recorded for a page with the k-th XObject its content stream places, and collects the
 * matches by object number. It replaces streams only once the pages are read, because one object
 * can stand on several pages and a later page can dispute the file an earlier one gave it. A page
 * whose placements do not line up adds no matches.
 */
#include "PDFJpegPassThrough.h"

#include "QpdfMemoryDocument.h"

#include "Utilities/Images/JpegHeader.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace PDFJpegPassThrough {

namespace {

// The names of the XObjects a content stream as Qt writes it places, in
// order: Qt puts each "… cm /Im7 Do" on a line of its own.
QList<QByteArray> placedNames(const QByteArray &content)
{
    QList<QByteArray> names;
    for (qsizetype at = 0; at < content.size();) {
        qsizetype end = content.indexOf('\n', at);
        if (end < 0)
            end = content.size();
        const QByteArrayView line(content.constData() + at, end - at);
        if (line.endsWith(" Do")) {
            const QByteArrayView operand = line.chopped(3).trimmed();
            const qsizetype slash = operand.lastIndexOf('/');
            const QByteArrayView name = slash < 0 ? QByteArrayView() : operand.sliced(slash);
            // The slash stays in the name, as the lookup in /XObject needs it: "… cm /Im7 Do"
            // gives "/Im7". An operand that does not end in a plain name still adds an empty
            // entry, so the count stays one per "Do" line and putOwnFiles gives up the page
            // instead of pairing wrongly.
            names.append(name.contains(' ') ? QByteArray() : name.toByteArray());
        }
        at = end + 1;
    }
    return names;
}

bool hasName(qpdf_data data, qpdf_oh dictionary, const char *key, const char *name)
{
    return qpdf_oh_is_name_and_equals(data, qpdf_oh_get_key(data, dictionary, key), name);
}

bool isImage(qpdf_data data, qpdf_oh object)
{
    return qpdf_oh_is_stream(data, object) && hasName(data, qpdf_oh_get_dict(data, object), "/Subtype", "/Image");
}

int integer(qpdf_data data, qpdf_oh dictionary, const char *key)
{
    const qpdf_oh value = qpdf_oh_get_key(data, dictionary, key);
    // -1 is no valid width, height or depth, so a missing entry fails the comparisons in
    // holdsEveryPixel.
    return qpdf_oh_is_integer(data, value) ? qpdf_oh_get_int_value_as_int(data, value) : -1;
}

// Whether Qt wrote the image as plain samples of the frame's every pixel,
// in colours the file's own decoding gives as well: no mask, no decode
// array, and grey only for a grey file.
bool holdsEveryPixel(qpdf_data data, qpdf_oh image, const JpegHeader::Frame &frame)
{
    const qpdf_oh dictionary = qpdf_oh_get_dict(data, image);
    // RGB samples are accepted for a grey file too, since putOwnFiles sets the colour space anew
    // from the file's component count.
    const bool colours = hasName(data, dictionary, "/ColorSpace", "/DeviceRGB")
        || (frame.components == 1 && hasName(data, dictionary, "/ColorSpace", "/DeviceGray"));
    // The sizes must be equal: for a 4000 by 3000 photo that was written as 2000 by 1500, the
    // smaller image stays.
    return colours && integer(data, dictionary, "/Width") == frame.size.width()
        && integer(data, dictionary, "/Height") == frame.size.height()
        && integer(data, dictionary, "/BitsPerComponent") == 8 && !qpdf_oh_has_key(data, dictionary, "/SMask")
        && !qpdf_oh_has_key(data, dictionary, "/Mask") && !qpdf_oh_has_key(data, dictionary, "/ImageMask")
        && !qpdf_oh_has_key(data, dictionary, "/Decode");
}

struct OwnFile {
    qpdf_oh image;
    QByteArray file;
    int components;
};

} // namespace

bool putOwnFiles(QpdfMemoryDocument &document, const DrawnPicturePages &drawn)
{
    if (!document.isRead())
        return false;
    const qpdf_data data = document.data();
    // By object: an image drawn on two pages (a line a page break cuts is
    // drawn on both) is one object.
    QHash<int, OwnFile> files;
    // Objects given two different files. They are marked here and not taken out of `files`, where
    // a third placing would find no entry and insert the object again.
    QSet<int> disputed;
    const int pageCount = qpdf_get_num_pages(data);
    for (int i = 0; i < pageCount && i < drawn.size(); ++i) {
        const QList<DrawnPicture> &pictures = drawn.at(i);
        if (std::all_of(pictures.cbegin(), pictures.cend(), [](const DrawnPicture &picture) { return picture.file.isEmpty(); }))
            continue;
        const qpdf_oh page = qpdf_get_page_n(data, size_t(i));
        const std::optional<QByteArray> content = document.streamData(qpdf_oh_get_key(data, page, "/Contents"));
        if (!content)
            continue;
        const QList<QByteArray> names = placedNames(*content);
        // Pairing goes by position alone, so with two pictures and three placed names there is no
        // telling which name is the extra one.
        if (names.size() != pictures.size())
            continue;
        const qpdf_oh objects = qpdf_oh_get_key(data, qpdf_oh_get_key(data, page, "/Resources"), "/XObject");
        QList<qpdf_oh> images;
        for (const QByteArray &name : names) {
            // A null object fails isImage just as a form XObject does; the loop then stops,
            // `images` stays short and the size check below drops the page.
            const qpdf_oh object = name.isEmpty() ? qpdf_oh_new_null(data) : qpdf_oh_get_key(data, objects, name.constData());
            if (!isImage(data, object))
                break;
            images.append(object);
        }
        if (images.size() != pictures.size())
            continue;
        for (qsizetype k = 0; k < pictures.size(); ++k) {
            const QByteArray &file = pictures.at(k).file;
            const std::optional<JpegHeader::Frame> frame = file.isEmpty() ? std::nullopt : JpegHeader::plainFrame(file);
            const int object = qpdf_oh_get_object_id(data, images.at(k));
            // This passes over one picture only; the page's other pairs are already lined up and
            // still count.
            if (!frame || object <= 0 || !holdsEveryPixel(data, images.at(k), *frame))
                continue;
            const auto known = files.constFind(object);
            if (known == files.constEnd())
                files.insert(object, {images.at(k), file, frame->components});
            else if (known->file != file)
                disputed.insert(object);
        }
    }
    bool changed = false;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (disputed.contains(it.key()))
            continue;
        const OwnFile &own = it.value();
        // The file's bytes go in still encoded, with /DCTDecode telling readers to decode them as
        // JPEG and null for no decode parameters.
        qpdf_oh_replace_stream_data(data, own.image, reinterpret_cast<const unsigned char *>(own.file.constData()),
                                    size_t(own.file.size()), qpdf_oh_new_name(data, "/DCTDecode"), qpdf_oh_new_null(data));
        const qpdf_oh dictionary = qpdf_oh_get_dict(data, own.image);
        // A grey file may replace an image Qt wrote as RGB; left at /DeviceRGB, its single
        // component would not match the three the dictionary declares. Width, height and depth
        // already agree.
        qpdf_oh_replace_key(data, dictionary, "/ColorSpace",
                            qpdf_oh_new_name(data, own.components == 1 ? "/DeviceGray" : "/DeviceRGB"));
        changed = true;
    }
    // Replacements made before an error are not undone, so false does not mean the document is
    // unchanged.
    return changed && !qpdf_has_error(data);
}

} // namespace PDFJpegPassThrough

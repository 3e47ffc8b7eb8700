#include "ImageObjectHandler.h"

#include "DecodedImageCache.h"
#include "ImageDecoding.h"

#include "Utilities/Formatting/TextFormatProperties.h"
#include "Utilities/Pdf/DrawnTextRecorder.h"

#include "Models/Records/QuillNoteImageAttachment.h"

#include "Platform/MainThread.h"

#include <QAbstractTextDocumentLayout>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextDocument>

#include <cmath>

namespace {

std::shared_ptr<QuillNoteImageAttachment> imageOf(const QTextFormat &format)
{
    return std::dynamic_pointer_cast<QuillNoteImageAttachment>(TextAttachment::fromFormat(format));
}

double layoutSide(double side)
{
    return std::isfinite(side) ? std::clamp(side, 0.0, ImageObjectHandler::maxLayoutSide) : 0.0;
}

} // namespace

ImageObjectHandler::ImageObjectHandler(QTextDocument *document)
    : QObject(document)
    , m_document(document)
{
}

ImageObjectHandler *ImageObjectHandler::install(QTextDocument *document)
{
    auto *handler = new ImageObjectHandler(document);
    handler->registerOnLayout();
    connect(document, &QTextDocument::documentLayoutChanged, handler, &ImageObjectHandler::registerOnLayout);
    // Whatever shows the document repaints once a picture it waited for is
    // decoded; a document made on another thread is never shown.
    if (isMainThread())
        connect(&DecodedImageCache::arrivals(), &DecodedImageCache::Arrivals::pictureReady, handler,
                [document] { emit document->documentLayout()->update(); });
    return handler;
}

void ImageObjectHandler::registerOnLayout()
{
    m_document->documentLayout()->registerHandler(TextFormatProperties::ImageObject, this);
}

QSizeF ImageObjectHandler::layoutSize(const QSizeF &size)
{
    return {layoutSide(size.width()), layoutSide(size.height())};
}

QSizeF ImageObjectHandler::flowSize(const QuillNoteImageAttachment &image)
{
    if (QuillNoteImageWrapModes::isFloating(image.wrapMode()))
        return {1, 1};
    return layoutSize(image.renderedSize());
}

QSizeF ImageObjectHandler::intrinsicSize(QTextDocument *, int, const QTextFormat &format)
{
    const std::shared_ptr<QuillNoteImageAttachment> image = imageOf(format);
    return image ? flowSize(*image) : QSizeF();
}

void ImageObjectHandler::drawPicture(QPainter *painter, const QuillNoteImageAttachment &image, const QRectF &target,
                                     qreal opacity)
{
    if (target.isEmpty())
        return;
    painter->save();
    painter->setOpacity(painter->opacity() * opacity);
    // A PDF export puts a photo's own file in place of the image Qt writes
    // for it, where that shows the same.
    const DrawnTextRecorder::PictureFile file(painter, image.imageData());
    // On screen the picture is scaled once to the pixels it covers and then
    // only copied, or drawn scaled by a painter that zooms or turns. Nothing
    // is ever allocated at an absurd rendered size: the screen copy is at
    // most what the view can show.
    const QRectF device = painter->transform().mapRect(target);
    const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (device.size() * ratio).toSize();
    // Paper (a PDF, a printer) is zoomed and printed finer than it is laid
    // out: a picture keeps its own pixels there, up to 300 per inch at the
    // size it is shown. Only a JPEG picture may be stored as JPEG again; any
    // other keeps every pixel as it is.
    const bool onPaper = (painter->paintEngine() && painter->paintEngine()->type() == QPaintEngine::Pdf)
        || (painter->device() && painter->device()->devType() == QInternal::Printer)
        || DrawnTextRecorder::isRecording(painter);
    if (onPaper && !pixels.isEmpty()) {
        constexpr double paperPixelsPerInch = 300;
        const QSizeF inches = device.size() / std::max(painter->device()->logicalDpiX(), 1);
        const QSize most = (inches * paperPixelsPerInch).toSize().expandedTo(QSize(1, 1));
        QImage picture = image.displayImage();
        if (picture.width() > most.width() || picture.height() > most.height())
            picture = image.displayImage(picture.size().scaled(most, Qt::KeepAspectRatio));
        if (!picture.isNull()) {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->setRenderHint(QPainter::LosslessImageRendering,
                                   ImageDecoding::format(image.imageData()) != ImageDecoding::Format::Jpeg);
            painter->drawImage(target, picture, QRectF(picture.rect()));
        }
        painter->restore();
        return;
    }
    if (pixels.isEmpty()) {
        painter->restore();
        return;
    }
    // A widget never waits for a large picture: it shows once decoded beside the main thread.
    const auto decode = painter->device() && painter->device()->devType() == QInternal::Widget
        ? DecodedImageCache::Decode::BesideWhenLarge
        : DecodedImageCache::Decode::Here;
    // Kept at the pixels it covers, whatever the painter's zoom, so a photo
    // shown holds about its shown size; zoomed past what is kept, it is
    // scaled up as it is drawn.
    const qint64 coveredPixels = qint64(pixels.width()) * pixels.height();
    const QSize kept = coveredPixels <= maxScreenCopyPixels
        ? pixels
        : (QSizeF(pixels) * std::sqrt(double(maxScreenCopyPixels) / double(coveredPixels))).toSize().expandedTo(QSize(1, 1));
    QImage picture = image.displayImage(kept, decode);
    if (!picture.isNull()) {
        if (painter->transform().type() <= QTransform::TxTranslate && kept == pixels) {
            picture.setDevicePixelRatio(ratio);
            painter->drawImage(target.topLeft(), picture);
        } else {
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawImage(target, picture, QRectF(picture.rect()));
        }
    }
    painter->restore();
}

QList<QRectF> ImageObjectHandler::handleDotRects(const QRectF &r)
{
    const QPointF centres[] = {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight(),
                               {r.center().x(), r.top()}, {r.center().x(), r.bottom()},
                               {r.left(), r.center().y()}, {r.right(), r.center().y()}};
    QList<QRectF> dots;
    for (const QPointF &centre : centres)
        dots.append(QRectF(centre.x() - 4, centre.y() - 4, 8, 8));
    return dots;
}

void ImageObjectHandler::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                    const QTextFormat &format)
{
    const std::shared_ptr<QuillNoteImageAttachment> image = imageOf(format);
    if (!image || QuillNoteImageWrapModes::isFloating(image->wrapMode()))
        return;
    if (const QString text = format.stringProperty(TextFormatProperties::DrawnGlyph); !text.isEmpty()) {
        drawPicture(painter, *image, rect);
        // Unseen over it, the missing glyph of the run's own font standing
        // for the text: a PDF's text layer names it by the text, where the
        // text itself might shape to no glyph at all (a script no font has)
        // or to a second, blank emoji.
        const QRawFont font = QRawFont::fromFont(format.toCharFormat().font());
        const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{0});
        const double advance = advances.isEmpty() ? 0 : advances.first().x();
        QGlyphRun glyph;
        glyph.setRawFont(font);
        glyph.setGlyphIndexes({0});
        glyph.setPositions({QPointF(0, 0)});
        // On the line's baseline, where a picture in the text stands, and as
        // wide as the picture: readers take it as part of the line, its
        // words apart from those beside it and over what it draws.
        painter->save();
        painter->translate(rect.left(), rect.bottom());
        if (advance > 0 && rect.width() > 0)
            painter->scale(rect.width() / advance, 1);
        painter->setPen(Qt::transparent);
        const DrawnTextRecorder::StandInText standIn(painter, text, text.isRightToLeft());
        painter->drawGlyphRun(QPointF(0, 0), glyph);
        painter->restore();
        return;
    }
    // Inside its faint frame, on a side long enough to keep a row of its own.
    const double insetX = rect.width() > 2 ? 1 : 0;
    const double insetY = rect.height() > 2 ? 1 : 0;
    const QRectF r = rect.adjusted(insetX, insetY, -insetX, -insetY);
    drawPicture(painter, *image, r);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    painter->drawRoundedRect(r, 4, 4);
    painter->restore();
}

void ImageObjectHandler::drawSelectionFrame(QPainter *painter, const QRectF &cellFrame, const QColor &accent)
{
    const QRectF r = cellFrame.adjusted(1, 1, -1, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(Qt::NoBrush);
    QColor outline = accent;
    outline.setAlphaF(0.6f);
    painter->setPen(QPen(outline, 2));
    painter->drawRoundedRect(r, 4, 4);
    painter->setPen(QPen(accent, 1.5));
    painter->setBrush(Qt::white);
    for (const QRectF &dot : handleDotRects(r))
        painter->drawRoundedRect(dot, 2, 2);
    painter->restore();
}

QRectF ImageObjectHandler::selectionFrameBounds(const QRectF &cellFrame)
{
    // The dots reach 3 beyond the cell frame, their stroke and its smoothing a little more.
    return cellFrame.adjusted(-5, -5, 5, 5);
}

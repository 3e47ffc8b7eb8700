/*
 * Paints through to another device while noting text runs and images on the way. A painter on the
 * recorder drives Engine, whose updateState() mirrors pen, brush, transform and clip onto an inner
 * painter on the target and keeps its own pen, transform and clip bounds, from which
 * drawTextItem() places a run, tells whether it is hidden and numbers its colour. PictureFile and
 * StandInText leave a one-time note in the engine for the next image or run to take. The lists
 * live in the engine, and so as long as the recorder.
 */
#include "DrawnTextRecorder.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <optional>
#include <utility>

namespace {

// The weighted grey of qGray, not a plain average: pure red (255, 0, 0) becomes level 87.
QColor grey(const QColor &colour)
{
    const int level = qGray(colour.rgb());
    return QColor(level, level, level, colour.alpha());
}

QImage grey(const QImage &image)
{
    if (image.isGrayscale())
        return image;
    // ARGB32 holds colour not multiplied by alpha, so a half-transparent pixel gets the same level
    // as an opaque one of its colour.
    QImage made = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < made.height(); ++y) {
        // The non-const scanLine() detaches the pixels, so the caller's image keeps its colours
        // even when the conversion had nothing to do.
        auto *line = reinterpret_cast<QRgb *>(made.scanLine(y));
        for (int x = 0; x < made.width(); ++x) {
            const int level = qGray(line[x]);
            line[x] = qRgba(level, level, level, qAlpha(line[x]));
        }
    }
    return made;
}

QBrush grey(const QBrush &brush)
{
    QBrush made = brush;
    if (const QGradient *gradient = brush.gradient()) {
        // The copy keeps the gradient's kind, geometry and spread; only the stops are replaced. A
        // brush built from it starts without a transform, which is why the old one is set again
        // below.
        QGradient stops = *gradient;
        QGradientStops greyStops = stops.stops();
        for (QGradientStop &stop : greyStops)
            stop.second = grey(stop.second);
        stops.setStops(greyStops);
        made = QBrush(stops);
        made.setTransform(brush.transform());
    } else if (brush.style() == Qt::TexturePattern) {
        made.setTextureImage(grey(brush.textureImage()));
    } else if (brush.style() != Qt::NoBrush) {
        made.setColor(grey(brush.color()));
    }
    return made;
}

QPen grey(QPen pen)
{
    // Only the brush changes, so width, dashes, caps and joins stay as they were.
    pen.setBrush(grey(pen.brush()));
    return pen;
}

} // namespace

// Passes each call on to a painter on the target, whose engine then sees
// the same state and drawing as from a painter of its own. Text goes to the
// engine itself, as a painter hands it over: the target's painter would
// draw the run's underline a second time.
class DrawnTextRecorder::Engine final : public QPaintEngine {
public:
    // With AllFeatures claimed, QPainter hands its drawing over as it is instead of emulating
    // parts of it first.
    Engine(QPaintDevice *target, Ink ink, RunNumbers numbers)
        : QPaintEngine(AllFeatures), m_device(target), m_grey(ink == Ink::grey), m_numbered(numbers == RunNumbers::inColours)
    {
    }

    // Both lists start with one empty page, so last() is valid before any startPage().
    DrawnTextPages pages{{}};
    DrawnPicturePages pictures{{}};
    QByteArray namedFile;
    std::optional<DrawnTextRun> standIn;

    bool begin(QPaintDevice *) override { return m_target.begin(m_device); }
    bool end() override { return m_target.end(); }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen) {
            m_pen = m_grey ? grey(state.pen()) : state.pen();
            // The pen is kept as well as set, because drawTextItem() puts a numbered one in its
            // place and plainPen() has to bring this one back.
            m_target.setPen(m_pen);
            m_penMarked = false;
        }
        if (dirty & DirtyBrush)
            m_target.setBrush(m_grey ? grey(state.brush()) : state.brush());
        if (dirty & DirtyBrushOrigin)
            m_target.setBrushOrigin(state.brushOrigin());
        if (dirty & DirtyHints) {
            // setRenderHints() touches just the hints it is given, so all are switched off first;
            // a hint the painter has dropped would otherwise stay on.
            m_target.setRenderHints(m_target.renderHints(), false);
            m_target.setRenderHints(state.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode)
            m_target.setCompositionMode(state.compositionMode());
        if (dirty & DirtyOpacity)
            m_target.setOpacity(state.opacity());
        // The clip is set in the transform it came with, as the PDF
        // writer's engine follows it: the transform first.
        if (dirty & DirtyTransform) {
            // clipTo() below maps the clip's bounds through this transform, so it too needs the
            // new one in place first.
            m_transform = state.transform();
            m_target.setTransform(m_transform);
        }
        if (dirty & DirtyClipPath) {
            m_target.setClipPath(state.clipPath(), state.clipOperation());
            clipTo(state.clipPath().boundingRect(), state.clipPath().isEmpty(), state.clipOperation());
        } else if (dirty & DirtyClipRegion) {
            m_target.setClipRegion(state.clipRegion(), state.clipOperation());
            clipTo(state.clipRegion().boundingRect(), state.clipRegion().isEmpty(), state.clipOperation());
        } else if (dirty & DirtyClipEnabled) {
            // m_clip is left alone here: switching the clip on again brings back the bounds it
            // had.
            m_target.setClipping(state.isClipEnabled());
            m_clipEnabled = state.isClipEnabled();
        }
    }

    void drawRects(const QRectF *rects, int count) override
    {
        plainPen();
        m_target.drawRects(rects, count);
    }
    void drawLines(const QLineF *lines, int count) override
    {
        plainPen();
        m_target.drawLines(lines, count);
    }
    void drawEllipse(const QRectF &rect) override
    {
        plainPen();
        m_target.drawEllipse(rect);
    }
    void drawPath(const QPainterPath &path) override
    {
        plainPen();
        m_target.drawPath(path);
    }
    void drawPoints(const QPointF *points, int count) override
    {
        plainPen();
        m_target.drawPoints(points, count);
    }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        plainPen();
        switch (mode) {
        case OddEvenMode: m_target.drawPolygon(points, count, Qt::OddEvenFill); break;
        case WindingMode: m_target.drawPolygon(points, count, Qt::WindingFill); break;
        case ConvexMode: m_target.drawConvexPolygon(points, count); break;
        case PolylineMode: m_target.drawPolyline(points, count); break;
        }
    }
    // The writer places each image it is handed that shows something; a
    // tiled one it makes a pattern of, placed by none.
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        // drawImage() records the picture itself, so this branch leaves before recordPicture()
        // below, which would list it twice.
        if (m_grey) {
            drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
            return;
        }
        if (!target.isEmpty() && !source.isEmpty() && !pixmap.isNull())
            recordPicture();
        plainPen();
        m_target.drawPixmap(target, pixmap, source);
    }
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source,
                   Qt::ImageConversionFlags flags) override
    {
        if (!target.isEmpty() && !source.isEmpty() && !image.isNull())
            recordPicture();
        plainPen();
        m_target.drawImage(target, m_grey ? grey(image) : image, source, flags);
    }
    void drawTiledPixmap(const QRectF &rect, const QPixmap &pixmap, const QPointF &offset) override
    {
        plainPen();
        if (!m_grey) {
            m_target.drawTiledPixmap(rect, pixmap, offset);
            return;
        }
        // The tiles as a brush, its first tile where the pixmap's would start.
        QBrush tiles(grey(pixmap.toImage()));
        // With rect.x() 10 and an offset of 3 the first tile starts at 7, so the pixmap's column 3
        // falls on the left edge of the rectangle.
        tiles.setTransform(QTransform::fromTranslate(rect.x() - offset.x(), rect.y() - offset.y()));
        m_target.fillRect(rect, tiles);
    }

    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        // The item's box runs from its ascent above the baseline to its descent below, and is
        // mapped to the target's units: at a scale of 2, a run 40 wide and 12 high is recorded as
        // 80 by 24.
        const QRectF box = m_transform.mapRect(
            QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        // Bounding boxes are compared, and strictly: with the clip's top at 100, a run ending at
        // 99 is hidden and one ending at 100 is not. A run within the bounds of a shaped clip
        // counts as shown.
        const bool hidden = m_clipEnabled
            && (box.right() < m_clip.left() || box.left() > m_clip.right() || box.bottom() < m_clip.top()
                || box.top() > m_clip.bottom());
        DrawnTextRun run;
        if (standIn) {
            // Taken and emptied in one step, so a second run drawn under the same StandInText
            // records its own characters.
            run = *std::exchange(standIn, std::nullopt);
        } else {
            run.text = item.text();
            run.rightToLeft = item.renderFlags() & QTextItem::RightToLeft;
        }
        run.hidden = hidden;
        run.colour = m_pen.color();
        run.origin = m_transform.map(origin);
        run.width = box.width();
        run.height = box.height();
        // Read before the append, this is the run's index in its page's list, counting from 0 on
        // each page.
        const qsizetype number = pages.last().size();
        pages.last().append(run);
        // A pen of a gradient or pattern keeps its look, and its text no number.
        QPen pen = m_pen;
        if (m_numbered && pen.brush().style() == Qt::SolidPattern && number < markedRuns)
            pen.setColor(markedColour(pen.color(), number));
        m_target.setPen(pen);
        m_penMarked = true;
        QPaintEngine *engine = m_target.paintEngine();
        // Calling the engine directly skips the point where the painter would send its pending
        // state, so the pen set above has to be pushed by hand before the glyphs; the flags are
        // then cleared as delivered.
        engine->syncState();
        engine->clearDirty(AllDirty);
        engine->drawTextItem(origin, item);
    }

private:
    // Anything but text is drawn with the painter's own pen again.
    void plainPen()
    {
        // The pen is set again once after text; further shapes in a row find the flag down and
        // cost nothing.
        if (std::exchange(m_penMarked, false))
            m_target.setPen(m_pen);
    }

    void recordPicture()
    {
        // The name is taken even in grey, where it is not recorded, so it cannot pass to a later
        // image.
        const QByteArray file = std::exchange(namedFile, QByteArray());
        pictures.last().append({m_grey ? QByteArray() : file});
    }

    void clipTo(const QRectF &area, bool empty, Qt::ClipOperation operation)
    {
        if (operation == Qt::NoClip) {
            m_clipEnabled = false;
            return;
        }
        // An empty clip becomes the null rectangle at the origin, which hides each run whose box
        // does not reach that point.
        const QRectF mapped = empty ? QRectF() : m_transform.mapRect(area);
        // Intersecting while no clip is on starts from the new area alone, since m_clip may still
        // hold bounds that were switched off.
        const bool intersect = operation == Qt::IntersectClip && m_clipEnabled;
        m_clip = intersect ? m_clip.intersected(mapped) : mapped;
        m_clipEnabled = true;
    }

    QPaintDevice *m_device;
    bool m_grey;
    bool m_numbered;
    QPainter m_target;
    QPen m_pen;
    bool m_penMarked = false;
    QTransform m_transform;
    // Bounds of the clip in the target's units; they count only while m_clipEnabled is set.
    QRectF m_clip;
    bool m_clipEnabled = false;
};

// The target is held by plain pointer and not owned, so it must outlive the painting and metric
// queries made here.
DrawnTextRecorder::DrawnTextRecorder(QPaintDevice *target, Ink ink, RunNumbers numbers)
    : m_target(target), m_engine(std::make_unique<Engine>(target, ink, numbers))
{
}

// Defaulted here, where Engine is a complete type, as the unique_ptr needs to delete it.
DrawnTextRecorder::~DrawnTextRecorder() = default;

// A null painter leaves m_recorder null too. The recorder must outlive this object, whose
// destructor writes to its engine.
DrawnTextRecorder::PictureFile::PictureFile(QPainter *painter, const QByteArray &file)
    : m_recorder(painter ? dynamic_cast<DrawnTextRecorder *>(painter->device()) : nullptr)
{
    if (m_recorder)
        m_recorder->m_engine->namedFile = file;
}

DrawnTextRecorder::PictureFile::~PictureFile()
{
    // Drops a name no image took. There is one slot, so a nested PictureFile replaces the outer
    // one's name and leaves none behind.
    if (m_recorder)
        m_recorder->m_engine->namedFile.clear();
}

DrawnTextRecorder::StandInText::StandInText(QPainter *painter, const QString &text, bool rightToLeft)
    : m_recorder(painter ? dynamic_cast<DrawnTextRecorder *>(painter->device()) : nullptr)
{
    if (m_recorder) {
        DrawnTextRun run;
        run.text = text;
        run.rightToLeft = rightToLeft;
        run.standIn = true;
        m_recorder->m_engine->standIn = run;
    }
}

DrawnTextRecorder::StandInText::~StandInText()
{
    if (m_recorder)
        m_recorder->m_engine->standIn.reset();
}

bool DrawnTextRecorder::isRecording(const QPainter *painter)
{
    return painter && dynamic_cast<const DrawnTextRecorder *>(painter->device());
}

// The first page is there from the start, so three pages take two calls, each made between pages.
// Both lists grow together, which keeps one index for the same page in each.
void DrawnTextRecorder::startPage()
{
    m_engine->pages.append(QList<DrawnTextRun>());
    m_engine->pictures.append(QList<DrawnPicture>());
}

const DrawnTextPages &DrawnTextRecorder::pages() const
{
    return m_engine->pages;
}

const DrawnPicturePages &DrawnTextRecorder::pictures() const
{
    return m_engine->pictures;
}

// Run 300 splits into 44 for red, 2 for green and 0 for blue (300 = 2 × 128 + 44); a red of 0x8080
// becomes 0x80AC.
QColor DrawnTextRecorder::markedColour(const QColor &colour, qsizetype run)
{
    const QRgba64 rgba = colour.rgba64();
    const auto with = [](quint16 component, qsizetype bits) { return quint16((component & ~0x7F) | (bits & 0x7F)); };
    return QColor::fromRgba64(with(rgba.red(), run), with(rgba.green(), run >> 7), with(rgba.blue(), run >> 14),
                              rgba.alpha());
}

// Puts the three parts together again: 44 | 2 << 7 gives 300. It needs all sixteen bits of each
// component, and any colour yields a number: plain black reads as run 0.
qsizetype DrawnTextRecorder::markedRun(const QColor &colour)
{
    const QRgba64 rgba = colour.rgba64();
    return qsizetype(rgba.red() & 0x7F) | qsizetype(rgba.green() & 0x7F) << 7 | qsizetype(rgba.blue() & 0x7F) << 14;
}

// The same engine serves each painter opened on the recorder, and stays owned by it.
QPaintEngine *DrawnTextRecorder::paintEngine() const
{
    return m_engine.get();
}

int DrawnTextRecorder::metric(PaintDeviceMetric metric) const
{
    // The target's, as its own painter would find them.
    switch (metric) {
    case PdmWidth: return m_target->width();
    case PdmHeight: return m_target->height();
    case PdmWidthMM: return m_target->widthMM();
    case PdmHeightMM: return m_target->heightMM();
    case PdmNumColors: return m_target->colorCount();
    case PdmDepth: return m_target->depth();
    case PdmDpiX: return m_target->logicalDpiX();
    case PdmDpiY: return m_target->logicalDpiY();
    case PdmPhysicalDpiX: return m_target->physicalDpiX();
    case PdmPhysicalDpiY: return m_target->physicalDpiY();
    case PdmDevicePixelRatio: return m_target->devicePixelRatio();
    // The result is an int, so a fractional ratio such as 1.5 travels multiplied by Qt's fixed
    // scale.
    case PdmDevicePixelRatioScaled: return int(m_target->devicePixelRatioF() * devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

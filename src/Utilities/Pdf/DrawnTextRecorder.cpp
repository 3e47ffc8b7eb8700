#include "DrawnTextRecorder.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <optional>
#include <utility>
#include <limits>

class DrawnTextRecorder::Engine final : public QPaintEngine {
public:
    Engine() : QPaintEngine(AllFeatures) {}

    DrawnTextPages pages{{}};
    DrawnPicturePages pictures{{}};
    QByteArray namedFile;
    std::optional<DrawnTextRun> standIn;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    // The clip is followed as the PDF writer follows it: each area in the
    // transform it was set under, the transform first when both change.
    void updateState(const QPaintEngineState &state) override
    {
        const DirtyFlags dirty = state.state();
        if (dirty & DirtyPen)
            m_hasPen = state.pen().style() != Qt::NoPen;
        if (dirty & DirtyTransform)
            m_transform = state.transform();
        if (dirty & DirtyClipRegion)
            clipTo(state.clipRegion().boundingRect(), state.clipRegion().isEmpty(), state.clipOperation());
        if (dirty & DirtyClipPath)
            clipTo(state.clipPath().boundingRect(), state.clipPath().isEmpty(), state.clipOperation());
        if (dirty & DirtyClipEnabled)
            m_clipEnabled = state.isClipEnabled();
    }
    // The writer places each image it is handed that shows something; a
    // tiled one it makes a pattern of, placed by none.
    void drawPixmap(const QRectF &target, const QPixmap &pixmap, const QRectF &source) override
    {
        if (!target.isEmpty() && !source.isEmpty() && !pixmap.isNull())
            recordPicture();
    }
    void drawImage(const QRectF &target, const QImage &image, const QRectF &source, Qt::ImageConversionFlags) override
    {
        if (!target.isEmpty() && !source.isEmpty() && !image.isNull())
            recordPicture();
    }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &origin, const QTextItem &item) override
    {
        if (!m_hasPen || (m_clipEnabled && m_emptyClipSet) || (!standIn && drawsNoGlyph(item))) {
            standIn.reset();
            return;
        }
        const QRectF box = m_transform.mapRect(
            QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        const bool hidden = m_clipEnabled
            && (box.right() < m_clip.left() || box.left() > m_clip.right() || box.bottom() < m_clip.top()
                || box.top() > m_clip.bottom());
        if (standIn)
            pages.last().append({standIn->text, standIn->rightToLeft, hidden, true});
        else
            pages.last().append({item.text(), bool(item.renderFlags() & QTextItem::RightToLeft), hidden, false});
        standIn.reset();
    }

private:
    void recordPicture() { pictures.last().append({std::exchange(namedFile, QByteArray())}); }

    void clipTo(const QRectF &area, bool empty, Qt::ClipOperation operation)
    {
        if (operation == Qt::NoClip) {
            m_clipEnabled = false;
            m_emptyClipSet = false;
            return;
        }
        const QRectF mapped = m_transform.mapRect(area);
        const bool intersect = operation == Qt::IntersectClip && m_clipEnabled;
        m_clip = intersect ? m_clip.intersected(mapped) : mapped;
        m_emptyClipSet = (intersect && m_emptyClipSet) || empty;
        m_clipEnabled = true;
    }

    // A soft hyphen shows only where a line breaks at it; elsewhere Qt
    // leaves its glyph out, and a run of nothing else writes no text.
    static bool drawsNoGlyph(const QTextItem &item)
    {
        const QString text = item.text();
        return item.width() <= 0 && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == QChar::SoftHyphen; });
    }

    QTransform m_transform;
    QRectF m_clip;
    bool m_hasPen = true;
    bool m_clipEnabled = false;
    bool m_emptyClipSet = false;
};

DrawnTextRecorder::DrawnTextRecorder() : m_engine(std::make_unique<Engine>()) {}

DrawnTextRecorder::~DrawnTextRecorder() = default;

DrawnTextRecorder::PictureFile::PictureFile(QPainter *painter, const QByteArray &file)
    : m_recorder(painter ? dynamic_cast<DrawnTextRecorder *>(painter->device()) : nullptr)
{
    if (m_recorder)
        m_recorder->m_engine->namedFile = file;
}

DrawnTextRecorder::PictureFile::~PictureFile()
{
    if (m_recorder)
        m_recorder->m_engine->namedFile.clear();
}

DrawnTextRecorder::StandInText::StandInText(QPainter *painter, const QString &text, bool rightToLeft)
    : m_recorder(painter ? dynamic_cast<DrawnTextRecorder *>(painter->device()) : nullptr)
{
    if (m_recorder)
        m_recorder->m_engine->standIn = DrawnTextRun{text, rightToLeft, false, true};
}

DrawnTextRecorder::StandInText::~StandInText()
{
    if (m_recorder)
        m_recorder->m_engine->standIn.reset();
}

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

QPaintEngine *DrawnTextRecorder::paintEngine() const
{
    return m_engine.get();
}

int DrawnTextRecorder::metric(PaintDeviceMetric metric) const
{
    // A point-sized page as large as PDF pages get.
    constexpr int largestPage = 14400;
    switch (metric) {
    case PdmWidth:
    case PdmHeight: return largestPage;
    case PdmWidthMM:
    case PdmHeightMM: return int(largestPage * 25.4 / 72);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 72;
    case PdmDepth: return 32;
    case PdmNumColors: return std::numeric_limits<int>::max();
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
    default: return QPaintDevice::metric(metric);
    }
}

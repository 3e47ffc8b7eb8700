#include "DrawnTextRecorder.h"

#include <QPaintEngine>

#include <limits>

class DrawnTextRecorder::Engine final : public QPaintEngine {
public:
    Engine() : QPaintEngine(AllFeatures) {}

    DrawnTextPages pages{{}};

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_hasPen = state.pen().style() != Qt::NoPen;
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &, const QTextItem &item) override
    {
        if (m_hasPen)
            pages.last().append({item.text(), bool(item.renderFlags() & QTextItem::RightToLeft)});
    }

private:
    bool m_hasPen = true;
};

DrawnTextRecorder::DrawnTextRecorder() : m_engine(std::make_unique<Engine>()) {}

DrawnTextRecorder::~DrawnTextRecorder() = default;

void DrawnTextRecorder::startPage()
{
    m_engine->pages.append(QList<DrawnTextRun>());
}

const DrawnTextPages &DrawnTextRecorder::pages() const
{
    return m_engine->pages;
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

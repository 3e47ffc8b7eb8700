/*
 * Answers paint device queries from two sources: resolution, depth and pixel ratio come from an
 * array that refresh() fills, sizes from the viewport at the time of the call. A changed
 * resolution shows only after the next refresh().
 */
#include "TextLayoutDevice.h"

#include <cmath>

TextLayoutDevice::TextLayoutDevice(QWidget *viewport)
    : m_viewport(viewport)
{
    refresh();
}

void TextLayoutDevice::refresh()
{
    // With the viewport gone the last values stay, and metric() goes on answering with them.
    if (!m_viewport)
        return;
    const QWidget *viewport = m_viewport;
    m_metrics[PdmDepth] = viewport->depth();
    m_metrics[PdmDpiX] = viewport->logicalDpiX();
    m_metrics[PdmDpiY] = viewport->logicalDpiY();
    m_metrics[PdmPhysicalDpiX] = viewport->physicalDpiX();
    m_metrics[PdmPhysicalDpiY] = viewport->physicalDpiY();
    m_metrics[PdmDevicePixelRatio] = viewport->devicePixelRatio();
    // Fixed point keeps the fraction that an int would lose: 1.5 becomes 98304.
    m_metrics[PdmDevicePixelRatioScaled] =
        int(std::lround(viewport->devicePixelRatioF() * QPaintDevice::devicePixelRatioFScale()));
}

int TextLayoutDevice::metric(PaintDeviceMetric metric) const
{
    // Sizes follow the viewport as it is now.
    switch (metric) {
    case PdmWidth:
        return m_viewport ? m_viewport->width() : 0;
    case PdmHeight:
        return m_viewport ? m_viewport->height() : 0;
    case PdmWidthMM:
        return m_viewport ? m_viewport->widthMM() : 0;
    case PdmHeightMM:
        return m_viewport ? m_viewport->heightMM() : 0;
    default:
        break;
    }
    if (metric >= 0 && std::size_t(metric) < m_metrics.size())
        return m_metrics[std::size_t(metric)];
    return QPaintDevice::metric(metric);
}

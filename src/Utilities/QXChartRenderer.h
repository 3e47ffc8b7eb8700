#pragma once

#include "Models/QXChartModels.h"

#include <QByteArray>
#include <QImage>

#include <optional>

// Draws a chart block into a bitmap: an image of width x height points
// backed by scale times as many pixels.
namespace QXChartRenderer {

// Always an image; a non-finite or non-positive scale draws at scale 1.
QImage image(const QXChartBlock &block, double scale);
// PNG bytes of image(), or absent when encoding fails.
std::optional<QByteArray> pngData(const QXChartBlock &block, double scale);

} // namespace QXChartRenderer

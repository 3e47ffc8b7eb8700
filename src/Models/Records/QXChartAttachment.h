#pragma once

#include "QXChartModels.h"
#include "TextAttachment.h"

#include <QImage>

struct SelectedChartInfo;

// A chart in note text: its block, always normalised, and the PNG of its
// last rendering at scale 3.
class QXChartAttachment final : public TextAttachment {
public:
    explicit QXChartAttachment(const QXChartBlock &chartBlock);

    // From the coder keys of encode(): a missing or unreadable block gives
    // the default chart, and the block is rendered afresh.
    static std::shared_ptr<QXChartAttachment> decode(const QVariantMap &coder);
    QVariantMap encode() const override;
    int objectType() const override;

    const QXChartBlock &chartBlock() const { return m_chartBlock; }
    // Callers run prepareForDisplay() after changing the block.
    void setChartBlock(const QXChartBlock &block) { m_chartBlock = block; }

    // The PNG of the current block at scale 3. Rendering happens here, once
    // per change of the block, rather than on every preparation: decoding a
    // note would otherwise render every chart it holds. When rendering fails
    // the previous PNG stays (empty if there never was one).
    QByteArray renderedImageData() const;
    QByteArray contents() const override { return renderedImageData(); }
    // The current block drawn at scale 3, kept until the block changes; drawing
    // uses it, so a resize drag never waits for PNG encoding. When rendering
    // fails, the last PNG decoded (an archive's bytes are only trusted as far
    // as ImageDecoding goes); a null image when neither works.
    QImage renderedImage() const;
    // The same scaled smoothly to `pixelSize` for a device of `pixelRatio`,
    // kept while the rendering, the size and the ratio stay.
    QImage displayImage(const QSize &pixelSize, double pixelRatio) const;

    SelectedChartInfo selectionInfo() const;

    // Normalises the block and sets "public.png" and the block's size as
    // bounds; the next read of the PNG renders the block afresh. A chart has
    // no file wrapper.
    void prepareForDisplay();

    static QXChartBlock defaultChartBlock();

    static constexpr auto coderChartBlockData = "chartBlockData";
    static constexpr auto coderRenderedImageData = "renderedImageData";
    static constexpr double renderScale = 3;

private:
    QXChartAttachment() = default;

    QXChartBlock m_chartBlock;
    // The last rendering, or the bytes an archive carried.
    mutable QByteArray m_renderedImageData;
    // The block m_renderedImageData was rendered from in this run.
    mutable std::optional<QXChartBlock> m_renderedBlock;
    mutable QImage m_renderedImage;
    mutable std::optional<QXChartBlock> m_imageBlock;
    mutable QImage m_displayImage;
    mutable qint64 m_displaySourceKey = 0;
};

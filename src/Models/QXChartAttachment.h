#pragma once

#include "QXChartModels.h"
#include "TextAttachment.h"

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
    QByteArray renderedImageData() const { return m_renderedImageData; }

    // Normalises the block, re-renders it (keeping the previous PNG when
    // rendering fails) and sets contents, "public.png" and the block's size
    // as bounds. A chart has no file wrapper.
    void prepareForDisplay();

    static QXChartBlock defaultChartBlock();

    static constexpr auto coderChartBlockData = "chartBlockData";
    static constexpr auto coderRenderedImageData = "renderedImageData";
    static constexpr double renderScale = 3;

private:
    QXChartAttachment() = default;
    void render();

    QXChartBlock m_chartBlock;
    QByteArray m_renderedImageData;
    // The block the PNG was last rendered from in this run; rendering is
    // skipped while the block is unchanged.
    std::optional<QXChartBlock> m_renderedBlock;
};

/*
 * Holds a chart block and turns it into pictures on demand: a large rendering, its PNG and a copy
 * scaled for the screen. Each picture is cached beside a mark of what it was made from, and a
 * mismatch with the current block or rendering makes it anew. Changing the block therefore needs
 * no explicit clearing of the caches.
 */
#include "QXChartAttachment.h"

#include "SelectedAttachmentInfo.h"

#include "Utilities/Images/ImageDecoding.h"
#include "Utilities/Charts/QXChartRenderer.h"
#include "Utilities/Formatting/TextFormatProperties.h"

QXChartAttachment::QXChartAttachment(const QXChartBlock &chartBlock)
    : m_chartBlock(chartBlock.normalized())
{
    prepareForDisplay();
}

std::shared_ptr<QXChartAttachment> QXChartAttachment::decode(const QVariantMap &coder)
{
    // The default constructor is private, which std::make_shared could not reach.
    std::shared_ptr<QXChartAttachment> attachment(new QXChartAttachment());
    const QVariant blockData = coder.value(QString::fromLatin1(coderChartBlockData));
    std::optional<QXChartBlock> block;
    if (blockData.metaType() == QMetaType::fromType<QByteArray>())
        block = QXChartBlock::fromJsonData(blockData.toByteArray()).toOptional();
    attachment->m_chartBlock = block ? *block : defaultChartBlock();

    const QVariant image = coder.value(QString::fromLatin1(coderRenderedImageData));
    // These bytes are kept without marking a block as rendered, so the next PNG read still
    // renders. They serve as the fallback when that fails.
    if (image.metaType() == QMetaType::fromType<QByteArray>())
        attachment->m_renderedImageData = image.toByteArray();
    attachment->prepareForDisplay();
    return attachment;
}

QVariantMap QXChartAttachment::encode() const
{
    return {
        {QString::fromLatin1(coderChartBlockData), m_chartBlock.toJsonData()},
        {QString::fromLatin1(coderRenderedImageData), renderedImageData()},
    };
}

int QXChartAttachment::objectType() const { return TextFormatProperties::ChartObject; }

void QXChartAttachment::prepareForDisplay()
{
    // Must come first, since the bounds below take the width and height it has clamped.
    m_chartBlock.normalizeForPersistence();
    setFileType(QStringLiteral("public.png"));
    setBounds(QRectF(0, 0, m_chartBlock.width, m_chartBlock.height));
    setFileWrapper(std::nullopt);
}

QByteArray QXChartAttachment::renderedImageData() const
{
    if (!m_renderedBlock || *m_renderedBlock != m_chartBlock) {
        const QXChartBlock block = m_chartBlock;
        // Reuses the picture already drawn for this block, so only the PNG encoding is left to do.
        const QImage image = m_imageBlock && *m_imageBlock == block ? m_renderedImage
                                                                    : QXChartRenderer::image(block, renderScale);
        // The block is marked only after the encoding succeeds. After a failure the old bytes are
        // returned and the next call tries again.
        if (auto png = QXChartRenderer::pngData(image)) {
            m_renderedImageData = *png;
            m_renderedBlock = block;
        }
    }
    return m_renderedImageData;
}

QImage QXChartAttachment::renderedImage() const
{
    if (m_imageBlock && *m_imageBlock == m_chartBlock)
        return m_renderedImage;
    m_renderedImage = QXChartRenderer::image(m_chartBlock, renderScale);
    if (m_renderedImage.isNull()) {
        if (std::optional<QImage> stored = ImageDecoding::decode(m_renderedImageData))
            m_renderedImage = *stored;
    }
    // Set even when drawing failed, so a chart that cannot be drawn is not attempted again on each
    // paint until its block changes.
    m_imageBlock = m_chartBlock;
    return m_renderedImage;
}

QImage QXChartAttachment::displayImage(const QSize &pixelSize, double pixelRatio) const
{
    const QImage rendered = renderedImage();
    if (rendered.isNull() || pixelSize.isEmpty())
        return rendered;
    // The cache key changes with the rendering, so a new picture is noticed even at the same size
    // and ratio.
    if (m_displaySourceKey != rendered.cacheKey() || m_displayImage.size() != pixelSize
        || m_displayImage.devicePixelRatio() != pixelRatio) {
        // Ignoring the aspect ratio gives exactly the requested size. A fitted size could differ
        // from it, and the comparison above would then miss on each call.
        m_displayImage = rendered.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_displayImage.setDevicePixelRatio(pixelRatio);
        m_displaySourceKey = rendered.cacheKey();
    }
    return m_displayImage;
}

SelectedChartInfo QXChartAttachment::selectionInfo() const
{
    return SelectedChartInfo::of(*this);
}

QXChartBlock QXChartAttachment::defaultChartBlock()
{
    QXChartBlock block;
    block.normalizeForPersistence();
    return block;
}

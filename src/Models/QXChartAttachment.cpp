/*
 * Keeps a chart block together with its PNG and turns both into a keyed map and back. The block is
 * normalised before its width and height become the attachment's bounds. The PNG is rendered when
 * asked for, and reused while the block equals the one it was last drawn from.
 */
#include "QXChartAttachment.h"

#include "Utilities/QXChartRenderer.h"
#include "Utilities/TextFormatProperties.h"

QXChartAttachment::QXChartAttachment(const QXChartBlock &chartBlock)
    : m_chartBlock(chartBlock.normalized())
{
    prepareForDisplay();
}

std::shared_ptr<QXChartAttachment> QXChartAttachment::decode(const QVariantMap &coder)
{
    std::shared_ptr<QXChartAttachment> attachment(new QXChartAttachment());
    const QVariant blockData = coder.value(QString::fromLatin1(coderChartBlockData));
    std::optional<QXChartBlock> block;
    // A value of another type is ignored, not converted, so the default chart takes its place.
    if (blockData.metaType() == QMetaType::fromType<QByteArray>())
        block = QXChartBlock::fromJsonData(blockData.toByteArray()).toOptional();
    attachment->m_chartBlock = block ? *block : defaultChartBlock();

    const QVariant image = coder.value(QString::fromLatin1(coderRenderedImageData));
    if (image.metaType() == QMetaType::fromType<QByteArray>())
        attachment->m_renderedImageData = image.toByteArray();
    attachment->prepareForDisplay();
    return attachment;
}

QVariantMap QXChartAttachment::encode() const
{
    return {
        {QString::fromLatin1(coderChartBlockData), m_chartBlock.toJsonData()},
        {QString::fromLatin1(coderRenderedImageData), m_renderedImageData},
    };
}

int QXChartAttachment::objectType() const { return TextFormatProperties::ChartObject; }

void QXChartAttachment::prepareForDisplay()
{
    m_chartBlock.normalizeForPersistence();
    setFileType(QStringLiteral("public.png"));
    setBounds(QRectF(0, 0, m_chartBlock.width, m_chartBlock.height));
    setFileWrapper(std::nullopt);
}

QByteArray QXChartAttachment::renderedImageData() const
{
    if (!m_renderedBlock || *m_renderedBlock != m_chartBlock) {
        const QXChartBlock block = m_chartBlock.normalized();
        // On failure the earlier PNG stays, including one restored by decode, and m_renderedBlock
        // is not updated, so the next call tries again.
        if (auto png = QXChartRenderer::pngData(block, renderScale)) {
            m_renderedImageData = *png;
            m_renderedBlock = m_chartBlock;
        }
    }
    return m_renderedImageData;
}

QXChartBlock QXChartAttachment::defaultChartBlock()
{
    QXChartBlock block;
    block.normalizeForPersistence();
    return block;
}

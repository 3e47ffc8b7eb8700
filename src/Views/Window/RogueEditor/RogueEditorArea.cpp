/*
 * Places one content widget in a rectangle computed from the arrangement and paints the page
 * behind it. New content, a new arrangement, a resize and a show all end in layoutContent(), which
 * sets the geometry and reports a changed column width. contentRect() serves both the layout and
 * the painting, so page and content coincide.
 */
#include "RogueEditorArea.h"

#include "Utilities/Painting/GlassPainter.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

RogueEditorArea::RogueEditorArea(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RogueEditorArea::setContent(QWidget *content)
{
    // Setting the same widget again must stop here, or the code below would delete the widget it
    // is meant to keep.
    if (m_content == content)
        return;
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        content->setParent(this);
        content->show();
    }
    layoutContent();
}

void RogueEditorArea::setArrangement(const Arrangement &arrangement)
{
    m_layout = arrangement;
    layoutContent();
    update();
}

QRect RogueEditorArea::pageRect() const
{
    return m_layout.pageView ? rect().adjusted(24, 12, -24, -12) : rect();
}

std::optional<int> RogueEditorArea::fixedColumnWidth() const
{
    if (!m_layout.fixedWidth || m_layout.pdf)
        return std::nullopt;
    // An area not shown yet has no width of its own to fit.
    if (!isVisible())
        return m_layout.fixedWidth;
    // With a fixed width of 612 and a floor of 459, a page 500 wide gives 500 and one 400 wide
    // gives 459, which overhangs the page on both sides once centred.
    return std::min(*m_layout.fixedWidth, std::max(pageRect().width(), m_layout.narrowestFixedWidth));
}

QRect RogueEditorArea::contentRect() const
{
    if (m_layout.pdf)
        return rect().adjusted(10, 0, -10, -6);
    const QRect area = pageRect();
    if (const std::optional<int> width = fixedColumnWidth())
        return QRect(area.left() + (area.width() - *width) / 2, area.top(), *width, area.height());
    return area;
}

void RogueEditorArea::layoutContent()
{
    if (m_content)
        m_content->setGeometry(contentRect());
    const std::optional<int> width = fixedColumnWidth();
    if (width != m_laidOutFixedWidth) {
        // Stored before the signal, so a listener that causes another layout at the same width
        // does not set it off again.
        m_laidOutFixedWidth = width;
        emit fixedColumnWidthChanged();
    }
}

void RogueEditorArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void RogueEditorArea::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown, the fixed column fits the area's own width.
    layoutContent();
}

void RogueEditorArea::paintEvent(QPaintEvent *)
{
    if (m_layout.pdf || !m_layout.pageView)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect page = contentRect();
    // The page's shadow: black at 25 %, radius 8, 2 points down.
    for (int spread = 8; spread >= 1; spread -= 2) {
        QPainterPath shadow;
        shadow.addRoundedRect(QRectF(page.adjusted(-spread / 2, -spread / 2 + 2, spread / 2, spread / 2 + 2)), 4, 4);
        // Four passes, with spreads 8, 6, 4 and 2, each lay down alpha 15, so the shadow darkens
        // towards the page.
        painter.fillPath(shadow, QColor(0, 0, 0, int(255 * 0.25 / 4)));
    }
    if (m_layout.pageGlass) {
        QPainterPath shape;
        shape.addRect(QRectF(page));
        GlassPainter::paint(painter, shape, palette(), std::clamp(m_layout.glassStrength, 0.0, 1.0));
    }
}

#include "BrainMapGlassCard.h"

#include "Utilities/GlassPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Without a blur behind, a denser fill than the window's glass keeps text on
// the card readable over the graph.
constexpr double cardFillOpacity = 0.82;

} // namespace

BrainMapGlassCard::BrainMapGlassCard(QWidget *content, double cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_cornerRadius(cornerRadius)
{
    auto *layout = new QVBoxLayout(this);
    // The shadow falls 6 points down: more room below than above.
    layout->setContentsMargins(shadowMargin, shadowMargin - 4, shadowMargin, shadowMargin + 4);
    layout->setSpacing(0);
    layout->addWidget(content);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QRectF BrainMapGlassCard::cardRect() const
{
    const QMargins m = layout()->contentsMargins();
    return QRectF(rect()).adjusted(m.left(), m.top(), -m.right(), -m.bottom());
}

void BrainMapGlassCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = cardRect();

    // A black shadow at 0.18, 6 points down, faded over a few rings instead
    // of a blur: the card repaints with every canvas frame beneath it.
    painter.setPen(Qt::NoPen);
    constexpr int rings = 6;
    for (int k = rings; k >= 1; --k) {
        const double grow = k * 1.3;
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.18 / rings)));
        painter.drawRoundedRect(card.translated(0, 6).adjusted(-grow, -grow, grow, grow), m_cornerRadius + grow,
                                m_cornerRadius + grow);
    }

    QPainterPath shape;
    shape.addRoundedRect(card, m_cornerRadius, m_cornerRadius);
    GlassPainter::paint(painter, shape, palette(), cardFillOpacity);

    QColor primary = palette().color(QPalette::WindowText);
    QLinearGradient edge(card.topLeft(), card.bottomRight());
    primary.setAlphaF(strokeOpacity);
    edge.setColorAt(0, primary);
    primary.setAlphaF(strokeOpacity * 0.35);
    edge.setColorAt(1, primary);
    painter.setPen(QPen(QBrush(edge), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

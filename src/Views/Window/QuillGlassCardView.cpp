#include "QuillGlassCardView.h"

#include "Utilities/QuillPaneChrome.h"
#include "Utilities/SoftShadow.h"
#include "Utilities/VisualEffectView.h"

#include <QPainter>

namespace {

QMargins shadowMargins()
{
    const int reach = SoftShadow::reach(QuillGlassCard::shadowRadius);
    const int below = reach + int(QuillGlassCard::shadowOffsetY);
    return {reach, std::max(0, reach - int(QuillGlassCard::shadowOffsetY)), reach, below};
}

} // namespace

QuillGlassCardView::QuillGlassCardView(double cornerRadius, double strokeOpacity, QWidget *parent)
    : QWidget(parent), m_cornerRadius(cornerRadius), m_strokeOpacity(strokeOpacity)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setContentsMargins(shadowMargins());
}

QRectF QuillGlassCardView::cardRect() const
{
    return QRectF(rect().marginsRemoved(shadowMargins()));
}

void QuillGlassCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF card = cardRect();
    QuillGlassCard::paintBackground(painter, card, palette(), m_cornerRadius, QuillPaneSurface::reducesTransparency());
    // Children paint after this, so the rim sits under content that reaches the edge.
    QuillGlassCard::paintRim(painter, card, palette(), m_cornerRadius, m_strokeOpacity);
}

/*
 * Hosts a content widget on a painted card and makes the shadow ring around it behave as empty
 * space for the pointer. The margins from shadowMargins() feed both the layout and cardRect(), so
 * the content, the painting and the hit test agree on where the card is. Pointer events enter
 * through event(), which first offers them to passToWidgetBeneath(); those off the card are
 * re-aimed at the widget that widgetBeneath() finds, and the rest take the normal QWidget path.
 */
#include "QuillGlassCardView.h"

#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SoftShadow.h"
#include "Utilities/Painting/VisualEffectView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWheelEvent>

QuillGlassCardView::QuillGlassCardView(QWidget *content, double cornerRadius, double strokeOpacity, QWidget *parent)
    : QWidget(parent), m_content(content), m_cornerRadius(cornerRadius), m_strokeOpacity(strokeOpacity)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(shadowMargins());
    layout->setSpacing(0);
    layout->addWidget(content);
}

QMargins QuillGlassCardView::shadowMargins()
{
    // The offset moves the shadow down, so the room below grows by it and the room above shrinks:
    // a reach of 20 and an offset of 6 give 20, 14, 20 and 26 for left, top, right and bottom. An
    // offset larger than the reach leaves 0 above, not a negative margin.
    const int reach = SoftShadow::reach(QuillGlassCard::shadowRadius);
    const int below = reach + int(QuillGlassCard::shadowOffsetY);
    return {reach, std::max(0, reach - int(QuillGlassCard::shadowOffsetY)), reach, below};
}

QRectF QuillGlassCardView::cardRect() const
{
    return QRectF(rect().marginsRemoved(shadowMargins()));
}

bool QuillGlassCardView::onCard(const QPointF &position) const
{
    // Tests the rounded outline, not the rectangle, so the cut-away corners count as shadow.
    return QuillPaneRoundedCornerShape{m_cornerRadius, true, true, true, true, 0}.path(cardRect()).contains(position);
}

QWidget *QuillGlassCardView::widgetBeneath(const QPoint &globalPosition) const
{
    QWidget *parent = parentWidget();
    if (!parent)
        return nullptr;
    // Qt keeps child widgets in stacking order, the last one on top, so walking back from this
    // card's index meets the nearest lower sibling first. A card at index 0 has no sibling below
    // it and the parent itself gets the event.
    const QObjectList &siblings = parent->children();
    // Topmost first, from just under this card down.
    for (qsizetype k = siblings.indexOf(this) - 1; k >= 0; --k) {
        auto *sibling = qobject_cast<QWidget *>(siblings.at(k));
        if (!sibling || sibling->isWindow() || !sibling->isVisible()
            || sibling->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        const QPoint inSibling = sibling->mapFromGlobal(globalPosition);
        if (!sibling->rect().contains(inSibling))
            continue;
        QWidget *deepest = sibling->childAt(inSibling);
        return deepest ? deepest : sibling;
    }
    return parent;
}

bool QuillGlassCardView::passToWidgetBeneath(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A press off the card picks the target; moves and releases reuse it even when the pointer
        // has crossed onto the card, so a drag is not split between two widgets. The QPointer
        // turns null if the target is destroyed meanwhile, and the event then stays with the card.
        QWidget *target = m_pressedBeneath;
        const bool press = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
        if (press && !onCard(mouse->position()))
            target = m_pressedBeneath = widgetBeneath(mouse->globalPosition().toPoint());
        if (!target)
            return false;
        // With two buttons down, the first release keeps the target and the last one clears it;
        // this event still goes out through the local copy.
        if (event->type() == QEvent::MouseButtonRelease && mouse->buttons() == Qt::NoButton)
            m_pressedBeneath = nullptr;
        QMouseEvent passed(event->type(), target->mapFromGlobal(mouse->globalPosition()), mouse->scenePosition(),
                           mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers(),
                           mouse->pointingDevice());
        QCoreApplication::sendEvent(target, &passed);
        return true;
    }
    case QEvent::Wheel: {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (onCard(wheel->position()))
            return false;
        QWidget *target = widgetBeneath(wheel->globalPosition().toPoint());
        if (!target)
            return false;
        QWheelEvent passed(target->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(target, &passed);
        return true;
    }
    case QEvent::ContextMenu: {
        auto *menu = static_cast<QContextMenuEvent *>(event);
        if (onCard(menu->pos()))
            return false;
        QWidget *target = widgetBeneath(menu->globalPos());
        if (!target)
            return false;
        QContextMenuEvent passed(menu->reason(), target->mapFromGlobal(menu->globalPos()), menu->globalPos(),
                                 menu->modifiers());
        QCoreApplication::sendEvent(target, &passed);
        return true;
    }
    default:
        return false;
    }
}

bool QuillGlassCardView::event(QEvent *event)
{
    if (passToWidgetBeneath(event))
        return true;
    return QWidget::event(event);
}

void QuillGlassCardView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF card = cardRect();
    QuillGlassCard::paintBackground(painter, card, palette(), m_cornerRadius, QuillPaneSurface::reducesTransparency(),
                                    &m_blur);
    // Children paint after this, so the rim sits under content that reaches the edge.
    QuillGlassCard::paintRim(painter, card, palette(), m_cornerRadius, m_strokeOpacity);
}

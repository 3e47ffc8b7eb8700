/*
 * Slides and fades a card in or out at an edge of its parent. One number drives it, m_progress,
 * from 0 (away) to 1 (at rest): setShown() animates it, and apply() turns it into geometry,
 * opacity and visibility. m_shown is the state aimed for, which can be ahead of the screen while
 * the animation runs. setRestGeometry() has to supply the card's place, since apply() measures
 * from it.
 */
#include "BrainMapPanelTransition.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QVariantAnimation>
#include <QWidget>

// Visibility is read relative to the parent, so a card in a window not yet open can count as
// shown. The card takes ownership of the opacity effect.
BrainMapPanelTransition::BrainMapPanelTransition(QWidget *card, Edge edge, int durationMs, QObject *parent)
    : QObject(parent)
    , m_card(card)
    , m_edge(edge)
    , m_animation(new QVariantAnimation(this))
    , m_opacity(new QGraphicsOpacityEffect(card))
    , m_shown(card->isVisibleTo(card->parentWidget()))
    , m_progress(m_shown ? 1.0 : 0.0)
{
    m_opacity->setEnabled(false);
    card->setGraphicsEffect(m_opacity);
    m_animation->setDuration(durationMs);
    // The panels' springs are well damped: a fast start easing into place.
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(value.toDouble()); });
    connect(m_animation, &QAbstractAnimation::finished, this, [this] { apply(m_shown ? 1.0 : 0.0); });
}

void BrainMapPanelTransition::setShown(bool shown)
{
    if (shown == m_shown && !isRunning()) {
        // Someone else may have shown or hidden the card in the meantime.
        apply(m_progress);
        return;
    }
    // Set before apply(), which keeps a card at progress 0 visible while m_shown is true.
    m_shown = shown;
    m_animation->stop();
    QWidget *parent = m_card->parentWidget();
    if (!parent || !parent->isVisible()) {
        apply(shown ? 1.0 : 0.0);
        return;
    }
    // Shown (or kept) at once, so it can be seen coming in.
    apply(m_progress);
    // Starts where the card stands, so turning back at 0.4 runs on from 0.4 without a jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(shown ? 1.0 : 0.0);
    m_animation->start();
}

void BrainMapPanelTransition::setRestGeometry(const QRect &geometry)
{
    m_rest = geometry;
    apply(m_progress);
}

bool BrainMapPanelTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void BrainMapPanelTransition::finish()
{
    if (!isRunning())
        return;
    // stop() does not emit finished(), so the end state is applied here.
    m_animation->stop();
    apply(m_shown ? 1.0 : 0.0);
}

void BrainMapPanelTransition::apply(double progress)
{
    m_progress = progress;
    QRect placed = m_rest;
    const QWidget *parent = m_card->parentWidget();
    const double away = 1.0 - progress;
    if (parent && away > 0) {
        switch (m_edge) {
        case Edge::none:
            break;
        case Edge::top:
            // QRect::bottom() is top + height - 1, hence the + 1. A card 40 high resting at 10
            // moves up by 50 when fully away, just out of sight.
            placed.translate(0, -qRound(away * (m_rest.bottom() + 1)));
            break;
        case Edge::bottom:
            placed.translate(0, qRound(away * (parent->height() - m_rest.top())));
            break;
        case Edge::leading:
            placed.translate(-qRound(away * (m_rest.right() + 1)), 0);
            break;
        case Edge::trailing:
            placed.translate(qRound(away * (parent->width() - m_rest.left())), 0);
            break;
        }
    }
    if (m_card->geometry() != placed)
        m_card->setGeometry(placed);
    const bool faded = progress < 1;
    // At rest the effect is off, so the card is painted directly.
    m_opacity->setEnabled(faded);
    if (faded)
        m_opacity->setOpacity(progress);
    const bool visible = progress > 0 || m_shown;
    if (m_card->isVisibleTo(m_card->parentWidget()) != visible)
        m_card->setVisible(visible);
}

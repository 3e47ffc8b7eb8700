#pragma once

#include <QObject>
#include <QRect>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class QWidget;

// Shows and hides one floating card of the brain map window: it slides in
// from an edge of its parent while fading in, and leaves the same way. The
// card is hidden once it has left. The opacity effect is switched on only
// while the card moves, so a card at rest paints directly.
class BrainMapPanelTransition final : public QObject {
    Q_OBJECT
public:
    enum class Edge { none, top, bottom, leading, trailing };

    BrainMapPanelTransition(QWidget *card, Edge edge, int durationMs, QObject *parent = nullptr);

    // Moves towards shown or hidden; at once while the parent is not visible.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    // Where the card rests while shown, in its parent's coordinates.
    void setRestGeometry(const QRect &geometry);
    QRect restGeometry() const { return m_rest; }
    bool isRunning() const;
    // Jumps to the end of a move under way.
    void finish();
    // 0 while hidden, 1 at rest.
    double progress() const { return m_progress; }

private:
    void apply(double progress);

    QWidget *m_card;
    Edge m_edge;
    QVariantAnimation *m_animation;
    QGraphicsOpacityEffect *m_opacity;
    QRect m_rest;
    bool m_shown;
    double m_progress;
};

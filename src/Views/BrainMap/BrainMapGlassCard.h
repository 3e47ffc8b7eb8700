#pragma once

#include <QWidget>

// A floating card over the brain map canvas: a translucent rounded fill with a
// fading 1-point edge and a soft shadow, around one content widget. The
// shadow is painted in the card's own margin, so the card's geometry includes
// it.
class BrainMapGlassCard final : public QWidget {
    Q_OBJECT
public:
    static constexpr int shadowMargin = 8;
    static constexpr double strokeOpacity = 0.16;

    BrainMapGlassCard(QWidget *content, double cornerRadius, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    double cornerRadius() const { return m_cornerRadius; }
    // The card without its shadow margin, in the card's coordinates.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    double m_cornerRadius;
};

#pragma once

#include <QWidget>

// A container that sets its content on a glass card. The card lies inside
// a margin that leaves room for its shadow; the content is laid out on the
// card and is not clipped to its corners. Reads the reduce-transparency rule
// at each paint.
class QuillGlassCardView : public QWidget {
    Q_OBJECT
public:
    explicit QuillGlassCardView(double cornerRadius = 18, double strokeOpacity = 0.16, QWidget *parent = nullptr);

    double cornerRadius() const { return m_cornerRadius; }
    double strokeOpacity() const { return m_strokeOpacity; }
    // The card's rectangle: the widget less the shadow's margin.
    QRectF cardRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_cornerRadius;
    double m_strokeOpacity;
};

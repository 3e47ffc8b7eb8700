#pragma once

#include "Utilities/Painting/BackdropBlur.h"

#include <QPointer>
#include <QWidget>

// Sets one content widget on a glass card, whose glass blurs what the
// window draws beneath it. The card lies inside a margin
// that leaves room for its shadow; the content is laid out on the card and
// is not clipped to its corners. Reads the reduce-transparency rule at each
// paint. The shadow takes no pointer input: presses, drags, wheel turns and
// context menus on it reach the widget beneath the card.
class QuillGlassCardView : public QWidget {
    Q_OBJECT
public:
    QuillGlassCardView(QWidget *content, double cornerRadius, double strokeOpacity, QWidget *parent = nullptr);

    // Room for the shadow around the card: more below, where it falls.
    static QMargins shadowMargins();

    QWidget *content() const { return m_content; }
    double cornerRadius() const { return m_cornerRadius; }
    double strokeOpacity() const { return m_strokeOpacity; }
    // The card's rectangle: the widget less the shadow's margin.
    QRectF cardRect() const;
    const BackdropBlur &backdropBlur() const { return m_blur; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool onCard(const QPointF &position) const;
    QWidget *widgetBeneath(const QPoint &globalPosition) const;
    bool passToWidgetBeneath(QEvent *event);

    QWidget *m_content;
    double m_cornerRadius;
    double m_strokeOpacity;
    // Where a press on the shadow went: its drag and release follow it.
    QPointer<QWidget> m_pressedBeneath;
    BackdropBlur m_blur;
};

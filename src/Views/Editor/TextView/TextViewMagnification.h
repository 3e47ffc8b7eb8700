#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QRectF>

class QTextEdit;

// Shows a text edit's text magnified. The text is laid out exactly as at 1 and
// drawn z times larger, so its lines wrap the same at every zoom and nothing of
// the zoom reaches the document. The scroll bars keep counting in the text's
// own units; a point of the viewport lies at viewport / z + scroll in the text.
//
// QTextEdit takes the viewport for the text's own size. This class maps
// between the two and puts right what QTextEdit gets wrong when magnified:
// the region the text control asks to repaint, the rectangle it asks to
// scroll into view, and the scroll range and page step.
class TextViewMagnification final : public QObject {
    Q_OBJECT
public:
    // `textControl` is the edit's own text control, whose requests are mapped.
    TextViewMagnification(QTextEdit *view, QObject *textControl);

    double zoom() const { return m_zoom; }
    bool isMagnified() const { return m_zoom != 1; }
    // Repaints and fits the scroll range; true when the zoom changed.
    bool setZoom(double zoom);

    QPointF scrollOffset() const;
    // The text's coordinates of a point of the viewport, and a rectangle of the text on the viewport.
    QPointF documentPoint(const QPointF &viewportPoint) const;
    QRectF viewportRect(const QRectF &documentRect) const;
    // The viewport's pixels to repaint for a rectangle of the text: a pixel
    // more on each side for antialiasing, never past the viewport.
    QRect updateRect(const QRectF &documentRect) const;
    // What QTextEdit counts as the viewport (the text's units, scrolled) to the viewport, and back.
    QRectF magnified(const QRectF &unmagnified) const;
    QPointF unmagnified(const QPointF &viewportPoint) const { return viewportPoint / m_zoom; }
    // How much of the text's height the viewport shows.
    double visibleHeight() const;

    // The range QTextEdit gives the vertical bar counts a page as tall as the
    // viewport; the maximum for the page the viewport really shows.
    int fittedMaximum(int maximum) const;
    // QTextEdit sets the page step after the range; put right once it is done.
    void fitPageStepLater();

private slots:
    void repaintContents(const QRectF &documentRect);
    void ensureVisible(const QRectF &documentRect);

private:
    QPointer<QTextEdit> m_view;
    double m_zoom = 1;
    bool m_pageStepQueued = false;
};

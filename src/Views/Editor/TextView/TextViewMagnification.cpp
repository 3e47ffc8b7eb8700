/*
 * Converts between a text edit's viewport and its text at one zoom factor, with the scroll bars'
 * values as offsets in the text's units. From viewport to text, a point is divided by the zoom
 * before the scroll is added; the other way, the scroll is subtracted before multiplying. The
 * constructor hooks up the text control's repaint and scroll requests, which the two slots act on
 * only while magnified.
 */
#include "TextViewMagnification.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

TextViewMagnification::TextViewMagnification(QTextEdit *view, QObject *textControl)
    : QObject(view)
    , m_view(view)
{
    // After QTextEdit's own handlers, which take the viewport for the text's size.
    if (textControl) {
        connect(textControl, SIGNAL(updateRequest(QRectF)), this, SLOT(repaintContents(QRectF)));
        connect(textControl, SIGNAL(visibilityRequest(QRectF)), this, SLOT(ensureVisible(QRectF)));
    }
}

bool TextViewMagnification::setZoom(double zoom)
{
    if (std::abs(zoom - m_zoom) <= 0.001)
        return false;
    m_zoom = zoom;
    m_view->viewport()->update();
    return true;
}

QPointF TextViewMagnification::scrollOffset() const
{
    const QScrollBar *horizontal = m_view->horizontalScrollBar();
    // Right to left, the bar's value is mirrored: a maximum of 300 and a value of 100 give x =
    // 200.
    const int x = m_view->isRightToLeft() ? horizontal->maximum() - horizontal->value() : horizontal->value();
    return QPointF(x, m_view->verticalScrollBar()->value());
}

QPointF TextViewMagnification::documentPoint(const QPointF &viewportPoint) const
{
    // At zoom 2 and scrolled to 100, viewport y 50 is text y 125.
    return viewportPoint / m_zoom + scrollOffset();
}

QRectF TextViewMagnification::viewportRect(const QRectF &documentRect) const
{
    return magnified(documentRect.translated(-scrollOffset()));
}

QRectF TextViewMagnification::magnified(const QRectF &unmagnified) const
{
    return QRectF(unmagnified.topLeft() * m_zoom, unmagnified.size() * m_zoom);
}

double TextViewMagnification::visibleHeight() const
{
    return m_view->viewport()->height() / m_zoom;
}

// With a viewport of 400 and a maximum of 600 the text is 1000 high; at zoom 2 only 200 of it
// shows, so the maximum becomes 800. A maximum of 0 says nothing of the text's height, so the
// layout is asked.
int TextViewMagnification::fittedMaximum(int maximum) const
{
    if (!isMagnified())
        return maximum;
    // Qt's maximum is the text's height less the viewport's, at least 0.
    const double textHeight = maximum > 0 ? maximum + m_view->viewport()->height()
                                          : m_view->document()->documentLayout()->documentSize().height();
    return std::max(0, int(std::ceil(textHeight - visibleHeight())));
}

void TextViewMagnification::fitPageStepLater()
{
    if (m_pageStepQueued)
        return;
    // Further calls before the queued one runs are folded into it.
    m_pageStepQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pageStepQueued = false;
            if (m_view)
                m_view->verticalScrollBar()->setPageStep(std::max(1, int(visibleHeight())));
        },
        Qt::QueuedConnection);
}

void TextViewMagnification::repaintContents(const QRectF &documentRect)
{
    if (!isMagnified())
        return;
    if (documentRect.isEmpty())
        m_view->viewport()->update();
    else
        m_view->viewport()->update(updateRect(documentRect));
}

QRect TextViewMagnification::updateRect(const QRectF &documentRect) const
{
    // Clipped before it becomes whole pixels: the text control asks for
    // "everything" with a rectangle a billion points wide, past int once magnified.
    const QRectF onViewport = viewportRect(documentRect).adjusted(-1, -1, 1, 1) & QRectF(m_view->viewport()->rect());
    return onViewport.isEmpty() ? QRect() : onViewport.toAlignedRect();
}

void TextViewMagnification::ensureVisible(const QRectF &documentRect)
{
    if (!isMagnified())
        return;
    QScrollBar *bar = m_view->verticalScrollBar();
    const double top = bar->value();
    const double visible = visibleHeight();
    // Scrolls just far enough to show the bottom, but never past the rectangle's top: for 500 to
    // 900 with 200 visible, 500 wins over 700.
    if (documentRect.bottom() > top + visible)
        bar->setValue(int(std::ceil(std::min(documentRect.bottom() - visible, documentRect.top()))));
    else if (documentRect.top() < top)
        bar->setValue(int(std::floor(documentRect.top())));
}

#include "EditorPageHost.h"

#include "EditorPaneCanvas.h"
#include "EditorPaneSettings.h"

#include "Platform/Widgets/FocusChain.h"

#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace {

constexpr int shadowRadius = 8;
constexpr int shadowOffsetY = 2;
constexpr double shadowOpacity = 0.25;

// A soft black shadow around a rectangle, built from rings that fade out over
// the radius; the page covers its middle.
void paintShadow(QPainter &painter, const QRect &frame)
{
    // Layer alpha such that all rings together reach the shadow's opacity.
    const double layerAlpha = 1.0 - std::pow(1.0 - shadowOpacity, 1.0 / shadowRadius);
    const QRect shadow = frame.translated(0, shadowOffsetY);
    painter.setPen(Qt::NoPen);
    for (int ring = shadowRadius; ring >= 1; --ring) {
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(layerAlpha)));
        painter.drawRoundedRect(QRectF(shadow).adjusted(-ring, -ring, ring, ring), ring, ring);
    }
}

} // namespace

EditorPageHost::EditorPageHost(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void EditorPageHost::setContent(QWidget *content, Sizing sizing)
{
    if (m_content != content) {
        // The window's, active or not: a prompt over it may have the keyboard now.
        QWidget *focus = window()->focusWidget();
        const bool hadKeyboard = m_content && focus && (focus == m_content || m_content->isAncestorOf(focus));
        QWidget *old = m_content;
        m_content = content;
        if (content) {
            content->setParent(this);
            content->show();
        }
        // The keyboard stays in the page: hiding the old content would pass
        // it on to the next control in the window, or to none.
        if (hadKeyboard && content) {
            if (QWidget *first = FocusChain::tabStops(content).value(0))
                first->setFocus(Qt::OtherFocusReason);
        }
        // Deferred: the old content may be what is calling in (a link click
        // that selects a note shown otherwise).
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    m_sizing = sizing;
    refresh();
}

void EditorPageHost::refresh()
{
    layoutContent();
    update();
}

QRect EditorPageHost::pageFrame(const QRect &bounds, bool pageView)
{
    return pageView ? bounds.adjusted(24, 12, -24, -12) : bounds;
}

int EditorPageHost::columnWidth() const
{
    const int zoomed = int(std::lround(EditorPaneSettings::textColumnWidth()));
    // A host not shown yet has no width of its own to fit.
    if (!isVisible())
        return zoomed;
    const int room = pageFrame(rect(), EditorPaneSettings::boolValue(EditorPaneSettings::pageViewEnabled)).width();
    // Never narrower than the column at the smallest zoom: a text laid out
    // narrower still would only grow taller, and the pane is never that narrow.
    const int narrowest = int(std::lround(EditorPaneSettings::clampedDisplayZoom(0) * EditorPaneSettings::baseColumnWidth));
    return std::min(zoomed, std::max(room, narrowest));
}

QRect EditorPageHost::textColumnRect(const QRect &frame, int columnWidth)
{
    const int left = frame.left() + (frame.width() - columnWidth) / 2;
    return QRect(left, frame.top(), columnWidth, frame.height());
}

void EditorPageHost::layoutContent()
{
    if (!m_content)
        return;
    if (m_sizing == Sizing::whole) {
        m_content->setGeometry(rect());
        return;
    }
    if (m_sizing == Sizing::fill) {
        m_content->setGeometry(rect().adjusted(10, 0, -10, -6));
        return;
    }
    const bool pageView = EditorPaneSettings::boolValue(EditorPaneSettings::pageViewEnabled);
    const int width = columnWidth();
    m_content->setGeometry(textColumnRect(pageFrame(rect(), pageView), width));
    if (width != m_laidOutColumnWidth) {
        m_laidOutColumnWidth = width;
        emit columnWidthChanged();
    }
}

void EditorPageHost::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void EditorPageHost::paintEvent(QPaintEvent *)
{
    if (m_sizing != Sizing::textColumn || !EditorPaneSettings::boolValue(EditorPaneSettings::pageViewEnabled))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect frame = pageFrame(rect(), true);
    // The shadow falls around the page only, so a translucent page is not darkened.
    painter.setClipRegion(QRegion(rect()).subtracted(QRegion(frame)));
    paintShadow(painter, frame);
    painter.setClipping(false);
    if (EditorPaneCanvas::hasPagePaperGlass())
        painter.fillRect(frame, EditorPaneCanvas::glassColor(palette(), 1.0));
}

/*
 * Draws the drop hint over a pane while it is targeted. setTargeted is the one switch: it stores
 * the flag, then shows the widget and raises it above its siblings, or hides it. paintEvent works
 * everything out afresh from the current size, palette and label, so a resize or theme change
 * needs no cached geometry to be updated.
 */
#include "PanePDFDropOverlay.h"

#include "Views/Window/SidePanes/PaneChromePainting.h"

#include "Utilities/Painting/QuillPaneChrome.h"

#include <QPainter>
#include <QPainterPath>

using namespace PaneChromePainting;

PanePDFDropOverlay::PanePDFDropOverlay(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(label);
    hide();
}

void PanePDFDropOverlay::setTargeted(bool targeted)
{
    m_isTargeted = targeted;
    setVisible(targeted);
    if (targeted)
        raise();
}

void PanePDFDropOverlay::paintEvent(QPaintEvent *)
{
    if (!m_isTargeted)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = accentColor(this);
    // Inset by 10 so that the 2-wide stroke, which straddles the path, is not cut off at the
    // widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(10, 10, -10, -10);
    QPainterPath rounded;
    rounded.addRoundedRect(frame, 14, 14);
    painter.fillPath(rounded, withOpacity(accent, 0.16));
    painter.strokePath(rounded, QPen(withOpacity(accent, 0.78), 2));

    QFont font = this->font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    const double iconSide = 16;
    const double spacing = 6;
    const QSizeF content(iconSide + spacing + metrics.horizontalAdvance(m_label), std::max(iconSide, metrics.height()));
    // The 36 by 24 added here is the padding taken off again for inner, 18 and 12 a side, so both
    // must change together. A content of 122 by 16 gives a capsule of 158 by 40 with a corner
    // radius of 20.
    QRectF capsule(QPointF(), content + QSizeF(36, 24));
    capsule.moveCenter(frame.center());
    QPainterPath capsulePath;
    capsulePath.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(float(QuillPaneSurface::materialOpacity));
    painter.fillPath(capsulePath, material);

    const QRectF inner = capsule.adjusted(18, 12, -18, -12);
    paintSymbol(painter, this, QRectF(inner.left(), inner.top(), iconSide, inner.height()), QStringLiteral("doc.richtext"),
                14, 1.0);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner.adjusted(iconSide + spacing, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

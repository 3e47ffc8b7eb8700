/*
 * Lays out and paints the strip at the head of a side pane. The stretch between the leading
 * content and the close button keeps them at opposite ends, and a click on the button is passed on
 * as closeRequested; the rail itself closes nothing. The look and corner radius are stored by
 * their setters and used at the next paint.
 */
#include "PaneTopRail.h"

#include "PaneGlowControlButton.h"

#include "Utilities/Painting/QuillPaneChrome.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

PaneTopRail::PaneTopRail(QWidget *leadingContent, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(railHeight);
    auto *row = new QHBoxLayout(this);
    // The buttons carry a 4-point glow margin of their own, so 8 − 4 = 4 here puts the close
    // circle 8 points from the edge.
    row->setContentsMargins(8 - PaneGlowControlButton::margin, 0, 8 - PaneGlowControlButton::margin, 0);
    row->addWidget(leadingContent, 0, Qt::AlignVCenter);
    row->addStretch(1);
    m_close = new PaneGlowControlButton(QStringLiteral("xmark"), tr("Close file"), this);
    // Hidden explicitly, so that showing the rail does not show the button along with it.
    m_close->hide();
    row->addWidget(m_close, 0, Qt::AlignVCenter);
    connect(m_close, &QAbstractButton::clicked, this, &PaneTopRail::closeRequested);
}

void PaneTopRail::setShowsClose(bool shows)
{
    m_close->setVisible(shows);
}

bool PaneTopRail::showsClose() const
{
    // Asks for the button's own hidden flag. isVisible() would also be false whenever the rail or
    // its window is not shown.
    return !m_close->isHidden();
}

void PaneTopRail::setTopCornerRadius(double radius)
{
    m_topCornerRadius = radius;
    update();
}

void PaneTopRail::setLook(const PaneRailLook &look)
{
    if (m_look == look)
        return;
    m_look = look;
    update();
}

void PaneTopRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QuillPaneRoundedCornerShape shape;
    shape.radius = m_topCornerRadius;
    // Square bottom corners let the rail meet the content below it along a straight edge.
    shape.bottomLeading = false;
    shape.bottomTrailing = false;
    const QPainterPath outline = shape.path(QRectF(rect()));
    painter.setClipPath(outline);
    PaneRailBackground::paint(painter, outline, palette(), m_look);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), QColor(255, 255, 255, 20));
}

/*
 * Paints a glass strip with a line along its top and shows a word count in a centred label, whose
 * text also serves as its accessible name.
 */
#include "RogueEditorStatusBar.h"

#include "Utilities/Painting/GlassPainter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

RogueEditorStatusBar::RogueEditorStatusBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(barHeight);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 0);
    m_label = new QLabel(this);
    QFont caption = m_label->font();
    // A 13 point font becomes 11 and a 9 point one stops at 8; a font sized in pixels reports -1
    // and ends at 8 too.
    caption.setPointSizeF(std::max(caption.pointSizeF() - 2, 8.0));
    caption.setWeight(QFont::Medium);
    m_label->setFont(caption);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    // Needs m_label, so it comes last.
    setWordCount(0);
}

void RogueEditorStatusBar::setWordCount(qint64 count)
{
    // No singular form: "1 words".
    m_label->setText(tr("%L1 words").arg(count));
    m_label->setAccessibleName(m_label->text());
}

QString RogueEditorStatusBar::text() const
{
    return m_label->text();
}

void RogueEditorStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QPainterPath shape;
    shape.addRect(QRectF(rect()));
    // Glass first, as the hairline is laid over its top row.
    GlassPainter::paint(painter, shape, palette(), 0.6);
    QColor hairline = palette().color(QPalette::WindowText);
    hairline.setAlphaF(0.08f);
    painter.fillRect(QRect(0, 0, width(), 1), hairline);
}

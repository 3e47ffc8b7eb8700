/*
 * Paints a small capsule with a tinted check mark and the word "Saved", taking its colours from
 * the widget's palette. The size hint and the painting share the same paddings and caption font,
 * so a change to one must be matched in the other or the text no longer fits.
 */
#include "SavedToast.h"

#include "SignalColors.h"

#include "Platform/SystemSymbolIcons.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 8;
constexpr int symbolSize = 12;
constexpr int spacing = 6;

} // namespace

SavedToast::SavedToast(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through to whatever lies beneath the toast.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(tr("Saved"));
}

QFont SavedToast::captionFont() const
{
    QFont caption = font();
    caption.setPixelSize(12);
    caption.setWeight(QFont::DemiBold);
    return caption;
}

QSize SavedToast::sizeHint() const
{
    const QFontMetrics metrics(captionFont());
    // The fixed parts take 12 × 2 + 12 + 6 = 42 pixels, and the translated word's width is added
    // to that.
    return {horizontalPadding * 2 + symbolSize + spacing + metrics.horizontalAdvance(tr("Saved")),
            verticalPadding * 2 + std::max(symbolSize, metrics.height())};
}

void SavedToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
    // widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.92);
    painter.fillPath(capsule, material);
    QColor outline = palette().color(QPalette::WindowText);
    outline.setAlphaF(0.12);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(capsule);

    QRectF symbol(horizontalPadding, (height() - symbolSize) / 2.0, symbolSize, symbolSize);
    QPixmap check = SystemSymbolIcons::icon(QStringLiteral("checkmark.circle.fill"))
                        .pixmap(QSize(symbolSize, symbolSize), devicePixelRatioF());
    // A painter cannot open on a null pixmap; without the symbol, the caption still keeps its
    // place.
    if (!check.isNull()) {
        QPainter tint(&check);
        // SourceIn recolours only the symbol's own shape, keeping its transparency.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        QColor green = SignalColors::green();
        green.setAlphaF(0.9f);
        tint.fillRect(check.rect(), SignalColors::readableOn(green, {palette().color(QPalette::Window)}, ColorContrast::iconMinimum));
    }
    painter.drawPixmap(symbol, check, check.rect());
    painter.setFont(captionFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(symbol.right() + spacing, 0, width() - symbol.right() - spacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, tr("Saved"));
}

/*
 * Draws a clickable capsule whose look depends on two animated numbers, a hover progress and an
 * opacity. Enter and leave events steer the first, present() the second; both animations write
 * their value into a member and ask for a repaint, and paintEvent() derives scale, glow and
 * transparency from them. The widget's size is the capsule plus glowMargin() on each side, which
 * gives the glow room to spread past the capsule.
 */
#include "QuillsteadUpdateBadge.h"

#include "Platform/SemanticFont.h"
#include "Platform/SystemSymbolIcons.h"
#include "Utilities/Painting/QuillPaneChrome.h"
#include "Utilities/Painting/SoftShadow.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int symbolSize = 14;
constexpr int spacing = 7;
constexpr int horizontalPadding = 12;
constexpr int verticalPadding = 7;
constexpr double hoverScale = 0.03;
constexpr double restGlowRadius = 9;
constexpr double hoverGlowRadius = 13;
constexpr double restGlowOpacity = 0.32;
constexpr double hoverGlowOpacity = 0.55;
constexpr int animationMilliseconds = 160;

QString title()
{
    return QuillsteadUpdateBadge::tr("Update Now");
}

QFont labelFont()
{
    return SemanticFont::font(SemanticFont::Role::caption, QFont::Bold);
}

// The symbol in the label's colour.
QPixmap tintedSymbol(const QColor &color, qreal devicePixelRatio)
{
    QPixmap symbol = SystemSymbolIcons::icon(QStringLiteral("arrow.down.circle.fill"))
                         .pixmap(QSize(symbolSize, symbolSize), devicePixelRatio);
    // QPainter cannot paint on a null pixmap, so a missing icon is handed back as it is and
    // paintEvent() draws just the label.
    if (symbol.isNull())
        return symbol;
    QPainter painter(&symbol);
    // SourceIn keeps the symbol's coverage and swaps its colour for the fill, whose own alpha
    // scales the result: a half-covered pixel under alpha 0.88 ends at 0.44.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(symbol.rect(), color);
    return symbol;
}

} // namespace

QuillsteadUpdateBadge::QuillsteadUpdateBadge(const QuillsteadAvailableUpdate &offer, QWidget *parent)
    : QAbstractButton(parent)
{
    setText(title());
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title());
    setFixedSize(sizeHint());

    m_hoverAnimation = new QVariantAnimation(this);
    m_hoverAnimation->setDuration(animationMilliseconds);
    m_hoverAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toDouble();
        update();
    });
    m_fadeAnimation = new QVariantAnimation(this);
    m_fadeAnimation->setDuration(animationMilliseconds);
    m_fadeAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fadeAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    // Both directions end here, so the flag tells a finished fade-out from a finished fade-in.
    // stop() does not emit finished(), so a fade-out reversed halfway hides nothing.
    connect(m_fadeAnimation, &QVariantAnimation::finished, this, [this] {
        if (!m_presented)
            hide();
    });
    setUpdate(offer);
}

void QuillsteadUpdateBadge::setUpdate(const QuillsteadAvailableUpdate &offer)
{
    m_update = offer;
    // The feed's words are shown as they stand, never as markup.
    setToolTip(QStringLiteral("<p style='white-space:pre'>%1</p>").arg(helpText().toHtmlEscaped()));
    setAccessibleDescription(tr("Downloads Quillstead %1").arg(offer.version));
}

QString QuillsteadUpdateBadge::helpText() const
{
    return m_update.title + QStringLiteral(": ") + m_update.message;
}

int QuillsteadUpdateBadge::glowMargin()
{
    // Measured with the hover radius, the larger of the two, so the widget needs no resize as the
    // glow grows.
    return SoftShadow::reach(hoverGlowRadius) + 4;
}

QSize QuillsteadUpdateBadge::capsuleSize() const
{
    const QFontMetrics metrics(labelFont());
    // A label 80 wide makes 12 + 14 + 7 + 80 + 12 = 125; with a font 16 high the height is 7 + 16
    // + 7 = 30.
    const int width = horizontalPadding + symbolSize + spacing + metrics.horizontalAdvance(title()) + horizontalPadding;
    const int height = verticalPadding + std::max(symbolSize, metrics.height()) + verticalPadding;
    return {width, height};
}

QSize QuillsteadUpdateBadge::sizeHint() const
{
    const int margin = glowMargin();
    return capsuleSize() + QSize(2 * margin, 2 * margin);
}

QRect QuillsteadUpdateBadge::capsuleRect() const
{
    return QRect(QPoint(glowMargin(), glowMargin()), capsuleSize());
}

void QuillsteadUpdateBadge::present(bool shown)
{
    // The visibility test matters beside the flag: during a fade-out the flag is already false
    // while the badge is still visible, so a second present(false) restarts the fade from the
    // current opacity.
    if (m_presented == shown && (shown ? isVisible() : isHidden()))
        return;
    m_presented = shown;
    if (shown)
        show();
    m_fadeAnimation->stop();
    // Starting from the opacity reached so far avoids a jump: reversed at 0.4, the badge climbs
    // from 0.4 to 1, taking the full 160 ms.
    m_fadeAnimation->setStartValue(m_opacity);
    m_fadeAnimation->setEndValue(shown ? 1.0 : 0.0);
    m_fadeAnimation->start();
}

void QuillsteadUpdateBadge::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    animateHover(1);
}

void QuillsteadUpdateBadge::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    animateHover(0);
}

void QuillsteadUpdateBadge::animateHover(double target)
{
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(target);
    m_hoverAnimation->start();
}

void QuillsteadUpdateBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);

    const QRectF capsule = capsuleRect();
    const double scale = 1 + hoverScale * m_hoverProgress;
    // Scales about the capsule's centre, so the growth spreads evenly to both sides: at full hover
    // a width of 125 becomes 128.75.
    painter.translate(capsule.center());
    painter.scale(scale, scale);
    painter.translate(-capsule.center());

    // Half the height as corner radius rounds the ends fully.
    const QuillPaneRoundedCornerShape shape{capsule.height() / 2};
    // Half-point steps keep the blurred corners the shadow caches few.
    const double glowRadius = std::round(2 * (restGlowRadius + (hoverGlowRadius - restGlowRadius) * m_hoverProgress)) / 2;
    QColor glow = QColor::fromRgbF(1.0f, 0.78f, 0.16f);
    glow.setAlphaF(float(restGlowOpacity + (hoverGlowOpacity - restGlowOpacity) * m_hoverProgress));
    // Painted before the fill, which covers the glow's middle. At progress 0.3 the radius of 10.2
    // has been rounded to 10, one of nine steps from 9 to 13.
    SoftShadow::paint(painter, shape, capsule, glowRadius, QPointF(0, 2), glow);

    QLinearGradient fill(capsule.topLeft(), capsule.bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(1.0f, 0.88f, 0.28f));
    fill.setColorAt(1, QColor::fromRgbF(0.95f, 0.66f, 0.12f));
    const QPainterPath outline = shape.path(capsule);
    painter.fillPath(outline, fill);
    QColor hairline(Qt::white);
    hairline.setAlphaF(0.38f);
    painter.setPen(QPen(hairline, 1));
    // Half a point inside the edge, the one-point pen stays within the capsule's outline.
    painter.drawPath(shape.inset(0.5).path(capsule));

    QColor foreground(Qt::black);
    foreground.setAlphaF(0.88f);
    const QRectF content = capsule.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    const QPixmap symbol = tintedSymbol(foreground, devicePixelRatioF());
    const QPointF symbolOrigin(content.left(), content.center().y() - symbolSize / 2.0);
    painter.drawPixmap(QRectF(symbolOrigin, QSizeF(symbolSize, symbolSize)), symbol, QRectF(symbol.rect()));
    painter.setPen(foreground);
    painter.setFont(labelFont());
    const QRectF textRect = content.adjusted(symbolSize + spacing, 0, 0, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title());

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // Grown by 2 instead of inset, the focus ring surrounds the capsule.
        painter.drawPath(shape.inset(-2).path(capsule));
    }
}

/*
 * Builds a pane's outline, chooses between a bare, a solid and a glass look, and paints the
 * result. paint() draws background, content and border in that order, passing the look
 * paintBackground() returns on to paintBorder() so that the two agree; a caller that paints the
 * parts itself should do the same. Shadow, fill, clip and border all derive from shape(settings),
 * which keeps their edges aligned.
 */
#include "QuillPaneChrome.h"

#include "BackdropBlur.h"

#include "GlassPainter.h"
#include "SoftShadow.h"

#include "Platform/UserDefaults.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// The cubic Bézier handle length of a quarter circle, per unit of radius.
constexpr double quarterCircleHandle = 0.5522847498;

QRectF insetRect(const QRectF &rect, double amount)
{
    return rect.adjusted(amount, amount, -amount, -amount);
}

} // namespace

QuillPaneRoundedCornerShape QuillPaneRoundedCornerShape::inset(double amount) const
{
    // The radius is left as it is, so an inset outline has the same corner radius unless half its
    // smaller side caps it.
    QuillPaneRoundedCornerShape copy = *this;
    copy.insetAmount += amount;
    return copy;
}

double QuillPaneRoundedCornerShape::effectiveRadius(const QRectF &rect) const
{
    const QRectF r = insetRect(rect, insetAmount);
    // A radius of 18 in a 100 by 24 rectangle without inset becomes 12, so two corners on one side
    // can't overlap.
    const double smallest = std::min({radius, r.width() / 2, r.height() / 2});
    // A negative or NaN radius is a square corner.
    return smallest > 0 ? smallest : 0;
}

QPainterPath QuillPaneRoundedCornerShape::path(const QRectF &rect) const
{
    QPainterPath path;
    const QRectF r = insetRect(rect, insetAmount);
    // Testing for "not greater than 0" also catches NaN sizes, and the sum is not finite if one of
    // its parts isn't.
    if (!(r.width() > 0 && r.height() > 0) || !std::isfinite(r.x() + r.y() + r.width() + r.height()))
        return path;
    const double radiusUsed = effectiveRadius(rect);
    const double tl = topLeading ? radiusUsed : 0;
    const double tr = topTrailing ? radiusUsed : 0;
    const double bl = bottomLeading ? radiusUsed : 0;
    const double br = bottomTrailing ? radiusUsed : 0;
    // For a radius of 10 the handle is about 5.52, which puts a control point about 4.48 short of
    // the corner along each side.
    const double k = quarterCircleHandle * radiusUsed;
    const double minX = r.left();
    const double maxX = r.right();
    const double minY = r.top();
    const double maxY = r.bottom();

    path.moveTo(minX + tl, minY);
    path.lineTo(maxX - tr, minY);
    if (tr > 0)
        path.cubicTo(maxX - tr + k, minY, maxX, minY + tr - k, maxX, minY + tr);
    else
        path.lineTo(maxX, minY);
    path.lineTo(maxX, maxY - br);
    if (br > 0)
        path.cubicTo(maxX, maxY - br + k, maxX - br + k, maxY, maxX - br, maxY);
    else
        path.lineTo(maxX, maxY);
    path.lineTo(minX + bl, maxY);
    if (bl > 0)
        path.cubicTo(minX + bl - k, maxY, minX, maxY - bl + k, minX, maxY - bl);
    else
        path.lineTo(minX, maxY);
    path.lineTo(minX, minY + tl);
    if (tl > 0)
        path.cubicTo(minX, minY + tl - k, minX + tl - k, minY, minX + tl, minY);
    else
        path.lineTo(minX, minY);
    path.closeSubpath();
    return path;
}

namespace QuillPaneSurface {

bool reducesTransparency()
{
    return UserDefaults::standard().boolValue(respectSystemReduceTransparencyKey, true)
        && qEnvironmentVariable(reduceTransparencyVariable) == QLatin1String("1");
}

double glassProgress(double paneOpacity)
{
    // Not clamped: an opacity of 0 gives about -0.053. look() relies on low values staying low,
    // while strength() clamps for the border and the shadow.
    return (paneOpacity - 0.05) / 0.95;
}

// Solid is decided before the opacity is looked at, so with glass off even a pane at opacity 0
// gets its fill. Otherwise glass starts at a pane opacity of about 0.0785, where t reaches 0.03.
Look look(bool quillEnabled, bool paneQuillAllowed, bool reduce, double paneOpacity)
{
    if (!quillEnabled || !paneQuillAllowed || reduce)
        return Look::solid;
    // Written so that an opacity that is not a number is bare too.
    return glassProgress(paneOpacity) >= 0.03 ? Look::glass : Look::bare;
}

double glassLayerOpacity(double t)
{
    // The two branches meet at 0.96 when t is 1. There is no lower limit here; paintBackground()
    // only asks for glass, where t is at least 0.03.
    return t < 1 ? 0.38 + 0.58 * t : 0.96;
}

double glassBorderOpacity(double a)
{
    return 0.06 + 0.14 * a;
}

double shadowOpacity(double a)
{
    return 0.1 * a;
}

QuillPaneRoundedCornerShape shape(const Settings &settings)
{
    // Filled by position, so the order must match the members of QuillPaneRoundedCornerShape: the
    // four flags are all bool, and a swap would still compile.
    return {settings.cornerRadius, settings.roundsTopCorners, settings.roundsTopCorners,
            settings.roundsBottomCorners, settings.roundsBottomCorners, 0};
}

double strength(const Settings &settings)
{
    return std::clamp(glassProgress(settings.paneOpacity), 0.0, 1.0);
}

namespace {

QColor solidFill(const QPalette &palette, const Settings &settings, bool reduce)
{
    // A colour from the settings is used as given, its alpha included; materialOpacity applies
    // only to the palette's colour, and not when transparency is reduced.
    if (settings.solidFallbackColor)
        return *settings.solidFallbackColor;
    QColor window = palette.color(QPalette::Window);
    if (!reduce)
        window.setAlphaF(float(materialOpacity));
    return window;
}

} // namespace

void prepareShadowAhead(const Settings &settings)
{
    // Uses the same decision, shape and radius as paintBackground(). SoftShadow finds the prepared
    // frame by corners, radius and blur, so a difference in these would leave it unused.
    if (look(settings.quillEnabled, settings.paneQuillAllowed, reducesTransparency(), settings.paneOpacity) == Look::glass)
        SoftShadow::prepareAhead(shape(settings), shadowRadius);
}

Look paintBackground(QPainter &painter, const QRectF &rect, const QPalette &palette, const Settings &settings,
                     bool reduce, BackdropBlur *blur)
{
    const Look drawn = look(settings.quillEnabled, settings.paneQuillAllowed, reduce, settings.paneOpacity);
    const QuillPaneRoundedCornerShape outline = shape(settings);
    switch (drawn) {
    case Look::bare:
        break;
    case Look::solid: {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outline.path(rect), solidFill(palette, settings, reduce));
        painter.restore();
        break;
    }
    case Look::glass: {
        // Read before the shadow falls on what lies beneath.
        if (blur)
            blur->paint(painter, outline.path(rect));
        // At a pane opacity of 0.525 the strength is 0.5: the shadow's alpha is 0.05 and the glass
        // fill's 0.67.
        const double a = strength(settings);
        QColor shadow(Qt::black);
        shadow.setAlphaF(float(shadowOpacity(a)));
        SoftShadow::paint(painter, outline, rect, shadowRadius, QPointF(0, shadowOffsetY), shadow);
        GlassPainter::paint(painter, outline.path(rect), palette,
                            glassLayerOpacity(glassProgress(settings.paneOpacity)));
        break;
    }
    }
    return drawn;
}

void paintBorder(QPainter &painter, const QRectF &rect, const QPalette &palette, const Settings &settings, Look look)
{
    if (look == Look::bare)
        return;
    QColor primary = palette.color(QPalette::WindowText);
    primary.setAlphaF(float(look == Look::solid ? solidBorderOpacity : glassBorderOpacity(strength(settings))));
    QPen pen(primary, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Half the pen's width of inset keeps the whole one-point line inside `rect`.
    painter.drawPath(shape(settings).inset(0.5).path(rect));
    painter.restore();
}

void paint(QPainter &painter, const QRectF &rect, const QPalette &palette, const Settings &settings,
           const std::function<void(QPainter &)> &content)
{
    // No blur is passed, so glass drawn through here is shadow and tint alone.
    const Look drawn = paintBackground(painter, rect, palette, settings, reducesTransparency());
    if (content) {
        painter.save();
        // The clip is undone by the restore below, before the border is drawn, so the border isn't
        // cut by it; painter state the content changes is dropped there too.
        if (drawn != Look::bare)
            painter.setClipPath(shape(settings).path(rect), Qt::IntersectClip);
        content(painter);
        painter.restore();
    }
    paintBorder(painter, rect, palette, settings, drawn);
}

} // namespace QuillPaneSurface

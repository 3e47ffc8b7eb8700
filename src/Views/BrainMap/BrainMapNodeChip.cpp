/*
 * Draws the nodes of the brain map as chips and measures them for layout and pointer hits. paint()
 * works out opacity and rim colour, draws the selection glow directly, then takes ready images
 * from dotImage() and labelImage() and places them around the node's point. Label text is wrapped
 * by labelLines() and measured by labelSize(), which chipRect() uses too, so the area that takes
 * the pointer matches what is drawn. The hashes keep results between paints; their keys leave out
 * the application font and palette, so clearCache() has to follow a change of either.
 */
#include "BrainMapNodeChip.h"

#include "State/BrainMap/BrainMapNode.h"
#include "State/BrainMap/BrainMapViewModel.h"
#include "Utilities/Painting/ColorContrast.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRadialGradient>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Settings are stored as given; what is drawn stays within reason, so an
// absurd radius or font size cannot ask for a giant image.
double drawnRadius(double radius)
{
    // std::clamp would hand a NaN straight through, so non-finite values become 4 first; 500 is
    // drawn as 200 and -1 as 0.
    return std::isfinite(radius) ? std::clamp(radius, 0.0, 200.0) : 4.0;
}

double drawnFontSize(double size)
{
    return std::isfinite(size) ? std::clamp(size, 1.0, 96.0) : 9.0;
}

constexpr double labelShadowMargin = 3;
// Kept images are dropped all at once past these counts.
constexpr int maximumKeptLabels = 6000;
constexpr int maximumKeptDots = 512;

QString withLineSeparators(QString text)
{
    // QTextLayout breaks at the line separator character, not at a newline. One character replaces
    // one, so positions in the result match the original text.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

// Strokes the shackle first, then fills the body over the ends of its legs. At size 8 the body is
// 6.24 by 4.16 and the shackle 4 wide.
void drawLock(QPainter &painter, QPointF center, double size, const QColor &color)
{
    const double bodyWidth = 0.78 * size, bodyHeight = 0.52 * size;
    const QRectF body(center.x() - bodyWidth / 2, center.y() - bodyHeight / 2 + 0.2 * size, bodyWidth, bodyHeight);
    const double shackleWidth = 0.5 * size;
    QPainterPath shackle;
    const QRectF arc(center.x() - shackleWidth / 2, body.top() - 0.42 * size, shackleWidth, 0.6 * size);
    shackle.moveTo(arc.left(), body.top());
    // Sweeps clockwise from the arc's left end over the top. arcTo() first joins the current point
    // to that start, which makes the left leg.
    shackle.arcTo(arc, 180, -180);
    shackle.lineTo(arc.right(), body.top());
    painter.setPen(QPen(color, std::max(0.14 * size, 0.8)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shackle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(body, 0.12 * size, 0.12 * size);
}

} // namespace

double BrainMapNodeChip::dotAreaSide(double radius)
{
    // Radius 4 gives 16, raised to 18 so a small dot still has a fair target; radius 6 gives 20.
    return std::max(2 * radius + 8, 18.0);
}

double BrainMapNodeChip::overlayRingWidth(double radius)
{
    return std::max(0.16 * radius, 0.5);
}

double BrainMapNodeChip::badgeSize(double radius)
{
    // Grows with the dot between 5 and 8: radius 4 gives 5, radius 6 gives 7.5, and from 6.4 on it
    // stays at 8.
    return std::max(std::min(1.25 * radius, 8.0), 5.0);
}

double BrainMapNodeChip::dotOpacity(bool dimmed, bool hovered)
{
    if (dimmed)
        return 0.28;
    return hovered ? 1.0 : 0.88;
}

double BrainMapNodeChip::chipOpacity(bool dimmed, double nodeOpacity)
{
    // Not limited to 0 to 1 here; paint() clamps the product.
    return (dimmed ? 0.4 : 1.0) * nodeOpacity;
}

bool BrainMapNodeChip::isDimmed(const BrainMapNode &node, const BrainMapViewModel &vm)
{
    return vm.highlightedTag().has_value() && !node.isHighlighted;
}

QString BrainMapNodeChip::labelText(const BrainMapNode &node, int labelMode)
{
    switch (labelMode) {
    case 0:
        return node.tagName;
    case 1:
        return node.noteTitle;
    case 2:
        // labelLines() starts a new line at this break or, on the last allowed line, turns it into
        // a space.
        return node.tagName + QLatin1Char('\n') + node.noteTitle;
    default:
        return QString();
    }
}

bool BrainMapNodeChip::shouldShowLabel(BrainMapLabelVisibility visibility, bool hovered, bool selected,
                                       bool highlighted)
{
    switch (visibility) {
    case BrainMapLabelVisibility::always:
        return true;
    case BrainMapLabelVisibility::hidden:
        return false;
    case BrainMapLabelVisibility::focused:
        return hovered || selected || highlighted;
    }
    return false;
}

bool BrainMapNodeChip::showsLabel(const BrainMapNode &node, const BrainMapViewModel &vm, Focus focus)
{
    return shouldShowLabel(vm.labelVisibility(), focus.hovered, focus.selected, node.isHighlighted) &&
           vm.labelMode() != 3 && !labelText(node, vm.labelMode()).isEmpty();
}

QFont BrainMapNodeChip::labelFont(double labelFontSize)
{
    QFont font = QGuiApplication::font();
    // Pixel sizes are whole numbers above zero, so 9.4 gives the same font as 9, and 9.5 gives 10.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(drawnFontSize(labelFontSize)))));
    return font;
}

QStringList BrainMapNodeChip::labelLines(const QString &text, const QFont &font, int maxLines)
{
    QStringList lines;
    // Without this test a limit of 0 would never match the last-line check below, and the text
    // would come back uncut.
    if (text.isEmpty() || maxLines < 1)
        return lines;
    const QString laidOut = withLineSeparators(text);
    const QFontMetricsF metrics(font);
    QTextLayout layout(laidOut, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's start and length are read, as it decides how
        // much text the line takes.
        line.setLineWidth(maximumLabelWidth);
        // The last allowed line takes the whole remainder, with its breaks as spaces. The ellipsis
        // is added before eliding, so the cut shows even where the remainder would fit: three
        // lines A, B and C with a limit of 2 give "A" and "B C…".
        if (lines.size() == maxLines - 1) {
            QString rest = laidOut.mid(line.textStart());
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const bool runsOn = line.textStart() + line.textLength() < laidOut.size();
            if (runsOn)
                lines << metrics.elidedText(rest.trimmed() + QChar(0x2026), Qt::ElideRight, maximumLabelWidth);
            else
                lines << rest.trimmed();
            break;
        }
        QString piece = laidOut.mid(line.textStart(), line.textLength());
        piece.remove(QChar::LineSeparator);
        lines << piece.trimmed();
    }
    layout.endLayout();
    return lines;
}

QSizeF BrainMapNodeChip::labelSize(const QString &text, double fontSize, int maxLines)
{
    // The text goes last, so a bar inside it cannot be taken for a field of the key.
    const QString key = QString::number(fontSize) + QLatin1Char('|') + QString::number(maxLines) + QLatin1Char('|') + text;
    const auto found = m_labelSizes.constFind(key);
    if (found != m_labelSizes.constEnd())
        return *found;
    const QFont font = labelFont(fontSize);
    const QFontMetricsF metrics(font);
    const QStringList lines = labelLines(text, font, maxLines);
    double width = 0;
    for (const QString &line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    const QSizeF size(std::min(width, maximumLabelWidth), lines.size() * metrics.lineSpacing());
    // Emptied before the insert, so the new entry survives and the hash stays within its limit.
    if (m_labelSizes.size() >= maximumKeptLabels)
        m_labelSizes.clear();
    m_labelSizes.insert(key, size);
    return size;
}

QRectF BrainMapNodeChip::chipRect(const BrainMapNode &node, const BrainMapViewModel &vm, QPointF center, Focus focus)
{
    const double side = dotAreaSide(drawnRadius(vm.nodeRadius()));
    QRectF rect(center.x() - side / 2, center.y() - side / 2, side, side);
    if (showsLabel(node, vm, focus)) {
        const QSizeF size =
            labelSize(labelText(node, vm.labelMode()), vm.labelFontSize(), maximumLabelLines(vm.labelMode()));
        // With radius 4 around (0, 0) the dot area spans -9 to 9 each way, and the label starts at
        // 9 + 3 = 12.
        rect = rect.united(QRectF(center.x() - size.width() / 2, rect.bottom() + labelSpacing, size.width(), size.height()));
    }
    return rect;
}

double BrainMapNodeChip::labelLineSpacing(double fontSize)
{
    if (fontSize != m_lineSpacingFontSize) {
        m_lineSpacing = QFontMetricsF(labelFont(fontSize)).lineSpacing();
        m_lineSpacingFontSize = fontSize;
    }
    return m_lineSpacing;
}

QRectF BrainMapNodeChip::paintExtent(const BrainMapViewModel &vm)
{
    // With radius 4 the glow reaches 8 + 8 = 16. In mode 2 with a line spacing of 11 the result
    // runs from (-44, -17) to (44, 49): 40 + 3 + 1 at the sides, 16 + 1 above, and 9 + 3 + 33 + 3
    // + 1 below.
    const double radius = drawnRadius(vm.nodeRadius());
    // The selection glow reaches 8 past its ring; a label is at most
    // maximumLabelWidth wide and its shadow spreads labelShadowMargin.
    const double glow = selectionRingDiameter(radius) / 2 + 8;
    const double half = std::max(glow, maximumLabelWidth / 2 + labelShadowMargin) + 1;
    const double lines = maximumLabelLines(vm.labelMode()) * labelLineSpacing(vm.labelFontSize());
    const double below = std::max(glow, dotAreaSide(radius) / 2 + labelSpacing + lines + labelShadowMargin) + 1;
    return QRectF(QPointF(-half, -glow - 1), QPointF(half, below));
}

// Paints the dot on first use and keeps it. The reference points into m_dots, so it must be used
// before the next call, which may insert or clear.
const QImage &BrainMapNodeChip::dotImage(const QColor &fill, const QColor &edge, double radius, bool dimmed, bool hovered,
                                         bool pinned, qreal dpr)
{
    // Each argument that changes the pixels is in the key. An invalid edge leaves the last field
    // empty, which a real colour does not.
    const QString key = QStringLiteral("%1|%2|%3%4%5|%6|%7")
                            .arg(QString::number(fill.rgba(), 16), QString::number(radius))
                            .arg(int(dimmed))
                            .arg(int(hovered))
                            .arg(int(pinned))
                            .arg(dpr)
                            .arg(edge.isValid() ? QString::number(edge.rgba(), 16) : QString());
    auto found = m_dots.find(key);
    if (found != m_dots.end())
        return *found;

    // Sized for the pin ring even when unpinned, so one size serves both: radius 4 gives 12 + 4 =
    // 16, with room for the ring's 1.5 wide pen.
    const double side = std::ceil(pinRingDiameter(radius) + 4);
    QImage image(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF c(side / 2, side / 2);
    if (pinned) {
        painter.setPen(QPen(QColor(255, 255, 255, qRound(0.55 * 255)), 1.5));
        painter.setBrush(Qt::NoBrush);
        const double d = pinRingDiameter(radius);
        painter.drawEllipse(c, d / 2, d / 2);
    }
    QColor dot = fill;
    // Scales the colour's own alpha rather than replacing it, so a half-transparent fill stays
    // fainter than a solid one.
    dot.setAlphaF(fill.alphaF() * dotOpacity(dimmed, hovered));
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    painter.drawEllipse(c, radius, radius);
    painter.setPen(QPen(QColor(255, 255, 255, qRound((dimmed ? 0.06 : 0.28) * 255)), overlayRingWidth(radius)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, radius, radius);
    if (edge.isValid()) {
        painter.setPen(QPen(edge, 2));
        // The 2 wide pen is centred 1 inside the rim, so its outer edge meets the dot's and the
        // dot does not grow.
        painter.drawEllipse(c, radius - 1, radius - 1);
    }
    if (pinned)
        drawLock(painter, c + badgeOffset(radius), badgeSize(radius), QColor(255, 255, 255, qRound(0.75 * 255)));
    painter.end();

    if (m_dots.size() >= maximumKeptDots)
        m_dots.clear();
    return *m_dots.insert(key, image);
}

const BrainMapNodeChip::LabelImage &BrainMapNodeChip::labelImage(const QString &text, double fontSize, int maxLines,
                                                                  bool dimmed, qreal dpr)
{
    const QString key = QStringLiteral("%1|%2|%3|%4|").arg(fontSize).arg(maxLines).arg(int(dimmed)).arg(dpr) + text;
    auto found = m_labels.find(key);
    if (found != m_labels.end())
        return *found;

    const QFont font = labelFont(fontSize);
    const QFontMetricsF metrics(font);
    const QStringList lines = labelLines(text, font, maxLines);
    const QSizeF size = labelSize(text, fontSize, maxLines);
    const QSizeF full(size.width() + 2 * labelShadowMargin, size.height() + 2 * labelShadowMargin);
    const QSize pixels(int(std::ceil(full.width() * dpr)), int(std::ceil(full.height() * dpr)));

    const auto drawLines = [&](QPainter &painter, const QColor &color) {
        painter.setFont(font);
        painter.setPen(color);
        for (int i = 0; i < lines.size(); ++i) {
            // Lines are centred in the text's width: one 40 wide in a label 60 wide starts 10 in.
            // drawText() takes the baseline as y, hence the ascent.
            const double width = std::min(metrics.horizontalAdvance(lines[i]), maximumLabelWidth);
            painter.drawText(QPointF(labelShadowMargin + (size.width() - width) / 2,
                                     labelShadowMargin + i * metrics.lineSpacing() + metrics.ascent()),
                             lines[i]);
        }
    };

    // The shadow: the text in black at half opacity, softened by scaling it
    // down and back up.
    QImage shadow(pixels, QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(dpr);
    shadow.fill(Qt::transparent);
    {
        // The braces end this painter before the shadow is scaled.
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::TextAntialiasing);
        drawLines(painter, QColor(0, 0, 0, 128));
    }
    // A third each way: 86 pixels shrink to 28 and are spread back over 86, which blurs them. At
    // least 1, as scaling to nothing gives a null image.
    const QSize small(std::max(1, pixels.width() / 3), std::max(1, pixels.height() / 3));
    shadow = shadow.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shadow.setDevicePixelRatio(dpr);

    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.drawImage(QPointF(0, 0), shadow);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QColor color(255, 255, 255, qRound(0.82 * 255));
        if (dimmed) {
            color = QGuiApplication::palette().color(QPalette::PlaceholderText);
            // Replaces the palette colour's alpha. paint() applies the chip's own 0.4 on top, so
            // dimmed text is faded twice.
            color.setAlphaF(0.36);
        }
        drawLines(painter, color);
    }
    if (m_labels.size() >= maximumKeptLabels)
        m_labels.clear();
    return *m_labels.insert(key, LabelImage{image, size});
}

void BrainMapNodeChip::paint(QPainter &painter, const BrainMapNode &node, const BrainMapViewModel &vm, QPointF center,
                             Focus focus, qreal devicePixelRatio)
{
    const double radius = drawnRadius(vm.nodeRadius());
    const bool dimmed = isDimmed(node, vm);
    const double opacity = std::clamp(chipOpacity(dimmed, vm.nodeOpacity()), 0.0, 1.0);
    // Written as a negation so that a NaN opacity, which std::clamp lets through, returns here
    // too.
    if (!(opacity > 0))
        return;
    const QColor fill = vm.grayscaleMode() ? QColor(Qt::gray) : node.color;

    painter.save();
    // Multiplies what the caller set, and holds for glow, dot and label alike until restore().
    painter.setOpacity(painter.opacity() * opacity);
    if (focus.selected) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The dot's own glow, then the accent ring with its glow.
        QColor glow = fill;
        glow.setAlphaF(0.38);
        QRadialGradient dotShadow(center, radius + 5);
        // Strongest at the dot's rim and gone 5 beyond it: with radius 4 this stop lies at 4 / 9.
        dotShadow.setColorAt(radius / (radius + 5), glow);
        glow.setAlphaF(0);
        dotShadow.setColorAt(1, glow);
        painter.setBrush(dotShadow);
        painter.drawEllipse(center, radius + 5, radius + 5);

        const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
        const double ring = selectionRingDiameter(radius) / 2;
        QColor halo = accent;
        halo.setAlphaF(0.6);
        QColor clear = accent;
        clear.setAlphaF(0);
        QRadialGradient ringShadow(center, ring + 8);
        // The halo fades both ways from the ring: with radius 4 it runs from 0 through the ring at
        // 8 out to 16. Stops must lie within 0 to 1, and below radius 4 ring - 8 is negative.
        ringShadow.setColorAt(std::max(ring - 8, 0.0) / (ring + 8), clear);
        ringShadow.setColorAt(ring / (ring + 8), halo);
        ringShadow.setColorAt(1, clear);
        painter.setBrush(ringShadow);
        painter.drawEllipse(center, ring + 8, ring + 8);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(accent, 2.5));
        painter.drawEllipse(center, ring, ring);
    }
    // A dot that would hardly show on the canvas (a pale tag on a light one).
    QColor edge;
    // Dimmed dots get no rim, nor do others before setCanvas() has given a valid colour. The test
    // blends the dot at its opacity over the canvas, so hovering can change the outcome.
    if (!dimmed && m_canvas.isValid()) {
        QColor shown = fill;
        shown.setAlphaF(fill.alphaF() * dotOpacity(dimmed, focus.hovered));
        if (ColorContrast::ratio(ColorContrast::composited(shown, m_canvas), m_canvas) < ColorContrast::iconMinimum)
            // Held to more than 3:1, as the chip's opacity and a small
            // dot's soft edge take some of it away.
            edge = ColorContrast::readableOn(fill, m_canvas, ColorContrast::textMinimum);
    }
    const QImage &dot = dotImage(fill, edge, radius, dimmed, focus.hovered, node.isPinned, devicePixelRatio);
    const double side = dot.width() / devicePixelRatio;
    painter.drawImage(QPointF(center.x() - side / 2, center.y() - side / 2), dot);

    if (showsLabel(node, vm, focus)) {
        const int maxLines = maximumLabelLines(vm.labelMode());
        const LabelImage &label =
            labelImage(labelText(node, vm.labelMode()), vm.labelFontSize(), maxLines, dimmed, devicePixelRatio);
        // The same place chipRect() gives the label. The image is shifted left and up by the
        // shadow margin so that the text itself lands there.
        const double top = center.y() + dotAreaSide(radius) / 2 + labelSpacing;
        painter.drawImage(QPointF(center.x() - label.size.width() / 2 - labelShadowMargin, top - labelShadowMargin),
                          label.image);
    }
    painter.restore();
}

bool BrainMapNodeChip::setCanvas(const QColor &canvas)
{
    if (canvas == m_canvas)
        return false;
    // Kept dots need no clearing, because the rim colour that depends on the canvas is part of
    // their key.
    m_canvas = canvas;
    return true;
}

void BrainMapNodeChip::clearCache()
{
    m_dots.clear();
    m_labels.clear();
    m_labelSizes.clear();
    // Makes the next nonzero size count as new, so the spacing is measured again with the current
    // font.
    m_lineSpacingFontSize = 0;
}

#pragma once

#include "State/BrainMap/BrainMapLabelVisibility.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

class BrainMapViewModel;
class QFont;
class QPainter;
struct BrainMapNode;

// How one node of the brain map looks: a coloured dot with its rings and pin
// badge, and a label under it. Sizes are screen points, whatever the zoom.
// One instance draws every chip of a canvas and keeps the images they share
// (dots by colour and state, labels by text).
class BrainMapNodeChip {
public:
    static constexpr double labelSpacing = 3;
    static constexpr double maximumLabelWidth = 80;

    // The state a chip is drawn in besides its node and the store.
    struct Focus {
        bool selected = false;
        bool hovered = false;
    };

    // D: the side of the dot area, and the chip's least width and height.
    static double dotAreaSide(double radius);
    static double selectionRingDiameter(double radius) { return 2 * radius + 8; }
    static double pinRingDiameter(double radius) { return 2 * radius + 4; }
    static double overlayRingWidth(double radius);
    static double badgeSize(double radius);
    static QPointF badgeOffset(double radius) { return QPointF(0.55 * radius, 0.55 * radius); }
    // The dot's fill opacity: 0.28 dimmed, else 1.0 hovered and 0.88 not.
    static double dotOpacity(bool dimmed, bool hovered);
    // Of the whole chip: 0.4 dimmed, else 1, times the node opacity setting.
    static double chipOpacity(bool dimmed, double nodeOpacity);
    // A tag is highlighted and this node does not carry it.
    static bool isDimmed(const BrainMapNode &node, const BrainMapViewModel &vm);
    // 0 the tag, 1 the title, 2 both on two lines, anything else nothing.
    static QString labelText(const BrainMapNode &node, int labelMode);
    static int maximumLabelLines(int labelMode) { return labelMode == 2 ? 3 : 2; }
    static bool shouldShowLabel(BrainMapLabelVisibility visibility, bool hovered, bool selected, bool highlighted);
    // The whole rule: visibility, a label mode that shows something, a text.
    static bool showsLabel(const BrainMapNode &node, const BrainMapViewModel &vm, Focus focus);
    // The label as drawn: plain text wrapped to maximumLabelWidth, at most
    // maxLines lines, the last elided when the text runs on.
    static QStringList labelLines(const QString &text, const QFont &font, int maxLines);
    static QFont labelFont(double labelFontSize);

    // Where the chip lies and takes the pointer: the dot area centred on the
    // node's point, and the label (when shown) under it.
    QRectF chipRect(const BrainMapNode &node, const BrainMapViewModel &vm, QPointF center, Focus focus);
    // What a chip can cover in any state (rings, glow, the longest label),
    // relative to its node's point.
    QRectF paintExtent(const BrainMapViewModel &vm);
    void paint(QPainter &painter, const BrainMapNode &node, const BrainMapViewModel &vm, QPointF center, Focus focus,
               qreal devicePixelRatio);
    // Forgets the kept images (the accent colour or the screen changed).
    void clearCache();
    // What the dots are drawn on; a dot too close to it in colour is edged
    // at 3:1. True when it changed, and the chips drawn before are stale.
    bool setCanvas(const QColor &canvas);

private:
    struct LabelImage {
        QImage image;
        QSizeF size; // of the text, without the shadow margin
    };

    // `edge`, when valid, rims the dot.
    const QImage &dotImage(const QColor &fill, const QColor &edge, double radius, bool dimmed, bool hovered, bool pinned,
                           qreal dpr);
    const LabelImage &labelImage(const QString &text, double fontSize, int maxLines, bool dimmed, qreal dpr);
    QSizeF labelSize(const QString &text, double fontSize, int maxLines);
    double labelLineSpacing(double fontSize);

    QColor m_canvas;
    QHash<QString, QImage> m_dots;
    QHash<QString, LabelImage> m_labels;
    QHash<QString, QSizeF> m_labelSizes;
    // The label font's line spacing at one size: every paint asks for it.
    double m_lineSpacingFontSize = 0;
    double m_lineSpacing = 0;
};

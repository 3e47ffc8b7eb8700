#pragma once

#include "Utilities/Painting/BackdropBlur.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QVariantAnimation;

// A side pane's rounded surface (glass, a solid colour or the material, top
// corners rounded at 14) with the pane's content on it. When the pane is
// hidden the content fades to 0.001 and takes no clicks, and where asked it
// slides out past the track's edge; each change animates over 0.2 s. The
// surface itself stays put.
class SlidingPaneTrack final : public QWidget {
    Q_OBJECT
public:
    static constexpr double cornerRadius = 14;
    static constexpr double hiddenOpacity = 0.001;
    static constexpr int animationMs = 200;

    struct Surface {
        bool quillEnabled = true;
        bool paneQuillAllowed = true;
        double paneOpacity = 0.92;
        std::optional<QColor> solidFallbackColor;
        bool roundsBottomCorners = false;

        bool operator==(const Surface &) const = default;
    };

    // `hiddenXOffsetSign`: -1 slides left, +1 right.
    SlidingPaneTrack(QWidget *content, double hiddenXOffsetSign, bool appliesOffscreenOffsetWhenHidden,
                     QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    bool isPaneVisible() const { return m_paneVisible; }
    void setPaneVisible(bool visible, bool animated = true);
    void setSurface(const Surface &surface);
    const Surface &surface() const { return m_surface; }

    // The content's horizontal offset for a track of the width given.
    static double contentOffset(bool visible, double trackWidth, double hiddenXOffsetSign, bool appliesOffscreenOffset);
    // The content's opacity now (1 when no fade is applied).
    double contentOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeContent(double offset);
    double targetOffset() const;

    QPointer<QWidget> m_content;
    QWidget *m_border = nullptr;
    double m_hiddenXOffsetSign;
    bool m_appliesOffscreenOffset;
    bool m_paneVisible = true;
    double m_offset = 0;
    Surface m_surface;
    // The glass blurs the desk beneath the pane.
    BackdropBlur m_blur;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QVariantAnimation *m_animation = nullptr;
};

// The 2-point transparent strip between a side pane and the editor column,
// shown while glass is on. It takes no clicks.
class InterPaneCreaseStrip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripWidth = 2;
    explicit InterPaneCreaseStrip(QWidget *parent = nullptr);
};

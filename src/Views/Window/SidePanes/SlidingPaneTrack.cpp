/*
 * Paints a side pane's surface and slides its content in and out. setPaneVisible drives one
 * animation between hidden (0) and shown (1), from which the content's offset and opacity are both
 * worked out. The opacity effect exists only while the pane is hidden or moving. The border is a
 * separate child kept above the content; it reads the track's current surface when it paints, so
 * background and border follow the same settings.
 */
#include "SlidingPaneTrack.h"

#include "Utilities/Painting/QuillPaneChrome.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// Background and border both take their settings from here, so their outlines agree. The top
// corners are rounded in every case, the bottom ones only if the surface asks for it.
QuillPaneSurface::Settings surfaceSettings(const SlidingPaneTrack::Surface &surface)
{
    QuillPaneSurface::Settings settings;
    settings.quillEnabled = surface.quillEnabled;
    settings.paneQuillAllowed = surface.paneQuillAllowed;
    settings.paneOpacity = surface.paneOpacity;
    settings.cornerRadius = SlidingPaneTrack::cornerRadius;
    settings.solidFallbackColor = surface.solidFallbackColor;
    settings.roundsTopCorners = true;
    settings.roundsBottomCorners = surface.roundsBottomCorners;
    return settings;
}

// The surface's border, drawn above the content and blind to the mouse.
class TrackBorder final : public QWidget {
public:
    // The track is both parent and source of the settings, so the pointer stays valid for the
    // border's lifetime.
    explicit TrackBorder(SlidingPaneTrack *track) : QWidget(track), m_track(track)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QuillPaneSurface::Settings settings = surfaceSettings(m_track->surface());
        const QuillPaneSurface::Look look =
            QuillPaneSurface::look(settings.quillEnabled, settings.paneQuillAllowed, QuillPaneSurface::reducesTransparency(),
                                   settings.paneOpacity);
        QuillPaneSurface::paintBorder(painter, QRectF(rect()), palette(), settings, look);
    }

private:
    SlidingPaneTrack *m_track;
};

} // namespace

SlidingPaneTrack::SlidingPaneTrack(QWidget *content, double hiddenXOffsetSign, bool appliesOffscreenOffsetWhenHidden,
                                   QWidget *parent)
    : QWidget(parent), m_content(content), m_hiddenXOffsetSign(hiddenXOffsetSign),
      m_appliesOffscreenOffset(appliesOffscreenOffsetWhenHidden)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Becomes a child before the border is made, which puts the border above it.
    content->setParent(this);
    m_border = new TrackBorder(this);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(animationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // The value runs from hidden (0) to shown (1) and back.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // With a width of 300, a sign of -1 and the offset in use, the hidden offset is -328. A
        // quarter of the way in the content lies at -246.
        const double shown = value.toDouble();
        const double hiddenOffset =
            contentOffset(false, width(), m_hiddenXOffsetSign, m_appliesOffscreenOffset);
        placeContent(hiddenOffset * (1 - shown));
        if (m_fade)
            m_fade->setOpacity(hiddenOpacity + (1 - hiddenOpacity) * shown);
    });
    // Also runs when hiding ends; the effect then stays, as it is what holds the content at
    // hiddenOpacity.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // A shown pane paints its content directly again.
        if (m_paneVisible && m_content) {
            m_content->setGraphicsEffect(nullptr);
            m_fade = nullptr;
        }
    });
}

// Hidden, the content moves by the track's width and 28 more, to the left for a sign of -1: 300
// gives -328. Without the off-screen offset it stays in place and only fades.
double SlidingPaneTrack::contentOffset(bool visible, double trackWidth, double hiddenXOffsetSign,
                                       bool appliesOffscreenOffset)
{
    if (visible || !appliesOffscreenOffset)
        return 0;
    return hiddenXOffsetSign * (trackWidth + 28);
}

double SlidingPaneTrack::contentOpacity() const
{
    return m_fade ? m_fade->opacity() : 1.0;
}

double SlidingPaneTrack::targetOffset() const
{
    return contentOffset(m_paneVisible, width(), m_hiddenXOffsetSign, m_appliesOffscreenOffset);
}

void SlidingPaneTrack::setPaneVisible(bool visible, bool animated)
{
    if (visible == m_paneVisible || !m_content)
        return;
    m_paneVisible = visible;
    // Takes effect as the slide begins, so a pane on its way out gets no more clicks.
    m_content->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
    // An effect left from hiding or from an unfinished slide is used again. A new one starts at
    // the opacity of the state being left, so the first frame does not jump.
    if (!m_fade) {
        m_fade = new QGraphicsOpacityEffect(m_content);
        m_fade->setOpacity(visible ? hiddenOpacity : 1.0);
        m_content->setGraphicsEffect(m_fade);
    }
    m_animation->stop();
    // A stopped animation that is started backward begins at its end value, so hiding runs from 1
    // to 0.
    m_animation->setDirection(visible ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    if (animated) {
        m_animation->start();
        return;
    }
    // Without animation the finished handler does not run, so the end state is set here, including
    // the removal of the effect.
    m_fade->setOpacity(visible ? 1.0 : hiddenOpacity);
    placeContent(targetOffset());
    if (visible) {
        m_content->setGraphicsEffect(nullptr);
        m_fade = nullptr;
    }
}

void SlidingPaneTrack::setSurface(const Surface &surface)
{
    if (m_surface == surface)
        return;
    // Stored before the repaints are asked for, since both paint from it.
    m_surface = surface;
    update();
    m_border->update();
}

void SlidingPaneTrack::placeContent(double offset)
{
    // Remembered so that a resize during a slide can keep the content where it is.
    m_offset = offset;
    if (m_content)
        m_content->setGeometry(QRect(int(offset), 0, width(), height()));
}

void SlidingPaneTrack::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // During a slide the offset stays until the next step works it out from the new width. At rest
    // it is set again: a hidden pane growing from 300 to 400 must move from -328 to -428 to stay
    // out of sight.
    placeContent(m_animation->state() == QAbstractAnimation::Running ? m_offset : targetOffset());
    m_border->setGeometry(rect());
    m_border->raise();
}

void SlidingPaneTrack::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The blur is a member passed by address, so what the painting leaves in it lasts until the
    // next paint.
    QuillPaneSurface::paintBackground(painter, QRectF(rect()), palette(), surfaceSettings(m_surface),
                                      QuillPaneSurface::reducesTransparency(), &m_blur);
}

InterPaneCreaseStrip::InterPaneCreaseStrip(QWidget *parent) : QWidget(parent)
{
    // A fixed width keeps the row from stretching or squeezing the strip, and mouse events pass
    // through it to what lies beneath.
    setFixedWidth(stripWidth);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

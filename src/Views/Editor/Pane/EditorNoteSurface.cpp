#include "EditorNoteSurface.h"

#include "BottomRoundedEditorSurfaceShape.h"
#include "Views/Editor/TextView/EditorFindStrip.h"
#include "EditorPageHost.h"
#include "EditorPaneCanvas.h"
#include "EditorStatusBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The surface's outline, drawn above every child and blind to the mouse.
// Showing a note repaints the whole pane, and stroking the line afresh each
// time cost about as much as the rest of that repaint: it is drawn once into
// an image, and repaints copy the strips of it along the border.
class SurfaceOutline final : public QWidget {
public:
    explicit SurfaceOutline(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.08f);
        const qreal ratio = devicePixelRatioF();
        if (m_image.isNull() || m_imageSize != size() || m_image.devicePixelRatio() != ratio || m_imageColor != line)
            drawLine(line, ratio);
        // The line keeps to the border, its rounded corners within a third of the radius of it.
        const int band = int(std::ceil(EditorNoteSurface::surfaceRadius / 3)) + 2;
        const QRegion border = QRegion(rect()) - QRegion(rect().adjusted(band, band, -band, -band));
        QPainter painter(this);
        for (const QRect &strip : border.intersected(event->region())) {
            const QRectF source(QPointF(strip.topLeft()) * ratio, QSizeF(strip.size()) * ratio);
            painter.drawImage(QPointF(strip.topLeft()), m_image, source);
        }
    }

private:
    void drawLine(const QColor &line, qreal ratio)
    {
        m_image = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(ratio);
        m_image.fill(Qt::transparent);
        m_imageSize = size();
        m_imageColor = line;
        QPainter painter(&m_image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Stroked inside the border: the path lies half the line width in.
        painter.drawPath(BottomRoundedEditorSurfaceShape::path(rect(), EditorNoteSurface::surfaceRadius, 0.5));
    }

    QImage m_image;
    QSize m_imageSize;
    QColor m_imageColor;
};

} // namespace

EditorNoteSurface::EditorNoteSurface(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);

    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_findHolder = new QWidget(m_column);
    auto *findLayout = new QVBoxLayout(m_findHolder);
    findLayout->setContentsMargins(10, 8, 10, 0);
    m_findStrip = new EditorFindStrip(m_findHolder);
    findLayout->addWidget(m_findStrip);
    m_findHolder->hide();
    column->addWidget(m_findHolder);

    m_titleSlot = new QVBoxLayout;
    m_titleSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_titleSlot);

    m_pageHost = new EditorPageHost(m_column);
    column->addWidget(m_pageHost, 1);

    m_statusBar = new EditorStatusBar(this);
    m_outline = new SurfaceOutline(this);
    layoutLayers();
}

void EditorNoteSurface::setFindStripVisible(bool visible)
{
    m_findHolder->setVisible(visible);
}

bool EditorNoteSurface::isFindStripVisible() const
{
    return !m_findHolder->isHidden();
}

void EditorNoteSurface::setStatusBarVisible(bool visible)
{
    m_statusBar->setVisible(visible);
}

void EditorNoteSurface::setTeleprompterMode(bool teleprompterMode)
{
    if (teleprompterMode == m_teleprompterMode)
        return;
    m_teleprompterMode = teleprompterMode;
    update();
}

void EditorNoteSurface::layoutLayers()
{
    m_column->setGeometry(rect());
    m_statusBar->setGeometry(0, height() - EditorStatusBar::barHeight, width(), EditorStatusBar::barHeight);
    m_outline->setGeometry(rect());
    m_statusBar->raise();
    m_outline->raise();
}

void EditorNoteSurface::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void EditorNoteSurface::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipping to the rounded shape is costly and changes nothing away from its edge.
    if (!BottomRoundedEditorSurfaceShape::holdsAwayFromEdge(rect(), surfaceRadius, event->rect(), 1))
        painter.setClipPath(BottomRoundedEditorSurfaceShape::path(rect(), surfaceRadius));
    const double deskGlass = EditorPaneCanvas::deskGlassOpacity();
    if (deskGlass >= 0)
        painter.fillRect(rect(), EditorPaneCanvas::glassColor(palette(), deskGlass));
    painter.fillRect(rect(), EditorPaneCanvas::deskBackgroundColor(m_teleprompterMode, palette()));
}

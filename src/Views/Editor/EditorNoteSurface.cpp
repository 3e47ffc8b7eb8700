/*
 * Stacks the parts of a note's editing surface: a column with the find strip, a title slot and the
 * page, then the status bar over the column's foot, then the outline on top. A layout arranges the
 * column's contents, while the three layers themselves are placed by hand whenever the surface is
 * resized. The desk behind them is painted by the surface itself, clipped to the same rounded
 * shape that the outline strokes.
 */
#include "EditorNoteSurface.h"

#include "BottomRoundedEditorSurfaceShape.h"
#include "EditorFindStrip.h"
#include "EditorPageHost.h"
#include "EditorPaneCanvas.h"
#include "EditorStatusBar.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {

// The surface's outline, drawn above every child and blind to the mouse.
class SurfaceOutline final : public QWidget {
public:
    explicit SurfaceOutline(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor line = palette().color(QPalette::WindowText);
        line.setAlphaF(0.08f);
        QPen pen(line, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Stroked inside the border: the path lies half the line width in.
        painter.drawPath(BottomRoundedEditorSurfaceShape::path(rect(), EditorNoteSurface::surfaceRadius, 0.5));
    }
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

    // Children of the surface, not of the column, so no layout reserves room for them: showing or
    // hiding the status bar leaves the page's size alone.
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
    // Asks for the holder's own hidden flag, because isVisible() would also be false while the
    // window or another ancestor is not shown.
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

// raise() moves a widget above its siblings, so the outline has to be raised last to stay over the
// status bar.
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

void EditorNoteSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(BottomRoundedEditorSurfaceShape::path(rect(), surfaceRadius));
    // A negative opacity means no glass. The glass goes down first because the desk colour is
    // painted over it.
    const double deskGlass = EditorPaneCanvas::deskGlassOpacity();
    if (deskGlass >= 0)
        painter.fillRect(rect(), EditorPaneCanvas::glassColor(palette(), deskGlass));
    painter.fillRect(rect(), EditorPaneCanvas::deskBackgroundColor(m_teleprompterMode));
}

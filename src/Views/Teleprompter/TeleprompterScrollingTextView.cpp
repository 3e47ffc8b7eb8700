#include "TeleprompterScrollingTextView.h"

#include "Models/Teleprompter/TeleprompterModels.h"
#include "Platform/MainThread.h"
#include "State/Teleprompter/TeleprompterController.h"
#include "Utilities/Text/TallDocumentPaging.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double lineSpacing = 8;
constexpr double paragraphSpacing = 18;

} // namespace

TeleprompterScrollingTextView::TeleprompterScrollingTextView(TeleprompterController *controller, QWidget *parent)
    : QAbstractScrollArea(parent), m_controller(controller)
{
    assertMainThread();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(tr("Teleprompter script"));

    m_document = new QTextDocument(this);
    m_document->setDocumentMargin(0);
    m_document->setUndoRedoEnabled(false);
    TallDocumentPaging::install(m_document);

    m_timer = new QTimer(this);
    m_timer->setTimerType(Qt::PreciseTimer);
    m_timer->setInterval(tickIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &TeleprompterScrollingTextView::timerFired);

    if (controller) {
        connect(controller, &TeleprompterController::isPlayingChanged, this,
                [this] { applyPlaying(m_controller && m_controller->isPlaying()); });
        connect(controller, &TeleprompterController::isActiveChanged, this, [this] {
            if (m_controller && !m_controller->isActive())
                stopTimer();
        });
    }
    qApp->installEventFilter(this);
    TeleprompterScrollCoordinatorRegistry::shared().current = this;
    applyPlaying(controller && controller->isPlaying());
}

TeleprompterScrollingTextView::~TeleprompterScrollingTextView()
{
    qApp->removeEventFilter(this);
}

void TeleprompterScrollingTextView::setScript(const TeleprompterScript &script)
{
    assertMainThread();
    if (script == m_script)
        return;
    m_script = script;
    m_document->setDefaultFont(script.font);
    m_document->setPlainText(script.text);
    QTextCursor all(m_document);
    all.select(QTextCursor::Document);
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignHCenter);
    block.setLineHeight(lineSpacing, QTextBlockFormat::LineDistanceHeight);
    block.setBottomMargin(paragraphSpacing);
    all.mergeBlockFormat(block);
    QTextCharFormat characters;
    characters.setFont(script.font);
    characters.setForeground(script.color);
    all.mergeCharFormat(characters);
    layOutDocument();
}

void TeleprompterScrollingTextView::layOutDocument()
{
    const double width = viewport()->width() - 2.0 * (horizontalInset + linePadding);
    m_document->setTextWidth(std::max(width, 1.0));
    setPosition(m_position);
    viewport()->update();
}

double TeleprompterScrollingTextView::endPosition() const
{
    const double content = m_document->size().height() + 2.0 * verticalInset;
    return std::max(content - viewport()->height(), 0.0);
}

void TeleprompterScrollingTextView::setPosition(double position)
{
    const double held = std::clamp(std::isfinite(position) ? position : 0.0, 0.0, endPosition());
    if (held != m_position) {
        m_position = held;
        viewport()->update();
    }
    syncScrollBar();
}

// The bar shows the rounded position; only a change the user makes there is
// taken back as the position.
void TeleprompterScrollingTextView::syncScrollBar()
{
    m_syncingScrollBar = true;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int(std::ceil(endPosition())));
    bar->setPageStep(std::max(viewport()->height(), 1));
    bar->setSingleStep(20);
    bar->setValue(int(std::lround(m_position)));
    m_syncingScrollBar = false;
}

void TeleprompterScrollingTextView::scrollContentsBy(int, int)
{
    if (m_syncingScrollBar)
        return;
    m_position = std::clamp(double(verticalScrollBar()->value()), 0.0, endPosition());
    viewport()->update();
}

void TeleprompterScrollingTextView::tick(double elapsedSeconds)
{
    if (!m_controller)
        return;
    const double step = elapsedSeconds * double(m_controller->currentSpeedPercent()) / 100.0 * pointsPerSecond;
    const double end = endPosition();
    if (m_position + step >= end) {
        setPosition(end);
        stopTimer();
        m_controller->setPlaying(false);
        return;
    }
    setPosition(m_position + step);
}

bool TeleprompterScrollingTextView::isTimerRunning() const
{
    return m_timer->isActive();
}

void TeleprompterScrollingTextView::applyPlaying(bool playing)
{
    if (playing)
        startTimerIfNeeded();
    else
        stopTimer();
}

void TeleprompterScrollingTextView::startTimerIfNeeded()
{
    if (m_timer->isActive())
        return;
    m_sinceLastTick.start();
    m_timer->start();
}

void TeleprompterScrollingTextView::stopTimer()
{
    m_timer->stop();
}

void TeleprompterScrollingTextView::timerFired()
{
    const double elapsed = double(m_sinceLastTick.nsecsElapsed()) / 1e9;
    m_sinceLastTick.start();
    tick(std::clamp(elapsed, 0.0, maximumTickSeconds));
}

bool TeleprompterScrollingTextView::handleKey(int key)
{
    if (!m_controller)
        return false;
    // A hand-edited stored speed may sit at the 64-bit limits: step without overflowing.
    constexpr qint64 limit = std::numeric_limits<qint64>::max();
    const qint64 speed = m_controller->currentSpeedPercent();
    switch (key) {
    case Qt::Key_Up:
        m_controller->setCurrentSpeedPercent(TeleprompterFile::clampSpeedPercent(speed > limit - 5 ? limit : speed + 5));
        return true;
    case Qt::Key_Down:
        m_controller->setCurrentSpeedPercent(
            TeleprompterFile::clampSpeedPercent(speed < -limit + 4 ? -limit - 1 : speed - 5));
        return true;
    case Qt::Key_Space:
        m_controller->setPlaying(!m_controller->isPlaying());
        return true;
    default:
        return false;
    }
}

bool TeleprompterScrollingTextView::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QAbstractScrollArea::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Space)
        return QAbstractScrollArea::eventFilter(watched, event);
    if (!isVisible() || QApplication::activeWindow() != window())
        return QAbstractScrollArea::eventFilter(watched, event);
    // Claimed before any shortcut or focused control sees it.
    event->accept();
    if (type == QEvent::KeyPress)
        handleKey(key);
    return true;
}

void TeleprompterScrollingTextView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const double top = verticalInset - m_position;
    painter.translate(horizontalInset + linePadding, top);
    const QRectF visible = QRectF(event->rect()).translated(-(horizontalInset + linePadding), -top);
    m_document->drawContents(&painter, visible);
}

void TeleprompterScrollingTextView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    layOutDocument();
}

TeleprompterScrollCoordinatorRegistry &TeleprompterScrollCoordinatorRegistry::shared()
{
    static TeleprompterScrollCoordinatorRegistry registry;
    return registry;
}

void TeleprompterScrollCoordinatorRegistry::resetScrollToTop()
{
    if (current)
        current->resetScrollToTop();
}

/*
 * Shows a small label centred over the top of the PDF pages, held back by a single-shot timer so
 * that a short wait shows nothing. setMessage starts or stops that timer, and place works out the
 * geometry from the current text and the width of the pages. An event filter on the pages repeats
 * the placement when they resize under a visible label.
 */
#include "PdfReadingNotice.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int edgeGap = 8;

} // namespace

PdfReadingNotice::PdfReadingNotice(QWidget *pages)
    : QLabel(pages)
    , m_showTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("PdfReadingNotice"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setContentsMargins(12, 6, 12, 6);
    // Drawn on the tooltip colours of the theme, which follow a switch.
    setForegroundRole(QPalette::ToolTipText);
    // Presses on it reach the pages below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    m_showTimer->setSingleShot(true);
    m_showTimer->setInterval(showDelayMilliseconds);
    connect(m_showTimer, &QTimer::timeout, this, [this] {
        place();
        show();
        raise();
    });
    pages->installEventFilter(this);
}

void PdfReadingNotice::setMessage(const std::optional<QString> &message)
{
    if (!message) {
        m_showTimer->stop();
        hide();
        return;
    }
    if (text() != *message) {
        setText(*message);
        if (isVisible())
            place();
    }
    // A timer already running is left alone, so a stream of progress texts cannot keep pushing the
    // first showing back.
    if (isHidden() && !m_showTimer->isActive())
        m_showTimer->start();
}

bool PdfReadingNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize && isVisible())
        place();
    return QLabel::eventFilter(watched, event);
}

void PdfReadingNotice::place()
{
    const QWidget *pages = parentWidget();
    // As wide as its longest line, wrapping only where the pages are narrower.
    int longestLine = 0;
    for (const QString &line : text().split(QLatin1Char('\n')))
        longestLine = std::max(longestLine, fontMetrics().horizontalAdvance(line));
    const QMargins margins = contentsMargins();
    // A longest line of 200 gives 200 + 12 + 12 + 2 = 226, but pages 150 wide cap it at 134 and
    // the text wraps. The inner max keeps the upper bound at 1 or more, as std::clamp needs bounds
    // in order.
    const int noticeWidth = std::clamp(longestLine + margins.left() + margins.right() + 2, 1,
                                       std::max(1, pages->width() - 2 * edgeGap));
    const int wrapped = heightForWidth(noticeWidth);
    setGeometry((pages->width() - noticeWidth) / 2, edgeGap, noticeWidth, wrapped > 0 ? wrapped : sizeHint().height());
}

void PdfReadingNotice::paintEvent(QPaintEvent *event)
{
    {
        // The block ends this painter before QLabel opens its own, since a widget takes one active
        // painter at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(palette().color(QPalette::ToolTipBase));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    QLabel::paintEvent(event);
}

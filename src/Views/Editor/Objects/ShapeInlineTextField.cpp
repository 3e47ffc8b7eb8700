#include "ShapeInlineTextField.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double largestTextSize = 2048;
// QPlainTextEdit's own margin at 1×.
constexpr double documentMarginAtOne = 4;

} // namespace

ShapeInlineTextField::ShapeInlineTextField(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setAccessibleName(tr("Shape Text"));
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    applySize();
}

void ShapeInlineTextField::setTextSize(double pixels)
{
    if (!std::isfinite(pixels) || pixels == m_textSize)
        return;
    m_textSize = std::clamp(pixels, 1.0, largestTextSize);
    applySize();
}

void ShapeInlineTextField::setZoom(double zoom)
{
    if (!std::isfinite(zoom) || zoom <= 0 || zoom == m_zoom)
        return;
    m_zoom = zoom;
    applySize();
}

// A point size, not a whole pixel size, so 14 × 1.5 is drawn as the magnified page draws it.
void ShapeInlineTextField::applySize()
{
    QFont font = QGuiApplication::font();
    const int dpi = logicalDpiY() > 0 ? logicalDpiY() : 96;
    font.setPointSizeF(m_textSize * m_zoom * 72.0 / dpi);
    setFont(font);
    document()->setDocumentMargin(documentMarginAtOne * m_zoom);
}

void ShapeInlineTextField::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier));
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain) {
        emit commitRequested();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit cancelRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ShapeInlineTextField::focusOutEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusOutEvent(event);
    // A menu over the field or another window taking the keys leaves the
    // editing open, as a text field's editing stays open then.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        emit commitRequested();
}

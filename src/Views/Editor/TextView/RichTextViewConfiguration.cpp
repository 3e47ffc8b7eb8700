#include "RichTextViewConfiguration.h"

#include "QuillsteadTextView.h"

#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>

#include <cmath>

namespace RichTextViewConfiguration {

void configureView(QuillsteadTextView *view, const RichTextViewInputs &inputs)
{
    view->preserveForegroundColorsDuringSelection();
    view->setEditorNoteID(inputs.noteID);
    view->setEditorMode(inputs.editorMode);
    view->setFocusModeEnabled(inputs.focusModeEnabled);
    view->setFocusModeGranularity(inputs.focusModeGranularity);
    view->setFocusModeDimOpacity(inputs.focusModeDimOpacity);
    view->setSmartPasteEnabled(inputs.smartPasteEnabled);
    view->setAutoBracketingEnabled(inputs.autoBracketingEnabled);
    view->setWordCompletionEnabled(inputs.wordCompletionEnabled);

    // A nearly transparent background is not drawn, so the pane's surface shows through.
    const bool drawsBackground = inputs.backgroundColor.alphaF() >= 0.02;
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, inputs.backgroundColor);
    palette.setColor(QPalette::Window, inputs.backgroundColor);
    palette.setColor(QPalette::Text, inputs.textColor);
    view->setPalette(palette);
    view->setCaretColor(inputs.cursorColor);
    view->setAutoFillBackground(drawsBackground);
    view->viewport()->setAutoFillBackground(drawsBackground);
    view->setReadOnly(false);

    view->setVisualZoom(clampedVisualZoom(inputs.visualZoom));
    configureLayoutGeometry(view, inputs);
    view->setBottomOverscroll(int(std::lround(inputs.bottomDocumentPadding + bottomOverscrollBase)));
}

void configureLayoutGeometry(QuillsteadTextView *view, const RichTextViewInputs &inputs)
{
    const double horizontal = inputs.fixedLayoutHorizontalMargin.value_or(inputs.pageViewEnabled ? inputs.pageMarginH
                                                                                                  : defaultInset);
    const double vertical = inputs.fixedLayoutVerticalMargin.value_or(inputs.pageViewEnabled ? inputs.pageMarginV
                                                                                              : defaultInset);
    const double zoom = view->visualZoom();
    // A fixed-width column holds the vertical scroll bar too: the bar takes its
    // room from the right inset, or it would cover the end of every long line.
    const int scrollBarRoom =
        inputs.fixedLayoutWidth
            ? view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view->verticalScrollBar())
            : 0;
    view->setTextContainerInset(int(std::lround(horizontal * zoom)), int(std::lround(vertical * zoom)), scrollBarRoom);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (inputs.fixedLayoutWidth) {
        // The text is as wide as the fixed layout minus its insets, whatever the view's width;
        // an inset narrower than the scroll bar gives way to it.
        view->setWrapWidth(std::max(1, int(std::lround(*inputs.fixedLayoutWidth - horizontal
                                                       - std::max(horizontal, scrollBarRoom / zoom)))));
    } else {
        view->setWrapWidth(std::nullopt);
    }
}

double clampedVisualZoom(double zoom)
{
    if (std::isnan(zoom))
        return 0.75;
    const double clamped = std::clamp(zoom, 0.75, 2.0);
    return std::abs(clamped - 1) > 0.001 ? clamped : 1;
}

void maintainTypewriterViewportIfNeeded(QuillsteadTextView *view, const RichTextViewInputs &inputs)
{
    if (!inputs.typewriterModeEnabled || !view->window() || view->window()->focusWidget() != view)
        return;
    const QTextCursor cursor = view->textCursor();
    if (cursor.hasSelection())
        return;
    QScrollBar *bar = view->verticalScrollBar();
    const QRect caret = view->cursorRect(cursor);
    // The caret rectangle is in viewport coordinates; the scroll value turns it into document ones.
    const double caretMiddle = caret.center().y() + bar->value();
    const int target =
        std::max(0, int(std::lround(caretMiddle - 0.45 * view->viewport()->height() / view->visualZoom())));
    if (std::abs(bar->value() - target) > 1)
        bar->setValue(target);
}

} // namespace RichTextViewConfiguration

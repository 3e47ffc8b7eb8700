#pragma once

#include "RichTextViewInputs.h"

class QuillsteadTextView;

// How a note editor's inputs configure its text view (which is its own scroll area).
namespace RichTextViewConfiguration {

// The text view's switches, colours, insets and layout width from the inputs.
void configureView(QuillsteadTextView *view, const RichTextViewInputs &inputs);
// Horizontal and vertical inset: the fixed-layout margin, else the page margin
// in page view, else 28 points. With a fixed width the text wraps at it. The
// insets, in the text's points, are magnified with it.
void configureLayoutGeometry(QuillsteadTextView *view, const RichTextViewInputs &inputs);
// The zoom held to 0.75…2 (not a number gives 0.75); within 0.001 of 1 it is 1.
double clampedVisualZoom(double zoom);
// In typewriter mode, keeps the caret's line near the upper middle of the view.
void maintainTypewriterViewportIfNeeded(QuillsteadTextView *view, const RichTextViewInputs &inputs);

inline constexpr double defaultInset = 28;
inline constexpr double bottomOverscrollBase = 48;

} // namespace RichTextViewConfiguration

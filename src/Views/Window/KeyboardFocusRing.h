#pragma once

// Rings whichever control has the keyboard focus once the user has moved the
// focus by keyboard in its window, as the platform's own controls show it:
// buttons and the app's painted controls draw no focus of their own. Text
// fields (a caret and a frame) and lists with a current row (which they
// ring) are left alone, unless a text marks itself for the ring.
namespace KeyboardFocusRing {
// A control that rings its own focused part (a chip on a canvas) sets this
// property to true, so it is not ringed a second time as a whole.
inline constexpr char drawsOwnFocusProperty[] = "drawsOwnFocus";
// A text edited in place without a frame of its own (the note's title) sets
// this property to true, so it is ringed as the other controls are.
inline constexpr char ringedTextProperty[] = "ringedText";

void install();
}

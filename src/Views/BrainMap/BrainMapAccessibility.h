#pragma once

class BrainMapGraphView;

// The brain map's chips are painted, not widgets: this gives the canvas an
// accessible child per node (a button named by the note's title, its tag as
// the description) whose actions are those of the pointer: Press opens the
// note as a double click does, Toggle selects or deselects it as a click
// does, ShowMenu opens the chip's context menu, SetFocus gives it the
// keyboard focus.
namespace BrainMapAccessibility {
void install();
// The nodes changed: children of vanished nodes are dropped and, when the
// set of nodes changed, assistive technologies are told to read it again.
void nodesChanged(BrainMapGraphView *view);
} // namespace BrainMapAccessibility

#pragma once

// The ruler's markers are painted, not widgets: this gives the ruler an
// accessible child per marker (the three indents, then each tab stop), a
// slider whose value is its position in points, so setting the value moves
// the marker as a drag does. A tab stop's actions turn it into each kind or
// remove it; the ruler's own action adds a left tab stop after the last one.
namespace EditorRulerAccessibility {
void install();
} // namespace EditorRulerAccessibility

#pragma once

// Qt leaves popup windows (a button's menu, a context menu, a combo box's
// list) out of the application's accessible children, so an assistive
// technology walking the tree cannot reach their items. install() gives the
// application a root that lists the visible popups after its windows, and
// lets a button whose menu pops up at once open it through "ShowMenu";
// menu items take the accessible names their actions carry.
namespace PopupAccessibility {
void install();
}

// What the drawn bars and the page control tell assistive tools: the elements they show (items,
// the drop-down part of a split button, tabs), each with a name, a role and states, and the
// default action, which does what a click does. The window system's side of it (the accessible
// object and its events) is in ui/win32/Accessible.h.
#pragma once

#include <string>
#include <vector>

#include "ui/Components.h"

namespace ui {

enum class AccessibleRole { PushButton, SplitButton, ButtonDropDown, StaticText, Window, PageTab };

enum AccessibleState : unsigned {
  kAccUnavailable = 1,  // disabled
  kAccSelected = 2,
  kAccSelectable = 4,
  kAccFocusable = 8,
  kAccReadOnly = 16,
  kAccHasPopup = 32,
};

struct AccessibleElement {
  AccessibleRole role = AccessibleRole::PushButton;
  std::string name;
  unsigned states = 0;
  int parent = -1;              // index of the element this one is a part of; -1: the widget itself
  Component* target = nullptr;  // the bar item or tab sheet shown (a tab, or the page's window)
  bool dropDown = false;        // the drop-down part of a split button
};

// An element's name: the caption without its accelerator marks ("&"), else the hint.
std::string AccessibleName(const std::string& caption, const std::string& hint);

// The elements of bar items as a dock shows them, in order: one per item, and after a split
// button the drop-down part as its own part.
std::vector<AccessibleElement> BarElements(const std::vector<BarItem*>& items);
// One element per tab, the active one selected; after them, while a page is active, the window
// of the active page (role Window, named as its tab), through which tools reach what the page
// holds.
std::vector<AccessibleElement> TabElements(const PageControl& control);

// The indexes of the elements that are direct parts of `scope` (-1: the widget itself), in order.
std::vector<int> AccessibleChildren(const std::vector<AccessibleElement>& elements, int scope);

// The name of an element's default action; null when it has none.
const char* DefaultActionName(const AccessibleElement& e);

// What a click on a bar item does: the item's click, or, for the drop-down part of an enabled
// split button, its menu opened at `menuAt` (screen pixels).
void PressBarItem(BarItem& item, bool dropDown, Point menuAt);

// Runs an element's default action as a click does: a button clicks (only while enabled, its
// handler inside the error guard), the drop-down part opens its menu at `menuAt`, a tab becomes
// the active page; other elements do nothing.
void DoDefaultAction(const AccessibleElement& e, Point menuAt);

}  // namespace ui

#include "ui/Accessible.h"

namespace ui {

std::string AccessibleName(const std::string& caption, const std::string& hint) {
  if (caption.empty()) return hint;
  std::string name;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&' && i + 1 < caption.size()) ++i;  // "&&" stands for one "&"
    name += caption[i];
  }
  return name;
}

std::vector<AccessibleElement> BarElements(const std::vector<BarItem*>& items) {
  std::vector<AccessibleElement> out;
  for (BarItem* item : items) {
    AccessibleElement e;
    e.target = item;
    e.name = AccessibleName(item->Caption(), item->Hint());
    e.states = item->Enabled() ? 0u : unsigned{kAccUnavailable};
    auto* large = dynamic_cast<BarLargeButton*>(item);
    if (large && large->DropDownMenu())
      e.role = AccessibleRole::SplitButton;
    else if (dynamic_cast<BarStatic*>(item)) {
      e.role = AccessibleRole::StaticText;
      e.states |= kAccReadOnly;
    } else if (dynamic_cast<BarContainerItem*>(item))
      e.role = AccessibleRole::Window;
    out.push_back(e);
    if (e.role == AccessibleRole::SplitButton) {
      AccessibleElement arrow = e;
      arrow.role = AccessibleRole::ButtonDropDown;
      arrow.states |= kAccHasPopup;
      arrow.parent = static_cast<int>(out.size()) - 1;
      arrow.dropDown = true;
      out.push_back(arrow);
    }
  }
  return out;
}

std::vector<AccessibleElement> TabElements(const PageControl& control) {
  std::vector<AccessibleElement> out;
  for (int i = 0; i < control.PageCount(); ++i) {
    AccessibleElement e;
    e.role = AccessibleRole::PageTab;
    e.target = control.Pages(i);
    e.name = control.Pages(i)->Caption();
    e.states = kAccSelectable | kAccFocusable | (i == control.ActivePageIndex() ? unsigned{kAccSelected} : 0u);
    out.push_back(e);
  }
  if (TabSheet* active = control.ActivePage()) {
    AccessibleElement page;
    page.role = AccessibleRole::Window;
    page.target = active;
    page.name = active->Caption();
    out.push_back(page);
  }
  return out;
}

std::vector<int> AccessibleChildren(const std::vector<AccessibleElement>& elements, int scope) {
  std::vector<int> out;
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (elements[i].parent == scope) out.push_back(static_cast<int>(i));
  return out;
}

const char* DefaultActionName(const AccessibleElement& e) {
  switch (e.role) {
    case AccessibleRole::PushButton:
    case AccessibleRole::SplitButton:
      return "按下";
    case AccessibleRole::ButtonDropDown:
      return "打开";
    case AccessibleRole::PageTab:
      return "切换";
    default:
      return nullptr;
  }
}

void PressBarItem(BarItem& item, bool dropDown, Point menuAt) {
  if (!dropDown) {
    item.Click();
    return;
  }
  auto* button = dynamic_cast<BarLargeButton*>(&item);
  if (button && button->DropDownMenu() && button->Enabled()) button->DropDownMenu()->Popup(menuAt.x, menuAt.y);
}

void DoDefaultAction(const AccessibleElement& e, Point menuAt) {
  if (!DefaultActionName(e)) return;
  if (auto* page = dynamic_cast<TabSheet*>(e.target))
    page->Owner()->SetActivePage(page);
  else if (auto* item = dynamic_cast<BarItem*>(e.target))
    PressBarItem(*item, e.dropDown, menuAt);
}

}  // namespace ui

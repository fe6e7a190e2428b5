#include "ui/win32/Factory.h"

#include <functional>
#include <map>
#include <string>

#include "ui/win32/Bars.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Form.h"
#include "ui/win32/ImageList.h"
#include "ui/win32/PageControl.h"
#include "ui/win32/Timer.h"

namespace ui::win32 {

std::unique_ptr<Form> Win32Factory::CreateForm(const LayoutObject& root) {
  ctx_ = std::make_shared<FormContext>();
  return std::make_unique<Win32Form>(ctx_, root);
}

std::unique_ptr<Component> Win32Factory::Create(const LayoutObject& object) {
  if (!ctx_) ctx_ = std::make_shared<FormContext>();
  using Make = std::function<std::unique_ptr<Component>(const ContextPtr&)>;
  static const std::map<std::string, Make> kMakers = {
      {"TdxBarManager", [](const ContextPtr& c) { return std::make_unique<Win32BarManager>(c); }},
      {"TdxBar", [](const ContextPtr& c) { return std::make_unique<Win32Bar>(c); }},
      {"TdxBarLargeButton", [](const ContextPtr& c) { return std::make_unique<Win32Item<BarLargeButton>>(c); }},
      {"TdxBarButton", [](const ContextPtr& c) { return std::make_unique<Win32Item<BarButton>>(c); }},
      {"TdxBarStatic", [](const ContextPtr& c) { return std::make_unique<Win32Item<BarStatic>>(c); }},
      {"TdxBarControlContainerItem",
       [](const ContextPtr& c) { return std::make_unique<Win32Item<BarContainerItem>>(c); }},
      {"TdxBarPopupMenu", [](const ContextPtr& c) { return std::make_unique<Win32PopupMenu>(c); }},
      {"TcxPageControl", [](const ContextPtr& c) { return std::make_unique<Win32PageControl>(c); }},
      {"TcxGroupBox", [](const ContextPtr& c) { return std::make_unique<Win32GroupBox>(c); }},
      {"TcxLabel", [](const ContextPtr& c) { return std::make_unique<Win32Label>(c); }},
      {"TPanel", [](const ContextPtr& c) { return std::make_unique<Win32Panel>(c); }},
      {"TWebBrowser", [](const ContextPtr& c) { return std::make_unique<Win32WebBrowser>(c); }},
      {"TTimer", [](const ContextPtr&) { return std::make_unique<Win32Timer>(); }},
      {"TcxImageList", [](const ContextPtr&) { return std::make_unique<Win32ImageList>(); }},
      // The look is the program's own: the skin controller has nothing to do.
      {"TdxSkinController", [](const ContextPtr&) { return std::make_unique<Component>(); }},
  };
  auto it = kMakers.find(object.className);
  return it == kMakers.end() ? nullptr : it->second(ctx_);
}

}  // namespace ui::win32

#include "ui/win32/Factory.h"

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

namespace {

template <class T>
std::unique_ptr<Component> MakeWidget(const ContextPtr& c) {
  return std::make_unique<T>(c);
}
template <class T>
std::unique_ptr<Component> MakePlain(const ContextPtr&) {
  return std::make_unique<T>();
}

const struct {
  const char* className;
  std::unique_ptr<Component> (*make)(const ContextPtr&);
} kMakers[] = {
    {"TdxBarManager", MakeWidget<Win32BarManager>},
    {"TdxBar", MakeWidget<Win32Bar>},
    {"TdxBarLargeButton", MakeWidget<Win32Item<BarLargeButton>>},
    {"TdxBarButton", MakeWidget<Win32Item<BarButton>>},
    {"TdxBarStatic", MakeWidget<Win32Item<BarStatic>>},
    {"TdxBarControlContainerItem", MakeWidget<Win32Item<BarContainerItem>>},
    {"TdxBarPopupMenu", MakeWidget<Win32PopupMenu>},
    {"TcxPageControl", MakeWidget<Win32PageControl>},
    {"TcxGroupBox", MakeWidget<Win32GroupBox>},
    {"TcxLabel", MakeWidget<Win32Label>},
    {"TPanel", MakeWidget<Win32Panel>},
    {"TWebBrowser", MakeWidget<Win32WebBrowser>},
    {"TTimer", MakePlain<Win32Timer>},
    {"TcxImageList", MakePlain<Win32ImageList>},
    // The look is the program's own: the skin controller has nothing to do.
    {"TdxSkinController", MakePlain<Component>},
};

}  // namespace

std::unique_ptr<Component> Win32Factory::Create(const LayoutObject& object) {
  if (!ctx_) ctx_ = std::make_shared<FormContext>();
  for (const auto& m : kMakers)
    if (object.className == m.className) return m.make(ctx_);
  return nullptr;
}

}  // namespace ui::win32

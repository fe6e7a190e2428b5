// Makes the Win32 realisation of each layout class for the form builder.
#pragma once

#include <memory>

#include "ui/FormBuilder.h"
#include "ui/win32/Window.h"

namespace ui::win32 {

class Win32Factory : public ComponentFactory {
 public:
  // Each form gets its own context shared by its widgets.
  std::unique_ptr<Form> CreateForm(const LayoutObject& root) override;
  // Null for a class this factory does not know.
  std::unique_ptr<Component> Create(const LayoutObject& object) override;

 private:
  ContextPtr ctx_;
};

}  // namespace ui::win32

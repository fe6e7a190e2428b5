#include "forms/Base.h"

TfrmBase::~TfrmBase() { Destroy(); }

void TfrmBase::CreateFromLayouts(ui::ComponentFactory& factory,
                                 const std::vector<std::pair<std::string, std::string>>& layouts) {
  built_ = ui::BuildForm(ui::LoadLayouts(layouts), factory, *this);
  BindFields(built_);
  ui::Form& form = Form();
  if (form.OnCreate) ui::Guarded([&form] { form.OnCreate(&form); });
}

void TfrmBase::Destroy() {
  if (destroyed_ || !built_.form) return;
  destroyed_ = true;
  ui::Form& form = Form();
  if (form.OnDestroy) ui::Guarded([&form] { form.OnDestroy(&form); });
  built_.Destroy();
}

// The base form with a bar manager and one tool bar docked at the top.
#pragma once

#include "forms/Base.h"

class TfrmBaseToolbar : public TfrmBase {
 public:
  ui::BarManager* dxbrmngr = nullptr;
  ui::Bar* dxbrmngrBar1 = nullptr;

 protected:
  TfrmBaseToolbar() = default;
  void BindFields(const ui::BuiltForm& built) override;
};

#include "forms/BaseToolbar.h"

void TfrmBaseToolbar::BindFields(const ui::BuiltForm& built) {
  TfrmBase::BindFields(built);
  dxbrmngr = built.Get<ui::BarManager>("dxbrmngr");
  dxbrmngrBar1 = built.Get<ui::Bar>("dxbrmngrBar1");
}

#include "data/dmMain.h"

#include "ui/Components.h"

std::string WebAddress;

int ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
  return ui::GetApplication()->MessageBox(text, caption, flags);
}

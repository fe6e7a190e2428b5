#include "forms/Registry.h"

bool TRegistry::OpenKey(const std::string& path) {
  CloseKey();
  winapi::Handle key = 0;
  if (sys_.RegCreateKeyExA(RootKey, path, Access, &key) != 0) return false;
  key_ = key;
  return true;
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
  if (!key_ || sys_.RegSetValueExA(key_, name, winapi::kREG_SZ, value) != 0)
    throw ERegistryException(ui::Format("Failed to set data for '%s'", name.c_str()));
}

void TRegistry::CloseKey() {
  if (!key_) return;
  sys_.RegCloseKey(key_);
  key_ = 0;
}

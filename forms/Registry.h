// A small registry helper: a root key, one current key opened with creation allowed, string
// values written to it. The current key is closed when the object goes.
#pragma once

#include <string>

#include "forms/SystemCalls.h"
#include "ui/Exception.h"

class ERegistryException : public ui::Exception {
 public:
  using ui::Exception::Exception;
};

class TRegistry {
 public:
  explicit TRegistry(winapi::SystemCalls& sys) : sys_(sys) {}
  ~TRegistry() { CloseKey(); }
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  winapi::Handle RootKey = winapi::kHKEY_LOCAL_MACHINE;
  unsigned Access = winapi::kKEY_ALL_ACCESS;

  // Opens a key below the root with Access, creating it when it is missing; false (nothing
  // raised) on failure.
  bool OpenKey(const std::string& path);
  // Writes a REG_SZ value (with its terminating NUL); raises ERegistryException
  // "Failed to set data for '<name>'" when the write is refused.
  void WriteString(const std::string& name, const std::string& value);
  void CloseKey();

 private:
  winapi::SystemCalls& sys_;
  winapi::Handle key_ = 0;
};

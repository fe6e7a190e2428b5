#include "ui/win32/SystemError.h"

#include <windows.h>

#include <cstdio>

namespace ui::win32 {

std::string SystemErrorText(long code) {
  char* text = nullptr;
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string out;
  if (n && text) {
    out.assign(text, n);
    while (!out.empty() && (out.back() == '\r' || out.back() == '\n' || out.back() == ' ' || out.back() == '.'))
      out.pop_back();
  }
  if (text) ::LocalFree(text);
  if (out.empty()) {
    char buffer[40];
    wsprintfA(buffer, "Error 0x%08lX", static_cast<unsigned long>(code));
    out = buffer;
  }
  return out;
}

}  // namespace ui::win32

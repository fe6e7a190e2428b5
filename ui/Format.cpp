#include <cstdarg>
#include <cstdio>
#include <vector>

#include "ui/Exception.h"

namespace ui {

std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list copy;
  va_copy(copy, ap);
#ifdef _WIN32
  // The C runtime's own formatter: the C99 one of the MinGW runtime would bring some 25 KB of
  // floating-point conversions that no text of this program uses.
  int n = _vscprintf(fmt, copy);
#else
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
#endif
  va_end(copy);
  std::string out;
  if (n > 0) {
    std::vector<char> buf(static_cast<std::size_t>(n) + 1);
#ifdef _WIN32
    _vsnprintf(buf.data(), buf.size(), fmt, ap);
#else
    std::vsnprintf(buf.data(), buf.size(), fmt, ap);
#endif
    out.assign(buf.data(), static_cast<std::size_t>(n));
  }
  va_end(ap);
  return out;
}

}  // namespace ui

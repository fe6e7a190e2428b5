// Errors that escape an event handler, a timer tick or a bar item's click are of this kind
// (or any std::exception): the application's default handler shows their text.
#pragma once
#include <stdexcept>
#include <string>

namespace ui {

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

// Formats like the C library's snprintf into a std::string ("%s" and friends). On Windows it is
// the C runtime's own formatter (msvcrt), which knows no C99 length modifiers such as %zu: the
// compiler checks the format strings by its rules there.
#ifdef _WIN32
std::string Format(const char* fmt, ...) __attribute__((format(ms_printf, 1, 2)));
#else
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
#endif

}  // namespace ui

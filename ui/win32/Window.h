// The thin window base of the Win32 widgets: one registered class per kind of window, the object
// found from the window through GWLP_USERDATA, and every message handled inside the error guard
// (an error never unwinds through Windows; it goes to the application's default handler).
#pragma once

#include <windows.h>
// Application::MessageBox is a member name here, not the A/W macro of <windows.h>.
#undef MessageBox

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Components.h"

namespace ui::win32 {

// A window class, registered on first use.
struct WindowClass {
  const char* name = nullptr;
  UINT style = 0;
  LPCSTR cursor = IDC_ARROW;  // a system cursor
  int background = -1;        // COLOR_xxx for the class brush, -1 for none
};

struct CreateArgs {
  DWORD exStyle = 0;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  std::string text;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  HWND parent = nullptr;
};

class Window {
 public:
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window();

  HWND Hwnd() const { return hwnd_; }
  void DestroyWnd();

 protected:
  bool CreateWnd(const WindowClass& cls, const CreateArgs& args);
  // The window's own handling; the default passes the message on to DefWindowProc.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd_, msg, wp, lp); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  HWND hwnd_ = nullptr;
};

// Anything with a native window that child controls can be put into.
class Widget {
 public:
  virtual ~Widget() = default;
  virtual HWND ContainerWindow() = 0;
};

// The native window of a component's parent (a form, group box or panel), or null.
HWND ParentWindowOf(const Component& c);

// Runs f inside the error guard; returns false when it failed (the error has been reported).
bool GuardedCall(const std::function<void()>& f);

HINSTANCE Instance();
inline Handle ToHandle(const void* p) { return reinterpret_cast<Handle>(p); }
template <class T>
T FromHandle(Handle h) {
  return reinterpret_cast<T>(h);
}

// Code page 936 text as UTF-16, for the wide interfaces (c_str() is NUL-terminated). Not a
// std::wstring: that would bring the runtime's whole wide string class into the executable.
class WideText {
 public:
  const wchar_t* c_str() const { return units_.data(); }
  std::size_t size() const { return units_.size() - 1; }

 private:
  friend WideText Wide(const std::string& text);
  std::vector<wchar_t> units_{L'\0'};
};
WideText Wide(const std::string& text);

// The size of single-line text in a font (with "&" prefixes processed).
SIZE TextSize(HFONT font, const std::string& text);

// Paints the parent's client area under a child into the child's DC (transparent children).
void PaintParentBackground(HWND child, HDC dc);

class Win32Form;
class Win32BarManager;

// What the widgets of one form share.
struct FormContext {
  Win32Form* form = nullptr;
  Win32BarManager* bars = nullptr;
  HFONT font = nullptr;  // owned by the form
};
using ContextPtr = std::shared_ptr<FormContext>;

}  // namespace ui::win32

// Hosts the system's WebBrowser control in a window of ours: a minimal in-place OLE site
// (client site, in-place site and frame) around the control, reached through IWebBrowser2.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <ole2.h>
#include <exdisp.h>

namespace ui::win32 {

class BrowserHost {
 public:
  BrowserHost();
  ~BrowserHost();
  BrowserHost(const BrowserHost&) = delete;
  BrowserHost& operator=(const BrowserHost&) = delete;

  // Creates the control and activates it in place inside `window`, filling its client area.
  // Returns the failure code of the step that failed (S_OK when the browser is ready).
  HRESULT Create(HWND window);
  // Navigate of the control's IWebBrowser2, the address as a UTF-16 string and the same variant in
  // the four optional places. E_FAIL when there is no control.
  HRESULT Navigate(const wchar_t* url, VARIANT* flags, VARIANT* targetFrame, VARIANT* postData, VARIANT* headers);
  // Deactivates and releases the control (also done by the destructor).
  void Destroy();
  // The window's size changed: the control follows.
  void Resize();

 private:
  class Site;
  Site* site_ = nullptr;
  IOleObject* object_ = nullptr;
  IWebBrowser2* browser_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace ui::win32

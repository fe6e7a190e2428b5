// The hook procedure of vimra_window_probe.dll (see WindowProbe.h); it runs inside the process
// whose window is asked about.
#include <windows.h>

#include "WindowProbe.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK VimraWindowProbeHook(int code, WPARAM removed,
                                                                       LPARAM data) {
  static const UINT question = RegisterWindowMessageA(kWindowProbeMessage);
  const MSG* msg = reinterpret_cast<const MSG*>(data);
  if (code == HC_ACTION && removed == PM_REMOVE && msg->message == question && msg->hwnd) {
    unsigned answer = kProbeNoMenu;
    if (HMENU menu = GetSystemMenu(msg->hwnd, FALSE)) {
      const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
      if (state != static_cast<UINT>(-1))
        answer = (state & MF_GRAYED) ? kProbeCloseGreyed : kProbeCloseEnabled;
    }
    SetPropA(msg->hwnd, kWindowProbeProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(msg->wParam) * 16 + answer));
  }
  return CallNextHookEx(nullptr, code, removed, data);
}

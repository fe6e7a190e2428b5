// The hook procedure of vimra_window_probe.dll (see WindowProbe.h); it runs inside the process
// whose window is asked about.
#include <windows.h>

#include <string>

#include "WindowProbe.h"

namespace {

unsigned CloseItem(HWND window) {
  HMENU menu = GetSystemMenu(window, FALSE);
  if (!menu) return kProbeNoMenu;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  if (state == static_cast<UINT>(-1)) return kProbeNoMenu;
  return (state & MF_GRAYED) ? kProbeCloseGreyed : kProbeCloseEnabled;
}

BOOL CALLBACK FindMenuWindow(HWND window, LPARAM found) {
  char cls[16] = "";
  GetClassNameA(window, cls, sizeof cls);
  if (std::string(cls) != "#32768" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

unsigned MenuTexts() {
  HWND popup = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindMenuWindow, reinterpret_cast<LPARAM>(&popup));
  HMENU menu = popup ? reinterpret_cast<HMENU>(SendMessageA(popup, MN_GETHMENU, 0, 0)) : nullptr;
  if (!menu) return 0;
  std::string texts;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[128] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    texts += '\n';
    texts += text;
  }
  return texts.empty() ? 0 : GlobalAddAtomA(texts.c_str());
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK VimraWindowProbeHook(int code, WPARAM removed,
                                                                       LPARAM data) {
  static const UINT closeItem = RegisterWindowMessageA(kWindowProbeCloseItem);
  static const UINT menuTexts = RegisterWindowMessageA(kWindowProbeMenuTexts);
  const MSG* msg = reinterpret_cast<const MSG*>(data);
  if (code == HC_ACTION && removed == PM_REMOVE && msg->hwnd &&
      (msg->message == closeItem || msg->message == menuTexts)) {
    const unsigned answer = msg->message == closeItem ? CloseItem(msg->hwnd) : MenuTexts();
    SetPropA(msg->hwnd, kWindowProbeProperty,
             reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(msg->wParam) << 16 | answer));
  }
  return CallNextHookEx(nullptr, code, removed, data);
}

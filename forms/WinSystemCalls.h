// The main form's Windows calls, made for real.
#pragma once

#include "forms/SystemCalls.h"

namespace winapi {

class WinSystemCalls : public SystemCalls {
 public:
  Handle GetForegroundWindow() override;
  bool IsWindow(Handle window) override;
  int GetClassNameA(Handle window, char* buffer, int maxCount) override;
  int GetWindowTextA(Handle window, char* buffer, int maxCount) override;
  bool GetClientRect(Handle window, ui::Rect* rect) override;
  bool GetWindowRect(Handle window, ui::Rect* rect) override;
  Handle GetAncestorParent(Handle window) override;
  Handle SetParent(Handle child, Handle newParent) override;
  void MoveWindowAsync(Handle window, int x, int y, int width, int height) override;
  Handle GetSystemMenu(Handle window, bool revert) override;
  int EnableMenuItem(Handle menu, unsigned item, unsigned flags) override;
  void PostCloseCommand(Handle window) override;
  bool ReleaseToDesktop(Handle window) override;
  bool GetCursorPos(ui::Point* point) override;
  bool SetForegroundWindow(Handle window) override;
  int MessageBoxA(Handle owner, const std::string& text, const std::string& caption, int flags) override;
  unsigned RegisterWindowMessageA(const std::string& name) override;
  bool Shell_NotifyIconA(unsigned message, const TrayIconData& data) override;
  void ShellExecuteA(Handle owner, const std::string& operation, const std::string& file, int show) override;
  std::string GetModuleFileNameA() override;
  std::string GetFileVersionString(const std::string& path) override;
  std::u16string AnsiToUtf16(const std::string& text) override;
  std::string SysErrorMessage(long code) override;
  long RegCreateKeyExA(Handle root, const std::string& subKey, unsigned access, Handle* key) override;
  long RegSetValueExA(Handle key, const std::string& valueName, unsigned type, const std::string& data) override;
  long RegCloseKey(Handle key) override;
  bool IsIconic(Handle window) override;
  bool ShowWindowAsync(Handle window, int command) override;
  bool Answers(Handle window) override;
  bool HoldsInput(Handle window) override;
  std::vector<std::uint32_t> InputThreads() override;
  std::uint32_t ThreadOf(Handle window) override;
  bool SeparateInput(Handle window) override;
  void JoinInput(Handle window) override;
  std::uint64_t TickCount() override;
  void Wait(unsigned ms) override;
  void EndProcess(unsigned exitCode) override;
};

}  // namespace winapi

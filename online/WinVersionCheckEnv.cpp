#include "online/WinVersionCheckEnv.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <vector>

#include "data/dmMain.h"  // GetFileVersionString
#include "online/HttpClient.h"

namespace online {

namespace {

// Full path of the running executable.
std::string OwnExecutablePath() {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(NULL, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (buffer.size() >= 32768) return std::string();  // longer than any Windows path
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

void WithComApartment(const std::function<void()>& f) {
  const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  struct Leave {
    HRESULT initialised;
    ~Leave() {
      if (SUCCEEDED(initialised)) CoUninitialize();
    }
  } leave{initialised};
  f();  // also when COM was set up otherwise on this thread already
}

namespace {

class WindowsVersionCheckEnv : public VersionCheckEnv {
 public:
  explicit WindowsVersionCheckEnv(const HttpLimits& limits) : limits_(limits) {}
  std::string HttpGet(const std::string& url) override { return online::HttpGet(url, limits_); }

  std::string LocalVersion() override { return GetFileVersionString(OwnExecutablePath()); }

  void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    MessageBoxA(NULL, text.c_str(), caption.c_str(), flags);
  }

  void OpenWebSite(const std::string& address) override {
    WithComApartment([&] { ShellExecuteA(NULL, "OPEN", address.c_str(), NULL, NULL, SW_SHOWMAXIMIZED); });
  }

 private:
  HttpLimits limits_;
};

}  // namespace

std::shared_ptr<VersionCheckEnv> MakeWindowsVersionCheckEnv(const HttpLimits& limits) {
  return std::make_shared<WindowsVersionCheckEnv>(limits);
}

}  // namespace online

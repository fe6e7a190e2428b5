#include "online/GetWebAddressThread.h"

#ifdef _WIN32
#include <process.h>
#else
#include <system_error>
#include <thread>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "online/Version.h"
#include "ui/Exception.h"

namespace online {

namespace {

const char kCaption[] = "砚澜Vimra";
const char kNewerText[] = "程序有新版本，请自行下载！";
const char kUpToDateText[] = "程序已是最新版本！";
const char kErrorText[] = "版本检测错误，请自行访问网站查看！";

// Runs job on a new thread that nothing waits for; throws if there is none.
#ifdef _WIN32
// A thread of the C runtime's own: the C++ library of the program's compilers (the win32 thread
// model) has no std::thread.
void __cdecl RunJob(void* p) {
  std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(p));
  (*job)();
}

void StartDetached(std::function<void()> job) {
  auto owned = std::make_unique<std::function<void()>>(std::move(job));
  // The runtime closes the thread's handle itself when the thread ends.
  if (_beginthread(RunJob, 0, owned.get()) == static_cast<std::uintptr_t>(-1))
    throw std::runtime_error(std::strerror(EAGAIN));  // what std::thread says (std::system_error is 8 KB)
  owned.release();  // the thread's now
}
#else
void StartDetached(std::function<void()> job) { std::thread(std::move(job)).detach(); }
#endif

}  // namespace

std::string VersionCheckAddress(const std::string& baseAddress) {
  return ui::Format("%sSoftware/GetPost/getdata.asp?s1=%s&s2=%s", baseAddress.c_str(), "Vimra", "AppVer");
}

void RunVersionCheck(const std::string& baseAddress, VersionCheckEnv& env) {
  VersionCheckResult result = VersionCheckResult::Failed;
  try {
    const std::string reply = env.HttpGet(VersionCheckAddress(baseAddress));
    result = CompareVersions(reply, env.LocalVersion());
  } catch (...) {
    result = VersionCheckResult::Failed;
  }
  try {
    switch (result) {
      case VersionCheckResult::Newer:
        env.ShowMessageBox(kNewerText, kCaption, kMbOk);
        env.OpenWebSite(baseAddress);
        break;
      case VersionCheckResult::UpToDate:
        env.ShowMessageBox(kUpToDateText, kCaption, kMbOk);
        break;
      case VersionCheckResult::Failed:
        env.ShowMessageBox(kErrorText, kCaption, kMbOk);
        break;
    }
  } catch (...) {
    // Nothing is left to tell the user with; the check simply ends.
  }
}

namespace detail {

void LaunchOrThrow(const std::function<void()>& launch) {
  try {
    launch();
  } catch (const std::exception& e) {
    throw ui::Exception(ui::Format("Thread creation error: %s", e.what()));
  }
}

}  // namespace detail

TGetWebAddressThread::TGetWebAddressThread(std::string baseAddress, std::shared_ptr<VersionCheckEnv> env) {
  // The thread owns copies of everything it uses; they go when the run body returns.
  auto job = [base = std::move(baseAddress), env = std::move(env)]() noexcept {
    try {
      if (env) RunVersionCheck(base, *env);
    } catch (...) {
    }
  };
  detail::LaunchOrThrow([&job] { StartDetached(std::move(job)); });
}

void TGetWebAddressThread::Start(std::string baseAddress, std::shared_ptr<VersionCheckEnv> env) {
  const TGetWebAddressThread started(std::move(baseAddress), std::move(env));
  (void)started;  // nothing keeps track of the thread
}

}  // namespace online

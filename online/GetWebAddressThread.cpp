#include "online/GetWebAddressThread.h"

#include <exception>
#include <memory>
#include <utility>

#include "online/Detached.h"
#include "online/Version.h"
#include "ui/Exception.h"

namespace online {

namespace {

const char kCaption[] = "砚澜Vimra";
const char kNewerText[] = "程序有新版本，请自行下载！";
const char kUpToDateText[] = "程序已是最新版本！";
const char kErrorText[] = "版本检测错误，请自行访问网站查看！";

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

// The version check's environment realised with Win32 calls (Windows build only).
#pragma once
#include <memory>

#include "online/GetWebAddressThread.h"

namespace online {

// HttpGet = online::HttpGet, MessageBoxA without owner, ShellExecuteA "OPEN" maximised, own FileVersion.
std::shared_ptr<VersionCheckEnv> MakeWindowsVersionCheckEnv();

}  // namespace online

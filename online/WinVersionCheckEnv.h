// The version check's environment realised with Win32 calls (Windows build only).
#pragma once
#include <functional>
#include <memory>

#include "online/GetWebAddressThread.h"
#include "online/HttpClient.h"

namespace online {

// HttpGet = online::HttpGet within `limits`, MessageBoxA without owner, ShellExecuteA "OPEN"
// maximised (inside WithComApartment), own FileVersion.
std::shared_ptr<VersionCheckEnv> MakeWindowsVersionCheckEnv(const HttpLimits& limits = HttpLimits());

// Runs f with COM initialised on the calling thread as the shell wants it (single-threaded
// apartment, OLE1 DDE off; some handlers of addresses are COM servers), and leaves COM again
// afterwards. On a thread whose COM was set up otherwise already, f runs in that.
void WithComApartment(const std::function<void()>& f);

}  // namespace online

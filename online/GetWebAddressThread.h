// The "check for a new version" worker: asks the web site, compares, tells the user (own thread).
#pragma once
#include <functional>
#include <memory>
#include <string>

namespace online {

// MessageBox flags value for a box with a single OK button (MB_OK).
constexpr unsigned kMbOk = 0;

// What the worker needs from the outside world (Win32 in the program, a fake in tests).
class VersionCheckEnv {
 public:
  virtual ~VersionCheckEnv() = default;
  // GETs url and returns the reply body; throws on any failure.
  virtual std::string HttpGet(const std::string& url) = 0;
  // The FileVersion string of the program's own executable (may be empty).
  virtual std::string LocalVersion() = 0;
  // Shows a message box without owner window and returns once the user closed it.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) = 0;
  // Asks the shell to open the web site (the base address) maximised.
  virtual void OpenWebSite(const std::string& address) = 0;
};

// The address asked for the current version: "<base>Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer".
std::string VersionCheckAddress(const std::string& baseAddress);

// The whole check, on the calling thread; every exception of its steps is caught and reported.
void RunVersionCheck(const std::string& baseAddress, VersionCheckEnv& env);

// Starting it makes a detached thread run RunVersionCheck; the thread frees its state itself.
class TGetWebAddressThread {
 public:
  // Starts the thread at once; throws ui::Exception("Thread creation error: ...") if it cannot.
  TGetWebAddressThread(std::string baseAddress, std::shared_ptr<VersionCheckEnv> env);
  // The click handler's call: starts one check and keeps nothing of it.
  static void Start(std::string baseAddress, std::shared_ptr<VersionCheckEnv> env);
};

namespace detail {
// Calls launch(); an error it throws (std::thread's std::system_error) becomes
// ui::Exception("Thread creation error: %s").
void LaunchOrThrow(const std::function<void()>& launch);
}  // namespace detail

}  // namespace online

#include "ShellRecorder.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "Driver.h"

namespace driver {

namespace {

const char* const kCommandKey = "http\\shell\\open\\command";

bool ReadCommand(std::string* text, DWORD* type) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kCommandKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  char buffer[2048] = "";
  DWORD size = sizeof buffer - 1;
  const LONG r = RegQueryValueExA(key, nullptr, nullptr, type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return false;
  *text = buffer;
  return true;
}

void WriteCommand(const std::string& text, DWORD type) {
  HKEY key = nullptr;
  LONG r = RegCreateKeyExA(HKEY_CLASSES_ROOT, kCommandKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                           &key, nullptr);
  if (r == ERROR_SUCCESS) {
    r = RegSetValueExA(key, nullptr, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
  }
  if (r != ERROR_SUCCESS)
    throw std::runtime_error("cannot set HKCR\\" + std::string(kCommandKey) + " (error " +
                             std::to_string(r) + ")");
}

}  // namespace

ShellRecorder::ShellRecorder()
    : log_(BuildPath("fixtures/shellrecorder-" + std::to_string(GetCurrentProcessId()) + ".log")) {
  DeleteFileA(log_.c_str());
  hadFormer_ = ReadCommand(&former_, &formerType_);
  WriteCommand("\"" + BuildPath("fixtures/shellrecorder.exe") + "\" \"" + log_ + "\" \"%1\"", REG_SZ);
}

ShellRecorder::~ShellRecorder() {
  try {
    if (hadFormer_) {
      WriteCommand(former_, formerType_);
    } else {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kCommandKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, nullptr);
        RegCloseKey(key);
      }
    }
  } catch (const std::exception&) {
    // nothing more can be done from a destructor; the test that follows sees the handler
  }
  DeleteFileA(log_.c_str());
}

std::vector<ShellRecorder::Opened> ShellRecorder::Seen() const {
  std::vector<Opened> seen;
  std::ifstream in(log_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (in.eof()) break;  // a line still being written
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t bar = line.rfind('|');
    if (bar == std::string::npos) continue;
    Opened o;
    o.address = line.substr(0, bar);
    o.show = std::atoi(line.c_str() + bar + 1);
    seen.push_back(o);
  }
  return seen;
}

std::vector<ShellRecorder::Opened> ShellRecorder::WaitFor(std::size_t count, int timeoutMs) const {
  std::vector<Opened> seen;
  driver::WaitFor([&] { return (seen = Seen()).size() >= count; }, timeoutMs);
  return seen;
}

void ShellRecorder::Clear() { DeleteFileA(log_.c_str()); }

std::string ShellRecorder::Handler() {
  std::string text;
  DWORD type = 0;
  return ReadCommand(&text, &type) ? text : std::string();
}

}  // namespace driver

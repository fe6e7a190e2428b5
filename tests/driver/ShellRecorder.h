// Sees what the shell is asked to open: while a ShellRecorder lives, the prefix's handler of
// http addresses (HKCR\http\shell\open\command) is <build>/fixtures/shellrecorder.exe, which
// writes each address it is started with and the show command it was given into a log of this
// object. The former handler comes back when the object goes.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>
#include <vector>

namespace driver {

class ShellRecorder {
 public:
  struct Opened {
    std::string address;
    int show = -1;  // SW_* the starting program asked for; -1: none
    bool operator==(const Opened& other) const {
      return address == other.address && show == other.show;
    }
    friend std::ostream& operator<<(std::ostream& out, const Opened& o) {
      return out << o.address << "|" << o.show;
    }
  };

  // Throws std::runtime_error when the handler cannot be registered.
  ShellRecorder();
  ~ShellRecorder();
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;

  // Everything opened so far, in the order the recorder wrote it down.
  std::vector<Opened> Seen() const;
  // Waits until at least `count` openings are written down; returns what was seen by then.
  std::vector<Opened> WaitFor(std::size_t count, int timeoutMs) const;
  // Forgets what was seen so far.
  void Clear();

  // The command the shell runs for an http address now.
  static std::string Handler();

 private:
  std::string log_;
  std::string former_;
  DWORD formerType_ = REG_SZ;
  bool hadFormer_ = false;
};

}  // namespace driver

#include "online/Version.h"

namespace online {

namespace {

// Removes the characters in `set` from both ends of s.
std::string Trim(const std::string& s, const char* set, std::size_t setSize) {
  const std::string chars(set, setSize);
  const std::size_t b = s.find_first_not_of(chars);
  if (b == std::string::npos) return std::string();
  const std::size_t e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}

}  // namespace

std::optional<std::array<std::uint32_t, 4>> ParseVersion(const std::string& text) {
  std::array<std::uint32_t, 4> parts{};
  std::size_t count = 0;
  std::size_t pos = 0;
  for (;;) {
    if (count == parts.size()) return std::nullopt;  // a fifth part
    std::uint64_t value = 0;
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
      if (value > UINT32_MAX) return std::nullopt;  // absurdly long number
      ++pos;
    }
    if (pos == start) return std::nullopt;  // empty part or a foreign character
    parts[count++] = static_cast<std::uint32_t>(value);
    if (pos == text.size()) return parts;
    if (text[pos] != '.') return std::nullopt;
    ++pos;
  }
}

VersionCheckResult CompareVersions(const std::string& reply, const std::string& localVersion) {
  static const char kReplySpace[] = {' ', '\t', '\r', '\n'};
  // The local FileVersion string is read from the program's own resource: a stray blank or a
  // terminating NUL there must not make every reply look newer.
  static const char kLocalSpace[] = {' ', '\t', '\r', '\n', '\0'};
  // A reply saved as UTF-8 "with signature" begins with a byte-order mark: not part of the version.
  static const char kByteOrderMark[] = "\xEF\xBB\xBF";
  const std::string unmarked = reply.compare(0, 3, kByteOrderMark) == 0 ? reply.substr(3) : reply;
  const auto remote = ParseVersion(Trim(unmarked, kReplySpace, sizeof kReplySpace));
  if (!remote) return VersionCheckResult::Failed;
  const auto local = ParseVersion(Trim(localVersion, kLocalSpace, sizeof kLocalSpace));
  if (!local) return VersionCheckResult::Newer;  // empty or invalid local version counts as lower
  return *remote > *local ? VersionCheckResult::Newer : VersionCheckResult::UpToDate;
}

}  // namespace online

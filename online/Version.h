// Dotted version numbers ("1", "1.2", "1.10.0.0") and the outcome of the web version check.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace online {

// Outcome of comparing the web site's reply with the program's own version.
enum class VersionCheckResult { Newer, UpToDate, Failed };

// One to four decimal parts, missing parts 0; nullopt unless text is exactly such a version.
std::optional<std::array<std::uint32_t, 4>> ParseVersion(const std::string& text);

// Reply (a leading UTF-8 byte-order mark and surrounding blank/tab/CR/LF ignored) against the
// local FileVersion string.
VersionCheckResult CompareVersions(const std::string& reply, const std::string& localVersion);

}  // namespace online

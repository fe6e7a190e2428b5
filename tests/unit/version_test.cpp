// Version parsing and the comparison of the web reply with the local FileVersion string.
#include <gtest/gtest.h>

#include <string>

#include "online/Version.h"

namespace {

using online::CompareVersions;
using online::ParseVersion;
using online::VersionCheckResult;
using R = VersionCheckResult;

const char* Name(R r) {
  switch (r) {
    case R::Newer: return "Newer";
    case R::UpToDate: return "UpToDate";
    case R::Failed: return "Failed";
  }
  return "?";
}

struct Case {
  std::string reply;
  std::string local;
  R expected;
};

const Case kCases[] = {
    {"1.10.0.0", "1.9.0.0", R::Newer},
    {"1.1.0.0\r\n", "1.1.0.0", R::UpToDate},
    {" \n1.2.0.0", "1.1.0.0", R::Newer},
    {"\t1.2.0.0 \r\n\r\n", "1.1.0.0", R::Newer},
    {"<html>1.2.0.0</html>", "1.1.0.0", R::Failed},
    {"<html><body>Not here</body></html>", "1.1.0.0", R::Failed},
    // A leading UTF-8 byte-order mark is dropped; it is no white space anywhere else.
    {"\xEF\xBB\xBF" "1.2", "1.1.0.0", R::Newer},
    {"\xEF\xBB\xBF" "1.1.0.0\r\n", "1.1.0.0", R::UpToDate},
    {"\xEF\xBB\xBF" " 1.0\r\n", "1.1.0.0", R::UpToDate},
    {"\xEF\xBB\xBF", "1.1.0.0", R::Failed},
    {"\xEF\xBB\xBF\xEF\xBB\xBF" "1.2", "1.1.0.0", R::Failed},
    {" \xEF\xBB\xBF" "1.2", "1.1.0.0", R::Failed},
    {"1.2\xEF\xBB\xBF", "1.1.0.0", R::Failed},
    {"\xEF\xBB" "1.2", "1.1.0.0", R::Failed},
    {"", "1.1.0.0", R::Failed},
    {" \r\n\t", "1.1.0.0", R::Failed},
    {"1.2.0.0.0", "1.1.0.0", R::Failed},
    {"1..2", "1.1.0.0", R::Failed},
    {".1", "1.1.0.0", R::Failed},
    {"1.", "1.1.0.0", R::Failed},
    {"1.2.", "1.1.0.0", R::Failed},
    {"+1.2", "1.1.0.0", R::Failed},
    {"-1", "1.1.0.0", R::Failed},
    {"1.-2", "1.1.0.0", R::Failed},
    {"1,2", "1.1.0.0", R::Failed},
    {"1.2a", "1.1.0.0", R::Failed},
    {"v1.2", "1.1.0.0", R::Failed},
    {"1. 2", "1.1.0.0", R::Failed},
    {"1.2\v", "1.1.0.0", R::Failed},  // only blank, tab, CR and LF are trimmed
    {"1.2\r\n3", "1.1.0.0", R::Failed},
    {std::string("1.2\0", 4), "1.1.0.0", R::Failed},
    {"99999999999999999999999999.0", "1.1.0.0", R::Failed},
    {"4294967296", "1.1.0.0", R::Failed},
    {std::string(100000, '9'), "1.1.0.0", R::Failed},
    {"4294967295", "1.1.0.0", R::Newer},
    {"1.2", "1.2.0.0", R::UpToDate},
    {"1.2.0.0", "1.2", R::UpToDate},
    {"2", "1.9.9.9", R::Newer},
    {"1", "1.0.0.1", R::UpToDate},
    {"1.0.0.1", "1", R::Newer},
    {"1.0.0.0", "1.1.0.0", R::UpToDate},
    {"1.1.0.0", "1.1.0.0", R::UpToDate},
    {"1.1.0.1", "1.1.0.0", R::Newer},
    {"1.01", "1.1", R::UpToDate},  // parts compare as numbers
    {"1.10", "1.9", R::Newer},
    {"0.0.0.1", "", R::Newer},  // empty local version: lower than any valid reply
    {"0", "", R::Newer},
    {"1.2.0.0", "garbage", R::Newer},  // invalid local version: likewise lower
    {"1.2.0.0", "1.1.0.0.0", R::Newer},
    {"abc", "", R::Failed},
    {"", "", R::Failed},
    {"1.1.0.0", "1.1.0.0 ", R::UpToDate},  // stray blank or NUL around the local version tolerated
    {"1.1.0.0", std::string("1.1.0.0\0", 8), R::UpToDate},
};

TEST(Version, CompareTable) {
  for (const Case& c : kCases) {
    EXPECT_STREQ(Name(CompareVersions(c.reply, c.local)), Name(c.expected))
        << "reply \"" << c.reply.substr(0, 40) << "\" local \"" << c.local << "\"";
  }
}

TEST(Version, Parse) {
  EXPECT_EQ(ParseVersion("1"), (std::array<std::uint32_t, 4>{1, 0, 0, 0}));
  EXPECT_EQ(ParseVersion("1.10.0.3"), (std::array<std::uint32_t, 4>{1, 10, 0, 3}));
  EXPECT_EQ(ParseVersion("007.8"), (std::array<std::uint32_t, 4>{7, 8, 0, 0}));
  EXPECT_FALSE(ParseVersion(""));
  EXPECT_FALSE(ParseVersion(" 1"));  // ParseVersion itself trims nothing
  EXPECT_FALSE(ParseVersion("1.2.3.4.5"));
}

}  // namespace

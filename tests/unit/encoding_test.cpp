// Chinese text in the sources reaches the program as code page 936 (GBK) bytes.
#include <gtest/gtest.h>

#include <string>

#include "GbkLiterals.h"

TEST(EncodingTest, ProgramNameIsStoredAsGbk) {
  const unsigned char expected[] = {0xd1, 0xe2, 0xc0, 0xbd, 'V', 'i', 'm', 'r', 'a'};
  const std::string name = "砚澜Vimra";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(expected), sizeof expected), name);
  EXPECT_EQ(10u, sizeof "砚澜Vimra");  // two bytes per Chinese character, then the NUL
}

TEST(EncodingTest, ChineseLiteralsAreStoredAsGbk) {
  for (const GbkLiteral& l : kGbkLiterals) EXPECT_EQ(std::string(l.expected), l.compiled);
}

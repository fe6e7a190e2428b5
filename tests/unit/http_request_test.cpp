// The http:// address parser and the exact bytes of the GET request.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "online/Http.h"

namespace {

using online::BuildGetRequest;
using online::HttpError;
using online::HttpUrl;
using online::ParseHttpUrl;

TEST(HttpUrl, DefaultPortAndPath) {
  const auto u = ParseHttpUrl("http://www.vimra.example/");
  EXPECT_EQ(u.host, "www.vimra.example");
  EXPECT_EQ(u.port, 80);
  EXPECT_EQ(u.target, "/");
}

TEST(HttpUrl, EmptyPathBecomesSlash) {
  EXPECT_EQ(ParseHttpUrl("http://www.vimra.example").target, "/");
  EXPECT_EQ(ParseHttpUrl("http://www.vimra.example?a=1").target, "/?a=1");
}

TEST(HttpUrl, ExplicitPortAndQuery) {
  const auto u = ParseHttpUrl("http://127.0.0.1:8080/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer");
  EXPECT_EQ(u.host, "127.0.0.1");
  EXPECT_EQ(u.port, 8080);
  EXPECT_EQ(u.target, "/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer");
}

TEST(HttpUrl, SchemeIsCaseInsensitiveAndFragmentDropped) {
  const auto u = ParseHttpUrl("HTTP://Host:81/a#frag");
  EXPECT_EQ(u.host, "Host");
  EXPECT_EQ(u.port, 81);
  EXPECT_EQ(u.target, "/a");
}

TEST(HttpUrl, Ipv6Literal) {
  const auto u = ParseHttpUrl("http://[::1]:8080/x");
  EXPECT_EQ(u.host, "::1");
  EXPECT_EQ(u.port, 8080);
  EXPECT_EQ(BuildGetRequest(u).find("Host: [::1]:8080\r\n") != std::string::npos, true);
}

TEST(HttpUrl, RejectsOtherSchemesAndMalformedAddresses) {
  for (const char* bad : {"https://www.vimra.example/", "ftp://x/", "www.vimra.example/", "",
                          "http://", "http:///path", "http://host:0/", "http://host:65536/",
                          "http://host:8a/", "http://user@host/", "http://host/a b",
                          "http://host/a\r\nX: y", "http://[::1/"}) {
    EXPECT_THROW(ParseHttpUrl(bad), HttpError) << bad;
  }
}

// The cases of tests/web_addresses.txt, which the configuration's check of the built-in web
// address (cmake/WebAddress.cmake) runs too: the reader refuses every "bad" address with the
// table's words in its message, reads every "page", and reads every "site" as its host and "/".
struct WebAddressCase {
  int line;
  std::string verdict, detail, address;
};

std::vector<WebAddressCase> WebAddressTable() {
  std::vector<WebAddressCase> cases;
  std::ifstream in(VIMRA_SOURCE_DIR "/tests/web_addresses.txt", std::ios::binary);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    if (text.empty() || text[0] == '#') continue;
    WebAddressCase c{line, {}, {}, {}};
    std::size_t at = 0;
    for (std::string* field : {&c.verdict, &c.detail}) {
      const std::size_t end = text.find(' ', at);
      *field = text.substr(at, end - at);
      at = text.find_first_not_of(' ', end);
    }
    if (at != std::string::npos) c.address = text.substr(at);
    cases.push_back(c);
  }
  return cases;
}

TEST(HttpUrl, ReadsTheWebAddressTableAsTheConfigurationDoes) {
  const std::vector<WebAddressCase> cases = WebAddressTable();
  ASSERT_GE(cases.size(), 10u) << "tests/web_addresses.txt is missing or nearly empty";
  for (const WebAddressCase& c : cases) {
    SCOPED_TRACE("tests/web_addresses.txt:" + std::to_string(c.line) + " " + c.verdict + " " + c.address);
    ASSERT_FALSE(c.address.empty());
    if (c.verdict == "bad") {
      std::string words = c.detail;
      for (char& ch : words)
        if (ch == '_') ch = ' ';
      try {
        ParseHttpUrl(c.address);
        ADD_FAILURE() << "read, expected a refusal saying \"" << words << "\"";
      } catch (const HttpError& e) {
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
      }
      continue;
    }
    ASSERT_TRUE(c.verdict == "site" || c.verdict == "page") << "unknown verdict";
    HttpUrl u;
    try {
      u = ParseHttpUrl(c.address);
    } catch (const HttpError& e) {
      ADD_FAILURE() << "refused: " << e.what();
      continue;
    }
    if (c.verdict == "site") {
      std::string host = c.detail;
      if (host.size() > 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
      EXPECT_EQ(host, u.host);
      EXPECT_EQ("/", u.target);
    }
  }
}

TEST(HttpUrl, ErrorIsAUiException) {
  try {
    ParseHttpUrl("https://x/");
    FAIL();
  } catch (const ui::Exception& e) {
    EXPECT_NE(std::string(e.what()).find("http://"), std::string::npos) << e.what();
  }
}

TEST(HttpRequest, ExactBytesWithoutPort) {
  EXPECT_EQ(BuildGetRequest(ParseHttpUrl(
                "http://www.vimra.example/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer")),
            "GET /Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer HTTP/1.1\r\n"
            "Content-Type: text/html\r\n"
            "Host: www.vimra.example\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "\r\n");
}

TEST(HttpRequest, ExactBytesWithPort) {
  EXPECT_EQ(BuildGetRequest(ParseHttpUrl("http://127.0.0.1:8080/")),
            "GET / HTTP/1.1\r\n"
            "Content-Type: text/html\r\n"
            "Host: 127.0.0.1:8080\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "\r\n");
}

TEST(HttpRequest, ExplicitPort80IsNotRepeated) {
  EXPECT_EQ(BuildGetRequest(ParseHttpUrl("http://www.vimra.example:80/")),
            BuildGetRequest(ParseHttpUrl("http://www.vimra.example/")));
}

TEST(HttpRequest, PathAndQueryUnchanged) {
  // No escaping: percent signs, non-ASCII bytes and odd punctuation go out as given.
  const std::string target = "/a%20b/\xD1\xE2?x=1&y=%zz;z=[]";
  EXPECT_EQ(BuildGetRequest(ParseHttpUrl("http://h" + target)).substr(0, 4 + target.size() + 11),
            "GET " + target + " HTTP/1.1\r\n");
}

}  // namespace

// The http:// address parser and the exact bytes of the GET request.
#include <gtest/gtest.h>

#include "online/Http.h"

namespace {

using online::BuildGetRequest;
using online::HttpError;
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

// The incremental reply parser: outcome table, each case fed at once and byte by byte.
#include <gtest/gtest.h>

#include <string>

#include "online/Http.h"

namespace {

using online::HttpReplyParser;
using State = HttpReplyParser::State;

struct Outcome {
  State state;
  std::string body;
  std::string error;
  bool decidedBeforeFinish;
};

Outcome ParseAtOnce(const std::string& reply, std::size_t maxBody = online::kHttpMaxBodyBytes) {
  HttpReplyParser p(maxBody);
  p.Feed(reply.data(), reply.size());
  const bool early = p.decided();
  p.Finish();
  return {p.state(), p.body(), p.error(), early};
}

Outcome ParseByteByByte(const std::string& reply, std::size_t maxBody = online::kHttpMaxBodyBytes) {
  HttpReplyParser p(maxBody);
  for (char c : reply) p.Feed(&c, 1);
  const bool early = p.decided();
  p.Finish();
  return {p.state(), p.body(), p.error(), early};
}

// n chunks of one byte, each announced with a 4000-byte chunk extension (no last chunk).
std::string EndlessChunks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "1;x=" + std::string(3996, 'e') + "\r\nv\r\n";
  return out;
}

struct Case {
  const char* name;
  std::string reply;
  State state;
  std::string body;          // expected body when Succeeded
  std::string errorContains; // expected part of the message when Failed
  bool decidedBeforeFinish;  // decided without the end of the connection
};

std::string Ok(const std::string& headers, const std::string& rest) {
  return "HTTP/1.1 200 OK\r\n" + headers + "\r\n" + rest;
}

const Case kCases[] = {
    {"content-length", Ok("Content-Length: 7\r\n", "1.2.0.0"), State::Succeeded, "1.2.0.0", "", true},
    {"content-length-extra-ignored", Ok("Content-Length: 3\r\n", "1.2xyz"), State::Succeeded, "1.2", "", true},
    {"content-length-zero", Ok("Content-Length: 0\r\n", ""), State::Succeeded, "", "", true},
    {"header-names-case-insensitive", Ok("cOnTeNt-LeNgTh: 3\r\n", "abc"), State::Succeeded, "abc", "", true},
    {"raw-body-kept", Ok("Content-Length: 10\r\n", " \xEF\xBB\xBF" "1.2\r\n\t"), State::Succeeded,
     " \xEF\xBB\xBF" "1.2\r\n\t", "", true},
    {"chunked", Ok("Transfer-Encoding: chunked\r\n", "4\r\n1.2.\r\n3;ext=1\r\n0.0\r\n0\r\n\r\n"),
     State::Succeeded, "1.2.0.0", "", true},
    {"chunked-upper-hex-and-trailers",
     Ok("Transfer-Encoding: Chunked\r\n", "A\r\n0123456789\r\n0\r\nX-T: 1\r\n\r\n"), State::Succeeded,
     "0123456789", "", true},
    {"chunked-wins-over-content-length",
     Ok("Content-Length: 99\r\nTransfer-Encoding: chunked\r\n", "1\r\nx\r\n0\r\n\r\n"), State::Succeeded,
     "x", "", true},
    {"close-delimited", Ok("", "1.1.0.0\r\n"), State::Succeeded, "1.1.0.0\r\n", "", false},
    {"close-delimited-http10", "HTTP/1.0 200 OK\r\n\r\nabc", State::Succeeded, "abc", "", false},
    {"close-delimited-empty", Ok("", ""), State::Succeeded, "", "", false},
    {"lf-only-lines", "HTTP/1.1 200 OK\nContent-Length: 2\n\nab", State::Succeeded, "ab", "", true},
    {"folded-header", Ok("Transfer-Encoding:\r\n chunked\r\n", "1\r\nz\r\n0\r\n\r\n"), State::Succeeded,
     "z", "", true},
    {"no-content", "HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", State::Succeeded, "", "", true},
    {"other-2xx", "HTTP/1.1 203 Non-Authoritative\r\nContent-Length: 1\r\n\r\n7", State::Succeeded, "7", "",
     true},
    {"continue-then-ok",
     "HTTP/1.1 100 Continue\r\nX: y\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n1.2", State::Succeeded,
     "1.2", "", true},
    {"two-continues",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1",
     State::Succeeded, "1", "", true},
    {"switching-protocols", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n", State::Failed, "",
     "HTTP/1.1 101 Switching Protocols", true},
    {"processing", "HTTP/1.1 102 Processing\r\n\r\n", State::Failed, "", "102", true},
    {"moved", "HTTP/1.1 301 Moved Permanently\r\nLocation: http://x/\r\n\r\n", State::Failed, "",
     "HTTP/1.1 301 Moved Permanently", true},
    {"found", "HTTP/1.1 302 Found\r\nLocation: http://x/\r\nContent-Length: 0\r\n\r\n", State::Failed, "",
     "HTTP/1.1 302 Found", true},
    {"ok-with-location", Ok("Location: /elsewhere\r\nContent-Length: 1\r\n", "1"), State::Failed, "",
     "Location", true},
    {"no-content-with-location", "HTTP/1.1 204 No Content\r\nLOCATION: /x\r\n\r\n", State::Failed, "",
     "Location", true},
    {"not-modified", "HTTP/1.1 304 Not Modified\r\n\r\n", State::Failed, "", "HTTP/1.1 304 Not Modified",
     true},
    {"not-found", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found", State::Failed, "",
     "HTTP/1.1 404 Not Found", true},
    {"server-error", "HTTP/1.1 500 Internal Server Error\r\n\r\n", State::Failed, "",
     "HTTP/1.1 500 Internal Server Error", true},
    {"non-numeric-status", "HTTP/1.1 abc OK\r\n\r\n", State::Failed, "", "malformed status line", true},
    {"four-digit-status", "HTTP/1.1 2000 OK\r\n\r\n", State::Failed, "", "malformed status line", true},
    {"status-out-of-range", "HTTP/1.1 600 Odd\r\n\r\n", State::Failed, "", "600", true},
    {"no-status-code", "HTTP/1.1\r\n\r\n", State::Failed, "", "malformed status line", true},
    {"not-http", "<html>1.2.0.0</html>", State::Failed, "", "not an HTTP reply", true},
    {"bare-version", "1.2.0.0", State::Failed, "", "not an HTTP reply", true},
    {"nothing", "", State::Failed, "", "without a reply", false},
    {"header-cut", "HTTP/1.1 200 OK\r\nContent-Len", State::Failed, "", "end of the reply header", false},
    {"body-cut", Ok("Content-Length: 10\r\n", "12345"), State::Failed, "", "5 of 10 bytes", false},
    {"chunk-cut", Ok("Transfer-Encoding: chunked\r\n", "a\r\n12345"), State::Failed, "",
     "middle of a chunked", false},
    {"chunk-end-cut", Ok("Transfer-Encoding: chunked\r\n", "1\r\n1\r\n"), State::Failed, "",
     "middle of a chunked", false},
    {"chunk-bad-size", Ok("Transfer-Encoding: chunked\r\n", "xyz\r\n"), State::Failed, "",
     "malformed chunked", true},
    {"chunk-missing-crlf", Ok("Transfer-Encoding: chunked\r\n", "1\r\nab\r\n0\r\n\r\n"), State::Failed, "",
     "malformed chunked", true},
    {"unsupported-coding", Ok("Transfer-Encoding: gzip, chunked\r\n", "0\r\n\r\n"), State::Failed, "",
     "transfer coding", true},
    {"chunked-not-last", Ok("Transfer-Encoding: chunked, identity\r\n", "0\r\n\r\n"), State::Failed, "",
     "transfer coding", true},
    {"bad-content-length", Ok("Content-Length: 1x\r\n", "1"), State::Failed, "", "Content-Length", true},
    {"negative-content-length", Ok("Content-Length: -1\r\n", "1"), State::Failed, "", "Content-Length",
     true},
    {"conflicting-content-lengths", Ok("Content-Length: 1\r\nContent-Length: 2\r\n", "12"), State::Failed,
     "", "Content-Length", true},
    {"header-without-colon", Ok("NoColonHere\r\n", ""), State::Failed, "", "malformed reply header", true},
    {"fold-without-header", Ok(" folded\r\n", ""), State::Failed, "", "malformed reply header", true},
    {"declared-too-large", Ok("Content-Length: 65537\r\n", "x"), State::Failed, "", "larger than 65536",
     true},
    {"declared-huge", Ok("Content-Length: 99999999999999999\r\n", "x"), State::Failed, "",
     "larger than 65536", true},
    {"chunk-too-large", Ok("Transfer-Encoding: chunked\r\n", "10001\r\n"), State::Failed, "",
     "larger than 65536", true},
    {"chunk-size-overflow", Ok("Transfer-Encoding: chunked\r\n", "FFFFFFFFFFFFFFFFFFFFFFFF\r\n"),
     State::Failed, "", "larger than 65536", true},
    {"close-delimited-too-large", Ok("", std::string(65537, 'x')), State::Failed, "", "larger than 65536",
     true},
    {"content-length-at-limit", Ok("Content-Length: 65536\r\n", std::string(65536, 'v')), State::Succeeded,
     std::string(65536, 'v'), "", true},
    {"close-delimited-at-limit", Ok("", std::string(65536, 'v')), State::Succeeded, std::string(65536, 'v'),
     "", false},
    {"chunks-add-up-too-large",
     Ok("Transfer-Encoding: chunked\r\n",
        "8000\r\n" + std::string(0x8000, 'a') + "\r\n8000\r\n" + std::string(0x8000, 'b') + "\r\n1\r\nc\r\n"),
     State::Failed, "", "larger than 65536", true},
    {"header-too-large", Ok("X-Big: " + std::string(70000, 'h') + "\r\n", ""), State::Failed, "",
     "reply header larger", true},
    // 1-byte chunks, each with a 4000-byte extension: the body stays tiny, the reply does not.
    {"chunk-extensions-beyond-reply-limit", Ok("Transfer-Encoding: chunked\r\n", EndlessChunks(70)),
     State::Failed, "", "reply larger than 262144 bytes", true},
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HttpReplyParserTable : public ::testing::TestWithParam<Case> {};

TEST_P(HttpReplyParserTable, AtOnceAndByteByByte) {
  const Case& c = GetParam();
  for (const Outcome& o : {ParseAtOnce(c.reply), ParseByteByByte(c.reply)}) {
    EXPECT_EQ(o.state, c.state) << o.error;
    EXPECT_EQ(o.decidedBeforeFinish, c.decidedBeforeFinish);
    if (c.state == State::Succeeded) {
      EXPECT_EQ(o.body, c.body);
      EXPECT_EQ(o.error, "");
    } else {
      EXPECT_EQ(o.body, "");
      EXPECT_NE(o.error.find(c.errorContains), std::string::npos) << o.error;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Replies, HttpReplyParserTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

TEST(HttpReplyParser, StatusAndBytesAfterDecisionIgnored) {
  HttpReplyParser p;
  const std::string r = Ok("Content-Length: 1\r\n", "1");
  EXPECT_EQ(p.Feed(r.data(), r.size()), State::Succeeded);
  EXPECT_EQ(p.status(), 200);
  EXPECT_EQ(p.Feed("garbage", 7), State::Succeeded);
  EXPECT_EQ(p.Finish(), State::Succeeded);
  EXPECT_EQ(p.body(), "1");
}

TEST(HttpReplyParser, SmallLimit) {
  EXPECT_EQ(ParseAtOnce(Ok("Content-Length: 4\r\n", "1234"), 4).state, State::Succeeded);
  EXPECT_EQ(ParseAtOnce(Ok("Content-Length: 5\r\n", "12345"), 4).state, State::Failed);
  EXPECT_EQ(ParseByteByByte(Ok("", "12345"), 4).state, State::Failed);
}

TEST(HttpReplyParser, ReplyLimitCountsEveryByteUntilTheDecision) {
  // Decided by its very last byte, the end of the last chunk's line.
  const std::string reply = Ok("Transfer-Encoding: chunked\r\n", "3;a=b\r\n1.2\r\n0\r\n");
  for (std::size_t limit : {reply.size(), reply.size() - 1}) {
    HttpReplyParser whole(online::kHttpMaxBodyBytes, limit), split(online::kHttpMaxBodyBytes, limit);
    whole.Feed(reply.data(), reply.size());
    for (char c : reply) split.Feed(&c, 1);
    for (const HttpReplyParser* p : {&whole, &split}) {
      const bool fits = limit == reply.size();
      EXPECT_EQ(fits ? State::Succeeded : State::Failed, p->state()) << limit;
      EXPECT_EQ(fits ? "1.2" : "", p->body());
      EXPECT_EQ(fits ? "" : "reply larger than " + std::to_string(limit) + " bytes", p->error());
    }
  }
}

TEST(HttpReplyParser, MessageQuotesStatusLinePrintably) {
  const Outcome o = ParseAtOnce("HTTP/1.1 418 \x01\xFFTeapot\r\n\r\n");
  EXPECT_EQ(o.error, "HTTP/1.1 418 ??Teapot");
}

}  // namespace

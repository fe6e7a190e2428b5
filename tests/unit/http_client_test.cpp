// HttpGet against a scripted loopback server of our own: request bytes and outcome table.
// Only 127.0.0.1 is used; every wait is bounded, and each server stops by itself.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/HttpClient.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A listening TCP socket on 127.0.0.1 with an ephemeral port (listen == false: bound only).
int BoundLoopbackSocket(bool listen, int backlog, std::uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      (listen && ::listen(fd, backlog) != 0) ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

// Accepts one connection, records the request up to its blank line, plays a scripted reply
// (pieces sent with short pauses, so the client gets them in separate reads) and then closes,
// resets the connection, or stays silent until the client goes away. Never waits longer than
// a few seconds for anything.
class ScriptedServer {
 public:
  enum class End { Close, Reset, Silent };

  ScriptedServer(std::vector<std::string> pieces, End end) : pieces_(std::move(pieces)), end_(end) {
    listener_ = BoundLoopbackSocket(true, 4, &port_);
    if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~ScriptedServer() { Join(); }

  bool ok() const { return listener_ >= 0; }
  std::uint16_t port() const { return port_; }
  // The bytes received before the reply was played (waits for the server to finish).
  std::string Request() {
    Join();
    std::lock_guard<std::mutex> lock(mutex_);
    return request_;
  }

 private:
  void Join() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
  }

  static bool WaitReadable(int fd, std::chrono::milliseconds limit) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(limit.count())) > 0;
  }

  void Serve() {
    if (!WaitReadable(listener_, 5s)) return;
    const int conn = accept(listener_, nullptr, nullptr);
    if (conn < 0) return;
    std::string got;
    const auto deadline = Clock::now() + 5s;
    while (got.find("\r\n\r\n") == std::string::npos && got.size() < 65536 && Clock::now() < deadline) {
      if (!WaitReadable(conn, 100ms)) continue;
      char buf[4096];
      const ssize_t n = recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      request_ = got;
    }
    for (const std::string& piece : pieces_) {
      std::size_t sent = 0;
      while (sent < piece.size()) {
        const ssize_t n = send(conn, piece.data() + sent, piece.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // the client has given up already
        sent += static_cast<std::size_t>(n);
      }
      std::this_thread::sleep_for(20ms);
    }
    if (end_ == End::Reset) {
      linger l{1, 0};  // close with RST
      setsockopt(conn, SOL_SOCKET, SO_LINGER, &l, sizeof l);
    } else if (end_ == End::Silent) {
      // Wait for the client to close (it gives up after its receive limit), 10 s at most.
      const auto silentUntil = Clock::now() + 10s;
      while (Clock::now() < silentUntil) {
        if (!WaitReadable(conn, 100ms)) continue;
        char buf[256];
        if (recv(conn, buf, sizeof buf, 0) <= 0) break;
      }
    }
    close(conn);
  }

  std::vector<std::string> pieces_;
  End end_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::string request_;
};

// A listener on 127.0.0.1 whose accept queue is full: Linux drops further connection attempts,
// so a connect to it neither succeeds nor fails until the client gives up. ok() is false where
// the system answers such connects at once.
class StuckListener {
 public:
  StuckListener() {
    listener_ = BoundLoopbackSocket(true, 0, &port_);
    if (listener_ < 0) return;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port_);
    for (int i = 0; i < 8 && !stuck_; ++i) {  // fill the queue until a connect hangs
      const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (fd < 0) return;
      fillers_.push_back(fd);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
      pollfd p{fd, POLLOUT, 0};
      stuck_ = poll(&p, 1, 200) == 0;
    }
  }
  ~StuckListener() {
    for (int fd : fillers_) close(fd);
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return stuck_; }
  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> fillers_;
  bool stuck_ = false;
};

// Accepts one connection, reads the request, sends `head` and then `piece` again and again,
// `pause` apart, until the client goes away (10 s at most): a reply that never ends.
class StreamingServer {
 public:
  StreamingServer(std::string head, std::string piece, std::chrono::milliseconds pause)
      : head_(std::move(head)), piece_(std::move(piece)), pause_(pause) {
    listener_ = BoundLoopbackSocket(true, 4, &port_);
    if (listener_ >= 0) thread_ = std::thread([this] { Serve(); });
  }
  ~StreamingServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  bool ok() const { return listener_ >= 0; }
  std::uint16_t port() const { return port_; }
  // Bytes sent before the client went away (waits for the server to finish).
  std::size_t Sent() {
    if (thread_.joinable()) thread_.join();
    return sent_;
  }

 private:
  void Serve() {
    pollfd l{listener_, POLLIN, 0};
    if (poll(&l, 1, 5000) <= 0) return;
    const int conn = accept(listener_, nullptr, nullptr);
    if (conn < 0) return;
    const auto until = Clock::now() + 10s;
    std::string got;
    while (got.find("\r\n\r\n") == std::string::npos && Clock::now() < until) {
      pollfd p{conn, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buf[4096];
      const ssize_t n = recv(conn, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    bool first = true;
    while (Clock::now() < until) {
      const std::string& data = first ? head_ : piece_;
      first = false;
      std::size_t off = 0;
      while (off < data.size() && Clock::now() < until) {
        pollfd p{conn, POLLOUT, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t n = send(conn, data.data() + off, data.size() - off, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
        if (n <= 0) {
          close(conn);
          return;  // the client has gone
        }
        off += static_cast<std::size_t>(n);
        sent_ += static_cast<std::size_t>(n);
      }
      if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
    }
    close(conn);
  }

  std::string head_, piece_;
  std::chrono::milliseconds pause_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::size_t sent_ = 0;
};

const char kTarget[] = "/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer";

std::string ExpectedRequest(std::uint16_t port) {
  return std::string("GET ") + kTarget + " HTTP/1.1\r\n" +
         "Content-Type: text/html\r\n"
         "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         "Accept: text/html, */*\r\n"
         "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
         "\r\n";
}

struct Case {
  const char* name;
  std::vector<std::string> pieces;
  ScriptedServer::End end;
  bool succeeds;
  std::string bodyOrError;  // the body, or a part of the error message (any of '|'-separated)
};

using End = ScriptedServer::End;

const std::string kBig(70000, '9');

const Case kCases[] = {
    {"content_length", {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nContent-Type: text/html\r\n\r\n", "1.2.0.0"},
     End::Close, true, "1.2.0.0"},
    {"content_length_server_keeps_connection", {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n1.2.0.0"},
     End::Silent, true, "1.2.0.0"},
    {"chunked",
     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "4\r\n1.2.", "\r\n3\r\n0.0\r\n", "0\r\n\r\n"},
     End::Silent, true, "1.2.0.0"},
    {"close_delimited", {"HTTP/1.0 200 OK\r\nServer: scripted\r\n\r\n", "1.1.0.0\r\n"}, End::Close, true,
     "1.1.0.0\r\n"},
    {"no_content", {"HTTP/1.1 204 No Content\r\n\r\n"}, End::Silent, true, ""},
    {"continue_then_ok",
     {"HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\n1.3"}, End::Close, true,
     "1.3"},
    {"switching_protocols", {"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n\r\n"}, End::Silent,
     false, "HTTP/1.1 101 Switching Protocols"},
    {"moved_permanently", {"HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:1/\r\n\r\n"},
     End::Close, false, "HTTP/1.1 301 Moved Permanently"},
    {"found", {"HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n"},
     End::Close, false, "HTTP/1.1 302 Found"},
    {"ok_with_location", {"HTTP/1.1 200 OK\r\nLocation: /other\r\nContent-Length: 7\r\n\r\n1.2.0.0"},
     End::Close, false, "Location"},
    {"not_modified", {"HTTP/1.1 304 Not Modified\r\n\r\n"}, End::Close, false, "HTTP/1.1 304 Not Modified"},
    {"not_found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}, End::Close, false,
     "HTTP/1.1 404 Not Found"},
    {"server_error", {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"}, End::Close, false,
     "HTTP/1.1 500 Internal Server Error"},
    {"non_numeric_status", {"HTTP/1.1 OK 200\r\nContent-Length: 7\r\n\r\n1.2.0.0"}, End::Close, false,
     "malformed status line"},
    {"not_http", {"1.2.0.0\r\n"}, End::Close, false, "not an HTTP reply"},
    {"reset_in_body", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "1.2.0.0"}, End::Reset, false,
     "reset|closed before the end"},
    {"closed_in_body", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "1.2.0.0"}, End::Close, false,
     "7 of 100 bytes"},
    {"closed_in_chunk", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n1.2"}, End::Close, false,
     "middle of a chunked"},
    {"closed_without_reply", {}, End::Close, false, "without a reply"},
    {"oversized_close_delimited", {"HTTP/1.1 200 OK\r\n\r\n", kBig}, End::Close, false, "larger than 65536"},
    {"oversized_declared", {"HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n", kBig}, End::Close, false,
     "larger than 65536"},
    {"oversized_chunked",
     {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "8000\r\n" + std::string(0x8000, 'a') + "\r\n",
      "8000\r\n" + std::string(0x8000, 'b') + "\r\n", "8\r\n12345678\r\n0\r\n\r\n"},
     End::Close, false, "larger than 65536"},
    {"silent_after_header", {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n"}, End::Silent, false,
     "receive timed out"},
};

bool ContainsAny(const std::string& text, const std::string& alternatives) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = alternatives.find('|', start);
    if (text.find(alternatives.substr(start, bar - start)) != std::string::npos) return true;
    if (bar == std::string::npos) return false;
    start = bar + 1;
  }
}

// Names the case in test output instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HttpGetLoopback : public ::testing::TestWithParam<Case> {};

TEST_P(HttpGetLoopback, Outcome) {
  const Case& c = GetParam();
  ScriptedServer server(c.pieces, c.end);
  ASSERT_TRUE(server.ok());
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + kTarget;
  online::HttpLimits limits;
  limits.connect = 3s;
  limits.receive = 1s;
  const auto start = Clock::now();
  std::string body, error;
  bool succeeded = false;
  try {
    body = online::HttpGet(url, limits);
    succeeded = true;
  } catch (const ui::Exception& e) {  // HttpError is a ui::Exception
    error = e.what();
  }
  EXPECT_LT(Clock::now() - start, 5s);
  EXPECT_EQ(succeeded, c.succeeds) << error;
  if (c.succeeds)
    EXPECT_EQ(body, c.bodyOrError);
  else
    EXPECT_TRUE(ContainsAny(error, c.bodyOrError)) << "message: " << error;
  EXPECT_EQ(server.Request(), ExpectedRequest(server.port()));
}

INSTANTIATE_TEST_SUITE_P(Replies, HttpGetLoopback, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(HttpGet, SilenceUntilTheShortenedLimit) {
  ScriptedServer server({}, End::Silent);
  ASSERT_TRUE(server.ok());
  online::HttpLimits limits;
  limits.receive = 300ms;
  const auto start = Clock::now();
  try {
    online::HttpGet("http://127.0.0.1:" + std::to_string(server.port()) + "/", limits);
    FAIL() << "no error";
  } catch (const online::HttpError& e) {
    EXPECT_NE(std::string(e.what()).find("receive timed out"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("300 ms"), std::string::npos) << e.what();
  }
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(server.Request(), "GET / HTTP/1.1\r\nContent-Type: text/html\r\nHost: 127.0.0.1:" +
                                  std::to_string(server.port()) +
                                  "\r\nAccept: text/html, */*\r\n"
                                  "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n\r\n");
}

// Neither a reply that trickles in (a byte now and then, never silent for the receive limit) nor
// one that never ends (chunks with long extensions around one-byte bodies) holds the worker: the
// first ends at the deadline of the whole request, the second at the cap on the bytes read.
TEST(HttpGet, AReplyThatNeverCompletesEndsInAnError) {
  const struct {
    const char* name;
    std::string head, piece;
    std::chrono::milliseconds pause;
    const char* error;
  } cases[] = {
      {"trickling", "HTTP/1.1 200 OK\r\nX-Slow: ", "a", 50ms, "the request took longer than 1500 ms"},
      {"endless chunk extensions", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
       "1;x=" + std::string(3996, 'e') + "\r\nv\r\n", 0ms, "reply larger than 262144 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StreamingServer server(c.head, c.piece, c.pause);
    ASSERT_TRUE(server.ok());
    online::HttpLimits limits;
    limits.receive = 1s;
    limits.total = 1500ms;
    const auto start = Clock::now();
    try {
      online::HttpGet("http://127.0.0.1:" + std::to_string(server.port()) + "/", limits);
      ADD_FAILURE() << "no error";
    } catch (const online::HttpError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_LT(Clock::now() - start, 4s);
    EXPECT_GT(server.Sent(), c.head.size());  // the server did go on sending
  }
}

TEST(HttpGet, RefusedPort) {
  // A port that is bound but not listening: nobody can accept there while the test runs.
  std::uint16_t port = 0;
  const int fd = BoundLoopbackSocket(false, 0, &port);
  ASSERT_GE(fd, 0);
  const auto start = Clock::now();
  try {
    online::HttpGet("http://127.0.0.1:" + std::to_string(port) + "/");
    FAIL() << "no error";
  } catch (const online::HttpError& e) {
    EXPECT_NE(std::string(e.what()).find("connection refused"), std::string::npos) << e.what();
  }
  EXPECT_LT(Clock::now() - start, 5s);
  close(fd);
}

TEST(HttpGet, ConnectLimit) {
  StuckListener stuck;
  if (!stuck.ok()) GTEST_SKIP() << "this system does not leave connects pending on a full accept queue";
  online::HttpLimits limits;
  limits.connect = 300ms;
  const auto start = Clock::now();
  try {
    online::HttpGet("http://127.0.0.1:" + std::to_string(stuck.port()) + "/", limits);
    ADD_FAILURE() << "no error";
  } catch (const online::HttpError& e) {
    EXPECT_NE(std::string(e.what()).find("connection timed out"), std::string::npos) << e.what();
  }
  const auto took = Clock::now() - start;
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 3s);
}

TEST(HttpGet, AnAddressThatNeverAnswersLeavesTimeForTheNext) {
  // The host's first address never answers (as one without a route), the second is the server.
  StuckListener stuck;
  if (!stuck.ok()) GTEST_SKIP() << "this system does not leave connects pending on a full accept queue";
  ScriptedServer server({"HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n1.2.0.0"}, End::Close);
  ASSERT_TRUE(server.ok());
  auto asked = std::make_shared<std::vector<std::string>>();
  const online::HttpResolver resolve = [asked, first = stuck.port(), second = server.port()](
                                           const std::string& host, std::uint16_t port) {
    asked->push_back(host + ":" + std::to_string(port));
    return std::vector<online::HttpEndpoint>{{"127.0.0.1", first}, {"127.0.0.1", second}};
  };
  online::HttpLimits limits;
  limits.connect = 2s;
  const auto start = Clock::now();
  std::string body;
  try {
    body = online::HttpGet(std::string("http://www.vimra.example") + kTarget, limits, resolve);
  } catch (const online::HttpError& e) {
    ADD_FAILURE() << e.what();
  }
  const auto took = Clock::now() - start;
  EXPECT_EQ("1.2.0.0", body);
  EXPECT_EQ(std::vector<std::string>{"www.vimra.example:80"}, *asked);
  EXPECT_GE(took, 900ms);  // the first address had its half of the connect time
  EXPECT_LT(took, 1900ms);
}

// The host's look-up is part of the request: one that does not answer ends at the request's
// deadline (the look-up is left to end by itself), and one that fails says why.
TEST(HttpGet, TheLookUpEndsWithinTheDeadline) {
  auto release = std::make_shared<std::promise<void>>();
  const std::shared_future<void> released = release->get_future().share();
  online::HttpLimits limits;
  limits.total = 300ms;
  const auto start = Clock::now();
  try {
    online::HttpGet(
        "http://www.vimra.example/", limits, [released](const std::string&, std::uint16_t) {
          released.wait_for(10s);
          return std::vector<online::HttpEndpoint>{{"127.0.0.1", 9}};
        });
    ADD_FAILURE() << "no error";
  } catch (const online::HttpError& e) {
    EXPECT_STREQ("the request took longer than 300 ms (looking up the host)", e.what());
  }
  const auto took = Clock::now() - start;
  release->set_value();
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 2s);

  try {
    online::HttpGet("http://www.vimra.example/", limits, [](const std::string&, std::uint16_t) {
      return std::vector<online::HttpEndpoint>{{"www.elsewhere.example", 80}};
    });
    ADD_FAILURE() << "no error";
  } catch (const online::HttpError& e) {
    EXPECT_STREQ("not a numeric address: www.elsewhere.example", e.what());
  }
}

TEST(HttpGet, BadAddressesFailWithoutNetwork) {
  EXPECT_THROW(online::HttpGet("https://127.0.0.1/"), online::HttpError);
  EXPECT_THROW(online::HttpGet("http://127.0.0.1:99999/"), online::HttpError);
}

}  // namespace

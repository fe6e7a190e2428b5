// VimraLoopback.exe (the program built with the web site http://127.0.0.1:PORT/) under Wine,
// talking to an HTTP server inside this test: the version check ("检测新版本..." in the drop-down
// of "关于") on its worker thread, and the advertising strip's one request for its page.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/ShellRecorder.h"
#include "online/HttpClient.h"
#include "online/WinVersionCheckEnv.h"
#include "tests/driver/VimraProgram.h"

namespace {

using driver::ShellRecorder;
using driver::VimraProgram;

const char* const kProgram = "app/VimraLoopback.exe";
const char* const kSite = VIMRA_LOOPBACK_ADDRESS;
constexpr u_short kPort = VIMRA_LOOPBACK_PORT;
const char* const kCaption = "砚澜Vimra";
const char* const kTipRunning = "砚澜Vimra 【运行】";
const char* const kTipPaused = "砚澜Vimra 【暂停】";
#define VIMRA_TEXT(x) #x
#define VIMRA_NUMBER_TEXT(x) VIMRA_TEXT(x)
const char* const kVersionRequest =
    "GET /Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer HTTP/1.1\r\n"
    "Content-Type: text/html\r\n"
    "Host: 127.0.0.1:" VIMRA_NUMBER_TEXT(VIMRA_LOOPBACK_PORT) "\r\n"
    "Accept: text/html, */*\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
    "\r\n";
const char* const kVersionTarget = "/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer";
const char* const kAdTarget = "/ad/vimraad.asp";

// ---------------------------------------------------------------------------------------------
// An HTTP server of the test on 127.0.0.1 at the loopback port. Each request (read up to its blank line) is
// written down with its arrival time and answered with what the script gives for it, after the
// script's delay; the connection is then closed. The server stops when it goes or after its
// lifetime, whichever comes first.
class LoopbackServer {
 public:
  struct Reply {
    std::string bytes;  // the whole reply as sent
    int delayMs = 0;
    int trickleMs = 0;  // > 0: sent a byte at a time, with this pause after each
  };
  struct Request {
    std::string bytes;
    ULONGLONG at = 0;  // GetTickCount64 when the request was complete
  };
  using Script = std::function<Reply(const std::string& request)>;

  static Reply Answer(int status, const std::string& body, int delayMs = 0) {
    const std::string reason = status == 200 ? "OK" : "Internal Server Error";
    return {"HTTP/1.1 " + std::to_string(status) + " " + reason +
                "\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body,
            delayMs};
  }

  explicit LoopbackServer(Script script, int lifetimeMs = 120000) : script_(std::move(script)) {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener_ == INVALID_SOCKET) return;
    const BOOL reuse = TRUE;  // a port left in TIME_WAIT by the previous test is taken again
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 16) != 0)
      return;
    listening_ = true;
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(lifetimeMs);
    acceptor_ = std::thread([this, end] { Accept(end); });
  }

  ~LoopbackServer() {
    stop_ = true;
    if (acceptor_.joinable()) acceptor_.join();
    for (std::thread& t : connections_) t.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (started_) WSACleanup();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  bool Listening() const { return listening_; }
  // Reply bytes sent so far, on every connection.
  std::size_t Sent() const { return sent_; }

  std::vector<Request> Requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
  }
  // The requests whose request line is "GET <target> ...".
  std::vector<Request> RequestsFor(const std::string& target) const {
    std::vector<Request> found;
    const std::string line = "GET " + target + " ";
    for (const Request& r : Requests())
      if (r.bytes.compare(0, line.size(), line) == 0) found.push_back(r);
    return found;
  }

 private:
  void Accept(ULONGLONG end) {
    while (!stop_ && GetTickCount64() < end) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(listener_, &ready);
      timeval tick = {0, 50000};
      if (select(0, &ready, nullptr, nullptr, &tick) <= 0) continue;
      const SOCKET client = accept(listener_, nullptr, nullptr);
      if (client == INVALID_SOCKET) continue;
      connections_.emplace_back([this, client, end] { Serve(client, end); });
    }
  }

  void Serve(SOCKET client, ULONGLONG end) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && !stop_ && GetTickCount64() < end) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(client, &ready);
      timeval tick = {0, 50000};
      if (select(0, &ready, nullptr, nullptr, &tick) <= 0) continue;
      const int n = recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    if (request.find("\r\n\r\n") != std::string::npos) {
      Record(request);
      const Reply reply = script_(request);
      const ULONGLONG due = GetTickCount64() + static_cast<ULONGLONG>(reply.delayMs);
      while (!stop_ && GetTickCount64() < due) Sleep(10);
      if (reply.trickleMs > 0) {
        for (std::size_t i = 0; i < reply.bytes.size() && !stop_ && GetTickCount64() < end; ++i) {
          if (send(client, &reply.bytes[i], 1, 0) != 1) break;  // the client has gone
          ++sent_;
          Sleep(static_cast<DWORD>(reply.trickleMs));
        }
      } else if (send(client, reply.bytes.data(), static_cast<int>(reply.bytes.size()), 0) > 0) {
        sent_ += reply.bytes.size();
      }
      shutdown(client, SD_SEND);
      // Lets the client read the reply and close its end before the connection goes (for two
      // seconds at most). Whatever it still sends counts as one more request.
      const DWORD wait = 2000;
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
      std::string more;
      int n = 0;
      while (!stop_ && GetTickCount64() < end && (n = recv(client, buffer, sizeof buffer, 0)) > 0)
        more.append(buffer, static_cast<std::size_t>(n));
      if (!more.empty()) Record(more);
    }
    closesocket(client);
  }

  void Record(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back({bytes, GetTickCount64()});
  }

  Script script_;
  bool started_ = false;
  bool listening_ = false;
  SOCKET listener_ = INVALID_SOCKET;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> sent_{0};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor only, joined after it
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
};

// Holds the server's port without listening on it: connections to it are refused at once, and
// no other program can listen there meanwhile.
class ClosedPort {
 public:
  ClosedPort() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(kPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    held_ = socket_ != INVALID_SOCKET &&
            bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~ClosedPort() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    if (started_) WSACleanup();
  }
  ClosedPort(const ClosedPort&) = delete;
  ClosedPort& operator=(const ClosedPort&) = delete;
  bool Held() const { return held_; }

 private:
  bool started_ = false;
  bool held_ = false;
  SOCKET socket_ = INVALID_SOCKET;
};

std::vector<HWND> MessageBoxes(DWORD processId, const char* caption) {
  std::vector<HWND> shown;
  for (HWND box : driver::TopWindows("#32770", caption, processId))
    if (IsWindowVisible(box)) shown.push_back(box);
  return shown;
}

// ---------------------------------------------------------------------------------------------
class VersionCheck : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(nullptr, vimra.Main()); }
  bool ClickCheck() { return vimra.ChooseFromDropDown("关于", 1); }  // "检测新版本..."

  ShellRecorder recorder;
  VimraProgram vimra{kProgram};
};

TEST_F(VersionCheck, TellsTheResultAndOpensTheSiteOnlyForANewerVersion) {
  const char* const kNewer = "程序有新版本，请自行下载！";
  const char* const kUpToDate = "程序已是最新版本！";
  const char* const kFailed = "版本检测错误，请自行访问网站查看！";
  const struct {
    const char* what;
    bool server;  // false: nobody listens on the port
    LoopbackServer::Reply reply;
    const char* text;
    bool opensSite;
  } cases[] = {
      {"newer version", true, LoopbackServer::Answer(200, "1.2.0.0"), kNewer, true},
      {"same version", true, LoopbackServer::Answer(200, "1.1.0.0"), kUpToDate, false},
      {"same version after a byte-order mark", true, LoopbackServer::Answer(200, "\xEF\xBB\xBF" "1.1.0.0"),
       kUpToDate, false},
      {"server error", true, LoopbackServer::Answer(500, "1.2.0.0"), kFailed, false},
      {"nobody listening", false, {}, kFailed, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.Clear();
    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<ClosedPort> closed;
    if (c.server) {
      const LoopbackServer::Reply reply = c.reply;
      server = std::make_unique<LoopbackServer>([reply](const std::string&) { return reply; });
      ASSERT_TRUE(server->Listening());
    } else {
      closed = std::make_unique<ClosedPort>();
      ASSERT_TRUE(closed->Held());
    }
    ASSERT_TRUE(ClickCheck());
    HWND box = driver::WaitForMessageBox(vimra.Id(), kCaption, 10000);
    ASSERT_NE(nullptr, box) << "no box";
    EXPECT_EQ(c.text, driver::MessageBoxText(box));
    EXPECT_FALSE(driver::MessageBoxHasIcon(box));
    EXPECT_EQ(std::vector<int>{IDOK}, driver::MessageBoxButtons(box));
    EXPECT_EQ(nullptr, GetWindow(box, GW_OWNER)) << "owned by " << GetWindow(box, GW_OWNER);
    if (server) {  // (the advertising strip may ask for its page meanwhile)
      const std::vector<LoopbackServer::Request> requests = server->RequestsFor(kVersionTarget);
      ASSERT_EQ(1u, requests.size());
      EXPECT_EQ(kVersionRequest, requests[0].bytes);
    }
    if (c.opensSite) driver::Screenshot("new_version_box", box);
    driver::Pump(300);
    EXPECT_TRUE(recorder.Seen().empty()) << "the site opened before the box was closed";

    ASSERT_TRUE(driver::PressButton(box, IDOK));
    EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(box); }, 3000));
    if (c.opensSite) recorder.WaitFor(1, 5000);
    driver::Pump(500);
    const std::vector<ShellRecorder::Opened> opened = recorder.Seen();
    if (c.opensSite) {
      const std::vector<ShellRecorder::Opened> expected = {{kSite, SW_SHOWMAXIMIZED}};
      EXPECT_EQ(expected, opened);
    } else {
      EXPECT_TRUE(opened.empty()) << opened.front();
    }
  }
}

TEST_F(VersionCheck, TwoQuickClicksGiveTwoBoxes) {
  // The replies wait a little, so that both clicks are made before the first box comes.
  LoopbackServer server([](const std::string&) { return LoopbackServer::Answer(200, "1.1.0.0", 1500); });
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(ClickCheck());
  ASSERT_TRUE(ClickCheck());
  EXPECT_TRUE(driver::WaitFor([&] { return MessageBoxes(vimra.Id(), kCaption).size() == 2; }, 10000));
  const std::vector<HWND> boxes = MessageBoxes(vimra.Id(), kCaption);
  EXPECT_EQ(2u, boxes.size());
  EXPECT_EQ(2u, server.RequestsFor(kVersionTarget).size());
  for (HWND box : boxes) {
    EXPECT_EQ("程序已是最新版本！", driver::MessageBoxText(box));
    ASSERT_TRUE(driver::PressButton(box, IDOK));
  }
  EXPECT_TRUE(driver::WaitFor([&] { return MessageBoxes(vimra.Id(), kCaption).empty(); }, 3000));
}

// A reply that trickles in, a byte at a time and never silent for the receive limit: the check
// gives up at the deadline of the whole request (shortened in this build of the program) and
// says so in the error box.
TEST_F(VersionCheck, AReplyThatTricklesEndsInTheErrorBoxAtTheDeadline) {
  const int deadline = VIMRA_LOOPBACK_REQUEST_MS;
  const LoopbackServer::Reply reply{"HTTP/1.1 200 OK\r\nX-Slow: " + std::string(4000, 'a'), 0, 100};
  LoopbackServer server([reply](const std::string&) { return reply; });
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(ClickCheck());
  const ULONGLONG clicked = GetTickCount64();
  HWND box = driver::WaitForMessageBox(vimra.Id(), kCaption, deadline + 15000);
  const ULONGLONG took = GetTickCount64() - clicked;
  ASSERT_NE(nullptr, box) << "no box within " << deadline + 15000 << " ms";
  EXPECT_EQ("版本检测错误，请自行访问网站查看！", driver::MessageBoxText(box));
  EXPECT_GE(took + 500, static_cast<ULONGLONG>(deadline)) << "ended before the deadline";
  EXPECT_LT(took, static_cast<ULONGLONG>(deadline) + 5000);
  EXPECT_EQ(1u, server.RequestsFor(kVersionTarget).size());
  EXPECT_GT(server.Sent(), static_cast<std::size_t>(deadline / 100 / 2)) << "the server did not go on sending";
  ASSERT_TRUE(driver::PressButton(box, IDOK));
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(box); }, 3000));
}

TEST_F(VersionCheck, MainWindowStaysUsableWhileTheBoxIsOpen) {
  LoopbackServer server([](const std::string&) { return LoopbackServer::Answer(200, "1.1.0.0"); });
  ASSERT_TRUE(server.Listening());
  ASSERT_TRUE(ClickCheck());
  HWND box = driver::WaitForMessageBox(vimra.Id(), kCaption, 10000);
  ASSERT_NE(nullptr, box);

  const ULONGLONG asked = GetTickCount64();
  EXPECT_TRUE(vimra.Answers(2000));
  EXPECT_LT(GetTickCount64() - asked, 300u);
  ASSERT_TRUE(driver::HasTrayTip(kTipRunning));
  ASSERT_TRUE(vimra.ClickItem("暂停"));
  EXPECT_TRUE(driver::WaitFor([] { return driver::HasTrayTip(kTipPaused); }, 3000));
  EXPECT_TRUE(IsWindowVisible(box));

  ASSERT_TRUE(driver::PressButton(box, IDOK));
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(box); }, 3000));
}

// ---------------------------------------------------------------------------------------------
// The advertising strip asks for its page once, 5 s after the start: the request is what a test
// can see (Wine's browser control fetches the page but draws nothing).
// The worker opens the web site with COM set up for the shell on its own thread, and leaves the
// thread's COM as it found it.
TEST(ComForTheShell, SingleThreadedApartmentOnlyAroundTheCall) {
  auto apartment = [] {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    const HRESULT hr = CoGetApartmentType(&type, &qualifier);
    return FAILED(hr) ? std::string("none") : type == APTTYPE_STA || type == APTTYPE_MAINSTA ? "sta" : "mta";
  };
  std::string before, inside, after, insideMta, afterMta;
  std::thread([&] {
    before = apartment();
    online::WithComApartment([&] { inside = apartment(); });
    after = apartment();
  }).join();
  std::thread([&] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    online::WithComApartment([&] { insideMta = apartment(); });
    afterMta = apartment();
    CoUninitialize();
  }).join();
  EXPECT_EQ("none", before);
  EXPECT_EQ("sta", inside);
  EXPECT_EQ("none", after);
  EXPECT_EQ("mta", insideMta);  // a worker whose COM was set up otherwise keeps it
  EXPECT_EQ("mta", afterMta);
}

// The Winsock build looks the host up on a thread of its own, waited for only until the deadline.
TEST(HostLookUp, EndsWithinTheDeadline) {
  auto release = std::make_shared<std::promise<void>>();
  const std::shared_future<void> released = release->get_future().share();
  online::HttpLimits limits;
  limits.total = std::chrono::milliseconds(300);
  const ULONGLONG start = GetTickCount64();
  try {
    online::HttpGet("http://www.vimra.example/", limits, [released](const std::string&, std::uint16_t) {
      released.wait_for(std::chrono::seconds(10));
      return std::vector<online::HttpEndpoint>{{"127.0.0.1", kPort}};
    });
    ADD_FAILURE() << "no error";
  } catch (const online::HttpError& e) {
    EXPECT_STREQ("the request took longer than 300 ms (looking up the host)", e.what());
  }
  const ULONGLONG took = GetTickCount64() - start;
  release->set_value();
  EXPECT_GE(took, 250u);
  EXPECT_LT(took, 2000u);
}

TEST(AdvertisingStrip, AsksForItsPageOnceFiveSecondsAfterTheStart) {
  const struct {
    const char* what;
    bool pauseAndHide;  // before the 5 s mark
  } cases[] = {{"shown and running", false}, {"paused and hidden in the tray", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoopbackServer server([](const std::string&) {
      return LoopbackServer::Answer(200, "<html><body>AD</body></html>");
    });
    ASSERT_TRUE(server.Listening());
    const ULONGLONG start = GetTickCount64();
    VimraProgram vimra(kProgram);
    ASSERT_NE(nullptr, vimra.Main());
    if (c.pauseAndHide) {
      ASSERT_TRUE(driver::WaitFor([] { return driver::HasTrayTip(kTipRunning); }, 3000));
      ASSERT_TRUE(vimra.ClickItem("暂停"));
      ASSERT_TRUE(driver::WaitFor([] { return driver::HasTrayTip(kTipPaused); }, 3000));
      driver::Post(vimra.Main(), WM_SYSCOMMAND, SC_CLOSE, 0);
      ASSERT_TRUE(driver::WaitFor([&] { return !IsWindowVisible(vimra.Main()); }, 2000));
      ASSERT_LT(GetTickCount64() - start, 4000u) << "too slow to get in before the 5 s mark";
    }
    // The page is asked for at 5 s; nothing more comes in the 20 s after it.
    const LONGLONG left = static_cast<LONGLONG>(start + 26000) - static_cast<LONGLONG>(GetTickCount64());
    if (left > 0) driver::Pump(static_cast<int>(left));
    const std::vector<LoopbackServer::Request> ads = server.RequestsFor(kAdTarget);
    ASSERT_EQ(1u, ads.size()) << "requests in all: " << server.Requests().size();
    const ULONGLONG after = ads[0].at - start;
    EXPECT_GE(after, 4000u);
    EXPECT_LE(after, 6000u);
    EXPECT_EQ(ads.size(), server.Requests().size()) << "other requests came in";
  }
}

TEST(AdvertisingStrip, SitsInTheTopDockWhereTheLayoutPutsIt) {
  VimraProgram vimra(kProgram);
  ASSERT_NE(nullptr, vimra.Main());
  HWND browser = nullptr;
  ASSERT_TRUE(driver::WaitFor(
      [&] {
        for (HWND dock = FindWindowExA(vimra.Main(), nullptr, "VimraDock", nullptr); dock && !browser;
             dock = FindWindowExA(vimra.Main(), dock, "VimraDock", nullptr))
          for (HWND panel = FindWindowExA(dock, nullptr, "VimraPanel", nullptr); panel && !browser;
               panel = FindWindowExA(dock, panel, "VimraPanel", nullptr))
            browser = FindWindowExA(panel, nullptr, "VimraWebBrowser", nullptr);
        return browser != nullptr;
      },
      3000))
      << "no browser window in a panel of a dock";
  HWND panel = GetParent(browser);
  HWND dock = GetParent(panel);

  // The dock is the top one: at the top of the main window's client area, as high as the panel.
  RECT dockRect, panelRect, browserRect;
  GetWindowRect(dock, &dockRect);
  GetWindowRect(panel, &panelRect);
  GetWindowRect(browser, &browserRect);
  POINT clientOrigin = {0, 0};
  ClientToScreen(vimra.Main(), &clientOrigin);
  EXPECT_EQ(clientOrigin.y, dockRect.top);
  EXPECT_EQ(57, dockRect.bottom - dockRect.top);

  EXPECT_EQ(202, panelRect.left - dockRect.left);
  EXPECT_EQ(dockRect.top, panelRect.top);
  EXPECT_EQ(411, panelRect.right - panelRect.left);
  EXPECT_EQ(57, panelRect.bottom - panelRect.top);
  EXPECT_LE(panelRect.right, dockRect.right);

  EXPECT_EQ(-2, browserRect.left - panelRect.left);
  EXPECT_EQ(-19, browserRect.top - panelRect.top);
  EXPECT_EQ(433, browserRect.right - browserRect.left);
  EXPECT_EQ(94, browserRect.bottom - browserRect.top);
}

}  // namespace

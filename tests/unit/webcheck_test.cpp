// The version-check worker against a fake environment: address, boxes, web site, threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "online/GetWebAddressThread.h"
#include "ui/Exception.h"

namespace {

using namespace std::chrono_literals;
using online::RunVersionCheck;
using online::TGetWebAddressThread;
using online::VersionCheckAddress;

// The texts as the program shows them: code page 936 (GBK) bytes, spelled out so that the test
// does not depend on the compiler's execution character set.
const std::string kCaption = "\xD1\xE2\xC0\xBDVimra";                           // 砚澜Vimra
const std::string kNewer = "\xB3\xCC\xD0\xF2\xD3\xD0\xD0\xC2\xB0\xE6\xB1\xBE\xA3\xAC"  // 程序有新版本，
                           "\xC7\xEB\xD7\xD4\xD0\xD0\xCF\xC2\xD4\xD8\xA3\xA1";       // 请自行下载！
const std::string kUpToDate = "\xB3\xCC\xD0\xF2\xD2\xD1\xCA\xC7\xD7\xEE\xD0\xC2"      // 程序已是最新
                              "\xB0\xE6\xB1\xBE\xA3\xA1";                             // 版本！
const std::string kError = "\xB0\xE6\xB1\xBE\xBC\xEC\xB2\xE2\xB4\xED\xCE\xF3\xA3\xAC"  // 版本检测错误，
                           "\xC7\xEB\xD7\xD4\xD0\xD0\xB7\xC3\xCE\xCA\xCD\xF8\xD5\xBE"  // 请自行访问网站
                           "\xB2\xE9\xBF\xB4\xA3\xA1";                                 // 查看！

const std::string kBase = "http://www.vimra.example/";
const std::string kAddress = "http://www.vimra.example/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer";

// Records every call in order; replies and failures are set per test.
class FakeEnv : public online::VersionCheckEnv {
 public:
  std::string reply = "1.1.0.0";
  bool httpThrows = false;
  bool httpThrowsNonStd = false;
  bool localThrows = false;
  bool boxThrows = false;
  std::string local = "1.1.0.0";
  std::vector<std::string> calls;
  std::vector<std::thread::id> threads;
  std::shared_ptr<std::atomic<int>> destroyed;  // set to 1 by the destructor

  ~FakeEnv() override {
    if (destroyed) *destroyed = 1;
  }

  std::string HttpGet(const std::string& url) override {
    Record("get " + url);
    if (httpThrows) throw ui::Exception("connection refused");
    if (httpThrowsNonStd) throw 42;
    return reply;
  }
  std::string LocalVersion() override {
    Record("local");
    if (localThrows) throw std::runtime_error("no version resource");
    return local;
  }
  void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    Record("box " + text + "|" + caption + "|" + std::to_string(flags));
    if (boxThrows) throw std::runtime_error("no desktop");
  }
  void OpenWebSite(const std::string& address) override { Record("open " + address); }

  // Copies taken under the lock, for tests whose calls happen on another thread.
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls;
  }
  std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads;
  }

 private:
  void Record(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls.push_back(call);
    threads.push_back(std::this_thread::get_id());
  }
  std::mutex mutex_;
};

std::string Box(const std::string& text) { return "box " + text + "|" + kCaption + "|0"; }

TEST(WebCheck, TextsAreGbk) {
  // The literals in the program are UTF-8 source compiled to GBK.
  EXPECT_EQ(std::string("砚澜Vimra"), kCaption);
  EXPECT_EQ(std::string("程序有新版本，请自行下载！"), kNewer);
}

TEST(WebCheck, RequestAddress) {
  EXPECT_EQ(VersionCheckAddress(kBase), kAddress);
  EXPECT_EQ(VersionCheckAddress("http://127.0.0.1:8080/"),
            "http://127.0.0.1:8080/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer");
  // Inserted unchanged, also when it holds '%' or other odd characters.
  EXPECT_EQ(VersionCheckAddress("http://h/%d a/"), "http://h/%d a/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer");
  EXPECT_EQ(online::kMbOk, 0u);
}

TEST(WebCheck, NewerShowsBoxThenOpensWebSite) {
  FakeEnv env;
  env.reply = "1.2.0.0\r\n";
  RunVersionCheck(kBase, env);
  EXPECT_EQ(env.calls, (std::vector<std::string>{"get " + kAddress, "local", Box(kNewer), "open " + kBase}));
}

TEST(WebCheck, UpToDate) {
  FakeEnv env;
  env.reply = "1.1.0.0";
  RunVersionCheck(kBase, env);
  EXPECT_EQ(env.calls, (std::vector<std::string>{"get " + kAddress, "local", Box(kUpToDate)}));
}

TEST(WebCheck, OlderReplyIsUpToDate) {
  FakeEnv env;
  env.reply = "1.0";
  RunVersionCheck(kBase, env);
  EXPECT_EQ(env.calls, (std::vector<std::string>{"get " + kAddress, "local", Box(kUpToDate)}));
}

TEST(WebCheck, EmptyLocalVersionMeansNewer) {
  FakeEnv env;
  env.reply = "0.0.0.1";
  env.local = "";
  RunVersionCheck(kBase, env);
  EXPECT_EQ(env.calls, (std::vector<std::string>{"get " + kAddress, "local", Box(kNewer), "open " + kBase}));
}

TEST(WebCheck, UnusableReplyIsAnError) {
  for (const char* reply : {"<html>1.2.0.0</html>", "", "1..2", "\xEF\xBB" "1.2"}) {
    FakeEnv env;
    env.reply = reply;
    RunVersionCheck(kBase, env);
    EXPECT_EQ(env.calls.back(), Box(kError)) << reply;
    for (const std::string& call : env.calls) EXPECT_EQ(call.rfind("open", 0), std::string::npos) << reply;
  }
}

TEST(WebCheck, RequestFailureIsAnErrorAndNoWebSite) {
  FakeEnv env;
  env.httpThrows = true;
  RunVersionCheck(kBase, env);
  EXPECT_EQ(env.calls, (std::vector<std::string>{"get " + kAddress, Box(kError)}));
}

TEST(WebCheck, AnyExceptionIsCaught) {
  FakeEnv nonStd;
  nonStd.httpThrowsNonStd = true;
  EXPECT_NO_THROW(RunVersionCheck(kBase, nonStd));
  EXPECT_EQ(nonStd.calls.back(), Box(kError));

  FakeEnv local;
  local.localThrows = true;
  EXPECT_NO_THROW(RunVersionCheck(kBase, local));
  EXPECT_EQ(local.calls.back(), Box(kError));

  FakeEnv box;  // even a failing box: nothing escapes, and no web site without the box
  box.boxThrows = true;
  box.reply = "9";
  EXPECT_NO_THROW(RunVersionCheck(kBase, box));
  EXPECT_EQ(box.calls.back(), Box(kNewer));
}

// ---------------------------------------------------------------------------------------------
// The thread

// Waits (bounded) until pred() holds, polling.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds limit = 5000ms) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A fake whose box blocks until released, so that the test can see the thread at work.
class GatedEnv : public FakeEnv {
 public:
  void ShowMessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
    FakeEnv::ShowMessageBox(text, caption, flags);
    std::unique_lock<std::mutex> lock(gate_);
    entered_ = true;
    cv_.notify_all();
    cv_.wait_for(lock, 5s, [this] { return released_; });
  }
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(gate_);
    return cv_.wait_for(lock, 5s, [this] { return entered_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(gate_);
    released_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex gate_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool released_ = false;
};

TEST(WebCheckThread, RunsOnAnotherThreadAndFreesItsState) {
  auto destroyed = std::make_shared<std::atomic<int>>(0);
  auto env = std::make_shared<GatedEnv>();
  env->reply = "2.0";
  env->destroyed = destroyed;
  std::weak_ptr<GatedEnv> watch = env;
  TGetWebAddressThread::Start(kBase, env);
  ASSERT_TRUE(env->WaitEntered());  // the construction returned while the box is still open
  EXPECT_EQ(env->Calls().size(), 3u);  // get, local, box: no web site before the box is closed
  for (const auto& id : env->Threads()) EXPECT_NE(id, std::this_thread::get_id());
  env->Release();
  env.reset();  // the caller keeps nothing; the thread's own reference goes when it ends
  EXPECT_TRUE(Eventually([&] { return *destroyed == 1; }));
  EXPECT_TRUE(watch.expired());
}

TEST(WebCheckThread, WebSiteOpensOnlyAfterTheBoxIsClosed) {
  auto env = std::make_shared<GatedEnv>();
  env->reply = "2.0";
  TGetWebAddressThread started(kBase, env);
  ASSERT_TRUE(env->WaitEntered());
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(env->Calls().back(), Box(kNewer));
  env->Release();
  EXPECT_TRUE(Eventually([&] { return env->Calls().size() == 4; }));
  EXPECT_EQ(env->Calls().back(), "open " + kBase);
}

TEST(WebCheckThread, FreesItselfAfterAnError) {
  auto destroyed = std::make_shared<std::atomic<int>>(0);
  {
    auto env = std::make_shared<FakeEnv>();
    env->httpThrows = true;
    env->destroyed = destroyed;
    TGetWebAddressThread::Start(kBase, std::move(env));
  }
  EXPECT_TRUE(Eventually([&] { return *destroyed == 1; }));
}

TEST(WebCheckThread, TwoStartsAreTwoIndependentRuns) {
  auto a = std::make_shared<GatedEnv>();
  auto b = std::make_shared<GatedEnv>();
  a->reply = "2.0";
  b->reply = "1.1.0.0";
  TGetWebAddressThread::Start("http://a.example/", a);
  TGetWebAddressThread::Start("http://b.example/", b);
  ASSERT_TRUE(a->WaitEntered());
  ASSERT_TRUE(b->WaitEntered());  // both boxes open at once: the runs do not wait for each other
  EXPECT_NE(a->Threads().front(), b->Threads().front());
  b->Release();
  EXPECT_TRUE(Eventually([&] { return b->Calls().size() == 3; }));
  a->Release();
  EXPECT_TRUE(Eventually([&] { return a->Calls().size() == 4; }));
  EXPECT_EQ(a->Calls(), (std::vector<std::string>{
                            "get http://a.example/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer", "local",
                            Box(kNewer), "open http://a.example/"}));
  EXPECT_EQ(b->Calls(), (std::vector<std::string>{
                            "get http://b.example/Software/GetPost/getdata.asp?s1=Vimra&s2=AppVer", "local",
                            Box(kUpToDate)}));
}

TEST(WebCheckThread, BaseAddressIsTakenByValue) {
  auto env = std::make_shared<GatedEnv>();
  env->reply = "2.0";
  std::string base = "http://c.example/";
  TGetWebAddressThread::Start(base, env);
  base = "http://changed.example/";  // the caller's string may change or go at once
  ASSERT_TRUE(env->WaitEntered());
  env->Release();
  EXPECT_TRUE(Eventually([&] { return env->Calls().size() == 4; }));
  EXPECT_EQ(env->Calls().back(), "open http://c.example/");
}

TEST(WebCheckThread, CreationFailureBecomesUiException) {
  try {
    online::detail::LaunchOrThrow(
        [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); });
    FAIL() << "no error";
  } catch (const ui::Exception& e) {
    const std::string what = e.what();
    const std::string expected =
        std::string("Thread creation error: ") +
        std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what();
    EXPECT_EQ(what, expected);
  }
  EXPECT_NO_THROW(online::detail::LaunchOrThrow([] {}));
}

}  // namespace

// The real Vimra.exe under Wine: the commands that reach outside the program. Auto-start writes
// the Run value of the registry (and reports a refused write), "关于" shows the About box, and the
// web links hand their addresses to the shell with their show commands (seen by a recorder
// registered as the handler of http addresses).
#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/ShellRecorder.h"
#include "tests/driver/VimraProgram.h"

namespace {

using driver::ShellRecorder;
using driver::VimraProgram;

const char* const kTitle = "砚澜Vimra  V1.1.0.0";  // the application's title
const char* const kProduct = "砚澜Vimra";
const char* const kRunKey = "SOFTWARE\\Microsoft\\windows\\CurrentVersion\\Run";
const char* const kForumThread = "http://bbs.example/thread-10235-1-1.html";

// ---------------------------------------------------------------------------------------------
// The program's value under HKLM\...\Run.

struct RunValue {
  bool exists = false;
  DWORD type = REG_NONE;
  std::string data;
};

RunValue ReadRunValue() {
  RunValue v;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return v;
  char data[1024] = "";
  DWORD size = sizeof data - 1;
  v.exists = RegQueryValueExA(key, kProduct, nullptr, &v.type, reinterpret_cast<BYTE*>(data), &size) ==
             ERROR_SUCCESS;
  if (v.exists) v.data.assign(data, size && data[size - 1] == '\0' ? size - 1 : size);
  RegCloseKey(key);
  return v;
}

LONG WriteRunValue(const std::string& data) {
  HKEY key = nullptr;
  LONG r = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key);
  if (r != ERROR_SUCCESS) return r;
  r = RegSetValueExA(key, kProduct, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                     static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
  return r;
}

void DeleteRunValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, kProduct);
  RegCloseKey(key);
}

// While it lives, the Run key refuses to take values or subkeys from anyone (a deny rule in its
// access list); the key's former security comes back when it goes. (Wine keeps the rule only
// while its server runs, but the server of a test run outlives this test.)
class RunKeyRefusesWrites {
 public:
  RunKeyRefusesWrites() {
    HKEY key = Open();
    if (!key) return;
    DWORD size = 0;
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    former_.resize(size);
    if (size == 0 ||
        RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, former_.data(), &size) != ERROR_SUCCESS) {
      former_.clear();
    } else {
      PSECURITY_DESCRIPTOR deny = nullptr;
      if (ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(D;;0x6;;;WD)(A;;KA;;;WD)",
                                                               SDDL_REVISION_1, &deny, nullptr)) {
        active_ = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, deny) == ERROR_SUCCESS;
        LocalFree(deny);
      }
    }
    RegCloseKey(key);
  }
  ~RunKeyRefusesWrites() { Lift(); }
  RunKeyRefusesWrites(const RunKeyRefusesWrites&) = delete;
  RunKeyRefusesWrites& operator=(const RunKeyRefusesWrites&) = delete;

  bool Active() const { return active_; }
  // Puts the former access list back; true when it is back.
  bool Lift() {
    if (!active_) return true;
    HKEY key = Open();
    if (!key) return false;
    active_ = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, former_.data()) != ERROR_SUCCESS;
    RegCloseKey(key);
    return !active_;
  }

 private:
  static HKEY Open() {
    HKEY key = nullptr;
    return RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, WRITE_DAC | READ_CONTROL, &key) == ERROR_SUCCESS
               ? key
               : nullptr;
  }
  std::vector<BYTE> former_;
  bool active_ = false;
};

class AutoStart : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteRunValue();
    ASSERT_NE(nullptr, vimra.Main());
  }
  void TearDown() override { DeleteRunValue(); }
  // Chooses "开机自动运行", the first entry of the drop-down of "关于".
  bool ClickAutoRun() { return vimra.ChooseFromDropDown("关于", 0); }
  // The program's path in double quotes, as the value must hold it.
  std::string Expected() const { return "\"" + driver::BuildPath("app/Vimra.exe") + "\""; }

  VimraProgram vimra;
};

TEST_F(AutoStart, EachClickWritesTheQuotedPathSilently) {
  // First with no value, then over a value that says something else: each click writes it anew.
  const struct {
    const char* before;  // nullptr: no value
  } cases[] = {{nullptr}, {"\"C:\\elsewhere\\old.exe\""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before ? c.before : "(no value)");
    if (c.before) {
      ASSERT_EQ(ERROR_SUCCESS, WriteRunValue(c.before));
    }
    ASSERT_TRUE(ClickAutoRun());
    EXPECT_TRUE(driver::WaitFor([&] { return ReadRunValue().data == Expected(); }, 3000));
    const RunValue v = ReadRunValue();
    EXPECT_TRUE(v.exists);
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), v.type);
    EXPECT_EQ(Expected(), v.data);
    driver::Pump(500);
    EXPECT_EQ(nullptr, driver::FindMessageBox(vimra.Id())) << "a box came up after a successful write";
  }
}

TEST_F(AutoStart, RefusedWriteShowsTheErrorBoxAndTheProgramGoesOn) {
  ASSERT_EQ(ERROR_SUCCESS, WriteRunValue("stale"));
  RunKeyRefusesWrites refusal;
  ASSERT_TRUE(refusal.Active()) << "the deny rule could not be put on the Run key";
  ASSERT_EQ(ERROR_ACCESS_DENIED, WriteRunValue("probe"));  // the rule holds

  ASSERT_TRUE(ClickAutoRun());
  HWND box = driver::WaitForMessageBox(vimra.Id(), kTitle, 5000);
  ASSERT_NE(nullptr, box) << "no error box";
  EXPECT_EQ("Failed to set data for '砚澜Vimra'", driver::MessageBoxText(box));
  EXPECT_TRUE(driver::MessageBoxHasIcon(box));
  EXPECT_EQ(std::vector<int>{IDOK}, driver::MessageBoxButtons(box));
  EXPECT_EQ("stale", ReadRunValue().data);
  EXPECT_TRUE(vimra.Answers());  // the box's own loop serves the main window meanwhile
  driver::Screenshot("autorun_refused_box", box);

  ASSERT_TRUE(driver::PressButton(box, IDOK));
  EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(box); }, 3000));
  EXPECT_TRUE(vimra.GetProcess().Running());
  EXPECT_TRUE(IsWindow(vimra.Main()));
  EXPECT_TRUE(IsWindowVisible(vimra.Main()));
  EXPECT_TRUE(vimra.Answers());

  // With the key's former security back, the same command works again.
  ASSERT_TRUE(refusal.Lift());
  ASSERT_TRUE(ClickAutoRun());
  EXPECT_TRUE(driver::WaitFor([&] { return ReadRunValue().data == Expected(); }, 3000));
  driver::Pump(300);
  EXPECT_EQ(nullptr, driver::FindMessageBox(vimra.Id()));
}

// ---------------------------------------------------------------------------------------------
TEST(About, ShowsTheTitleAndContactsInAPlainBoxOwnedByTheMainWindow) {
  // The "Web:" line names the host of the web address each build carries.
  const struct {
    const char* program;
    const char* host;
  } builds[] = {{"app/Vimra.exe", "www.vimra.example"}, {"app/VimraLoopback.exe", "127.0.0.1"}};
  for (const auto& build : builds) {
    SCOPED_TRACE(build.program);
    VimraProgram vimra(build.program);
    ASSERT_NE(nullptr, vimra.Main());
    ASSERT_TRUE(vimra.ClickItem("关于"));
    HWND box = driver::WaitForMessageBox(vimra.Id(), kProduct, 5000);
    ASSERT_NE(nullptr, box) << "no About box";
    EXPECT_EQ(std::string("砚澜Vimra  V1.1.0.0\r\n"
                          "◆砚澜工作室联系方式：\rE-mail: vimra@vimra.example\rWeb:    ") + build.host,
              driver::MessageBoxText(box));
    EXPECT_FALSE(driver::MessageBoxHasIcon(box));
    EXPECT_EQ(std::vector<int>{IDOK}, driver::MessageBoxButtons(box));
    EXPECT_EQ(vimra.Main(), GetWindow(box, GW_OWNER));
    driver::Pump(300);
    if (build.program == builds[0].program) driver::Screenshot("about_box", box);

    ASSERT_TRUE(driver::PressButton(box, IDOK));
    EXPECT_TRUE(driver::WaitFor([&] { return !IsWindow(box); }, 3000));
    EXPECT_TRUE(vimra.Answers());
  }
}

// ---------------------------------------------------------------------------------------------
// The label of the usage panel at (x, y) of the panel, or null.
HWND UsageLabelAt(HWND main, POINT at) {
  HWND panel = FindWindowExA(main, nullptr, "VimraGroupBox", nullptr);
  for (HWND label = FindWindowExA(panel, nullptr, "VimraLabel", nullptr); label;
       label = FindWindowExA(panel, label, "VimraLabel", nullptr)) {
    RECT r;
    GetWindowRect(label, &r);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
    if (r.left == at.x && r.top == at.y) return label;
  }
  return nullptr;
}

TEST(WebLinks, EachLinkOpensItsAddressWithItsShowCommand) {
  // The web site of the normal build, as the fixture built with the same address prints it.
  const std::string site =
      driver::RunAndCapture(driver::BuildPath("fixtures/webaddress_default.exe"), "", 10000);
  ASSERT_EQ(0u, site.find("http://")) << site;

  const std::string formerHandler = ShellRecorder::Handler();
  {
    ShellRecorder recorder;
    VimraProgram vimra;
    ASSERT_NE(nullptr, vimra.Main());
    HWND forumLabel = UsageLabelAt(vimra.Main(), POINT{208, 136});
    ASSERT_NE(nullptr, forumLabel) << "no label at (208, 136) of the usage panel";

    const struct {
      const char* what;
      std::function<bool()> click;
      std::string address;
      int show;
    } cases[] = {
        {"网站", [&] { return vimra.ClickItem("网站"); }, site, SW_SHOWMAXIMIZED},
        {"软件详情", [&] { return vimra.ClickItem("软件详情"); }, kForumThread, SW_SHOWMAXIMIZED},
        {"软件论坛", [&] { return vimra.ClickItem("软件论坛"); }, kForumThread, SW_SHOW},
        {"usage panel link",
         [&] {
           driver::PostClick(forumLabel, POINT{3, 3});
           return true;
         },
         kForumThread, SW_SHOWMAXIMIZED},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      recorder.Clear();
      ASSERT_TRUE(c.click());
      recorder.WaitFor(1, 5000);
      driver::Pump(500);  // time for a second opening, which must not come
      const std::vector<ShellRecorder::Opened> expected = {{c.address, c.show}};
      EXPECT_EQ(expected, recorder.Seen());
    }
    EXPECT_EQ(nullptr, driver::FindMessageBox(vimra.Id()));
  }
  EXPECT_EQ(formerHandler, ShellRecorder::Handler());  // the prefix's own handler is back
}

}  // namespace

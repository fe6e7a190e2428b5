// Program-wide data under Wine: the version string of executables (Vimra.exe and the version
// fixtures), Vimra.exe's own version resource, message boxes shown through the application
// object, the web address built into each executable, and the ANSI code page.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/dmMain.h"
#include "tests/driver/Driver.h"
#include "tests/unit/GbkLiterals.h"
#include "ui/win32/Application.h"

namespace {

bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The raw version resource of a file (empty when it has none).
std::vector<BYTE> VersionResource(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  std::vector<BYTE> data(size);
  if (size == 0 || !GetFileVersionInfoA(path.c_str(), handle, size, data.data())) data.clear();
  return data;
}

// A string of a given string table, read with the plain API ("" when missing).
std::string StringValue(std::vector<BYTE>& resource, const std::string& table,
                        const std::string& name) {
  void* value = nullptr;
  UINT chars = 0;
  const std::string query = "\\StringFileInfo\\" + table + "\\" + name;
  if (resource.empty() || !VerQueryValueA(resource.data(), query.c_str(), &value, &chars) || !value)
    return "";
  return static_cast<const char*>(value);
}

// ---------------------------------------------------------------------------------------------
TEST(GetFileVersionStringTest, ReadsTheFileVersionOfTheFirstTranslationOnly) {
  struct Case {
    const char* file;
    const char* expected;
    // Where the fixture keeps a FileVersion that must not be found (checks the fixture itself).
    const char* otherTable;
    const char* otherValue;
  };
  const Case cases[] = {
      {"app/Vimra.exe", "1.1.0.0", nullptr, nullptr},
      {"fixtures/version_unicode.exe", "4.5.6.7", nullptr, nullptr},
      {"fixtures/version_blanks.exe", "1, 2, 3, 4 beta", nullptr, nullptr},
      {"fixtures/version_none.exe", "", nullptr, nullptr},
      {"fixtures/version_no_translation.exe", "", "080403A8", "2.0.0.0"},
      {"fixtures/version_second_table.exe", "", "080403A8", "3.0.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = driver::BuildPath(c.file);
    ASSERT_TRUE(FileExists(path)) << path;
    EXPECT_EQ(c.expected, GetFileVersionString(path));
    if (c.otherTable) {
      std::vector<BYTE> resource = VersionResource(path);
      EXPECT_EQ(c.otherValue, StringValue(resource, c.otherTable, "FileVersion"));
    }
  }
}

TEST(GetFileVersionStringTest, EmptyForAMissingFile) {
  EXPECT_EQ("", GetFileVersionString(""));
  EXPECT_EQ("", GetFileVersionString(driver::BuildPath("fixtures/no such file.exe")));
}

// ---------------------------------------------------------------------------------------------
// Vimra.exe's version resource as a file property sheet shows it.

// One node of a version resource: length, value length, type, key, value, children, each part
// starting on a 4-byte boundary of the resource.
struct VersionNode {
  std::wstring key;
  std::wstring text;  // the value of a text node
  const BYTE* children = nullptr;
  const BYTE* end = nullptr;
};

VersionNode ReadNode(const BYTE* base, const BYTE* at) {
  auto align = [base](const BYTE* p) { return base + ((p - base + 3) & ~3); };
  WORD length, valueLength, type;
  std::memcpy(&length, at, 2);
  std::memcpy(&valueLength, at + 2, 2);
  std::memcpy(&type, at + 4, 2);
  VersionNode node;
  node.key = reinterpret_cast<const wchar_t*>(at + 6);
  const BYTE* value = align(at + 6 + (node.key.size() + 1) * sizeof(wchar_t));
  if (type == 1)
    node.text.assign(reinterpret_cast<const wchar_t*>(value),
                     wcsnlen(reinterpret_cast<const wchar_t*>(value), valueLength));
  node.children = align(value + (type == 1 ? valueLength * sizeof(wchar_t) : valueLength));
  node.end = at + length;
  return node;
}

std::vector<VersionNode> Children(const BYTE* base, const VersionNode& parent) {
  std::vector<VersionNode> nodes;
  for (const BYTE* at = parent.children; at < parent.end;) {
    nodes.push_back(ReadNode(base, at));
    at = base + ((nodes.back().end - base + 3) & ~3);
  }
  return nodes;
}

std::string Gbk(const std::wstring& text) {
  char out[512] = "";
  WideCharToMultiByte(936, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return out;
}

std::string WebHost() {
  std::string host = VIMRA_DEFAULT_WEB_ADDRESS;
  host.erase(0, host.find("://") + 3);
  return host.substr(0, host.find_first_of(":/"));
}

TEST(VimraVersionResourceTest, FixedPartTranslationAndStringsInOrder) {
  std::vector<BYTE> resource = VersionResource(driver::BuildPath("app/Vimra.exe"));
  ASSERT_FALSE(resource.empty());

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT size = 0;
  ASSERT_TRUE(VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&fixed), &size));
  EXPECT_EQ(0x00010001u, fixed->dwFileVersionMS);
  EXPECT_EQ(0u, fixed->dwFileVersionLS);
  EXPECT_EQ(0x00010001u, fixed->dwProductVersionMS);
  EXPECT_EQ(0u, fixed->dwProductVersionLS);
  EXPECT_EQ(0x3Fu, fixed->dwFileFlagsMask);
  EXPECT_EQ(0u, fixed->dwFileFlags);
  EXPECT_EQ(static_cast<DWORD>(VOS__WINDOWS32), fixed->dwFileOS);
  EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
  EXPECT_EQ(0u, fixed->dwFileSubtype);
  EXPECT_EQ(0u, fixed->dwFileDateMS | fixed->dwFileDateLS);

  WORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueA(resource.data(), "\\VarFileInfo\\Translation",
                             reinterpret_cast<void**>(&translation), &size));
  ASSERT_EQ(4u, size);  // one entry
  EXPECT_EQ(0x0804, translation[0]);
  EXPECT_EQ(936, translation[1]);

  // Walk the raw resource for the string tables and the order of their strings.
  const BYTE* base = resource.data();
  const VersionNode root = ReadNode(base, base);
  std::vector<std::pair<std::string, std::string>> strings;
  int tables = 0;
  for (const VersionNode& block : Children(base, root)) {
    if (block.key != L"StringFileInfo") continue;
    for (const VersionNode& table : Children(base, block)) {
      ++tables;
      EXPECT_EQ(L"080403A8", table.key);
      for (const VersionNode& s : Children(base, table)) strings.push_back({Gbk(s.key), Gbk(s.text)});
    }
  }
  EXPECT_EQ(1, tables);
  const std::string maker = "砚澜工作室(" + WebHost() + ")";
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"CompanyName", maker},         {"FileDescription", "砚澜Vimra"},
      {"FileVersion", "1.1.0.0"},     {"InternalName", ""},
      {"LegalCopyright", maker},      {"LegalTrademarks", ""},
      {"OriginalFilename", ""},       {"ProductName", "砚澜Vimra"},
      {"ProductVersion", "1.0.0.0"},  {"Comments", ""},
  };
  EXPECT_EQ(expected, strings);
}

TEST(VimraVersionResourceTest, IsOneResourceInTheLanguageChinesePRC) {
  for (const char* exe : {"app/Vimra.exe", "app/VimraLoopback.exe"}) {
    SCOPED_TRACE(exe);
    HMODULE module = LoadLibraryExA(driver::BuildPath(exe).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, module);
    std::vector<WORD> languages;
    EnumResourceLanguagesA(
        module, MAKEINTRESOURCEA(16), MAKEINTRESOURCEA(1),
        [](HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) -> BOOL {
          reinterpret_cast<std::vector<WORD>*>(found)->push_back(language);
          return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&languages));
    FreeLibrary(module);
    EXPECT_EQ(std::vector<WORD>{2052}, languages);
  }
}

// ---------------------------------------------------------------------------------------------
TEST(DefaultWebAddressTest, EachExecutableCarriesTheAddressItWasBuiltWith) {
  const std::pair<const char*, std::string> cases[] = {
      {"fixtures/webaddress_default.exe", VIMRA_DEFAULT_WEB_ADDRESS},
      {"fixtures/webaddress_loopback.exe", VIMRA_LOOPBACK_ADDRESS},
  };
  for (const auto& [file, address] : cases) {
    DWORD exitCode = STILL_ACTIVE;
    EXPECT_EQ(address, driver::RunAndCapture(driver::BuildPath(file), "", 20000, &exitCode))
        << file;
    EXPECT_EQ(0u, exitCode) << file;
  }
}

// ---------------------------------------------------------------------------------------------
// ShowMessageBox through the Win32 application object: the box shows in this (the GUI) thread
// while a helper thread finds it, reads it, takes its picture and presses a button.
class ShowMessageBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app = new ui::win32::Win32Application(GetModuleHandleA(nullptr)); }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }
  static ui::win32::Win32Application* app;
};
ui::win32::Win32Application* ShowMessageBoxTest::app = nullptr;

struct SeenBox {
  bool found = false;
  std::string title, text, screenshot;
  std::vector<int> buttons;
  bool icon = false;
  bool pressed = false;
};

TEST_F(ShowMessageBoxTest, ShowsTextCaptionButtonsAndIconAndReturnsTheButtonPressed) {
  struct Case {
    const char* name;
    std::string text, caption;
    int flags;
    std::vector<int> buttons;
    bool icon;
    int press;
  };
  const Case cases[] = {
      {"empty_caption", "砚澜Vimra：标题为空", "", MB_OK, {IDOK}, false, IDOK},
      {"information", "已经是最新版本。", "砚澜Vimra", MB_ICONINFORMATION, {IDOK}, true, IDOK},
      {"question", "确定要退出砚澜Vimra吗？", "退出", MB_YESNO | MB_ICONQUESTION, {IDYES, IDNO},
       true, IDNO},
  };
  const DWORD self = GetCurrentProcessId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeenBox seen;
    std::thread helper([&] {
      HWND box = driver::WaitForMessageBox(self, nullptr, 10000);
      if (!box) return;
      seen.found = true;
      seen.title = driver::Inspect(box).title;
      seen.text = driver::MessageBoxText(box);
      seen.buttons = driver::MessageBoxButtons(box);
      seen.icon = driver::MessageBoxHasIcon(box);
      driver::Pump(100);  // let it paint
      seen.screenshot = driver::Screenshot(std::string("dmmain_messagebox_") + c.name, box);
      seen.pressed = driver::PressButton(box, c.press);
      // Whatever happened, the box must go, or this thread would wait on it for ever.
      if (!driver::WaitFor([&] { return !IsWindow(box); }, 5000)) PostMessageA(box, WM_CLOSE, 0, 0);
    });
    const int result = ShowMessageBox(c.text, c.caption, c.flags);
    helper.join();

    ASSERT_TRUE(seen.found);
    EXPECT_EQ(c.caption, seen.title);  // an empty caption stays empty (not "Error")
    EXPECT_EQ(c.text, seen.text);
    EXPECT_EQ(c.buttons, seen.buttons);
    EXPECT_EQ(c.icon, seen.icon);
    EXPECT_TRUE(seen.pressed);
    EXPECT_EQ(c.press, result);
    EXPECT_NE("", seen.screenshot);
    std::printf("screenshot: %s\n", seen.screenshot.c_str());
  }
}

// ---------------------------------------------------------------------------------------------
TEST(EncodingTest, GbkLiteralsAndCodePage936UnderWine) {
  EXPECT_EQ(936u, GetACP()) << "the tests run with LC_ALL=zh_CN.UTF-8 (cmake/wine-run.sh)";
  for (const GbkLiteral& l : kGbkLiterals) EXPECT_EQ(std::string(l.expected), l.compiled);
  wchar_t wide[16] = {};
  ASSERT_EQ(8, MultiByteToWideChar(CP_ACP, 0, "砚澜Vimra", -1, wide, 16));
  EXPECT_EQ(std::wstring(L"\u781a\u6f9cVimra"), wide);
}

}  // namespace

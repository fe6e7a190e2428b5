// ShowMessageBox hands text, caption and flags to the application object unchanged and returns
// its answer; WebAddress starts empty (the start-up fills it in).
#include "data/dmMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/Components.h"

namespace {

struct BoxCall {
  std::string text;
  std::string caption;
  int flags;
};

class RecordingApplication : public ui::Application {
 public:
  std::vector<BoxCall> calls;
  int answer = 0;

  std::string Title() const override { return "title"; }
  void SetTitle(const std::string&) override {}
  std::string ExeName() const override { return ""; }
  ui::Handle Icon() const override { return 0; }
  int MessageBox(const std::string& text, const std::string& caption, int flags) override {
    calls.push_back({text, caption, flags});
    return answer;
  }
  void ShowErrorBox(const std::string&) override {}
  void Terminate() override {}
};

class ShowMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::SetApplication(&app); }
  void TearDown() override { ui::SetApplication(nullptr); }
  RecordingApplication app;
};

TEST_F(ShowMessageBoxTest, PassesTextCaptionAndFlagsUnchangedAndReturnsTheAnswer) {
  struct Case {
    std::string text, caption;
    int flags, answer;
  };
  const Case cases[] = {
      {"确定要退出砚澜Vimra吗？", "砚澜Vimra", 0x24 /* MB_YESNO | MB_ICONQUESTION */, 6 /* IDYES */},
      {"Saved.", "", 0x40 /* MB_ICONINFORMATION */, 1 /* IDOK */},
      {"", "caption only", 0x10 /* MB_ICONERROR */, 0},
      {"line one\r\nline two...", " spaced caption ", 0x2021 /* flags combined */, 7 /* IDNO */},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    app.calls.clear();
    app.answer = c.answer;
    EXPECT_EQ(c.answer, ShowMessageBox(c.text, c.caption, c.flags));
    ASSERT_EQ(1u, app.calls.size());
    EXPECT_EQ(c.text, app.calls[0].text);
    EXPECT_EQ(c.caption, app.calls[0].caption);
    EXPECT_EQ(c.flags, app.calls[0].flags);
  }
}

TEST(WebAddressTest, IsEmptyUntilTheStartUpAssignsIt) { EXPECT_EQ("", WebAddress); }

}  // namespace

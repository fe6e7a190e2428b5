// The real Vimra.exe under a real mouse: SendInput moves Wine's pointer as a user's hand does,
// with the hover and tool tip timers that posted clicks never start.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/driver/Driver.h"
#include "tests/driver/VimraProgram.h"

namespace {

using driver::VimraProgram;

// Moves the pointer to a screen point; with `buttons`, presses or releases them there.
void MouseAt(POINT screen, DWORD buttons = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = (screen.x * 65536 + GetSystemMetrics(SM_CXSCREEN) / 2) / GetSystemMetrics(SM_CXSCREEN);
  in.mi.dy = (screen.y * 65536 + GetSystemMetrics(SM_CYSCREEN) / 2) / GetSystemMetrics(SM_CYSCREEN);
  in.mi.dwFlags = buttons | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The tool tips of a process that show now, with the place of each.
std::vector<RECT> VisibleTips(DWORD processId) {
  std::vector<RECT> shown;
  for (HWND tip : driver::TopWindows(TOOLTIPS_CLASSA, nullptr, processId))
    if (IsWindowVisible(tip)) shown.push_back(driver::Inspect(tip).rect);
  return shown;
}

HWND VisibleMenu(DWORD processId) {
  for (HWND menu : driver::TopWindows("#32768", nullptr, processId))
    if (IsWindowVisible(menu)) return menu;
  return nullptr;
}

// Where the pointer rests until a tool tip shows before the user clicks the arrow of "关于".
struct Approach {
  const char* name;
  const char* restOn;  // the hint of the item rested on
  bool onArrow;        // rests on the arrow itself (and clicks without moving)
  bool leaves;         // moves off the bar and waits until the tip has gone before coming back
};

void PrintTo(const Approach& a, std::ostream* os) { *os << a.name; }

class AboutArrow : public ::testing::TestWithParam<Approach> {
 protected:
  // The screen point of an item's button part (or of its arrow) on the bar.
  bool Find(const std::string& hint, bool arrow, POINT* at) {
    return driver::WaitFor(
        [&] {
          for (const driver::BarTool& tool : driver::BarTools(vimra.Id())) {
            if (tool.text != hint) continue;
            const RECT& r = tool.rect;  // the whole item, a drop-down arrow 12 pixels wide at its right end
            *at = POINT{arrow ? r.right - 4 : (r.left + r.right - 12) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(tool.window, at);
            return true;
          }
          return false;
        },
        5000);
  }
  void TearDown() override { MouseAt(POINT{0, 0}); }  // out of the way of the tests that follow

  VimraProgram vimra;
};

// The menu opens below the arrow; no tool tip of the program shows over it then or while it stays
// open (longer than a tool tip waits to show), as over the tool bars of Windows.
TEST_P(AboutArrow, NoToolTipCoversTheOpenMenu) {
  const Approach& a = GetParam();
  ASSERT_NE(nullptr, vimra.Main());
  SetForegroundWindow(vimra.Main());
  POINT rest, arrow;
  ASSERT_TRUE(Find(a.restOn, a.onArrow, &rest)) << "no tool with the hint " << a.restOn;
  ASSERT_TRUE(Find("关于", true, &arrow));

  // The pointer comes in from the side and rests until the tip shows.
  MouseAt(POINT{rest.x - 30, rest.y});
  driver::Pump(100);
  MouseAt(rest);
  ASSERT_TRUE(driver::WaitFor([&] { return !VisibleTips(vimra.Id()).empty(); }, 5000))
      << "the tool tip of " << a.restOn << " did not show under the resting pointer";
  if (a.leaves) {
    MouseAt(POINT{rest.x, rest.y + 120});  // onto the usage panel
    ASSERT_TRUE(driver::WaitFor([&] { return VisibleTips(vimra.Id()).empty(); }, 5000))
        << "the tool tip stayed after the pointer left the bar";
  }

  // The click on the arrow, at once after the pointer arrives, as a hand does.
  MouseAt(arrow);
  MouseAt(arrow, MOUSEEVENTF_LEFTDOWN);
  MouseAt(arrow, MOUSEEVENTF_LEFTUP);
  HWND menu = nullptr;
  ASSERT_TRUE(driver::WaitFor([&] { return (menu = VisibleMenu(vimra.Id())) != nullptr; }, 3000))
      << "the drop-down of 关于 did not open";
  const RECT menuRect = driver::Inspect(menu).rect;

  std::string covered;
  driver::WaitFor(
      [&] {
        for (const RECT& tip : VisibleTips(vimra.Id())) {
          RECT both;
          if (IntersectRect(&both, &tip, &menuRect)) covered = "a tool tip at " + Describe(tip);
        }
        return !covered.empty();
      },
      1500);
  driver::Screenshot(std::string("about_menu_under_the_pointer_") + a.name);
  EXPECT_EQ("", covered) << "over the menu at " << Describe(menuRect);

  // Once the menu has closed, the tips show again.
  driver::Key(VK_ESCAPE);
  ASSERT_TRUE(driver::WaitFor([&] { return VisibleMenu(vimra.Id()) == nullptr; }, 3000));
  POINT about;
  ASSERT_TRUE(Find("关于", false, &about)) << "the bar's tools did not come back";
  MouseAt(POINT{about.x, about.y + 120});
  driver::Pump(100);
  MouseAt(about);
  EXPECT_TRUE(driver::WaitFor([&] { return !VisibleTips(vimra.Id()).empty(); }, 5000))
      << "no tool tip after the menu closed";
}

INSTANTIATE_TEST_SUITE_P(
    Pointer, AboutArrow,
    ::testing::Values(Approach{"rests_on_the_arrow", "关于", true, false},
                      Approach{"comes_from_the_tip_of_another_item", "网站", false, false},
                      Approach{"comes_back_onto_the_bar", "关于", false, true}),
    [](const ::testing::TestParamInfo<Approach>& info) { return std::string(info.param.name); });

}  // namespace

// Where a chat window given back to the desktop lands.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "forms/ScreenPlace.h"

using ui::Rect;
using winapi::MonitorArea;

namespace {

// 1280 x 800 with a 40 px task bar at the bottom; a second 1024 x 768 monitor to its right,
// its task bar at the top.
const MonitorArea kPrimary{{0, 0, 1280, 800}, {0, 0, 1280, 760}};
const MonitorArea kRight{{1280, 0, 2304, 768}, {1280, 30, 2304, 768}};
const std::vector<MonitorArea> kOne{kPrimary};
const std::vector<MonitorArea> kTwo{kPrimary, kRight};

struct PlaceCase {
  const char* name;
  std::vector<MonitorArea> monitors;
  Rect place;
  Rect expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class OnScreen : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(OnScreen, LandsWhereTheUserCanSeeIt) {
  const PlaceCase& c = GetParam();
  Rect got = winapi::PlaceOnScreen(c.place, c.monitors);
  EXPECT_EQ(c.expected.left, got.left);
  EXPECT_EQ(c.expected.top, got.top);
  EXPECT_EQ(c.place.Width(), got.Width());  // the size is kept
  EXPECT_EQ(c.place.Height(), got.Height());
}

INSTANTIATE_TEST_SUITE_P(
    Table, OnScreen,
    ::testing::Values(
        PlaceCase{"OnScreen", kOne, {100, 80, 640, 500}, {100, 80, 640, 500}},
        PlaceCase{"MinimisedPlace", kOne, {-31999, -31942, -31459, -31522}, {0, 0, 540, 420}},
        PlaceCase{"OffToTheRight", kOne, {3000, 100, 3540, 520}, {740, 100, 1280, 520}},
        PlaceCase{"PartlyOffBottomRight", kOne, {1000, 600, 1540, 1020}, {740, 340, 1280, 760}},
        PlaceCase{"UnderTheTaskBar", kOne, {100, 400, 640, 780}, {100, 380, 640, 760}},
        PlaceCase{"LargerThanTheWorkArea", kOne, {-50, -50, 1450, 950}, {0, 0, 1500, 1000}},
        PlaceCase{"OnTheSecondMonitor", kTwo, {1500, 100, 2040, 520}, {1500, 100, 2040, 520}},
        PlaceCase{"AcrossBothMonitors", kTwo, {1000, 100, 1540, 520}, {1000, 100, 1540, 520}},
        PlaceCase{"BelowTheSecondMonitor", kTwo, {1500, 700, 2040, 1120}, {1500, 348, 2040, 768}},
        PlaceCase{"NearestIsTheSecond", kTwo, {3000, 300, 3540, 720}, {1764, 300, 2304, 720}},
        PlaceCase{"MostlyOnTheSecond", kTwo, {2000, -200, 2540, 220}, {1764, 30, 2304, 450}}),
    [](const ::testing::TestParamInfo<PlaceCase>& i) { return std::string(i.param.name); });

TEST(RestoredPlace, PageOfAMinimisedWindowIsWhereTheRestoredWindowHasIt) {
  // The chat at (1, 58) of the client area; frame 4 px, caption 23 px.
  const Rect inClient{1, 58, 541, 478};
  const ui::Point inset{4, 23};
  // Task bar at the bottom: workspace and screen coordinates agree.
  Rect got = winapi::PlaceInRestoredWindow(inClient, {327, 187, 877, 762}, inset, kOne);
  EXPECT_EQ(332, got.left);
  EXPECT_EQ(268, got.top);
  EXPECT_EQ(540, got.Width());
  EXPECT_EQ(420, got.Height());
  // Task bar on top of the second monitor: its workspace starts 30 px lower.
  got = winapi::PlaceInRestoredWindow(inClient, {1580, 100, 2130, 675}, inset, kTwo);
  EXPECT_EQ(1580 + 4 + 1, got.left);
  EXPECT_EQ(30 + 100 + 23 + 58, got.top);
  // Without monitors (a tool window's placement is in screen coordinates already).
  got = winapi::PlaceInRestoredWindow(inClient, {300, 100, 850, 675}, inset, {});
  EXPECT_EQ(305, got.left);
  EXPECT_EQ(181, got.top);
}

}  // namespace

// What the bars and the page control show to assistive tools: which elements, their names,
// roles and states, and the default action, which goes the way of a click.
#include <gtest/gtest.h>

#include <stdexcept>

#include "fakes.h"
#include "ui/Accessible.h"

namespace {

using ui::AccessibleElement;
using ui::AccessibleRole;

TEST(Accessible, NameIsTheCaptionWithoutAcceleratorMarksElseTheHint) {
  struct Case {
    const char* caption;
    const char* hint;
    const char* name;
  } cases[] = {
      {"开始", "开始", "开始"},
      {"显示(&S)", "显示(S)", "显示(S)"},
      {"检测新版本...", "检测新版本", "检测新版本..."},
      {"A&&B", "", "A&B"},
      {"", "AD", "AD"},
      {"", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name, ui::AccessibleName(c.caption, c.hint)) << c.caption;
}

struct Bar {
  Bar() {
    start.SetCaption("开始");
    about.SetCaption("关于");
    about.SetDropDownMenu(&menu);
    link.SetCaption("");
    link.SetHint("软件论坛");
    link.SetEnabled(false);
    state.SetCaption("运行");
    ad.SetCaption("AD");
    for (ui::BarItem* item : {static_cast<ui::BarItem*>(&start), static_cast<ui::BarItem*>(&about),
                              static_cast<ui::BarItem*>(&link), static_cast<ui::BarItem*>(&state),
                              static_cast<ui::BarItem*>(&ad)})
      item->OnClick = [this](ui::Component* sender) { clicks.push_back(sender); };
  }
  std::vector<AccessibleElement> Elements() { return ui::BarElements({&start, &about, &link, &state, &ad}); }

  fakes::FakeApplication app;
  fakes::FakePopupMenu menu;
  ui::BarLargeButton start, about;
  ui::BarButton link;
  ui::BarStatic state;
  ui::BarContainerItem ad;
  std::vector<ui::Component*> clicks;
};

TEST(Accessible, BarItemsAreElementsAndASplitButtonHasItsDropDownPart) {
  Bar bar;
  std::vector<AccessibleElement> e = bar.Elements();
  ASSERT_EQ(6u, e.size());
  struct Expected {
    AccessibleRole role;
    const char* name;
    unsigned states;
    int parent;
    ui::Component* target;
    bool dropDown;
  } expected[] = {
      {AccessibleRole::PushButton, "开始", 0, -1, &bar.start, false},
      {AccessibleRole::SplitButton, "关于", 0, -1, &bar.about, false},
      {AccessibleRole::ButtonDropDown, "关于", ui::kAccHasPopup, 1, &bar.about, true},
      {AccessibleRole::PushButton, "软件论坛", ui::kAccUnavailable, -1, &bar.link, false},
      {AccessibleRole::StaticText, "运行", ui::kAccReadOnly, -1, &bar.state, false},
      {AccessibleRole::Window, "AD", 0, -1, &bar.ad, false},
  };
  for (std::size_t i = 0; i < e.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].role, e[i].role);
    EXPECT_EQ(expected[i].name, e[i].name);
    EXPECT_EQ(expected[i].states, e[i].states);
    EXPECT_EQ(expected[i].parent, e[i].parent);
    EXPECT_EQ(expected[i].target, e[i].target);
    EXPECT_EQ(expected[i].dropDown, e[i].dropDown);
  }
  EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5}), ui::AccessibleChildren(e, -1));
  EXPECT_EQ((std::vector<int>{2}), ui::AccessibleChildren(e, 1));
  EXPECT_TRUE(ui::AccessibleChildren(e, 0).empty());

  // A disabled split button is unavailable in both its parts; a changed caption is the new name.
  bar.about.SetEnabled(false);
  bar.state.SetCaption("暂停");
  e = bar.Elements();
  EXPECT_EQ(ui::kAccUnavailable, e[1].states);
  EXPECT_EQ(ui::kAccUnavailable | ui::kAccHasPopup, e[2].states);
  EXPECT_EQ("暂停", e[4].name);
}

// The tabs, then the active page's window, through which a tool reaches the chat on show.
TEST(Accessible, TabsAreNamedByTheirCaptionsTheActiveOneIsSelectedAndItsPageFollows) {
  fakes::FakePageControl pages;
  EXPECT_TRUE(ui::TabElements(pages).empty());
  for (const char* caption : {"张三", "李四", "王五"}) pages.AddPage()->SetCaption(caption);
  pages.SetActivePageIndex(1);
  std::vector<AccessibleElement> e = ui::TabElements(pages);
  ASSERT_EQ(4u, e.size());
  const unsigned tab = ui::kAccSelectable | ui::kAccFocusable;
  const char* names[] = {"张三", "李四", "王五"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(AccessibleRole::PageTab, e[i].role);
    EXPECT_EQ(names[i], e[i].name);
    EXPECT_EQ(pages.Pages(i), e[i].target);
    EXPECT_EQ(i == 1 ? tab | ui::kAccSelected : tab, e[i].states);
  }
  auto expectPage = [&](std::size_t at, int page) {
    SCOPED_TRACE(page);
    ASSERT_EQ(at + 1, e.size());
    EXPECT_EQ(AccessibleRole::Window, e[at].role);
    EXPECT_EQ(pages.Pages(page), e[at].target);
    EXPECT_EQ(pages.Pages(page)->Caption(), e[at].name);
    EXPECT_EQ(0u, e[at].states);
    EXPECT_EQ(-1, e[at].parent);
  };
  expectPage(3, 1);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), ui::AccessibleChildren(e, -1));

  pages.FreePage(pages.Pages(1));
  e = ui::TabElements(pages);
  ASSERT_EQ(3u, e.size());
  EXPECT_EQ("王五", e[1].name);
  EXPECT_EQ(tab | ui::kAccSelected, e[1].states) << "the next page became active";
  expectPage(2, 1);
  pages.Pages(1)->SetCaption("王五 (2)");
  pages.SetActivePageIndex(0);
  e = ui::TabElements(pages);
  expectPage(2, 0);
}

TEST(Accessible, DefaultActionGoesTheWayOfAClick) {
  Bar bar;
  std::vector<AccessibleElement> e = bar.Elements();
  const ui::Point below = {40, 60};

  // A button clicks, only while enabled.
  EXPECT_STREQ("按下", ui::DefaultActionName(e[0]));
  ui::DoDefaultAction(e[0], below);
  EXPECT_EQ((std::vector<ui::Component*>{&bar.start}), bar.clicks);
  bar.clicks.clear();
  ui::DoDefaultAction(e[3], below);
  EXPECT_TRUE(bar.clicks.empty()) << "a disabled item ran its handler";

  // The split button clicks; its drop-down part opens the menu where asked, and chooses from it.
  ui::DoDefaultAction(e[1], below);
  EXPECT_EQ((std::vector<ui::Component*>{&bar.about}), bar.clicks);
  EXPECT_EQ(0, bar.menu.opened);
  bar.clicks.clear();
  EXPECT_STREQ("打开", ui::DefaultActionName(e[2]));
  bar.menu.choice = &bar.start;
  ui::DoDefaultAction(e[2], below);
  EXPECT_EQ(1, bar.menu.opened);
  EXPECT_EQ(40, bar.menu.at.x);
  EXPECT_EQ(60, bar.menu.at.y);
  EXPECT_EQ((std::vector<ui::Component*>{&bar.start}), bar.clicks);
  bar.about.SetEnabled(false);
  ui::DoDefaultAction(e[2], below);
  EXPECT_EQ(1, bar.menu.opened) << "the menu of a disabled button opened";

  // The status text and the hosted control have no action, even with a handler bound.
  for (int i : {4, 5}) {
    EXPECT_EQ(nullptr, ui::DefaultActionName(e[i]));
    ui::DoDefaultAction(e[i], below);
  }
  EXPECT_EQ(1u, bar.clicks.size());

  // An error escaping the handler goes to the error box and no further.
  bar.start.OnClick = [](ui::Component*) { throw std::runtime_error("坏了"); };
  EXPECT_NO_THROW(ui::DoDefaultAction(e[0], below));
  EXPECT_EQ((std::vector<std::string>{"坏了."}), bar.app.errors);
}

TEST(Accessible, DefaultActionOfATabMakesItsPageActive) {
  fakes::FakeApplication app;
  fakes::FakePageControl pages;
  for (const char* caption : {"张三", "李四"}) pages.AddPage()->SetCaption(caption);
  ASSERT_EQ(0, pages.ActivePageIndex());
  std::vector<AccessibleElement> e = ui::TabElements(pages);
  EXPECT_STREQ("切换", ui::DefaultActionName(e[1]));
  ui::DoDefaultAction(e[1], {});
  EXPECT_EQ(1, pages.ActivePageIndex());
  ui::DoDefaultAction(e[1], {});
  EXPECT_EQ(1, pages.ActivePageIndex());
  // The page's window (of the first page, as it was active) has no action of its own.
  ASSERT_EQ(AccessibleRole::Window, e[2].role);
  EXPECT_EQ(nullptr, ui::DefaultActionName(e[2]));
  ui::DoDefaultAction(e[2], {});
  EXPECT_EQ(1, pages.ActivePageIndex());
}

}  // namespace

// Start-up, run state, tray record, tray menu, closing, web links, About box, auto-start and the
// advertising strip of the main form, on fakes.
#include <gtest/gtest.h>

#include <cstring>

#include "data/dmMain.h"
#include "fakes.h"

using fakes::FakeForm;
using fakes::MainFixture;
using ui::Handle;

namespace {

std::string Tip(const winapi::TrayIconData& d) { return std::string(d.szTip); }

// The whole 64-byte block: the text, then zero bytes only.
void ExpectTipBlock(const winapi::TrayIconData& d, const std::string& text) {
  EXPECT_EQ(text, Tip(d));
  for (std::size_t i = text.size(); i < sizeof d.szTip; ++i) ASSERT_EQ(0, d.szTip[i]) << "byte " << i;
}

class MainForm : public ::testing::Test {
 protected:
  void SetUp() override { f.Create(); }
  MainFixture f;
};

TEST_F(MainForm, StartUpSetsCaptionTitleTrayAndRunningState) {
  EXPECT_EQ(DefaultWebAddress, WebAddress);
  EXPECT_EQ('/', WebAddress.back());
  EXPECT_EQ("砚澜Vimra  V1.1.0.0", f.Window().caption);
  EXPECT_EQ(f.Window().caption, f.app.title);
  EXPECT_EQ(f.app.exeName, f.sys.versionAskedFor);
  EXPECT_TRUE(f.form->ShownByUser());
  EXPECT_FALSE(f.form->MayClose());

  // Added with the application's icon and the "stopped" tip, then rewritten by the Start command.
  ASSERT_EQ(2u, f.sys.notify.size());
  const auto& add = f.sys.notify[0];
  EXPECT_EQ(winapi::kNIM_ADD, add.message);
  EXPECT_EQ(sizeof(winapi::TrayIconData), add.data.cbSize);
  EXPECT_EQ(FakeForm::kHandle, add.data.hWnd);
  EXPECT_EQ(100u, add.data.uID);
  EXPECT_EQ(7u, add.data.uFlags);
  EXPECT_EQ(0x464u, add.data.uCallbackMessage);
  EXPECT_EQ(0x1C0u, add.data.hIcon);
  ExpectTipBlock(add.data, "砚澜Vimra 【停止】");

  const auto& modify = f.sys.notify[1];
  EXPECT_EQ(winapi::kNIM_MODIFY, modify.message);
  ExpectTipBlock(modify.data, "砚澜Vimra 【运行】");
  EXPECT_EQ(0x70B0u, modify.data.hIcon & ~0xFu);  // picture 11 of the small list
  EXPECT_TRUE(f.SmallImages().live.empty());    // the temporary icon was released
  EXPECT_EQ("运行，可以点击“暂停”来关闭工作。", f.form->dxbrstcState->Caption());
  EXPECT_EQ(f.form->dxbrstcState->Caption(), f.form->dxbrstcState->Hint());
  EXPECT_TRUE(f.form->tmrRun->Enabled());
  EXPECT_TRUE(f.app.boxes.empty());
}

TEST(MainFormStart, ExecutableWithoutVersionGivesABareV) {
  MainFixture f;
  f.sys.fileVersion = "";
  f.Create();
  EXPECT_EQ("砚澜Vimra  V", f.Window().caption);
}

TEST(MainFormStart, TrayIconThatCannotBeAddedIsReportedAndTheProgramGoesOn) {
  MainFixture f;
  f.sys.failAdd = true;
  f.Create();
  ASSERT_EQ(1u, f.app.boxes.size());
  EXPECT_EQ("初始化托盘出错！", f.app.boxes[0].text);
  EXPECT_EQ("砚澜Vimra", f.app.boxes[0].caption);
  EXPECT_EQ(0x40, f.app.boxes[0].flags);
  EXPECT_FALSE(f.Window().visible);  // shown before the window is
  EXPECT_TRUE(f.form->tmrRun->Enabled());
}

TEST(MainFormStart, TimerThatCannotStartIsReportedAndTheRunningStateIsNotShown) {
  MainFixture f;
  f.factory.timerRefusals["tmrRun"] = "Not enough quota is available to process this command";
  f.Create();
  // The application's default error box, with the platform's text and a full stop.
  ASSERT_EQ(1u, f.app.errors.size());
  EXPECT_EQ("Not enough quota is available to process this command.", f.app.errors[0]);
  EXPECT_FALSE(f.form->tmrRun->Enabled());
  // The rest of the command is skipped: the tray and the status text keep what they showed.
  ASSERT_EQ(1u, f.sys.notify.size());
  EXPECT_EQ(winapi::kNIM_ADD, f.sys.notify[0].message);
  ExpectTipBlock(f.form->TrayRecord(), "砚澜Vimra 【停止】");
  EXPECT_EQ(0x1C0u, f.form->TrayRecord().hIcon);
  EXPECT_EQ("特别声明：禁止用于商业用途！", f.form->dxbrstcState->Caption());
  EXPECT_EQ("砚澜Vimra  V1.1.0.0", f.Window().caption);  // the start-up before it was done

  // Paused, then Start refused again: still paused in every respect.
  f.form->dxblbtnStop->Click();
  f.form->dxblbtnStart->Click();
  EXPECT_EQ(2u, f.app.errors.size());
  EXPECT_FALSE(f.form->tmrRun->Enabled());
  ExpectTipBlock(f.form->TrayRecord(), "砚澜Vimra 【暂停】");
  EXPECT_EQ("暂停，可以点击“开始”来让程序工作。", f.form->dxbrstcState->Caption());

  // Once the platform starts it, Start works as usual.
  f.RunTimer().refusal.clear();
  f.form->dxblbtnStart->Click();
  EXPECT_EQ(2u, f.app.errors.size());
  EXPECT_TRUE(f.form->tmrRun->Enabled());
  EXPECT_EQ(1, f.RunTimer().restarts);
  ExpectTipBlock(f.form->TrayRecord(), "砚澜Vimra 【运行】");
}

TEST_F(MainForm, PauseAndStartSwitchTextTipAndImage) {
  f.form->dxblbtnStop->Click();
  EXPECT_FALSE(f.form->tmrRun->Enabled());
  ExpectTipBlock(f.sys.notify.back().data, "砚澜Vimra 【暂停】");
  EXPECT_EQ(0x7100u, f.sys.notify.back().data.hIcon & ~0xFu);  // picture 16
  EXPECT_EQ("暂停，可以点击“开始”来让程序工作。", f.form->dxbrstcState->Caption());
  EXPECT_EQ(f.form->dxbrstcState->Caption(), f.form->dxbrstcState->Hint());

  f.form->dxblbtnStart->Click();
  EXPECT_TRUE(f.form->tmrRun->Enabled());
  ExpectTipBlock(f.sys.notify.back().data, "砚澜Vimra 【运行】");
  EXPECT_EQ("运行，可以点击“暂停”来关闭工作。", f.form->dxbrstcState->Caption());
  EXPECT_TRUE(f.SmallImages().live.empty());
}

TEST_F(MainForm, RepeatedStartKeepsTheTimersPhase) {
  int periods = f.RunTimer().restarts;
  std::size_t writes = f.sys.notify.size();
  f.form->dxblbtnStart->Click();
  f.form->dxblbtnStart->Click();
  EXPECT_EQ(periods, f.RunTimer().restarts);
  EXPECT_EQ(writes + 2, f.sys.notify.size());  // the same state is shown again
  f.form->dxblbtnStop->Click();
  f.form->dxblbtnStart->Click();
  EXPECT_EQ(periods + 1, f.RunTimer().restarts);
}

TEST_F(MainForm, ShellRestartGetsTheIconBackInTheCurrentState) {
  f.form->dxblbtnStop->Click();
  f.sys.trayIconPresent = false;  // the notification area started afresh
  std::intptr_t result = -1;
  ASSERT_TRUE(f.form->Form().OnMessage(0xC123, 0, 0, result));
  EXPECT_TRUE(f.sys.trayIconPresent);
  EXPECT_EQ(winapi::kNIM_ADD, f.sys.notify.back().message);
  ExpectTipBlock(f.sys.notify.back().data, "砚澜Vimra 【暂停】");
  EXPECT_EQ(0x7100u, f.sys.notify.back().data.hIcon & ~0xFu);
  EXPECT_TRUE(f.SmallImages().live.empty());
}

TEST_F(MainForm, DestroyRemovesTheTrayIcon) {
  f.form->Destroy();
  EXPECT_EQ(winapi::kNIM_DELETE, f.sys.notify.back().message);
  EXPECT_EQ(100u, f.sys.notify.back().data.uID);
  EXPECT_FALSE(f.sys.trayIconPresent);
}

// ---------------------------------------------------------------------------------------------
// Tray callback, tray commands, close query.

struct TrayCase {
  std::intptr_t lParam;
  bool shows;
  bool opensMenu;
};

TEST_F(MainForm, TrayMessagesDoWhatTheirTableSays) {
  const TrayCase cases[] = {
      {0x201, true, false},  {0x203, true, false},  {0x205, false, true},  {0x202, false, false},
      {0x204, false, false}, {0x206, false, false}, {0x200, false, false}, {0x207, false, false},
  };
  for (const TrayCase& c : cases) {
    SCOPED_TRACE(c.lParam);
    MainFixture g;
    g.Create();
    bool can = true;
    g.form->FormCloseQuery(&g.form->Form(), can);  // hidden, not shown by the user
    std::intptr_t result = -1;
    ASSERT_TRUE(g.form->Form().OnMessage(0x464, 100, c.lParam, result));
    EXPECT_EQ(c.shows, g.Window().visible);
    EXPECT_EQ(c.shows, g.form->ShownByUser());
    EXPECT_EQ(c.opensMenu ? 1 : 0, g.TrayMenu().opened);
  }
}

TEST_F(MainForm, RightButtonOpensTheMenuAtTheCursorAfterTakingTheForeground) {
  f.sys.calls.clear();
  f.sys.foreground = FakeForm::kHandle;
  f.TrayMenu().whileOpen = [this] {
    // The capture goes on while the menu is open, and a second request opens nothing.
    f.form->WMTrayNotify(100, 0x205);
    f.Tick();
  };
  f.form->WMTrayNotify(100, 0x205);
  EXPECT_EQ(1, f.TrayMenu().opened);
  EXPECT_EQ(1262, f.TrayMenu().at.x);
  EXPECT_EQ(790, f.TrayMenu().at.y);
  ASSERT_GE(f.sys.calls.size(), 2u);
  EXPECT_EQ("GetCursorPos", f.sys.calls[0].what);
  EXPECT_EQ("SetForegroundWindow", f.sys.calls[1].what);
  EXPECT_EQ(FakeForm::kHandle, f.sys.calls[1].window);
  EXPECT_EQ(1, f.sys.Count("RevertSystemMenu"));  // the tick ran

  // Choosing an entry clicks its item.
  f.TrayMenu().whileOpen = nullptr;
  f.TrayMenu().choice = f.form->dxbrbtnExitMainWindos;
  f.form->WMTrayNotify(100, 0x205);
  EXPECT_TRUE(f.Window().closed);
}

TEST_F(MainForm, TrayCommandsAreToldApartByTheirNames) {
  bool can = true;
  f.form->FormCloseQuery(&f.form->Form(), can);
  ui::BarButton stranger;
  stranger.SetName("dxbrbtnShowMainWindows");
  f.form->dxbrbtnShowMainWindowClick(&stranger);
  EXPECT_FALSE(f.Window().visible);
  EXPECT_FALSE(f.form->MayClose());

  f.Window().minimized = true;
  f.form->dxbrbtnShowMainWindow->Click();
  EXPECT_TRUE(f.Window().visible);
  EXPECT_FALSE(f.Window().minimized);
  EXPECT_TRUE(f.form->ShownByUser());
  EXPECT_FALSE(f.Window().closed);

  f.form->dxbrbtnExitMainWindos->Click();
  EXPECT_TRUE(f.form->MayClose());
  EXPECT_TRUE(f.Window().closed);
  EXPECT_TRUE(f.app.terminated);
  EXPECT_FALSE(f.Window().visible);  // hidden on the way out
  EXPECT_FALSE(f.form->ShownByUser());
}

TEST_F(MainForm, CloseQueryAnswersMayCloseClearsTheMarkAndHides) {
  f.Window().visible = true;
  f.form->Form().Close();  // the close box, a WM_CLOSE from anywhere
  EXPECT_FALSE(f.Window().closed);
  EXPECT_FALSE(f.Window().visible);
  EXPECT_FALSE(f.form->ShownByUser());
  EXPECT_FALSE(f.app.terminated);
}

TEST_F(MainForm, VisibilityFollowsTheMarkAndTheActiveTab) {
  f.Window().visible = true;
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  EXPECT_TRUE(f.Window().visible);  // shown by the user: stays

  f.form->Form().Close();  // to the tray
  for (int i = 0; i < 5; ++i) f.Tick();
  EXPECT_FALSE(f.Window().visible);

  Handle chat = f.sys.AddChat("张三");
  f.Foreground(chat);  // a chat brings it back, the mark stays clear
  EXPECT_TRUE(f.Window().visible);
  EXPECT_FALSE(f.form->ShownByUser());

  f.form->Form().Close();  // WM_CLOSE from another program while a chat is active
  EXPECT_FALSE(f.Window().visible);
  f.sys.foreground = FakeForm::kHandle;
  f.Tick();
  EXPECT_TRUE(f.Window().visible);

  f.sys.Destroy(chat);
  f.Tick();  // frees the tab
  f.Tick();  // no active tab, mark clear: back to the tray
  EXPECT_FALSE(f.Window().visible);

  f.form->dxbrbtnShowMainWindow->Click();
  for (int i = 0; i < 5; ++i) f.Tick();
  EXPECT_TRUE(f.Window().visible);

  // Paused: nothing shows or hides the window by itself.
  f.form->dxblbtnStop->Click();
  f.form->Form().Close();
  Handle other = f.sys.AddChat("李四");
  f.Foreground(other);
  EXPECT_FALSE(f.Window().visible);
}

TEST_F(MainForm, ActiveTabShowsTheWindowWithoutRaisingItAtEveryTick) {
  Handle a = f.sys.AddChat("A");
  f.Foreground(a);
  EXPECT_TRUE(f.Window().visible);
  int raised = f.Window().raised;
  f.sys.foreground = f.sys.AddWindow({"Chrome_WidgetWin_1", "浏览器", 800, 600});  // another program
  for (int i = 0; i < 10; ++i) f.Tick();
  EXPECT_EQ(raised, f.Window().raised);  // the other program keeps the foreground

  f.form->Form().Close();  // hidden: the next window update brings it back
  f.Tick();
  EXPECT_TRUE(f.Window().visible);
  EXPECT_EQ(raised + 1, f.Window().raised);

  Handle b = f.sys.AddChat("B");
  f.Foreground(b);  // a new chat: raised to show it
  EXPECT_EQ(raised + 2, f.Window().raised);
}

TEST_F(MainForm, ExitGivesEveryCapturedChatBackToTheDesktop) {
  Handle a = f.sys.AddChat("A");
  Handle b = f.sys.AddChat("B");
  Handle gone = f.sys.AddChat("C");
  f.Foreground(a);
  f.Foreground(b);
  f.Foreground(gone);
  f.sys.Destroy(gone);
  Handle reused = gone;  // the handle now names a window that is not ours
  f.sys.Reuse(reused, {"Other", "x", 10, 10});
  f.form->dxblbtnStop->Click();  // pause leaves chats in their tabs
  EXPECT_NE(0u, f.sys.windows[a].parent);

  f.form->dxbrbtnExitMainWindos->Click();
  f.form->Destroy();
  EXPECT_EQ(0u, f.sys.windows[a].parent);
  EXPECT_EQ(0u, f.sys.windows[b].parent);
  EXPECT_EQ(2, f.sys.Count("ReleaseToDesktop"));
  // The chats went back before the tray icon was removed (and before our windows went).
  EXPECT_EQ(winapi::kNIM_DELETE, f.sys.notify.back().message);
}

TEST_F(MainForm, SessionEndLetsWindowsGoAheadAndLeavesAsExitDoes) {
  Handle a = f.sys.AddChat("A");
  f.Foreground(a);
  std::intptr_t result = 0;
  ASSERT_TRUE(f.form->Form().OnMessage(winapi::kWM_QUERYENDSESSION, 0, 0, result));
  EXPECT_EQ(1, result);
  EXPECT_FALSE(f.Window().closed);

  ASSERT_TRUE(f.form->Form().OnMessage(winapi::kWM_ENDSESSION, 0, 0, result));  // cancelled
  EXPECT_FALSE(f.Window().closed);
  ASSERT_TRUE(f.form->Form().OnMessage(winapi::kWM_ENDSESSION, 1, 0, result));
  EXPECT_TRUE(f.Window().closed);
  EXPECT_EQ(0u, f.sys.windows[a].parent);
  EXPECT_FALSE(f.sys.trayIconPresent);
}

// ---------------------------------------------------------------------------------------------
// Web links, About box, auto-start.

TEST_F(MainForm, LinksAskTheShellWithTheirAddressAndShowCommand) {
  f.form->dxblbtnYanlanWeb->Click();
  f.form->dxbrbtnHelpForQQ->Click();
  f.form->dxbrbtnBBS->Click();
  f.form->cxLabel9->Click();
  ASSERT_EQ(4u, f.sys.shell.size());
  const struct {
    std::string file;
    int show;
  } want[] = {{DefaultWebAddress, 3},
              {"http://bbs.example/thread-10235-1-1.html", 3},
              {"http://bbs.example/thread-10235-1-1.html", 5},
              {"http://bbs.example/thread-10235-1-1.html", 3}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(FakeForm::kHandle, f.sys.shell[i].owner);
    EXPECT_EQ("OPEN", f.sys.shell[i].operation);
    EXPECT_EQ(want[i].file, f.sys.shell[i].file);
    EXPECT_EQ(want[i].show, f.sys.shell[i].show);
  }
  // The label clicks the item through its enabled test.
  f.form->dxbrbtnHelpForQQ->SetEnabled(false);
  f.form->cxLabel9->Click();
  EXPECT_EQ(4u, f.sys.shell.size());
}

TEST_F(MainForm, AboutShowsTheCaptionAndTheContactLines) {
  f.form->dxblbtnAboutClick(f.form->dxblbtnAbout);
  ASSERT_EQ(1u, f.sys.boxes.size());
  EXPECT_EQ(
      "砚澜Vimra  V1.1.0.0\r\n"
      "◆砚澜工作室联系方式：\rE-mail: vimra@vimra.example\rWeb:    www.vimra.example",
      f.sys.boxes[0].text);
  EXPECT_EQ("砚澜Vimra", f.sys.boxes[0].caption);
  EXPECT_EQ(0, f.sys.boxes[0].flags);
  EXPECT_EQ(FakeForm::kHandle, f.sys.calls.back().window);
}

TEST_F(MainForm, AutoStartWritesTheQuotedPathEveryTime) {
  f.form->dxbrbtnAutoRun->Click();
  f.form->dxbrbtnAutoRun->Click();
  EXPECT_TRUE(f.app.errors.empty());
  EXPECT_EQ("\"C:\\Program Files\\Vimra\\Vimra.exe\"", f.sys.values["砚澜Vimra"]);
  const std::string create = "create " + std::to_string(0x80000002u) +
                             " SOFTWARE\\Microsoft\\windows\\CurrentVersion\\Run " + std::to_string(0xF003F);
  const std::string set = "set " + std::to_string(0x3300) + " 砚澜Vimra 1 \"C:\\Program Files\\Vimra\\Vimra.exe\"";
  const std::string close = "close " + std::to_string(0x3300);
  EXPECT_EQ((std::vector<std::string>{create, set, close, create, set, close}), f.sys.registry);
  EXPECT_EQ(0, f.sys.openKeys);
}

TEST_F(MainForm, AutoStartFailuresReachTheErrorBox) {
  for (bool openFails : {true, false}) {
    SCOPED_TRACE(openFails);
    MainFixture g;
    g.Create();
    g.sys.refuseOpen = openFails;
    g.sys.refuseWrite = !openFails;
    g.form->dxbrbtnAutoRun->Click();
    ASSERT_EQ(1u, g.app.errors.size());
    EXPECT_EQ("Failed to set data for '砚澜Vimra'", g.app.errors[0]);  // no full stop after '
    EXPECT_TRUE(g.sys.values.empty());
    EXPECT_EQ(0, g.sys.openKeys);
  }
}

TEST(ErrorBox, FullStopOnlyAfterCharactersSortingAfterIt) {
  EXPECT_EQ("Out of memory.", ui::ErrorBoxText("Out of memory"));
  EXPECT_EQ("Failed to set data for 'x'", ui::ErrorBoxText("Failed to set data for 'x'"));
  EXPECT_EQ("Done.", ui::ErrorBoxText("Done."));
  EXPECT_EQ("a-", ui::ErrorBoxText("a-"));
  EXPECT_EQ("Error 5.", ui::ErrorBoxText("Error 5"));
  EXPECT_EQ("出错了。.", ui::ErrorBoxText("出错了。"));  // a double-byte character sorts after "."
  EXPECT_EQ("", ui::ErrorBoxText(""));
}

TEST_F(MainForm, ErrorsInHandlersGoToTheErrorBoxAndTheProgramGoesOn) {
  f.form->dxbrbtnAutoRun->OnClick = [](ui::Component*) { throw ui::Exception("boom"); };
  f.form->dxbrbtnAutoRun->Click();
  f.form->tmrRun->OnTimer = [](ui::Component*) { throw std::runtime_error("tick"); };
  f.Tick();
  EXPECT_EQ((std::vector<std::string>{"boom.", "tick."}), f.app.errors);
  EXPECT_TRUE(f.form->tmrRun->Enabled());
}

// ---------------------------------------------------------------------------------------------
// Version check and advertising strip.

TEST_F(MainForm, UpdateStartsOneCheckPerClickWithTheWebAddress) {
  f.form->dxbrbtnUpdate->Click();
  f.form->dxbrbtnUpdate->Click();
  EXPECT_EQ((std::vector<std::string>{DefaultWebAddress, DefaultWebAddress}), f.versionChecks);
}

TEST_F(MainForm, AdvertisingPageIsRequestedOnceThenTheTimerStops) {
  f.form->tmrAD->Tick();
  ASSERT_EQ(1u, f.Browser().urls.size());
  const std::string want = std::string(DefaultWebAddress) + "ad/vimraad.asp";
  EXPECT_EQ(std::u16string(want.begin(), want.end()), f.Browser().urls[0]);
  EXPECT_EQ(0, f.Browser().variants[0]);
  EXPECT_FALSE(f.form->tmrAD->Enabled());
  f.form->tmrAD->Tick();
  EXPECT_EQ(1u, f.Browser().urls.size());
}

TEST_F(MainForm, RefusedRequestsAreRetriedAndReportedWithoutPilingUp) {
  f.Browser().results = {-2147467259L, -2147467259L, -2147467259L};
  int nested = 0;
  f.app.onErrorBox = [&] {
    // While the first report is open the timer fires again, twice, and is refused again.
    if (nested++ == 0) {
      f.form->tmrAD->Tick();
      f.form->tmrAD->Tick();
    }
  };
  f.form->tmrAD->Tick();
  EXPECT_EQ(3u, f.Browser().urls.size());
  EXPECT_EQ(1u, f.app.errors.size());  // one box open at a time
  EXPECT_EQ("Error -2147467259.", f.app.errors[0]);
  EXPECT_TRUE(f.form->tmrAD->Enabled());

  f.form->tmrAD->Tick();  // the next attempt is taken
  EXPECT_EQ(4u, f.Browser().urls.size());
  EXPECT_FALSE(f.form->tmrAD->Enabled());
  EXPECT_EQ(1u, f.app.errors.size());
}

TEST_F(MainForm, StripIgnoresRunStateAndVisibility) {
  f.form->dxblbtnStop->Click();
  f.form->Form().Close();
  EXPECT_TRUE(f.form->tmrAD->Enabled());
  f.form->tmrAD->Tick();
  EXPECT_EQ(1u, f.Browser().urls.size());
}

}  // namespace

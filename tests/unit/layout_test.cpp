// The layout loader: syntax, inheritance, validation with file and line, and the real layouts.
#include <gtest/gtest.h>

#include "fakes.h"
#include "forms/Layouts.h"
#include "ui/Layout.h"

namespace {

const char* const kBase =
    "object frmBase: TfrmBase\n"
    "  Caption = 'base'\n"
    "  Font.Height = -12\n"
    "  object tmr: TTimer\n"
    "    Interval = 100\n"
    "    Enabled = False\n"
    "  end\n"
    "end\n";

TEST(Layout, ParsesValuesOfEveryKind) {
  auto o = ui::ParseLayout(
      "object a: TdxBar\n"
      "  Caption = 'It''s '#13#10'ok' // comment\n"
      "  Row = -3\n"
      "  BorderStyle = bbsNone\n"
      "  CaptionButtons = <>\n"
      "  ItemLinks = <\n"
      "    item\n"
      "      BeginGroup = True\n"
      "      ItemName = 'x'\n"
      "    end>\n"
      "end\n",
      "a.layout");
  EXPECT_EQ("It's \r\nok", o->String("Caption"));
  EXPECT_EQ(-3, o->Integer("Row"));
  EXPECT_EQ("bbsNone", o->Identifier("BorderStyle"));
  ASSERT_EQ(1u, o->Find("ItemLinks")->value.items.size());
  EXPECT_EQ("x", o->Find("ItemLinks")->value.items[0][1].value.text);
  EXPECT_EQ(9, o->Find("ItemLinks")->value.items[0][1].line);

  auto f = ui::ParseLayout("object f: TfrmBase\n BorderIcons = [biSystemMenu, biMinimize]\n H = (0 0 57 22)\nend", "f");
  EXPECT_EQ((std::vector<std::string>{"biSystemMenu", "biMinimize"}), f->Set("BorderIcons"));
  EXPECT_EQ(4u, f->Find("H")->value.elements.size());
  EXPECT_THROW(f->Integer("BorderIcons"), ui::LayoutError);  // wrong kind
}

TEST(Layout, DerivedLevelsChangeAndAdd) {
  auto root = ui::LoadLayouts({{"Base.layout", kBase},
                               {"Mid.layout",
                                "inherited frmMid: TfrmBaseToolbar\n"
                                "  Caption = 'mid'\n"
                                "  inherited tmr: TTimer\n"
                                "    Interval = 250\n"
                                "  end\n"
                                "  object lbl: TcxLabel\n"
                                "    Caption = 'x'\n"
                                "  end\n"
                                "end\n"}});
  EXPECT_EQ("frmMid", root->name);
  EXPECT_EQ("TfrmBaseToolbar", root->className);
  EXPECT_EQ("mid", root->String("Caption"));
  EXPECT_EQ(-12, root->Integer("Font.Height"));  // kept from the base
  ASSERT_EQ(2u, root->children.size());
  EXPECT_EQ(250, root->Child("tmr")->Integer("Interval"));
  EXPECT_FALSE(root->Child("tmr")->Boolean("Enabled", true));  // kept
  EXPECT_EQ("x", root->Child("lbl")->String("Caption"));
}

struct BadLayout {
  const char* name;
  std::string derived;
  const char* file;
  int line;
  const char* says;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const BadLayout& c, std::ostream* os) { *os << c.name; }

class LayoutErrors : public ::testing::TestWithParam<BadLayout> {};

TEST_P(LayoutErrors, ReportFileAndLine) {
  const BadLayout& c = GetParam();
  struct Handlers : ui::HandlerTable {
    bool HasHandler(const std::string& n) const override { return n == "Known"; }
    ui::NotifyEvent NotifyHandler(const std::string&) override { return nullptr; }
    ui::CloseQueryEvent CloseQueryHandler(const std::string&) override { return nullptr; }
  } handlers;
  try {
    auto root = ui::LoadLayouts({{"Base.layout", kBase}, {"Main.layout", c.derived}});
    ui::ValidateLayout(*root, [&](const std::string& n) { return handlers.HasHandler(n); });
    FAIL() << "no error";
  } catch (const ui::LayoutError& e) {
    EXPECT_EQ(c.file, e.File());
    EXPECT_EQ(c.line, e.Line());
    EXPECT_NE(std::string::npos, std::string(e.what()).find(c.says)) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayoutErrors,
    ::testing::Values(
        BadLayout{"UnknownClass", "inherited m: TfrmMain\n\n  object x: TNoSuchThing\n  end\nend", "Main.layout", 3,
                  "unknown class 'TNoSuchThing'"},
        BadLayout{"UnknownProperty", "inherited m: TfrmMain\n  object x: TTimer\n    Colour = 1\n  end\nend",
                  "Main.layout", 3, "unknown property 'Colour'"},
        BadLayout{"UnknownHandler", "inherited m: TfrmMain\n  object x: TTimer\n\n    OnTimer = Nope\n  end\nend",
                  "Main.layout", 4, "unknown handler 'Nope'"},
        BadLayout{"InheritedMissing", "inherited m: TfrmMain\n  inherited y: TTimer\n  end\nend", "Main.layout", 2,
                  "does not exist"},
        BadLayout{"AddedTwice", "inherited m: TfrmMain\n  object tmr: TTimer\n  end\nend", "Main.layout", 2,
                  "exists already"},
        BadLayout{"UnterminatedString", "inherited m: TfrmMain\n  Caption = 'abc\nend", "Main.layout", 2,
                  "unterminated string"},
        BadLayout{"MissingEnd", "inherited m: TfrmMain\n  Caption = 'a'\n", "Main.layout", 3, "'end' of m"},
        BadLayout{"BadItemProperty",
                  "inherited m: TfrmMain\n  object b: TdxBarPopupMenu\n    ItemLinks = <\n      item\n        Colour = 1\n"
                  "      end>\n  end\nend",
                  "Main.layout", 5, "unknown item property 'Colour'"}),
    [](const ::testing::TestParamInfo<BadLayout>& i) { return std::string(i.param.name); });

TEST(Layout, HintFollowsTheCaption) {
  EXPECT_EQ("检测新版本", ui::HintFromCaption("检测新版本..."));
  EXPECT_EQ("显示(S)", ui::HintFromCaption("显示(&S)"));
  ui::BarStatic item;
  item.SetCaption("特别声明：禁止用于商业用途！");
  EXPECT_EQ("特别声明：禁止用于商业用途！", item.Hint());
  item.SetCaption("运行");
  EXPECT_EQ("运行", item.Hint());
  item.SetHint("其他");
  item.SetCaption("暂停");
  EXPECT_EQ("其他", item.Hint());  // a hint of its own stays
}

// The real layouts load, every binding resolves, and the form holds what its users see.
TEST(RealLayouts, BuildTheMainForm) {
  fakes::MainFixture f;
  ASSERT_NO_THROW(f.Create());
  TfrmMain& m = *f.form;
  const ui::BuiltForm& b = m.Components();
  EXPECT_EQ("frmMain", b.form->Name());

  // Every event of the layouts is bound.
  for (const auto& c : b.components)
    for (const ui::LayoutProperty& p : c->Layout()->properties)
      if (ui::IsEventProperty(p.name)) {
        EXPECT_TRUE(m.HasHandler(p.value.text)) << c->Name() << "." << p.name;
      }
  EXPECT_TRUE(m.tmrRun->OnTimer && m.tmrAD->OnTimer && m.cxpgcntrlMain->OnDblClick && m.cxLabel9->OnClick);
  EXPECT_TRUE(b.form->OnCreate && b.form->OnDestroy && b.form->OnCloseQuery);
  EXPECT_FALSE(m.dxbrstcState->OnClick);

  // Bars, their items and separators.
  ASSERT_EQ(3u, m.dxbrmngr->bars.size());
  EXPECT_EQ(57, m.dxbrmngr->topDockHeight);
  EXPECT_EQ(22, m.dxbrmngr->bottomDockHeight);
  EXPECT_EQ("消息处理", m.dxbrmngrBar1->caption);
  EXPECT_FALSE(m.dxbrmngrBar1->oneOnRow);
  std::vector<std::string> names;
  std::vector<bool> groups;
  for (const ui::ItemLink& l : m.dxbrmngrBar1->itemLinks) {
    names.push_back(l.item->Name());
    groups.push_back(l.beginGroup);
  }
  EXPECT_EQ((std::vector<std::string>{"dxblbtnStart", "dxblbtnStop", "dxblbtnYanlanWeb", "dxblbtnAbout"}), names);
  EXPECT_EQ((std::vector<bool>{false, false, true, true}), groups);
  EXPECT_EQ(202, m.dxbrmngrBar2->dockedLeft);
  EXPECT_FALSE(m.dxbrmngrBar2->border);
  EXPECT_FALSE(m.dxbrmngrBar2->allowClose);
  EXPECT_EQ(m.pnlAD, m.dxbrcntrlcntnrtmAD->Control());
  EXPECT_EQ(ui::DockSide::Bottom, m.dxbrmngrBar3->dock);
  ASSERT_EQ(3u, m.dxbrmngrBar3->itemLinks.size());
  EXPECT_EQ(m.dxbrstcState, m.dxbrmngrBar3->itemLinks[2].item);

  // Items: captions, hints, pictures.
  struct ItemCase {
    ui::BarItem* item;
    const char* caption;
    const char* hint;
    int image;
  };
  for (const ItemCase& c : {ItemCase{m.dxblbtnStart, "开始", "开始", 11}, ItemCase{m.dxblbtnStop, "暂停", "暂停", 12},
                            ItemCase{m.dxblbtnYanlanWeb, "网站", "网站", 8}, ItemCase{m.dxblbtnAbout, "关于", "关于", 9},
                            ItemCase{m.dxbrbtnBBS, "软件论坛", "软件论坛", 17},
                            ItemCase{m.dxbrbtnHelpForQQ, "软件详情", "软件详情", 4},
                            ItemCase{m.dxbrbtnAutoRun, "开机自动运行", "开机自动运行", 3},
                            ItemCase{m.dxbrbtnUpdate, "检测新版本...", "检测新版本", 2},
                            ItemCase{m.dxbrbtnShowMainWindow, "显示(&S)", "显示(S)", 18},
                            ItemCase{m.dxbrbtnExitMainWindos, "退出(&E)", "退出(E)", 19}}) {
    EXPECT_EQ(c.caption, c.item->Caption()) << c.item->Name();
    EXPECT_EQ(c.hint, c.item->Hint()) << c.item->Name();
    EXPECT_EQ(c.image, c.item->ImageIndex()) << c.item->Name();
    EXPECT_TRUE(c.item->Enabled());
  }
  EXPECT_EQ(m.dxbrpmnPop, m.dxblbtnAbout->DropDownMenu());
  EXPECT_EQ(nullptr, m.dxblbtnStart->DropDownMenu());
  EXPECT_TRUE(m.dxbrbtnBBS->ShowCaptionAndGlyph());
  ASSERT_EQ(2u, m.dxbrpmnTrayPop->ItemLinks().size());
  EXPECT_EQ(m.dxbrbtnShowMainWindow, m.dxbrpmnTrayPop->ItemLinks()[0].item);
  EXPECT_EQ(m.dxbrbtnExitMainWindos, m.dxbrpmnTrayPop->ItemLinks()[1].item);
  ASSERT_EQ(2u, m.dxbrpmnPop->ItemLinks().size());
  EXPECT_EQ(m.dxbrbtnAutoRun, m.dxbrpmnPop->ItemLinks()[0].item);
  EXPECT_EQ(m.dxbrbtnUpdate, m.dxbrpmnPop->ItemLinks()[1].item);

  // Timers, image lists, page control.
  EXPECT_EQ(100, m.tmrRun->Interval());
  EXPECT_EQ(5000, m.tmrAD->Interval());
  EXPECT_TRUE(m.tmrAD->Enabled());
  EXPECT_EQ(32, m.cxmglst->PictureWidth());
  EXPECT_EQ(24, m.cxmglstSmall->PictureWidth());
  EXPECT_EQ(m.cxmglst, m.cxpgcntrlMain->images);
  EXPECT_EQ(m.cxmglstSmall, m.dxbrmngr->smallImages);
  EXPECT_EQ(0, m.cxpgcntrlMain->PageCount());
  EXPECT_EQ(-1, m.cxpgcntrlMain->ActivePageIndex());

  // The usage panel and its nine lines.
  EXPECT_EQ("功能/使用说明", m.cxgrpbxMain->caption);
  EXPECT_EQ((ui::Rect{152, 105, 457, 275}), (ui::Rect{m.cxgrpbxMain->bounds}));
  EXPECT_FALSE(m.cxgrpbxMain->Visible());
  const char* lines[] = {"1.本软件使QQ和TM聊天窗口以标签方式排列",
                         "2.本软件使聊天窗口不再占用宝贵的任务栏",
                         "3.开启本软件后，打开的聊天窗口会自动显示在此",
                         "4.点击右上角的X，程序会最小化到托盘",
                         "5.最小化到托盘后，有任何聊天窗口，程序自动弹出",
                         "6.最小化到托盘后，没有聊天窗口时，程序自动到托盘",
                         "7.没有最小化到托盘时，无聊天窗口，程序也一直显示",
                         "8.更多功能及操作方法，请浏览网站",
                         "bbs.example"};
  ui::Label* labels[] = {m.cxLabel1, m.cxLabel2, m.cxLabel3, m.cxLabel4, m.cxLabel5,
                         m.cxLabel6, m.cxLabel7, m.cxLabel8, m.cxLabel9};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(lines[i], labels[i]->caption);
    EXPECT_EQ(m.cxgrpbxMain, labels[i]->Parent());
    EXPECT_EQ(i < 8 ? 24 + 16 * i : 136, labels[i]->bounds.top);
    EXPECT_EQ(i == 8, labels[i]->link);
  }
  EXPECT_EQ(208, m.cxLabel9->bounds.left);

  // The advertising strip.
  EXPECT_EQ((ui::Rect{0, 0, 411, 57}), (ui::Rect{m.pnlAD->bounds}));
  EXPECT_EQ(0, m.pnlAD->Layout()->Integer("TabOrder"));
  EXPECT_EQ((ui::Rect{-2, -19, 431, 75}), (ui::Rect{m.wbAD->bounds}));
  EXPECT_EQ(m.pnlAD, m.wbAD->Parent());
}

}  // namespace

namespace ui {
bool operator==(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
}  // namespace ui

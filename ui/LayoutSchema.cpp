// The classes a stored layout may name, with the properties each may set. Plain data: the
// names are blank-separated words.
#include <cstring>

#include "ui/Layout.h"

namespace ui {

namespace {

const char kFormProperties[] =
    "Left Top Width Height ClientWidth ClientHeight Caption Color Font.Charset Font.Color Font.Height Font.Name "
    "Font.Style OldCreateOrder PixelsPerInch TextHeight Position BorderIcons OnCreate OnDestroy OnCloseQuery";

const char kControlProperties[] = "Left Top Width Height Align TabOrder Visible Transparent ParentBackground";

const char kLinkProperties[] = "Visible ItemName BeginGroup";

const LayoutClass kClasses[] = {
    {"TfrmBase", true, kFormProperties, "", ""},
    {"TfrmBaseToolbar", true, kFormProperties, "", ""},
    {"TfrmMain", true, kFormProperties, "", ""},
    {"TdxBarManager", false,
     "Font.Charset Font.Color Font.Height Font.Name Font.Style Style UseSystemFont CanCustomize "
     "ImageOptions.Images ImageOptions.LargeImages DockControlHeights",
     "", ""},
    {"TdxBar", false,
     "Caption CaptionButtons DockingStyle DockedDockingStyle Row DockedLeft DockedTop OneOnRow WholeRow "
     "BorderStyle AllowClose AllowQuickCustomizing FloatLeft FloatTop FloatClientWidth FloatClientHeight "
     "UseOwnFont Visible ItemLinks",
     "", kLinkProperties},
    {"TdxBarLargeButton", false,
     "Caption Category Hint Visible Enabled LargeImageIndex ButtonStyle DropDownMenu OnClick", "", ""},
    {"TdxBarButton", false, "Caption Category Hint Visible Enabled ImageIndex PaintStyle OnClick", "", ""},
    {"TdxBarStatic", false, "Caption Category Hint Visible ImageIndex PaintStyle AllowClick OnClick", "", ""},
    {"TdxBarControlContainerItem", false, "Caption Category Hint Visible Control", "", ""},
    {"TdxBarPopupMenu", false, "BarManager ItemLinks UseOwnFont", "", kLinkProperties},
    {"TcxPageControl", false, kControlProperties, "TabPosition Images OnDblClick", ""},
    {"TcxGroupBox", false, kControlProperties, "Caption", ""},
    {"TcxLabel", false, kControlProperties, "Caption Cursor Style.TextColor AutoSize OnClick", ""},
    {"TPanel", false, kControlProperties, "BevelOuter Caption", ""},
    {"TWebBrowser", false, kControlProperties, "", ""},
    {"TTimer", false, "Enabled Interval OnTimer", "", ""},
    {"TcxImageList", false, "Width Height ImageSet", "", ""},
    {"TdxSkinController", false, "Kind NativeStyle UseSkins", "", ""},
};

// Whether `word` is one of the blank-separated words of `list`.
bool HasWord(const char* list, const std::string& word) {
  for (const char* p = list; *p;) {
    std::size_t n = std::strcspn(p, " ");
    if (n == word.size() && word.compare(0, n, p, n) == 0) return true;
    p += n;
    while (*p == ' ') ++p;
  }
  return false;
}

}  // namespace

bool LayoutClass::HasProperty(const std::string& property) const {
  return HasWord(properties, property) || HasWord(moreProperties, property);
}

bool LayoutClass::HasItemProperty(const std::string& property) const { return HasWord(itemProperties, property); }

const LayoutClass* FindLayoutClass(const std::string& className) {
  for (const LayoutClass& c : kClasses)
    if (className == c.name) return &c;
  return nullptr;
}

}  // namespace ui

// The classes a stored layout may name, with the properties each may set.
#include "ui/Layout.h"

namespace ui {

namespace {

const std::vector<std::string> kFormProperties = {
    "Left", "Top", "Width", "Height", "ClientWidth", "ClientHeight", "Caption", "Color", "Font.Charset",
    "Font.Color", "Font.Height", "Font.Name", "Font.Style", "OldCreateOrder", "PixelsPerInch", "TextHeight",
    "Position", "BorderIcons", "OnCreate", "OnDestroy", "OnCloseQuery"};

const std::vector<std::string> kControlProperties = {"Left", "Top", "Width", "Height", "Align", "TabOrder",
                                                      "Visible", "Transparent", "ParentBackground"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<LayoutClass>& Classes() {
  static const std::vector<LayoutClass> classes = {
      {"TfrmBase", true, kFormProperties, {}},
      {"TfrmBaseToolbar", true, kFormProperties, {}},
      {"TfrmMain", true, kFormProperties, {}},
      {"TdxBarManager",
       false,
       {"Font.Charset", "Font.Color", "Font.Height", "Font.Name", "Font.Style", "Style", "UseSystemFont",
        "CanCustomize", "ImageOptions.Images", "ImageOptions.LargeImages", "DockControlHeights"},
       {}},
      {"TdxBar",
       false,
       {"Caption", "CaptionButtons", "DockingStyle", "DockedDockingStyle", "Row", "DockedLeft", "DockedTop",
        "OneOnRow", "WholeRow", "BorderStyle", "AllowClose", "AllowQuickCustomizing", "FloatLeft", "FloatTop",
        "FloatClientWidth", "FloatClientHeight", "UseOwnFont", "Visible", "ItemLinks"},
       {"Visible", "ItemName", "BeginGroup"}},
      {"TdxBarLargeButton",
       false,
       {"Caption", "Category", "Hint", "Visible", "Enabled", "LargeImageIndex", "ButtonStyle", "DropDownMenu",
        "OnClick"},
       {}},
      {"TdxBarButton",
       false,
       {"Caption", "Category", "Hint", "Visible", "Enabled", "ImageIndex", "PaintStyle", "OnClick"},
       {}},
      {"TdxBarStatic",
       false,
       {"Caption", "Category", "Hint", "Visible", "ImageIndex", "PaintStyle", "AllowClick", "OnClick"},
       {}},
      {"TdxBarControlContainerItem", false, {"Caption", "Category", "Hint", "Visible", "Control"}, {}},
      {"TdxBarPopupMenu", false, {"BarManager", "ItemLinks", "UseOwnFont"}, {"Visible", "ItemName", "BeginGroup"}},
      {"TcxPageControl", false, Join(kControlProperties, {"TabPosition", "Images", "OnDblClick"}), {}},
      {"TcxGroupBox", false, Join(kControlProperties, {"Caption"}), {}},
      {"TcxLabel", false,
       Join(kControlProperties, {"Caption", "Cursor", "Style.TextColor", "AutoSize", "OnClick"}), {}},
      {"TPanel", false, Join(kControlProperties, {"BevelOuter", "Caption"}), {}},
      {"TWebBrowser", false, kControlProperties, {}},
      {"TTimer", false, {"Enabled", "Interval", "OnTimer"}, {}},
      {"TcxImageList", false, {"Width", "Height", "ImageSet"}, {}},
      {"TdxSkinController", false, {"Kind", "NativeStyle", "UseSkins"}, {}},
  };
  return classes;
}

}  // namespace

const LayoutClass* FindLayoutClass(const std::string& className) {
  for (const LayoutClass& c : Classes())
    if (c.name == className) return &c;
  return nullptr;
}

}  // namespace ui

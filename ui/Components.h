// The component model of the program's window: what a stored layout describes and what the
// form's handlers drive. Each class here holds the behaviour that does not depend on the window
// system (hint rule, enabled test, error guard, page activation, timer switching); the Win32
// widgets derive from them and override the protected hooks to show the state on the screen.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Exception.h"

// <windows.h> maps MessageBox to MessageBoxA/W; here it is a member name.
#ifdef MessageBox
#undef MessageBox
#endif

namespace ui {

using Handle = std::uintptr_t;  // a native handle (window, menu, icon, key) as a number

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

class Component;
class LayoutObject;
using NotifyEvent = std::function<void(Component* sender)>;
using CloseQueryEvent = std::function<void(Component* sender, bool& canClose)>;

// ---------------------------------------------------------------------------------------------
// Application: the title, the icon, the executable's path, message boxes and the default error
// box. One exists per process (SetApplication); the Win32 one also runs the message loop.
class Application {
 public:
  virtual ~Application() = default;
  virtual std::string Title() const = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual std::string ExeName() const = 0;  // full path of the executable
  virtual Handle Icon() const = 0;          // the executable's main icon
  // A modal box owned by the application's own window; returns the button chosen, 0 on failure.
  virtual int MessageBox(const std::string& text, const std::string& caption, int flags) = 0;
  // The default error box: text, error icon, OK, titled with the title.
  virtual void ShowErrorBox(const std::string& text) = 0;
  // Ends the message loop.
  virtual void Terminate() = 0;

  // The default handler for an error that escapes a handler, a tick or a click.
  void HandleException(const std::exception& e);
  void HandleException(const std::string& message);
};

Application* GetApplication();
void SetApplication(Application* app);

// The text of the default error box: the message, with a full stop appended only when its last
// character sorts after "." (so "...'" and "...!" stay as they are).
std::string ErrorBoxText(const std::string& message);

// Runs f; an error that escapes it goes to the application's default handler.
void Guarded(const std::function<void()>& f);

// ---------------------------------------------------------------------------------------------
class Component {
 public:
  virtual ~Component() = default;
  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& ClassName() const { return className_; }
  void SetClassName(const std::string& name) { className_ = name; }
  Component* Parent() const { return parent_; }
  void SetParent(Component* p) { parent_ = p; }
  // The merged layout description this component was made from (null for run-time objects).
  const LayoutObject* Layout() const { return layout_; }
  void SetLayout(const LayoutObject* l) { layout_ = l; }

  // Called once all components of the form exist, their layout values are read and their
  // references are resolved, parents before children. Platform widgets create their windows here.
  virtual void Loaded() {}

 private:
  std::string name_;
  std::string className_;
  Component* parent_ = nullptr;
  const LayoutObject* layout_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
class Timer : public Component {
 public:
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Enabled() const { return enabled_; }
  // true starts the timer with a fresh period, false stops it; assigning the current value
  // changes nothing, so a running timer keeps its phase. When the platform cannot start the
  // timer, its error is raised and Enabled keeps its former value.
  void SetEnabled(bool on);
  NotifyEvent OnTimer;
  // One period has passed (called by the platform): runs OnTimer inside the error guard.
  void Tick();
  // The platform timer is first asked for here, once the layout's interval and switch are both
  // read; a refusal goes to the application's error handler, the timer stays off and the form
  // goes on loading.
  void Loaded() override;

 protected:
  // Starts or stops the platform timer from Enabled and Interval; raises the platform's error
  // when the timer cannot be started. Before Loaded there is no platform timer to touch.
  virtual void Restart() {}
  bool IsLoaded() const { return loaded_; }

 private:
  int interval_ = 1000;
  bool enabled_ = true;
  bool loaded_ = false;
};

// ---------------------------------------------------------------------------------------------
class ImageList : public Component {
 public:
  int PictureWidth() const { return width_; }
  int PictureHeight() const { return height_; }
  void SetPictureSize(int w, int h) {
    width_ = w;
    height_ = h;
  }
  virtual int Count() const { return 0; }
  // Makes an icon of picture `index`; the caller owns it and releases it with ReleaseIcon.
  virtual Handle GetIcon(int index) = 0;
  virtual void ReleaseIcon(Handle icon) = 0;

 private:
  int width_ = 16;
  int height_ = 16;
};

// An icon taken from an image list, released when it goes.
class TempIcon {
 public:
  TempIcon(ImageList& list, int index) : list_(list), icon_(list.GetIcon(index)) {}
  ~TempIcon() {
    if (icon_) list_.ReleaseIcon(icon_);
  }
  TempIcon(const TempIcon&) = delete;
  TempIcon& operator=(const TempIcon&) = delete;
  Handle Get() const { return icon_; }

 private:
  ImageList& list_;
  Handle icon_;
};

// ---------------------------------------------------------------------------------------------
// Bar items: buttons, large buttons, the static text and the container item of a bar manager.
class BarItem : public Component {
 public:
  const std::string& Caption() const { return caption_; }
  // Sets the caption; a hint that still equals the old caption (without "&" and "...") takes the
  // new caption so reduced.
  void SetCaption(const std::string& caption);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& hint);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  NotifyEvent OnClick;
  // The user's click and a click made by code: runs OnClick only while enabled, inside the error
  // guard.
  void Click();

 protected:
  virtual void Changed() {}  // caption, hint, picture or enabled state changed

 private:
  std::string caption_;
  std::string hint_;
  bool enabled_ = true;
  int imageIndex_ = -1;
};

// The text that hints are made of: the caption without "&" and without "...".
std::string HintFromCaption(const std::string& caption);

class BarPopupMenu;

class BarButton : public BarItem {
 public:
  bool ShowCaptionAndGlyph() const { return captionGlyph_; }  // picture beside the caption
  void SetShowCaptionAndGlyph(bool on) { captionGlyph_ = on; }

 private:
  bool captionGlyph_ = false;
};

class BarLargeButton : public BarItem {
 public:
  // With a drop-down menu the button is split: the button part clicks, the arrow opens the menu.
  BarPopupMenu* DropDownMenu() const { return dropDown_; }
  void SetDropDownMenu(BarPopupMenu* menu) { dropDown_ = menu; }

 private:
  BarPopupMenu* dropDown_ = nullptr;
};

class BarStatic : public BarItem {};

class BarContainerItem : public BarItem {
 public:
  Component* Control() const { return control_; }
  void SetControl(Component* c) { control_ = c; }

 private:
  Component* control_ = nullptr;
};

struct ItemLink {
  BarItem* item = nullptr;
  bool beginGroup = false;  // a group line before the item
};

class BarPopupMenu : public Component {
 public:
  std::vector<ItemLink>& ItemLinks() { return links_; }
  const std::vector<ItemLink>& ItemLinks() const { return links_; }
  bool IsOpen() const { return open_; }
  // Shows the menu at a screen point and returns when it has closed; choosing an entry clicks its
  // item. While the menu is already open a further request does nothing.
  void Popup(int x, int y);

 protected:
  // Shows the menu and returns the chosen item, or null. Timers and other messages go on being
  // handled meanwhile.
  virtual BarItem* TrackMenu(int x, int y) = 0;

 private:
  std::vector<ItemLink> links_;
  bool open_ = false;
};

enum class DockSide { Top, Bottom };

class BarManager;

class Bar : public Component {
 public:
  std::string caption;
  DockSide dock = DockSide::Top;
  int row = 0;
  int dockedLeft = 0;
  bool oneOnRow = true;
  bool wholeRow = true;
  bool border = true;
  bool allowClose = true;
  std::vector<ItemLink> itemLinks;
  BarManager* Manager() const;
};

class BarManager : public Component {
 public:
  ImageList* smallImages = nullptr;
  ImageList* largeImages = nullptr;
  int topDockHeight = 0;
  int bottomDockHeight = 0;
  std::vector<Bar*> bars;
};

// ---------------------------------------------------------------------------------------------
class PageControl;

class TabSheet : public Component {
 public:
  explicit TabSheet(PageControl* owner) : owner_(owner) {}
  PageControl* Owner() const { return owner_; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  std::intptr_t Tag = 0;
  int PageIndex() const;
  // The page's own native window, made on first demand.
  virtual Handle WindowHandle() { return 0; }

 private:
  PageControl* owner_;
  std::string caption_;
  int imageIndex_ = -1;
};

class PageControl : public Component {
 public:
  ~PageControl() override;
  int PageCount() const { return static_cast<int>(pages_.size()); }
  TabSheet* Pages(int index) const;
  int ActivePageIndex() const { return active_; }
  TabSheet* ActivePage() const { return active_ < 0 ? nullptr : pages_[active_].get(); }
  // Makes the page active (null: none), or, while CanChangePage refuses the page on show or the
  // one asked for, remembers it as the page asked for, which Settle makes active later. A later
  // request replaces an earlier one.
  void SetActivePage(TabSheet* page);
  void SetActivePageIndex(int index);
  // The page asked for and not made active yet, or null.
  TabSheet* RequestedPage() const { return requested_; }
  // Makes a page owned by this control and attaches it as the last page with a tab; when no page
  // is active at that moment and `activateFirst` holds, it becomes active at once.
  TabSheet* AddPage(bool activateFirst = true);
  // Frees a page: removes its tab and destroys its window. When it was the active page the next
  // page becomes active, else the previous one, else none (a next page that may not be shown yet
  // is asked for instead).
  void FreePage(TabSheet* page);
  ImageList* images = nullptr;
  NotifyEvent OnDblClick;
  // A left double-click on the control's own area (called by the platform).
  void DblClick();

  // Asked before the window of a page is shown, hidden or moved: false while that would wait on
  // what the page holds (another program's window whose thread does not answer). Unset: always.
  enum class PageChange { kShow, kHide, kMove };
  std::function<bool(TabSheet* page, PageChange change)> CanChangePage;
  bool MayChange(TabSheet* page, PageChange change) const {
    return !page || !CanChangePage || CanChangePage(page, change);
  }
  // Makes what was put off while CanChangePage refused it, as far as it now allows: the page
  // asked for becomes active, and the platform places what it could not place.
  void Settle();

 protected:
  // The platform's share of Settle.
  virtual void SettleWindows() {}
  virtual std::unique_ptr<TabSheet> MakePage() { return std::make_unique<TabSheet>(this); }
  virtual void PageAdded(TabSheet*) {}
  virtual void PageRemoving(TabSheet*) {}
  virtual void PageChanged(TabSheet*) {}  // caption or picture
  virtual void ActiveChanged(TabSheet* old, TabSheet* now) {
    (void)old;
    (void)now;
  }
  friend class TabSheet;

 private:
  void Activate(int index);
  std::vector<std::unique_ptr<TabSheet>> pages_;
  int active_ = -1;
  TabSheet* requested_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Controls of the form: group box, label, panel, web browser.
class Control : public Component {
 public:
  bool Visible() const { return visible_; }
  void SetVisible(bool on);
  Rect bounds;  // left, top, right, bottom in the parent's client area

 protected:
  virtual void VisibleChanged() {}

 private:
  bool visible_ = true;
};

class GroupBox : public Control {
 public:
  std::string caption;
};

class Label : public Control {
 public:
  std::string caption;
  bool link = false;  // blue text, hand cursor
  NotifyEvent OnClick;
  void Click();  // inside the error guard
};

class Panel : public Control {};

// The WebBrowser control, as far as the program uses it: one navigation.
class WebBrowser : public Control {
 public:
  struct VariantI4 {
    std::int32_t value = 0;
  };
  // Navigates the control to `url`, passing the one variant `optional` in each of the four
  // optional places (flags, target frame, post data, headers). Returns the control's result
  // code (negative: refused).
  virtual long Navigate(const std::u16string& url, const VariantI4& optional) = 0;
};

// ---------------------------------------------------------------------------------------------
// A top-level form.
class Form : public Component {
 public:
  virtual std::string Caption() const = 0;
  virtual void SetCaption(const std::string& caption) = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int w) = 0;   // keeps the top-left corner
  virtual void SetHeight(int h) = 0;  // keeps the top-left corner
  virtual bool Visible() const = 0;
  // Visible, then raised to the top (activation not suppressed).
  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Brings a minimised window back to its normal size (nothing otherwise).
  virtual void Restore() = 0;
  // The native window; asking for it creates the window, still hidden.
  virtual Handle WindowHandle() = 0;
  // Runs the close query; when it allows, the form closes and, being the main form, ends the
  // application's message loop.
  void Close();
  // Minimises the window (as its minimise box does).
  virtual void Minimize() = 0;
  // Takes the window out of the user's sight at once without changing its show state, place,
  // order or the activation (it becomes fully transparent and lets clicks through), for when
  // hiding it would have to wait; Show and Hide end it.
  virtual void Conceal() = 0;
  virtual bool Concealed() const = 0;

  NotifyEvent OnCreate;
  NotifyEvent OnDestroy;
  CloseQueryEvent OnCloseQuery;
  // The form's own message handler for application-defined and session messages: returns true
  // when it handled the message (then `result` is the answer).
  std::function<bool(unsigned message, std::uintptr_t wParam, std::intptr_t lParam, std::intptr_t& result)>
      OnMessage;

 protected:
  virtual void CloseAllowed() = 0;  // the close query said yes
};

}  // namespace ui

#include "ui/Components.h"

#include <algorithm>

namespace ui {

// ---------------------------------------------------------------------------------------------
namespace {
Application* g_application = nullptr;
}

Application* GetApplication() { return g_application; }
void SetApplication(Application* app) { g_application = app; }

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
    return message + ".";
  return message;
}

void Application::HandleException(const std::exception& e) { HandleException(std::string(e.what())); }

void Application::HandleException(const std::string& message) { ShowErrorBox(ErrorBoxText(message)); }

void Guarded(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    if (Application* app = GetApplication()) app->HandleException(e);
  } catch (...) {
    if (Application* app = GetApplication()) app->HandleException(std::string("Unknown error"));
  }
}

// ---------------------------------------------------------------------------------------------
void Timer::SetInterval(int ms) {
  if (ms == interval_) return;
  const int former = interval_;
  interval_ = ms;
  try {
    Restart();
  } catch (...) {
    // The platform refused the new period. Interval reads as before, but a running timer is
    // not left running: the platform stops the old period before it asks for the new one (so
    // does the Win32 timer), and no ticks come until the timer is started again.
    interval_ = former;
    throw;
  }
}

void Timer::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  try {
    Restart();
  } catch (...) {
    enabled_ = !on;  // the platform refused to start it: it stays off, as it was
    throw;
  }
}

void Timer::Loaded() {
  loaded_ = true;
  bool started = false;
  Guarded([&] {
    Restart();
    started = true;
  });
  if (!started) SetEnabled(false);
}

void Timer::Tick() {
  if (!enabled_ || !OnTimer) return;
  Guarded([this] { OnTimer(this); });
}

// ---------------------------------------------------------------------------------------------
std::string HintFromCaption(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption.compare(i, 3, "...") == 0) {
      i += 2;
      continue;
    }
    if (caption[i] == '&') continue;
    out += caption[i];
  }
  return out;
}

void BarItem::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  bool hintFollows = hint_ == HintFromCaption(caption_);
  caption_ = caption;
  if (hintFollows) hint_ = HintFromCaption(caption_);
  Changed();
}

void BarItem::SetHint(const std::string& hint) {
  hint_ = hint;
  Changed();
}

void BarItem::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  Changed();
}

void BarItem::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  Changed();
}

void BarItem::Click() {
  if (!enabled_ || !OnClick) return;
  Guarded([this] { OnClick(this); });
}

void BarPopupMenu::Popup(int x, int y) {
  if (open_) return;
  open_ = true;
  BarItem* chosen = nullptr;
  try {
    chosen = TrackMenu(x, y);
  } catch (...) {
    open_ = false;
    throw;
  }
  open_ = false;
  if (chosen) chosen->Click();
}

BarManager* Bar::Manager() const { return dynamic_cast<BarManager*>(Parent()); }

// ---------------------------------------------------------------------------------------------
void TabSheet::SetCaption(const std::string& caption) {
  caption_ = caption;
  owner_->PageChanged(this);
}

void TabSheet::SetImageIndex(int index) {
  imageIndex_ = index;
  owner_->PageChanged(this);
}

int TabSheet::PageIndex() const {
  for (int i = 0; i < owner_->PageCount(); ++i)
    if (owner_->Pages(i) == this) return i;
  return -1;
}

PageControl::~PageControl() = default;

TabSheet* PageControl::Pages(int index) const {
  if (index < 0 || index >= PageCount()) throw Exception(Format("List index out of bounds (%d)", index));
  return pages_[static_cast<std::size_t>(index)].get();
}

void PageControl::SetActivePage(TabSheet* page) {
  int index = page ? page->PageIndex() : -1;
  SetActivePageIndex(index);
}

void PageControl::SetActivePageIndex(int index) {
  if (index < -1 || index >= PageCount()) index = -1;
  requested_ = nullptr;
  if (index == active_) return;
  TabSheet* now = index < 0 ? nullptr : pages_[static_cast<std::size_t>(index)].get();
  if (!MayChange(ActivePage(), PageChange::kHide) || !MayChange(now, PageChange::kShow)) {
    requested_ = now;
    return;
  }
  Activate(index);
}

void PageControl::Activate(int index) {
  TabSheet* old = ActivePage();
  active_ = index;
  ActiveChanged(old, ActivePage());
}

void PageControl::Settle() {
  if (requested_ && MayChange(ActivePage(), PageChange::kHide) && MayChange(requested_, PageChange::kShow)) {
    TabSheet* page = requested_;
    requested_ = nullptr;
    if (page->PageIndex() != active_) Activate(page->PageIndex());
  }
  SettleWindows();
}

TabSheet* PageControl::AddPage(bool activateFirst) {
  pages_.push_back(MakePage());
  TabSheet* page = pages_.back().get();
  PageAdded(page);
  if (active_ < 0 && activateFirst) SetActivePageIndex(PageCount() - 1);
  return page;
}

void PageControl::FreePage(TabSheet* page) {
  int index = page ? page->PageIndex() : -1;
  if (index < 0) return;
  bool wasActive = index == active_;
  if (requested_ == page) requested_ = nullptr;
  PageRemoving(page);
  std::unique_ptr<TabSheet> gone = std::move(pages_[static_cast<std::size_t>(index)]);
  pages_.erase(pages_.begin() + index);
  if (wasActive) {
    // The nearest page after it, else the nearest before it, else none.
    active_ = -1;
    int next = index < PageCount() ? index : index - 1;
    TabSheet* nextPage = next >= 0 ? pages_[static_cast<std::size_t>(next)].get() : nullptr;
    if (nextPage && !MayChange(nextPage, PageChange::kShow)) {
      if (!requested_) requested_ = nextPage;  // shown by Settle once it may be
      nextPage = nullptr;
      next = -1;
    }
    active_ = next;
    ActiveChanged(nullptr, nextPage);
  } else if (active_ > index) {
    --active_;
  }
  gone.reset();
}

void PageControl::DblClick() {
  if (!OnDblClick) return;
  Guarded([this] { OnDblClick(this); });
}

// ---------------------------------------------------------------------------------------------
void Control::SetVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  VisibleChanged();
}

void Label::Click() {
  if (!OnClick) return;
  Guarded([this] { OnClick(this); });
}

// ---------------------------------------------------------------------------------------------
void Form::Close() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (canClose) CloseAllowed();
}

}  // namespace ui

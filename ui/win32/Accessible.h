// The accessible object of a drawn widget window (a dock, the page control): the window answers
// WM_GETOBJECT for its client area with an IAccessible whose children are the elements the widget
// shows (ui/Accessible.h), and tells assistive tools through WinEvents when a name, the selection
// or the set of elements changes. Default actions are posted to the window and run there, so a
// tool never waits for a box that a click opens. Objects still held by a tool when the window
// goes answer CO_E_OBJNOTCONNECTED from every method.
//
// An element that shows a window of ours (the control an item hosts, the active page) is that
// window's standard object. Those objects are made and served in the process's multithreaded
// apartment, not on the GUI thread: a page holds another program's chat, and whatever a tool asks
// through the page about the chat (which may hang) then waits on a thread of COM's; the GUI
// thread waits only a bounded time for the object to be made.
#pragma once

#include "ui/win32/Window.h"  // first: <windows.h> without its MessageBox macro

#include <memory>
#include <string>
#include <vector>

#include "ui/Accessible.h"

namespace ui::win32 {

// What a widget tells its accessible object; everything is asked on the widget's thread.
class AccessibleHost {
 public:
  virtual ~AccessibleHost() = default;
  virtual HWND AccessibleWindow() const = 0;
  virtual std::vector<AccessibleElement> AccessibleElements() = 0;
  // Where an element shows, client coordinates.
  virtual RECT AccessibleRect(const AccessibleElement& e) = 0;
  // Name and role (ROLE_SYSTEM_...) of the widget itself.
  virtual std::string AccessibleName() = 0;
  virtual long AccessibleRoleOfWidget() const = 0;
  // The window an element shows, whose own object stands for the element; null for none. By
  // default the window of the control a container item hosts.
  virtual HWND AccessibleElementWindow(const AccessibleElement& e);
};

class AccessibleServer {
 public:
  explicit AccessibleServer(AccessibleHost& host);
  ~AccessibleServer();  // disconnects
  AccessibleServer(const AccessibleServer&) = delete;
  AccessibleServer& operator=(const AccessibleServer&) = delete;

  // WM_GETOBJECT, a posted default action and WM_DESTROY (which disconnects the objects handed
  // out); true when the message was handled (then `result` is the answer).
  bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Compares the elements with those last seen and fires the WinEvents for what changed.
  void Update(const std::vector<AccessibleElement>& elements);

  struct Link {
    AccessibleHost* host = nullptr;
  };

 private:
  void Disconnect();
  AccessibleHost& host_;
  std::shared_ptr<Link> link_;
  std::vector<AccessibleElement> seen_;  // as last told (none before the first change)
};

}  // namespace ui::win32

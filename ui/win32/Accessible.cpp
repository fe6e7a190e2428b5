#include "ui/win32/Accessible.h"

#include <ole2.h>
#include <oleacc.h>

#include <new>

namespace ui::win32 {

namespace {

// Posted to the widget's window: run the default action of element wParam, whose target is lParam.
constexpr UINT kActionMessage = WM_APP + 0x3A1;

long SystemRole(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessibleRole::SplitButton: return ROLE_SYSTEM_SPLITBUTTON;
    case AccessibleRole::ButtonDropDown: return ROLE_SYSTEM_BUTTONDROPDOWN;
    case AccessibleRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccessibleRole::Window: return ROLE_SYSTEM_WINDOW;
    case AccessibleRole::PageTab: return ROLE_SYSTEM_PAGETAB;
  }
  return ROLE_SYSTEM_CLIENT;
}

long SystemStates(unsigned states) {
  long out = 0;
  if (states & kAccUnavailable) out |= STATE_SYSTEM_UNAVAILABLE;
  if (states & kAccSelected) out |= STATE_SYSTEM_SELECTED;
  if (states & kAccSelectable) out |= STATE_SYSTEM_SELECTABLE;
  if (states & kAccFocusable) out |= STATE_SYSTEM_FOCUSABLE;
  if (states & kAccReadOnly) out |= STATE_SYSTEM_READONLY;
  if (states & kAccHasPopup) out |= STATE_SYSTEM_HASPOPUP;
  return out;
}

HRESULT Text(const std::string& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_FALSE;
  try {  // no error may leave a COM method
    *out = SysAllocString(Wide(text).c_str());
  } catch (...) {
  }
  return *out ? S_OK : E_OUTOFMEMORY;
}

// ---------------------------------------------------------------------------------------------
// The standard objects of the windows that elements show, made and served in the process's
// multithreaded apartment by a thread of their own (started at the first request, kept for good:
// the apartment lasts while a thread is in it). The GUI thread asks for one object at a time and
// waits a bounded time; one made too late is let go by the maker.

constexpr DWORD kWindowObjectWaitMs = 1000;

enum : LONG { kIdle, kAsked, kMade, kAbandoned };

struct WindowObjectMaker {
  HANDLE wake;          // auto-reset: a request waits
  HANDLE made;          // auto-reset: the request's object is in `stream` (null: none)
  HWND window;          // the request's window
  IStream* stream;      // the object, marshalled
  volatile LONG state;  // kIdle, kAsked, kMade or kAbandoned, changed interlocked
};
WindowObjectMaker g_maker;  // zeros until the first request

void Rewind(IStream* stream) {
  LARGE_INTEGER start = {};
  stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

void ReleaseMarshalled(IStream* stream) {
  if (!stream) return;
  Rewind(stream);
  CoReleaseMarshalData(stream);
  stream->Release();
}

DWORD WINAPI MakeWindowObjects(void*) {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  for (;;) {
    WaitForSingleObject(g_maker.wake, INFINITE);
    IStream* stream = nullptr;
    IDispatch* object = nullptr;
    if (com && SUCCEEDED(CreateStdAccessibleObject(g_maker.window, OBJID_WINDOW, __uuidof(IDispatch),
                                                   reinterpret_cast<void**>(&object)))) {
      // Marshalled as for another process, so that whoever unmarshals it calls into this
      // apartment (an in-process marshalling could hand the GUI thread the bare object).
      if (SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) {
        if (SUCCEEDED(CoMarshalInterface(stream, __uuidof(IDispatch), object, MSHCTX_LOCAL, nullptr, MSHLFLAGS_NORMAL))) {
          Rewind(stream);
        } else {
          stream->Release();
          stream = nullptr;
        }
      }
      object->Release();  // the marshalled reference keeps it
    }
    g_maker.stream = stream;
    if (InterlockedCompareExchange(&g_maker.state, kMade, kAsked) == kAbandoned) {
      g_maker.stream = nullptr;
      ReleaseMarshalled(stream);
      InterlockedExchange(&g_maker.state, kIdle);
    } else {
      SetEvent(g_maker.made);
    }
  }
}

// Waits for `event` at most `ms`, meanwhile handling only what other threads send to this
// thread's windows (making a window's object asks the window about itself).
bool WaitHandlingSentMessages(HANDLE event, DWORD ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now < end ? static_cast<DWORD>(end - now) : 0;
    const DWORD woke = MsgWaitForMultipleObjects(1, &event, FALSE, left, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    if (woke != WAIT_OBJECT_0 + 1) return false;
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    if (left == 0) return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
  }
}

// The standard object of one of our windows, for the GUI thread: S_FALSE when none came in time.
HRESULT WindowObject(HWND window, IDispatch** out) {
  *out = nullptr;
  if (!g_maker.wake) {
    HANDLE wake = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE made = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = wake && made ? CreateThread(nullptr, 0, MakeWindowObjects, nullptr, 0, nullptr) : nullptr;
    if (!thread) {
      if (wake) CloseHandle(wake);
      if (made) CloseHandle(made);
      return S_FALSE;
    }
    CloseHandle(thread);
    g_maker.made = made;
    g_maker.wake = wake;
  }
  if (g_maker.state != kIdle) return S_FALSE;  // one asked for earlier is still being made
  g_maker.window = window;
  InterlockedExchange(&g_maker.state, kAsked);
  SetEvent(g_maker.wake);
  WaitHandlingSentMessages(g_maker.made, kWindowObjectWaitMs);
  if (InterlockedCompareExchange(&g_maker.state, kAbandoned, kAsked) == kAsked) return S_FALSE;
  IStream* stream = g_maker.stream;
  g_maker.stream = nullptr;
  InterlockedExchange(&g_maker.state, kIdle);
  if (!stream) return S_FALSE;
  if (FAILED(CoUnmarshalInterface(stream, __uuidof(IDispatch), reinterpret_cast<void**>(out)))) {
    *out = nullptr;
    ReleaseMarshalled(stream);
    return S_FALSE;
  }
  stream->Release();
  return S_OK;
}

// ---------------------------------------------------------------------------------------------

// One node of the tree: the widget itself (scope null) or an element with parts of its own (a
// split button), which it finds again by its target at every call.
class AccessibleObject final : public IAccessible {
 public:
  AccessibleObject(std::shared_ptr<AccessibleServer::Link> link, Component* scope)
      : link_(std::move(link)), scope_(scope) {}

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (riid != __uuidof(IUnknown) && riid != __uuidof(IDispatch) && riid != __uuidof(IAccessible))
      return E_NOINTERFACE;
    *out = static_cast<IAccessible*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  STDMETHODIMP_(ULONG) Release() override {
    LONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return static_cast<ULONG>(n);
  }

  // IDispatch: the interface is used through its vtable only. As every method, these clear what
  // they hand out first and answer CO_E_OBJNOTCONNECTED once the window has gone.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return IfConnected(S_OK);
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return IfConnected(E_NOTIMPL);
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return IfConnected(E_NOTIMPL);
  }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT* result, EXCEPINFO* error,
                      UINT* badArgument) override {
    if (result) VariantInit(result);
    if (error) *error = EXCEPINFO{};
    if (badArgument) *badArgument = 0;
    return IfConnected(E_NOTIMPL);
  }

  // IAccessible
  STDMETHODIMP get_accParent(IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    Node n;
    if (HRESULT hr = Resolve(CHILDID_SELF, n); FAILED(hr)) return hr;
    if (n.scope >= 0) return MakeObject(nullptr, out);
    if (FAILED(AccessibleObjectFromWindow(n.hwnd, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(out))))
      return S_FALSE;
    return S_OK;
  }
  STDMETHODIMP get_accChildCount(long* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    Node n;
    if (HRESULT hr = Resolve(CHILDID_SELF, n); FAILED(hr)) return hr;
    *count = static_cast<long>(n.children.size());
    return S_OK;
  }
  STDMETHODIMP get_accChild(VARIANT child, IDispatch** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    if (n.index < 0) return E_INVALIDARG;
    return ChildObject(n, n.index, out);
  }
  STDMETHODIMP get_accName(VARIANT child, BSTR* out) override {
    if (out) *out = nullptr;
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    return Text(n.target ? n.target->name : n.host->AccessibleName(), out);
  }
  STDMETHODIMP get_accValue(VARIANT child, BSTR* out) override { return NoText(child, out); }
  STDMETHODIMP get_accDescription(VARIANT child, BSTR* out) override { return NoText(child, out); }
  STDMETHODIMP get_accRole(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    out->vt = VT_I4;
    out->lVal = n.target ? SystemRole(n.target->role) : n.host->AccessibleRoleOfWidget();
    return S_OK;
  }
  STDMETHODIMP get_accState(VARIANT child, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    out->vt = VT_I4;
    out->lVal = (n.target ? SystemStates(n.target->states) : 0) |
                (IsWindowVisible(n.hwnd) ? 0 : STATE_SYSTEM_INVISIBLE);
    return S_OK;
  }
  STDMETHODIMP get_accHelp(VARIANT child, BSTR* out) override { return NoText(child, out); }
  STDMETHODIMP get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    if (file) *file = nullptr;
    if (!topic) return E_POINTER;
    *topic = 0;
    return NoText(child, file);
  }
  STDMETHODIMP get_accKeyboardShortcut(VARIANT child, BSTR* out) override { return NoText(child, out); }
  STDMETHODIMP get_accFocus(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    Node n;
    if (HRESULT hr = Resolve(CHILDID_SELF, n); FAILED(hr)) return hr;
    if (n.scope >= 0 || GetFocus() != n.hwnd) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    return S_OK;
  }
  STDMETHODIMP get_accSelection(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    Node n;
    if (HRESULT hr = Resolve(CHILDID_SELF, n); FAILED(hr)) return hr;
    for (std::size_t k = 0; k < n.children.size(); ++k)
      if (n.elements[static_cast<std::size_t>(n.children[k])].states & kAccSelected) {
        out->vt = VT_I4;
        out->lVal = static_cast<long>(k + 1);
        return S_OK;
      }
    return S_FALSE;
  }
  STDMETHODIMP get_accDefaultAction(VARIANT child, BSTR* out) override {
    if (out) *out = nullptr;
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    const char* action = n.target ? DefaultActionName(*n.target) : nullptr;
    return Text(action ? action : "", out);
  }
  STDMETHODIMP accSelect(long flags, VARIANT child) override {
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    if (!n.target || !(n.target->states & kAccSelectable)) return DISP_E_MEMBERNOTFOUND;
    if (!(flags & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS))) return E_INVALIDARG;
    return Post(n);  // selecting a tab is its default action
  }
  STDMETHODIMP accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    *left = *top = *width = *height = 0;
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    RECT r = Rect(n, n.target);
    *left = r.left;
    *top = r.top;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
  }
  STDMETHODIMP accNavigate(long direction, VARIANT start, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    Node n;
    if (HRESULT hr = Resolve(start, n); FAILED(hr)) return hr;
    long count = static_cast<long>(n.children.size()), from = n.index < 0 ? 0 : n.position;
    long to = 0;
    switch (direction) {
      case NAVDIR_FIRSTCHILD: to = n.index < 0 ? 1 : 0; break;
      case NAVDIR_LASTCHILD: to = n.index < 0 ? count : 0; break;
      case NAVDIR_NEXT:
      case NAVDIR_RIGHT: to = n.index < 0 ? 0 : from + 1; break;
      case NAVDIR_PREVIOUS:
      case NAVDIR_LEFT: to = n.index < 0 ? 0 : from - 1; break;
      case NAVDIR_UP:
      case NAVDIR_DOWN: return S_FALSE;
      default: return E_INVALIDARG;
    }
    if (to < 1 || to > count) return S_FALSE;
    return ChildVariant(n, n.children[static_cast<std::size_t>(to - 1)], to, out);
  }
  STDMETHODIMP accHitTest(long x, long y, VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    Node n;
    if (HRESULT hr = Resolve(CHILDID_SELF, n); FAILED(hr)) return hr;
    POINT pt = {x, y};
    for (std::size_t k = 0; k < n.children.size(); ++k) {
      RECT r = Rect(n, &n.elements[static_cast<std::size_t>(n.children[k])]);
      if (PtInRect(&r, pt)) return ChildVariant(n, n.children[k], static_cast<long>(k + 1), out);
    }
    RECT self = Rect(n, n.target);
    if (!PtInRect(&self, pt)) return S_FALSE;
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    return S_OK;
  }
  STDMETHODIMP accDoDefaultAction(VARIANT child) override {
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    if (!n.target || !DefaultActionName(*n.target)) return DISP_E_MEMBERNOTFOUND;
    return Post(n);
  }
  STDMETHODIMP put_accName(VARIANT, BSTR) override { return IfConnected(E_NOTIMPL); }
  STDMETHODIMP put_accValue(VARIANT, BSTR) override { return IfConnected(E_NOTIMPL); }

 private:
  // What one call is about: the node, its children, and the element the child id names.
  struct Node {
    Node();
    ~Node();
    AccessibleHost* host = nullptr;
    HWND hwnd = nullptr;
    std::vector<AccessibleElement> elements;
    int scope = -1;                             // this node's element (-1: the widget itself)
    std::vector<int> children;                  // its parts
    int index = -1;                             // the element the child id names (-1: the node)
    long position = 0;                          // its child id
    const AccessibleElement* target = nullptr;  // elements[index], or this node's element
  };

  HRESULT Resolve(const VARIANT& child, Node& n);
  HRESULT Resolve(long childId, Node& n) {
    VARIANT v;
    v.vt = VT_I4;
    v.lVal = childId;
    return Resolve(v, n);
  }

  // Screen rectangle of an element, or of the widget's client area (null).
  static RECT Rect(const Node& n, const AccessibleElement* e) {
    RECT r = {};
    if (e)
      r = n.host->AccessibleRect(*e);
    else
      GetClientRect(n.hwnd, &r);
    MapWindowPoints(n.hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // `answer` while connected; CO_E_OBJNOTCONNECTED once the window or this node's element has gone.
  HRESULT IfConnected(HRESULT answer) {
    Node n;
    HRESULT hr = Resolve(CHILDID_SELF, n);
    return FAILED(hr) ? hr : answer;
  }
  // A text the elements do not have (value, description, help, shortcut).
  HRESULT NoText(const VARIANT& child, BSTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    Node n;
    if (HRESULT hr = Resolve(child, n); FAILED(hr)) return hr;
    return DISP_E_MEMBERNOTFOUND;
  }

  HRESULT MakeObject(Component* scope, IDispatch** out) {
    *out = new (std::nothrow) AccessibleObject(link_, scope);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  // An element with parts of its own is an object; one showing a window is that window's.
  HRESULT ChildObject(const Node& n, int index, IDispatch** out) {
    const AccessibleElement& e = n.elements[static_cast<std::size_t>(index)];
    if (!AccessibleChildren(n.elements, index).empty()) return MakeObject(e.target, out);
    if (HWND shown = n.host->AccessibleElementWindow(e)) return WindowObject(shown, out);
    return S_FALSE;
  }
  HRESULT ChildVariant(const Node& n, int index, long childId, VARIANT* out) {
    IDispatch* object = nullptr;
    if (ChildObject(n, index, &object) == S_OK) {
      out->vt = VT_DISPATCH;
      out->pdispVal = object;
    } else {
      out->vt = VT_I4;
      out->lVal = childId;
    }
    return S_OK;
  }

  HRESULT Post(const Node& n) {
    int index = n.index >= 0 ? n.index : n.scope;
    return PostMessageA(n.hwnd, kActionMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(n.target->target))
               ? S_OK
               : E_FAIL;
  }

  LONG refs_ = 1;
  std::shared_ptr<AccessibleServer::Link> link_;
  Component* scope_;
};

// Out of line: every method of the object builds and drops one.
AccessibleObject::Node::Node() = default;
AccessibleObject::Node::~Node() = default;

HRESULT AccessibleObject::Resolve(const VARIANT& child, Node& n) {
  n.host = link_->host;
  n.hwnd = n.host ? n.host->AccessibleWindow() : nullptr;
  if (!n.hwnd || !IsWindow(n.hwnd)) return CO_E_OBJNOTCONNECTED;
  try {  // no error may leave a COM method
    n.elements = n.host->AccessibleElements();
    if (scope_) {
      for (std::size_t i = 0; i < n.elements.size() && n.scope < 0; ++i)
        if (n.elements[i].target == scope_ && !n.elements[i].dropDown) n.scope = static_cast<int>(i);
      if (n.scope < 0) return CO_E_OBJNOTCONNECTED;  // its element has gone
    }
    n.children = AccessibleChildren(n.elements, n.scope);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  if (child.vt != VT_I4) return E_INVALIDARG;
  n.position = child.lVal;
  if (child.lVal == CHILDID_SELF) {
    n.target = n.scope >= 0 ? &n.elements[static_cast<std::size_t>(n.scope)] : nullptr;
    return S_OK;
  }
  if (child.lVal < 1 || child.lVal > static_cast<long>(n.children.size())) return E_INVALIDARG;
  n.index = n.children[static_cast<std::size_t>(child.lVal - 1)];
  n.target = &n.elements[static_cast<std::size_t>(n.index)];
  return S_OK;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
HWND AccessibleHost::AccessibleElementWindow(const AccessibleElement& e) {
  auto* container = dynamic_cast<BarContainerItem*>(e.target);
  auto* widget = container ? dynamic_cast<Widget*>(container->Control()) : nullptr;
  return widget ? widget->ContainerWindow() : nullptr;
}

AccessibleServer::AccessibleServer(AccessibleHost& host) : host_(host), link_(std::make_shared<Link>()) {
  link_->host = &host_;
}

AccessibleServer::~AccessibleServer() { link_->host = nullptr; }

void AccessibleServer::Disconnect() {
  link_->host = nullptr;
  link_ = std::make_shared<Link>();
  link_->host = &host_;
  seen_.clear();
}

bool AccessibleServer::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_GETOBJECT: {
      if (static_cast<LONG>(lp) != OBJID_CLIENT) return false;
      auto* object = new (std::nothrow) AccessibleObject(link_, nullptr);
      result = object ? LresultFromObject(__uuidof(IAccessible), wp, object) : 0;
      if (object) object->Release();
      if (FAILED(static_cast<HRESULT>(result))) result = 0;
      return true;
    }
    case kActionMessage: {
      // The element is looked up again: it may have gone since the action was asked for.
      std::vector<AccessibleElement> elements = host_.AccessibleElements();
      result = 0;
      if (wp >= elements.size() || elements[wp].target != reinterpret_cast<Component*>(lp)) return true;
      const AccessibleElement& e = elements[wp];
      RECT below = host_.AccessibleRect(e.parent >= 0 ? elements[static_cast<std::size_t>(e.parent)] : e);
      POINT at = {below.left, below.bottom};
      ClientToScreen(host_.AccessibleWindow(), &at);
      DoDefaultAction(e, Point{at.x, at.y});
      return true;
    }
    case WM_DESTROY:
      Disconnect();
      return false;
    default:
      return false;
  }
}

void AccessibleServer::Update(const std::vector<AccessibleElement>& elements) {
  HWND hwnd = host_.AccessibleWindow();
  if (!hwnd) return;
  std::vector<AccessibleElement> before = std::move(seen_);
  seen_ = elements;
  std::vector<int> was = AccessibleChildren(before, -1), now = AccessibleChildren(elements, -1);
  bool same = was.size() == now.size();
  for (std::size_t k = 0; same && k < now.size(); ++k)
    same = before[static_cast<std::size_t>(was[k])].target == elements[static_cast<std::size_t>(now[k])].target;
  if (!same) NotifyWinEvent(EVENT_OBJECT_REORDER, hwnd, OBJID_CLIENT, CHILDID_SELF);
  Component* selectedBefore = nullptr;
  for (int i : was)
    if (const AccessibleElement& e = before[static_cast<std::size_t>(i)]; e.states & kAccSelected)
      selectedBefore = e.target;
  for (std::size_t k = 0; k < now.size(); ++k) {
    const AccessibleElement& e = elements[static_cast<std::size_t>(now[k])];
    LONG childId = static_cast<LONG>(k + 1);
    if (same && e.name != before[static_cast<std::size_t>(was[k])].name)
      NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, hwnd, OBJID_CLIENT, childId);
    if ((e.states & kAccSelected) && e.target != selectedBefore)
      NotifyWinEvent(EVENT_OBJECT_SELECTION, hwnd, OBJID_CLIENT, childId);
  }
}

}  // namespace ui::win32

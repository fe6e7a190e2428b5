// Builds a form from its merged layout: makes every component through a factory (the Win32
// widgets in the program, plain objects in tests), reads the layout values the components share,
// resolves references by name, calls Loaded (parents first) and binds the events by handler name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Components.h"
#include "ui/Layout.h"

namespace ui {

class ComponentFactory {
 public:
  virtual ~ComponentFactory() = default;
  // The form itself (the root of the layout).
  virtual std::unique_ptr<Form> CreateForm(const LayoutObject& root) = 0;
  // A component of a layout class other than a form: TdxBarManager, TdxBar, TdxBarLargeButton,
  // TdxBarButton, TdxBarStatic, TdxBarControlContainerItem, TdxBarPopupMenu, TcxPageControl,
  // TcxGroupBox, TcxLabel, TPanel, TWebBrowser, TTimer, TcxImageList, TdxSkinController.
  virtual std::unique_ptr<Component> Create(const LayoutObject& object) = 0;
};

// The form's code: resolves a handler name for an event of a component. Returns false for a name
// it does not know.
class HandlerTable {
 public:
  virtual ~HandlerTable() = default;
  virtual bool HasHandler(const std::string& name) const = 0;
  virtual NotifyEvent NotifyHandler(const std::string& name) = 0;
  virtual CloseQueryEvent CloseQueryHandler(const std::string& name) = 0;
};

struct BuiltForm {
  std::unique_ptr<LayoutObject> layout;  // kept for the components' Layout()
  std::unique_ptr<Form> form;
  std::vector<std::unique_ptr<Component>> components;  // in layout order, parents first

  Component* Find(const std::string& name) const;
  // The component of that name as type T; throws when it is missing or of another kind.
  template <class T>
  T* Get(const std::string& name) const {
    T* c = dynamic_cast<T*>(Find(name));
    if (!c) throw Exception("component '" + name + "' is missing or of the wrong kind");
    return c;
  }
  // Frees the components in reverse order of creation, then the form.
  void Destroy();
};

// Validates and builds; errors are LayoutError (file and line) or Exception.
BuiltForm BuildForm(std::unique_ptr<LayoutObject> layout, ComponentFactory& factory, HandlerTable& handlers);

}  // namespace ui

#include "ui/FormBuilder.h"

namespace ui {

Component* BuiltForm::Find(const std::string& name) const {
  if (form && form->Name() == name) return form.get();
  for (const auto& c : components)
    if (c->Name() == name) return c.get();
  return nullptr;
}

void BuiltForm::Destroy() {
  while (!components.empty()) components.pop_back();
  form.reset();
}

namespace {

class Builder {
 public:
  Builder(BuiltForm& built, ComponentFactory& factory, HandlerTable& handlers)
      : b_(built), factory_(factory), handlers_(handlers) {}

  void Run() {
    const LayoutObject& root = *b_.layout;
    b_.form = factory_.CreateForm(root);
    Name(*b_.form, root, nullptr);
    for (const auto& ch : root.children) Make(*ch, b_.form.get());
    for (const auto& c : b_.components) Read(*c, *c->Layout());
    b_.form->Loaded();
    for (const auto& c : b_.components) c->Loaded();
    BindForm(root);
    for (const auto& c : b_.components) Bind(*c, *c->Layout());
  }

 private:
  void Name(Component& c, const LayoutObject& o, Component* parent) {
    c.SetName(o.name);
    c.SetClassName(o.className);
    c.SetLayout(&o);
    c.SetParent(parent);
  }

  void Make(const LayoutObject& o, Component* parent) {
    std::unique_ptr<Component> c = factory_.Create(o);
    if (!c) throw LayoutError(o.file, o.line, "cannot create a " + o.className);
    Name(*c, o, parent);
    Component* self = c.get();
    b_.components.push_back(std::move(c));
    for (const auto& ch : o.children) Make(*ch, self);
  }

  template <class T>
  T* Ref(const LayoutObject& o, const std::string& property) {
    const LayoutProperty* p = o.Find(property);
    if (!p) return nullptr;
    const std::string& name = p->value.text;
    T* target = dynamic_cast<T*>(b_.Find(name));
    if (p->value.kind != LayoutValue::Kind::Identifier || !target)
      throw LayoutError(p->file, p->line, "'" + name + "' named by " + o.name + "." + property + " is not a suitable component");
    return target;
  }

  std::vector<ItemLink> Links(const LayoutObject& o) {
    std::vector<ItemLink> links;
    const LayoutProperty* p = o.Find("ItemLinks");
    if (!p) return links;
    if (p->value.kind != LayoutValue::Kind::Collection)
      throw LayoutError(p->file, p->line, "ItemLinks of " + o.name + " must be a collection");
    for (const LayoutItem& item : p->value.items) {
      ItemLink link;
      for (const LayoutProperty& ip : item) {
        if (ip.name == "ItemName") {
          link.item = dynamic_cast<BarItem*>(b_.Find(ip.value.text));
          if (!link.item) throw LayoutError(ip.file, ip.line, "'" + ip.value.text + "' is not a bar item");
        } else if (ip.name == "BeginGroup") {
          link.beginGroup = ip.value.text == "True";
        }
      }
      if (!link.item) throw LayoutError(p->file, p->line, "an item link of " + o.name + " names no item");
      links.push_back(link);
    }
    return links;
  }

  void Read(Component& c, const LayoutObject& o) {
    if (auto* t = dynamic_cast<Timer*>(&c)) {
      t->SetInterval(static_cast<int>(o.Integer("Interval", 1000)));
      t->SetEnabled(o.Boolean("Enabled", true));
    }
    if (auto* item = dynamic_cast<BarItem*>(&c)) {
      item->SetCaption(o.String("Caption"));
      if (o.Find("Hint")) item->SetHint(o.String("Hint"));
      item->SetEnabled(o.Boolean("Enabled", true));
      if (o.Find("LargeImageIndex"))
        item->SetImageIndex(static_cast<int>(o.Integer("LargeImageIndex")));
      else
        item->SetImageIndex(static_cast<int>(o.Integer("ImageIndex", -1)));
    }
    if (auto* button = dynamic_cast<BarButton*>(&c))
      button->SetShowCaptionAndGlyph(o.Identifier("PaintStyle") == "psCaptionGlyph");
    if (auto* large = dynamic_cast<BarLargeButton*>(&c)) {
      if (o.Identifier("ButtonStyle") == "bsDropDown") large->SetDropDownMenu(Ref<BarPopupMenu>(o, "DropDownMenu"));
    }
    if (auto* container = dynamic_cast<BarContainerItem*>(&c)) container->SetControl(Ref<Component>(o, "Control"));
    if (auto* menu = dynamic_cast<BarPopupMenu*>(&c)) menu->ItemLinks() = Links(o);
    if (auto* bar = dynamic_cast<Bar*>(&c)) {
      bar->caption = o.String("Caption");
      bar->dock = o.Identifier("DockingStyle", "dsTop") == "dsBottom" ? DockSide::Bottom : DockSide::Top;
      bar->row = static_cast<int>(o.Integer("Row"));
      bar->dockedLeft = static_cast<int>(o.Integer("DockedLeft"));
      bar->oneOnRow = o.Boolean("OneOnRow", true);
      bar->wholeRow = o.Boolean("WholeRow", true);
      bar->border = o.Identifier("BorderStyle", "bbsSingle") != "bbsNone";
      bar->allowClose = o.Boolean("AllowClose", true);
      bar->itemLinks = Links(o);
      auto* manager = dynamic_cast<BarManager*>(c.Parent());
      if (!manager) throw LayoutError(o.file, o.line, "bar " + o.name + " must belong to a bar manager");
      manager->bars.push_back(bar);
    }
    if (auto* manager = dynamic_cast<BarManager*>(&c)) {
      manager->smallImages = Ref<ImageList>(o, "ImageOptions.Images");
      manager->largeImages = Ref<ImageList>(o, "ImageOptions.LargeImages");
      if (const LayoutProperty* p = o.Find("DockControlHeights")) {
        if (p->value.kind != LayoutValue::Kind::List || p->value.elements.size() != 4)
          throw LayoutError(p->file, p->line, "DockControlHeights takes four numbers: left right top bottom");
        manager->topDockHeight = static_cast<int>(p->value.elements[2].number);
        manager->bottomDockHeight = static_cast<int>(p->value.elements[3].number);
      }
    }
    if (auto* pages = dynamic_cast<PageControl*>(&c)) pages->images = Ref<ImageList>(o, "Images");
    if (auto* control = dynamic_cast<Control*>(&c)) {
      int left = static_cast<int>(o.Integer("Left")), top = static_cast<int>(o.Integer("Top"));
      control->bounds = Rect{left, top, left + static_cast<int>(o.Integer("Width")),
                             top + static_cast<int>(o.Integer("Height"))};
      control->SetVisible(o.Boolean("Visible", true));
    }
    if (auto* group = dynamic_cast<GroupBox*>(&c)) group->caption = o.String("Caption");
    if (auto* label = dynamic_cast<Label*>(&c)) {
      label->caption = o.String("Caption");
      label->link = o.Identifier("Cursor") == "crHandPoint";
    }
    if (auto* images = dynamic_cast<ImageList*>(&c))
      images->SetPictureSize(static_cast<int>(o.Integer("Width", 16)), static_cast<int>(o.Integer("Height", 16)));
  }

  void BindForm(const LayoutObject& root) {
    Form& f = *b_.form;
    for (const LayoutProperty& p : root.properties) {
      if (p.name == "OnCreate")
        f.OnCreate = handlers_.NotifyHandler(p.value.text);
      else if (p.name == "OnDestroy")
        f.OnDestroy = handlers_.NotifyHandler(p.value.text);
      else if (p.name == "OnCloseQuery")
        f.OnCloseQuery = handlers_.CloseQueryHandler(p.value.text);
    }
  }

  void Bind(Component& c, const LayoutObject& o) {
    for (const LayoutProperty& p : o.properties) {
      if (!IsEventProperty(p.name)) continue;
      bool bound = false;
      if (p.name == "OnClick") {
        if (auto* item = dynamic_cast<BarItem*>(&c)) {
          item->OnClick = handlers_.NotifyHandler(p.value.text);
          bound = true;
        } else if (auto* label = dynamic_cast<Label*>(&c)) {
          label->OnClick = handlers_.NotifyHandler(p.value.text);
          bound = true;
        }
      } else if (p.name == "OnTimer") {
        if (auto* t = dynamic_cast<Timer*>(&c)) {
          t->OnTimer = handlers_.NotifyHandler(p.value.text);
          bound = true;
        }
      } else if (p.name == "OnDblClick") {
        if (auto* pages = dynamic_cast<PageControl*>(&c)) {
          pages->OnDblClick = handlers_.NotifyHandler(p.value.text);
          bound = true;
        }
      }
      if (!bound) throw LayoutError(p.file, p.line, "event " + p.name + " cannot be bound on " + o.name);
    }
  }

  BuiltForm& b_;
  ComponentFactory& factory_;
  HandlerTable& handlers_;
};

}  // namespace

BuiltForm BuildForm(std::unique_ptr<LayoutObject> layout, ComponentFactory& factory, HandlerTable& handlers) {
  ValidateLayout(*layout, [&handlers](const std::string& name) { return handlers.HasHandler(name); });
  BuiltForm built;
  built.layout = std::move(layout);
  Builder(built, factory, handlers).Run();
  return built;
}

}  // namespace ui

#include "ui/Layout.h"

#include <cctype>

namespace ui {

bool IsEventProperty(const std::string& name) {
  return name.size() > 2 && name.compare(0, 2, "On") == 0 && std::isupper(static_cast<unsigned char>(name[2]));
}

// ---------------------------------------------------------------------------------------------
const LayoutProperty* LayoutObject::Find(const std::string& property) const {
  for (const LayoutProperty& p : properties)
    if (p.name == property) return &p;
  return nullptr;
}

LayoutObject* LayoutObject::Child(const std::string& childName) const {
  for (const auto& c : children)
    if (c->name == childName) return c.get();
  return nullptr;
}

namespace {

const LayoutProperty* Expect(const LayoutObject& o, const std::string& property, LayoutValue::Kind kind,
                             const char* what) {
  const LayoutProperty* p = o.Find(property);
  if (p && p->value.kind != kind)
    throw LayoutError(p->file, p->line, "property '" + property + "' of " + o.name + " must be " + what);
  return p;
}

}  // namespace

std::string LayoutObject::String(const std::string& property, const std::string& def) const {
  const LayoutProperty* p = Expect(*this, property, LayoutValue::Kind::String, "a string");
  return p ? p->value.text : def;
}

std::int64_t LayoutObject::Integer(const std::string& property, std::int64_t def) const {
  const LayoutProperty* p = Expect(*this, property, LayoutValue::Kind::Integer, "an integer");
  return p ? p->value.number : def;
}

std::string LayoutObject::Identifier(const std::string& property, const std::string& def) const {
  const LayoutProperty* p = Expect(*this, property, LayoutValue::Kind::Identifier, "an identifier");
  return p ? p->value.text : def;
}

bool LayoutObject::Boolean(const std::string& property, bool def) const {
  const LayoutProperty* p = Expect(*this, property, LayoutValue::Kind::Identifier, "True or False");
  if (!p) return def;
  if (p->value.text == "True") return true;
  if (p->value.text == "False") return false;
  throw LayoutError(p->file, p->line, "property '" + property + "' of " + name + " must be True or False");
}

std::vector<std::string> LayoutObject::Set(const std::string& property) const {
  const LayoutProperty* p = Expect(*this, property, LayoutValue::Kind::Set, "a set");
  std::vector<std::string> out;
  if (p)
    for (const LayoutValue& e : p->value.elements) out.push_back(e.text);
  return out;
}

// ---------------------------------------------------------------------------------------------
namespace {

class Parser {
 public:
  Parser(const std::string& text, const std::string& file) : s_(text), file_(file) {}

  std::unique_ptr<LayoutObject> Root() {
    SkipSpace();
    auto root = Object();
    SkipSpace();
    if (pos_ < s_.size()) Fail("text after the end of the root object");
    return root;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw LayoutError(file_, line_, what); }

  void SkipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else {
        break;
      }
    }
  }

  static bool IdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
  static bool IdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  std::string Word() {
    SkipSpace();
    if (pos_ >= s_.size() || !IdentStart(s_[pos_])) Fail("a name was expected");
    std::size_t start = pos_;
    while (pos_ < s_.size() && (IdentChar(s_[pos_]) || s_[pos_] == '.')) ++pos_;
    return s_.substr(start, pos_ - start);
  }

  bool PeekWord(const char* w) {
    SkipSpace();
    std::size_t n = std::char_traits<char>::length(w);
    return s_.compare(pos_, n, w) == 0 && (pos_ + n >= s_.size() || !IdentChar(s_[pos_ + n]));
  }

  void Expect(char c) {
    SkipSpace();
    if (pos_ >= s_.size() || s_[pos_] != c) Fail(std::string("'") + c + "' was expected");
    ++pos_;
  }

  std::unique_ptr<LayoutObject> Object() {
    auto o = std::make_unique<LayoutObject>();
    o->file = file_;
    o->line = line_;
    std::string kw = Word();
    if (kw == "inherited")
      o->inherited = true;
    else if (kw != "object")
      Fail("'object' or 'inherited' was expected, not '" + kw + "'");
    o->name = Word();
    Expect(':');
    o->className = Word();
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail("'end' of " + o->name + " is missing");
      if (PeekWord("end")) {
        Word();
        break;
      }
      if (PeekWord("object") || PeekWord("inherited")) {
        o->children.push_back(Object());
        continue;
      }
      o->properties.push_back(Property());
    }
    return o;
  }

  LayoutProperty Property() {
    LayoutProperty p;
    p.file = file_;
    SkipSpace();
    p.line = line_;
    p.name = Word();
    Expect('=');
    p.value = Value();
    return p;
  }

  LayoutValue Value() {
    SkipSpace();
    if (pos_ >= s_.size()) Fail("a value was expected");
    char c = s_[pos_];
    LayoutValue v;
    if (c == '\'' || c == '#') {
      v.kind = LayoutValue::Kind::String;
      v.text = StringLiteral();
    } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
      v.kind = LayoutValue::Kind::Integer;
      v.number = Number();
    } else if (IdentStart(c)) {
      v.kind = LayoutValue::Kind::Identifier;
      v.text = Word();
    } else if (c == '[') {
      v.kind = LayoutValue::Kind::Set;
      ++pos_;
      SkipSpace();
      while (pos_ < s_.size() && s_[pos_] != ']') {
        LayoutValue e;
        e.kind = LayoutValue::Kind::Identifier;
        e.text = Word();
        v.elements.push_back(e);
        SkipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          SkipSpace();
        }
      }
      Expect(']');
    } else if (c == '(') {
      v.kind = LayoutValue::Kind::List;
      ++pos_;
      for (;;) {
        SkipSpace();
        if (pos_ >= s_.size()) Fail("')' was expected");
        if (s_[pos_] == ')') {
          ++pos_;
          break;
        }
        v.elements.push_back(Value());
      }
    } else if (c == '<') {
      v.kind = LayoutValue::Kind::Collection;
      ++pos_;
      for (;;) {
        SkipSpace();
        if (pos_ >= s_.size()) Fail("'>' was expected");
        if (s_[pos_] == '>') {
          ++pos_;
          break;
        }
        if (Word() != "item") Fail("'item' was expected");
        LayoutItem item;
        while (!PeekWord("end")) {
          if (pos_ >= s_.size()) Fail("'end' of an item is missing");
          item.push_back(Property());
        }
        Word();
        v.items.push_back(std::move(item));
      }
    } else {
      Fail(std::string("unexpected character '") + c + "'");
    }
    return v;
  }

  std::int64_t Number() {
    bool negative = false;
    if (s_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) Fail("a number was expected");
    std::int64_t n = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      if (n > 100000000000LL) Fail("number too large");
      n = n * 10 + (s_[pos_++] - '0');
    }
    return negative ? -n : n;
  }

  // 'text' with '' for a quote, and #13 style character codes, adjacent parts joined.
  std::string StringLiteral() {
    std::string out;
    for (;;) {
      if (pos_ < s_.size() && s_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          if (pos_ >= s_.size() || s_[pos_] == '\n') Fail("unterminated string");
          if (s_[pos_] == '\'') {
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              out += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else if (pos_ < s_.size() && s_[pos_] == '#') {
        ++pos_;
        if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) Fail("a character code was expected");
        std::int64_t code = Number();
        if (code > 255) Fail("character code out of range");
        out += static_cast<char>(code);
      } else {
        break;
      }
    }
    return out;
  }

  const std::string& s_;
  std::string file_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

std::unique_ptr<LayoutObject> ParseLayout(const std::string& text, const std::string& fileName) {
  return Parser(text, fileName).Root();
}

// ---------------------------------------------------------------------------------------------
namespace {

void SetProperty(LayoutObject& target, const LayoutProperty& p) {
  for (LayoutProperty& q : target.properties)
    if (q.name == p.name) {
      q = p;
      return;
    }
  target.properties.push_back(p);
}

std::unique_ptr<LayoutObject> Copy(const LayoutObject& o) {
  auto c = std::make_unique<LayoutObject>();
  c->name = o.name;
  c->className = o.className;
  c->file = o.file;
  c->line = o.line;
  c->inherited = o.inherited;
  c->properties = o.properties;
  for (const auto& ch : o.children) c->children.push_back(Copy(*ch));
  return c;
}

void MergeChildren(LayoutObject& base, const LayoutObject& derived) {
  for (const LayoutProperty& p : derived.properties) SetProperty(base, p);
  for (const auto& ch : derived.children) {
    LayoutObject* existing = base.Child(ch->name);
    if (ch->inherited) {
      if (!existing)
        throw LayoutError(ch->file, ch->line, "inherited component '" + ch->name + "' does not exist in the base");
      if (existing->className != ch->className)
        throw LayoutError(ch->file, ch->line,
                          "inherited component '" + ch->name + "' is a " + existing->className + ", not a " +
                              ch->className);
      existing->file = ch->file;
      existing->line = ch->line;
      MergeChildren(*existing, *ch);
    } else {
      if (existing) throw LayoutError(ch->file, ch->line, "component '" + ch->name + "' exists already");
      base.children.push_back(Copy(*ch));
    }
  }
}

}  // namespace

void MergeLayout(LayoutObject& base, const LayoutObject& derived) {
  if (!derived.inherited)
    throw LayoutError(derived.file, derived.line, "a derived layout must begin with 'inherited'");
  base.name = derived.name;
  base.className = derived.className;
  base.file = derived.file;
  base.line = derived.line;
  MergeChildren(base, derived);
}

std::unique_ptr<LayoutObject> LoadLayouts(const std::vector<std::pair<std::string, std::string>>& levels) {
  std::unique_ptr<LayoutObject> root;
  for (const auto& level : levels) {
    auto parsed = ParseLayout(level.second, level.first);
    if (!root) {
      if (parsed->inherited)
        throw LayoutError(parsed->file, parsed->line, "the first layout must begin with 'object'");
      root = std::move(parsed);
    } else {
      MergeLayout(*root, *parsed);
    }
  }
  if (!root) throw Exception("no layout to load");
  return root;
}

// ---------------------------------------------------------------------------------------------
namespace {

void ValidateObject(const LayoutObject& o, bool isRoot, const std::function<bool(const std::string&)>& hasHandler) {
  const LayoutClass* cls = FindLayoutClass(o.className);
  if (!cls) throw LayoutError(o.file, o.line, "unknown class '" + o.className + "'");
  if (cls->isForm != isRoot)
    throw LayoutError(o.file, o.line,
                      isRoot ? "the root must be a form" : "a form cannot be a component of another form");
  for (const LayoutProperty& p : o.properties) {
    if (!cls->HasProperty(p.name)) throw LayoutError(p.file, p.line, "unknown property '" + p.name + "' of class " + o.className);
    if (IsEventProperty(p.name)) {
      if (p.value.kind != LayoutValue::Kind::Identifier)
        throw LayoutError(p.file, p.line, "event '" + p.name + "' must name a handler");
      if (!hasHandler(p.value.text))
        throw LayoutError(p.file, p.line, "unknown handler '" + p.value.text + "' for " + o.name + "." + p.name);
    }
    if (p.value.kind == LayoutValue::Kind::Collection) {
      for (const LayoutItem& item : p.value.items)
        for (const LayoutProperty& ip : item) {
          if (!cls->HasItemProperty(ip.name))
            throw LayoutError(ip.file, ip.line, "unknown item property '" + ip.name + "' of " + p.name);
        }
    }
  }
  for (const auto& ch : o.children) ValidateObject(*ch, false, hasHandler);
}

}  // namespace

void ValidateLayout(const LayoutObject& root, const std::function<bool(const std::string&)>& hasHandler) {
  ValidateObject(root, true, hasHandler);
}

}  // namespace ui

// Stored layouts: one text file per form class, read in the order of inheritance (base first),
// each level holding only the components it adds ("object") and the settings it changes
// ("inherited"). Values are strings ('...', '' for a quote), integers, identifiers, sets
// ([a, b]), lists ((1 2 3)) and collections (<item ... end ...>).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/Components.h"

namespace ui {

// An error in a layout, with the file and line it was found at.
class LayoutError : public Exception {
 public:
  LayoutError(const std::string& file, int line, const std::string& what)
      : Exception(file + "(" + std::to_string(line) + "): " + what), file_(file), line_(line) {}
  const std::string& File() const { return file_; }
  int Line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

struct LayoutValue;
struct LayoutProperty;
using LayoutItem = std::vector<LayoutProperty>;  // one item of a collection

struct LayoutValue {
  enum class Kind { String, Integer, Identifier, Set, List, Collection };
  Kind kind = Kind::Integer;
  std::string text;                  // String, Identifier
  std::int64_t number = 0;           // Integer
  std::vector<LayoutValue> elements;  // Set (identifiers), List
  std::vector<LayoutItem> items;      // Collection
};

struct LayoutProperty {
  std::string name;  // may be dotted: Font.Height
  LayoutValue value;
  std::string file;
  int line = 0;
};

class LayoutObject {
 public:
  std::string name;
  std::string className;
  std::string file;
  int line = 0;
  bool inherited = false;  // "inherited" (changes an object of a base level) or "object" (adds one)
  std::vector<LayoutProperty> properties;
  std::vector<std::unique_ptr<LayoutObject>> children;

  const LayoutProperty* Find(const std::string& property) const;
  LayoutObject* Child(const std::string& childName) const;

  // Typed reads with a default for a missing property; a value of the wrong kind is an error.
  std::string String(const std::string& property, const std::string& def = "") const;
  std::int64_t Integer(const std::string& property, std::int64_t def = 0) const;
  bool Boolean(const std::string& property, bool def = false) const;
  std::string Identifier(const std::string& property, const std::string& def = "") const;
  std::vector<std::string> Set(const std::string& property) const;
};

// An event property: "On" followed by a capital letter (OnClick, not OneOnRow).
bool IsEventProperty(const std::string& name);

// Parses one layout file.
std::unique_ptr<LayoutObject> ParseLayout(const std::string& text, const std::string& fileName);

// Applies `derived` on top of `base`: the root takes the derived name and class; "inherited"
// children must exist in the base and have their settings changed; "object" children are added
// and must not exist yet.
void MergeLayout(LayoutObject& base, const LayoutObject& derived);

// Property and class names that the layouts may use (the widget kinds of this program).
struct LayoutClass {
  const char* name;
  bool isForm;
  // Blank-separated property names ("Font.Height", "ItemLinks", ...; events start with "On"):
  // those of the kind of class, those of the class itself, and those of collection items.
  const char* properties;
  const char* moreProperties;
  const char* itemProperties;
  bool HasProperty(const std::string& property) const;
  bool HasItemProperty(const std::string& property) const;
};
const LayoutClass* FindLayoutClass(const std::string& className);

// Checks every class and property name of a merged layout, and that every event names a handler
// that `hasHandler` knows. Throws LayoutError with the file and line of the first fault.
void ValidateLayout(const LayoutObject& root, const std::function<bool(const std::string&)>& hasHandler);

// Reads the levels in order and merges them; each entry is {file name, text}.
std::unique_ptr<LayoutObject> LoadLayouts(const std::vector<std::pair<std::string, std::string>>& levels);

}  // namespace ui

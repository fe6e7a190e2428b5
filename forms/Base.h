// The base form: the common face colour and font (from its layout), no behaviour of its own.
// It builds a form from its stored layouts, binds the components to the fields of the form's
// class and runs the create and destroy events in their order.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/FormBuilder.h"

class TfrmBase : public ui::HandlerTable {
 public:
  ~TfrmBase() override;
  TfrmBase(const TfrmBase&) = delete;
  TfrmBase& operator=(const TfrmBase&) = delete;

  ui::Form& Form() const { return *built_.form; }
  const ui::BuiltForm& Components() const { return built_; }

  // Runs OnDestroy (once) while every component still exists, then frees the components and the
  // form's window.
  void Destroy();

 protected:
  TfrmBase() = default;
  // Loads the layouts (base first), builds the components, binds the fields, then runs OnCreate.
  // An error that escapes OnCreate goes to the default error box and the creation goes on.
  void CreateFromLayouts(ui::ComponentFactory& factory,
                         const std::vector<std::pair<std::string, std::string>>& layouts);
  // Takes the components this class declares from the built form.
  virtual void BindFields(const ui::BuiltForm& built) { (void)built; }

 private:
  ui::BuiltForm built_;
  bool destroyed_ = false;
};

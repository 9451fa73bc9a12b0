// Reading a form description into a live form: components created by class
// name, properties set through each class's ReadProperty, events wired to
// the form's published handlers, published fields bound.
#include <functional>
#include <string>

#include "utf.h"
#include "vcl/form_stream.h"
#include "vcl/forms.h"

namespace vcl {
namespace {

using proclist::Utf8ToUtf16;

// Class names match exactly, case included. The new control belongs to `owner`; a null return
// means an unknown class, which ReadChild reports with its line.
TControl* CreateControl(std::string_view className, TComponent& owner) {
  if (className == "TPanel") return owner.CreateOwned<TPanel>();
  if (className == "TLabel") return owner.CreateOwned<TLabel>();
  if (className == "TButton") return owner.CreateOwned<TButton>();
  if (className == "TListView") return owner.CreateOwned<TListView>();
  return nullptr;
}

// Keeps references to the form and the name table, so a reader must not outlive either; ReadForm
// holds all of them for one call. A failure throws at once and leaves the form as far as it was
// filled.
class FormReader {
 public:
  FormReader(TForm& form, const TPublishedNames& names, std::string_view resourceName)
      : form_(form), names_(names), resourceName_(resourceName) {}

  // The form exists already, so the root entry is checked against its class, not created.
  void ReadRoot(const FormObject& root) {
    if (root.className != form_.ClassName()) {
      Fail(root.line, "the form is of class " + std::string(form_.ClassName()) + ", not " +
                          QuoteForMessage(root.className));
    }
    // Set before the children are read, as ReadChild refuses a child with the form's own name.
    form_.Name = root.name;
    ReadProperties(form_, root);
    for (const FormObject& child : root.children) ReadChild(child, form_);
  }

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw EReadError(Utf8ToUtf16(resourceName_ + " line " + std::to_string(line) + ": " + what));
  }

 private:
  // Recursion follows the nesting of the tree, which the parser limits to kMaxFormDepth levels.
  void ReadChild(const FormObject& object, TWinControl& parent) {
    if (form_.FindComponent(object.name) != nullptr || object.name == form_.Name) {
      Fail(object.line, "a component named " + QuoteForMessage(object.name) + " exists already");
    }
    // The form owns the control however deep it is nested; the parent only holds it on screen. One
    // FindComponent on the form therefore finds duplicates at every level.
    TControl* control = CreateControl(object.className, form_);
    if (control == nullptr)
      Fail(object.line, "unknown component class " + QuoteForMessage(object.className));
    control->Name = object.name;
    control->SetParent(&parent);
    // BindField also returns true when no published field has this name, so a component without a
    // field is accepted. False comes only from a field that refuses the control.
    if (!names_.BindField(object.name, control)) {
      Fail(object.line,
           "the field " + QuoteForMessage(object.name) + " is not of class " + object.className);
    }
    ReadProperties(*control, object);
    if (object.children.empty()) return;
    auto* container = dynamic_cast<TWinControl*>(control);
    if (container == nullptr) {
      Fail(object.children.front().line, object.className + " cannot hold other components");
    }
    for (const FormObject& child : object.children) ReadChild(child, *container);
  }

  // Properties are applied in the order of the text, and a repeated path is simply read again.
  void ReadProperties(TControl& control, const FormObject& object) {
    for (const FormProperty& property : object.properties) {
      // Every path starting with "On" is taken as an event and never reaches ReadProperty.
      if (property.path.starts_with("On")) {
        ReadEvent(control, object, property);
        continue;
      }
      if (property.append != (property.value.kind == FormValue::Kind::Record)) {
        Fail(property.line, QuoteForMessage(property.path) + " mixes '+=' and '='");
      }
      bool known = false;
      try {
        known = control.ReadProperty(property.path, property.value);
      } catch (const EReadError& error) {
        Fail(property.line, property.path + ": " + proclist::Utf16ToUtf8(error.Message()));
      }
      if (!known) {
        Fail(property.line,
             "unknown property " + QuoteForMessage(property.path) + " of " + object.className);
      }
    }
  }

  // The slot depends on both the event name and the control's class: OnClick on a TPanel leaves it
  // null and is reported as unknown. The handler is copied into the slot, as the name table ends
  // with ReadForm.
  void ReadEvent(TControl& control, const FormObject& object, const FormProperty& property) {
    TNotifyEvent* slot = nullptr;
    if (property.path == "OnShow") {
      if (auto* form = dynamic_cast<TForm*>(&control)) slot = &form->OnShow;
    } else if (property.path == "OnClick") {
      if (auto* button = dynamic_cast<TButton*>(&control)) slot = &button->OnClick;
    }
    if (slot == nullptr) {
      Fail(property.line,
           "unknown event " + QuoteForMessage(property.path) + " of " + object.className);
    }
    if (property.value.kind != FormValue::Kind::Identifier) {
      Fail(property.line, property.path + " takes the name of a handler");
    }
    const TNotifyEvent* handler = names_.FindMethod(property.value.identifier);
    if (handler == nullptr) {
      Fail(property.line, "unknown handler " + QuoteForMessage(property.value.identifier) +
                              " for " + property.path + " (the form publishes no such method)");
    }
    *slot = *handler;
  }

  TForm& form_;
  const TPublishedNames& names_;
  std::string resourceName_;
};

// Works from the outside in, so a container is laid out before the ones nested in it.
void AlignTree(TWinControl& container) {
  container.AlignControls();
  for (TControl* child : container.Controls()) {
    if (auto* inner = dynamic_cast<TWinControl*>(child)) AlignTree(*inner);
  }
}

}  // namespace

// The whole text is parsed before the reader touches the form, so a syntax error creates no
// component.
void TForm::ReadForm(std::string_view text, std::string_view resourceName) {
  TPublishedNames names;
  Publish(names);
  const FormObject root = ParseFormText(text, resourceName);
  FormReader reader(*this, names, resourceName);
  reader.ReadRoot(root);
  // A published field left unbound would be a null control at run time.
  for (const std::string& field : names.FieldNames()) {
    // ReadChild offers every component to BindField and stops on a refusal, so a field whose
    // component exists has been bound.
    if (FindComponent(field) == nullptr) {
      reader.Fail(root.line, "no component for the published field '" + field + "'");
    }
  }
  AlignTree(*this);
}

}  // namespace vcl

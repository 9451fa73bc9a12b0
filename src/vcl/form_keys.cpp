#include "vcl/form_keys.h"

#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace vcl {
namespace {

// The form's button when it has exactly one, else null.
TButton* OnlyButton(TForm& form) {
  TButton* found = nullptr;
  for (const auto& component : form.Components()) {
    auto* button = dynamic_cast<TButton*>(component.get());
    if (button == nullptr) continue;
    if (found != nullptr) return nullptr;
    found = button;
  }
  return found;
}

}  // namespace

bool FormKeyDown(TForm& form, TKeyCode key, TShiftState shift) {
  if (key != vkF5 || shift != TShiftState{}) return false;
  TButton* button = OnlyButton(form);
  // Only a button that a click could reach.
  if (button == nullptr || !button->Visible) return false;
  DispatchUserEvent(*button, [button] { button->Click(); });
  return true;
}

}  // namespace vcl

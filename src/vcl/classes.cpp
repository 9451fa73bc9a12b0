#include "vcl/classes.h"

#include "vcl/form_stream.h"

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {}

TComponent::~TComponent() {
  // Newest first, so a component never outlives one created before it that
  // it may refer to.
  while (!components_.empty()) components_.pop_back();
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  for (const auto& component : components_) {
    if (component->Name == name) return component.get();
  }
  return nullptr;
}

bool TComponent::ReadProperty(std::string_view /*path*/, const FormValue& /*value*/) {
  return false;
}

void TStrings::Add(std::u16string_view text) {
  if (count_ < strings_.size()) {
    strings_[count_].assign(text);
  } else {
    strings_.emplace_back(text);
  }
  ++count_;
}

String& TStrings::AddForOverwrite() {
  if (count_ < strings_.size()) return strings_[count_++];
  ++count_;
  return strings_.emplace_back();
}

}  // namespace vcl

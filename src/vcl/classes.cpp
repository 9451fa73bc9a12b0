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

}  // namespace vcl

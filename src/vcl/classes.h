// Components and their ownership.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/sysutils.h"

namespace vcl {

struct FormValue;

// A component owns the components created with it as their owner and frees
// them, newest first, when it is destroyed.
class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Creates a component of class T owned by this one and returns it; the
  // pointer stays valid for this component's lifetime.
  template <class T, class... Args>
  T* CreateOwned(Args&&... args) {
    auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* result = component.get();
    components_.push_back(std::move(component));
    return result;
  }

  TComponent* Owner() const { return owner_; }
  const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }
  // The first owned component with this name, or null.
  TComponent* FindComponent(std::string_view name) const;

  // The class name as the form description names it ("TButton").
  virtual std::string_view ClassName() const = 0;

  // Sets one stored property from the form description. Returns false for a
  // property this class does not have; throws EReadError for a value of the
  // wrong kind. Subclasses handle theirs and pass the rest to their base.
  virtual bool ReadProperty(std::string_view path, const FormValue& value);

  std::string Name;

 private:
  TComponent* owner_;
  std::vector<std::unique_ptr<TComponent>> components_;
};

}  // namespace vcl

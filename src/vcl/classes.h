// Components and their ownership, and the string list used for sub-items.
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

// A list of strings that keeps its strings' storage when cleared, so filling
// it again with texts of similar length allocates nothing.
class TStrings {
 public:
  void Add(std::u16string_view text);
  // Appends a string for the caller to overwrite whole, and returns it. Its
  // content is unspecified (a reused string keeps its old text and storage,
  // so a formatter that sets the length itself allocates nothing). The
  // reference stays valid until the next Add.
  String& AddForOverwrite();
  void Clear() { count_ = 0; }
  int Count() const { return static_cast<int>(count_); }
  const String& operator[](int index) const { return strings_[static_cast<std::size_t>(index)]; }

 private:
  std::vector<String> strings_;  // [0, count_) are live; the rest are kept for reuse
  std::size_t count_ = 0;
};

}  // namespace vcl

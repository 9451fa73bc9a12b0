#include "vcl/look_alikes.h"

namespace vcl {

void LookAlikeNames::Find(std::size_t count,
                          const std::function<std::u16string_view(std::size_t)>& /*nameAt*/) {
  marked_.assign(count, false);
}

bool LookAlikeNames::Marked(std::size_t index) const {
  return index < marked_.size() && marked_[index];
}

void LookAlikeNames::Clear() {
  marked_.clear();
}

}  // namespace vcl

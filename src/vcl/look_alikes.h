// Names that draw alike. Two processes may carry names that differ in their
// code points but not on screen: "ѕshd" with a Cyrillic dze beside "sshd",
// or "café" written with a precomposed é beside one written as e and a
// combining acute. A table of names finds, among its own names, those whose
// confusable skeleton (the form every look-alike of a text maps to, UTS #39)
// another, different name shares, so that a view can draw the characters
// that make them differ as escapes (DisplayOptions::markLookAlikes).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vcl {

// Which names of one table share a confusable skeleton with a different
// name of it.
class LookAlikeNames {
 public:
  // Finds them among `count` names; `nameAt(i)` gives name i (valid during
  // the call).
  void Find(std::size_t count, const std::function<std::u16string_view(std::size_t)>& nameAt);
  // False past the last.
  bool Marked(std::size_t index) const;
  void Clear();

 private:
  std::vector<bool> marked_;
};

}  // namespace vcl

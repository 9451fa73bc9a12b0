#include "vcl/look_alikes.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "vcl/unicode_properties.h"

namespace vcl {
namespace {

// The code point at `text[at]` and its length in units; a lone surrogate
// stands for itself.
std::pair<char32_t, std::size_t> CodePointAt(std::u16string_view text, std::size_t at) noexcept {
  const char16_t unit = text[at];
  if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
      text[at + 1] <= 0xDFFF) {
    return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00),
            2};
  }
  return {unit, 1};
}

void Append(std::u32string& out, std::u16string_view units) {
  for (std::size_t at = 0; at < units.size();) {
    const auto [codePoint, length] = CodePointAt(units, at);
    out += codePoint;
    at += length;
  }
}

// The skeleton of a text: the skeleton of each of its characters (each one
// already decomposed and mapped to its prototype), then the combining marks
// of each run put in canonical order, as the decomposition of the whole text
// would order them.
std::u32string SkeletonOf(std::u16string_view name) {
  std::u32string skeleton;
  skeleton.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto [codePoint, length] = CodePointAt(name, at);
    const std::u16string_view mapped = unicode::Skeleton(codePoint);
    if (mapped.empty()) {
      skeleton += codePoint;
    } else {
      Append(skeleton, mapped);
    }
    at += length;
  }
  for (std::size_t at = 0; at < skeleton.size();) {
    if (unicode::CombiningClass(skeleton[at]) == 0) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < skeleton.size() && unicode::CombiningClass(skeleton[end]) != 0) ++end;
    std::stable_sort(skeleton.begin() + static_cast<std::ptrdiff_t>(at),
                     skeleton.begin() + static_cast<std::ptrdiff_t>(end),
                     [](char32_t a, char32_t b) {
                       return unicode::CombiningClass(a) < unicode::CombiningClass(b);
                     });
    at = end;
  }
  return skeleton;
}

bool Ascii(std::u16string_view name) noexcept {
  return std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit < 0x80; });
}

}  // namespace

void LookAlikeNames::Find(std::size_t count,
                          const std::function<std::u16string_view(std::size_t)>& nameAt) {
  marked_.assign(count, false);
  // Names of ASCII alone are left to themselves: their look-alikes ("rn"
  // and "m") are letters a reader can tell apart in their own font.
  bool anyOther = false;
  for (std::size_t i = 0; i < count && !anyOther; ++i) anyOther = !Ascii(nameAt(i));
  if (!anyOther) return;

  // For each skeleton, the first name that has it and whether a different
  // name has it too.
  struct Group {
    std::size_t first;
    bool shared;
  };
  std::unordered_map<std::u32string, Group> groups;
  std::vector<std::u32string> skeletons;
  skeletons.reserve(count);
  groups.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    skeletons.push_back(SkeletonOf(nameAt(i)));
    const auto [group, added] = groups.try_emplace(skeletons.back(), Group{i, false});
    if (!added && !group->second.shared && nameAt(group->second.first) != nameAt(i)) {
      group->second.shared = true;
    }
  }
  for (std::size_t i = 0; i < count; ++i) marked_[i] = groups.find(skeletons[i])->second.shared;
}

bool LookAlikeNames::Marked(std::size_t index) const {
  return index < marked_.size() && marked_[index];
}

void LookAlikeNames::Clear() { marked_.clear(); }

}  // namespace vcl

#include "vcl/look_alikes.h"

#include <algorithm>
#include <array>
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
    return {0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (text[at + 1] - 0xDC00), 2};
  }
  return {unit, 1};
}

// The skeleton of each ASCII character, looked up once: most names are
// ASCII, and each of their units would otherwise be a search of the table.
const std::array<std::u16string_view, 0x80>& AsciiSkeletons() {
  static const std::array<std::u16string_view, 0x80> skeletons = [] {
    std::array<std::u16string_view, 0x80> table{};
    for (char32_t c = 0; c < 0x80; ++c) table[c] = unicode::Skeleton(c);
    return table;
  }();
  return skeletons;
}

// The length of an ASCII name's skeleton, and whether it is ASCII (a few
// characters, "%" for one, have a skeleton that is not), without forming it.
struct AsciiSkeletonShape {
  std::size_t length = 0;
  bool ascii = true;
};

AsciiSkeletonShape AsciiSkeletonShapeOf(std::u16string_view name) {
  const auto& skeletons = AsciiSkeletons();
  AsciiSkeletonShape shape;
  for (const char16_t unit : name) {
    const std::u16string_view mapped = skeletons[unit];
    if (mapped.empty()) {
      ++shape.length;
      continue;
    }
    shape.length += mapped.size();
    for (const char16_t mappedUnit : mapped) shape.ascii = shape.ascii && mappedUnit < 0x80;
  }
  return shape;
}

void AppendUnits(std::u16string& out, char32_t codePoint) {
  if (codePoint < 0x10000) {
    out += static_cast<char16_t>(codePoint);
  } else {
    out += static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
  }
}

// The skeleton of a name of ASCII alone, into `out`.
void AsciiSkeletonOf(std::u16string_view name, std::u16string& out) {
  const auto& skeletons = AsciiSkeletons();
  out.clear();
  for (const char16_t unit : name) {
    const std::u16string_view mapped = skeletons[unit];
    if (mapped.empty()) {
      out += unit;
    } else {
      out += mapped;
    }
  }
}

// The skeleton of a name: the skeleton of each of its characters (each one
// already decomposed and mapped to its prototype), then the combining marks
// of each run put in canonical order, as the decomposition of the whole name
// would order them.
std::u16string SkeletonOf(std::u16string_view name) {
  const auto& asciiSkeletons = AsciiSkeletons();
  std::u32string skeleton;
  skeleton.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto [codePoint, length] = CodePointAt(name, at);
    if (codePoint < 0x80 && asciiSkeletons[codePoint].empty()) {
      skeleton += codePoint;
    } else {
      unicode::AppendSkeleton(codePoint, skeleton);
    }
    at += length;
  }
  for (std::size_t at = 0; at < skeleton.size();) {
    if (skeleton[at] < 0x300 || unicode::CombiningClass(skeleton[at]) == 0) {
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
  std::u16string units;
  units.reserve(skeleton.size());
  for (const char32_t codePoint : skeleton) AppendUnits(units, codePoint);
  return units;
}

bool Ascii(std::u16string_view name) noexcept {
  return std::all_of(name.begin(), name.end(), [](char16_t unit) { return unit < 0x80; });
}

}  // namespace

void LookAlikeNames::Find(std::size_t count,
                          const std::function<std::u16string_view(std::size_t)>& nameAt) {
  marked_.assign(count, false);
  // Two names of ASCII alone are left to each other: their look-alikes
  // ("rn" and "m") are letters a reader tells apart in the list's font, and
  // no escape would show them otherwise. So only a name that is not ASCII
  // is looked at against the rest, and a table of ASCII names costs one
  // scan of their units.
  std::vector<std::size_t> others;
  for (std::size_t i = 0; i < count; ++i) {
    if (!Ascii(nameAt(i))) others.push_back(i);
  }
  if (others.empty()) return;

  // For each skeleton of a name that is not ASCII, the first such name that
  // has it and whether a different name has it too.
  struct Group {
    std::size_t first;
    bool shared;
  };
  std::unordered_map<std::u16string, Group> groups;
  std::vector<const std::pair<const std::u16string, Group>*> groupOf(count, nullptr);
  groups.reserve(others.size());
  for (const std::size_t i : others) {
    const auto [group, added] = groups.try_emplace(SkeletonOf(nameAt(i)), Group{i, false});
    if (!added && !group->second.shared && nameAt(group->second.first) != nameAt(i)) {
      group->second.shared = true;
    }
    groupOf[i] = &*group;
  }
  // An ASCII name's skeleton that is ASCII can only be one of the groups'
  // skeletons that are ASCII too, which are few (most names that are not
  // ASCII keep a character that is not in their skeleton), and of one of
  // their lengths: most ASCII names are told apart without forming theirs.
  std::vector<bool> asciiSkeletonLengths;
  for (const auto& [skeleton, group] : groups) {
    if (!Ascii(skeleton)) continue;
    if (asciiSkeletonLengths.size() <= skeleton.size()) {
      asciiSkeletonLengths.resize(skeleton.size() + 1);
    }
    asciiSkeletonLengths[skeleton.size()] = true;
  }
  std::u16string skeleton;
  for (std::size_t i = 0; i < count; ++i) {
    if (groupOf[i] != nullptr) continue;
    const std::u16string_view name = nameAt(i);
    const AsciiSkeletonShape shape = AsciiSkeletonShapeOf(name);
    if (shape.ascii &&
        (shape.length >= asciiSkeletonLengths.size() || !asciiSkeletonLengths[shape.length])) {
      continue;
    }
    AsciiSkeletonOf(name, skeleton);
    const auto group = groups.find(skeleton);
    if (group == groups.end()) continue;
    // An ASCII name differs from every name of the group.
    group->second.shared = true;
    marked_[i] = true;
  }
  for (const std::size_t i : others) marked_[i] = groupOf[i]->second.shared;
}

bool LookAlikeNames::Marked(std::size_t index) const {
  return index < marked_.size() && marked_[index];
}

void LookAlikeNames::Clear() {
  marked_.clear();
}

}  // namespace vcl

// Helpers for ReadProperty implementations: each class lists its stored
// properties in a table of paths and readers, looks a path up there and
// passes what it does not list to its base class.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "utf.h"
#include "vcl/form_stream.h"

namespace vcl {

// One stored property of class C: its path in the form description and the
// function that checks its value and stores it (throwing EReadError).
template <class C>
struct PropertyEntry {
  std::string_view path;
  void (*read)(C& object, const FormValue& value);
};

// Reads `path` through the entry of `table` that lists it; false when none
// does.
template <class C, std::size_t N>
bool ReadTableProperty(const PropertyEntry<C> (&table)[N], C& object, std::string_view path,
                       const FormValue& value) {
  for (const PropertyEntry<C>& entry : table) {
    if (entry.path == path) {
      entry.read(object, value);
      return true;
    }
  }
  return false;
}

// The reader of an entry that stores `Read(value)` in the field `Field`.
template <auto Field, auto Read>
inline constexpr auto StoreField =
    [](auto& object, const FormValue& value) { object.*Field = Read(value); };

template <class E>
E FormEnum(const FormValue& value, std::initializer_list<std::pair<std::string_view, E>> names) {
  const std::string& name = FormIdentifier(value);
  for (const auto& [candidate, result] : names) {
    if (candidate == name) return result;
  }
  throw EReadError(u"unknown value " + proclist::Utf8ToUtf16(QuoteForMessage(name)));
}

// Reads a set of flag names (`[fsBold, fsItalic]`) into the flags of
// `target`: those named are set, the other listed ones cleared. `property`
// and `flagKind` ("font style") name them in messages; on an error `target`
// stays as it was.
template <class T>
void ReadFormFlags(const FormValue& value, std::string_view property, std::string_view flagKind,
                   T& target, std::initializer_list<std::pair<std::string_view, bool T::*>> flags) {
  if (value.kind != FormValue::Kind::Set) {
    throw EReadError(proclist::Utf8ToUtf16(property) + u" takes a set");
  }
  T result = target;
  for (const auto& [name, field] : flags) result.*field = false;
  for (const std::string& named : value.set) {
    bool found = false;
    for (const auto& [name, field] : flags) {
      if (name == named) {
        result.*field = true;
        found = true;
      }
    }
    if (!found) {
      throw EReadError(u"unknown " + proclist::Utf8ToUtf16(flagKind) + u" " +
                       proclist::Utf8ToUtf16(QuoteForMessage(named)));
    }
  }
  target = std::move(result);
}

}  // namespace vcl

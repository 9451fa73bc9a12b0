// Helpers for ReadProperty implementations: enumerations by name.
#pragma once

#include <initializer_list>
#include <string_view>
#include <utility>

#include "utf.h"
#include "vcl/form_stream.h"

namespace vcl {

template <class E>
E FormEnum(const FormValue& value, std::initializer_list<std::pair<std::string_view, E>> names) {
  const std::string& name = FormIdentifier(value);
  for (const auto& [candidate, result] : names) {
    if (candidate == name) return result;
  }
  throw EReadError(u"unknown value " + proclist::Utf8ToUtf16(QuoteForMessage(name)));
}

TAlign FormAlign(const FormValue& value);
TBevelCut FormBevelCut(const FormValue& value);
TAlignment FormAlignment(const FormValue& value);
TColor FormColor(const FormValue& value);

// Reads BevelInner or BevelOuter into the matching field; false for any
// other property.
bool ReadBevels(std::string_view path, const FormValue& value, TBevelCut& inner, TBevelCut& outer);

}  // namespace vcl

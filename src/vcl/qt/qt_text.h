// The class library's UTF-16 strings as Qt strings. Both are UTF-16, so the
// conversion copies code units and never re-encodes.
#pragma once

#include <QString>
#include <string_view>

#include "vcl/sysutils.h"

namespace vcl::qt {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace vcl::qt

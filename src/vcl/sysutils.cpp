/*
 * Builds exceptions with both text encodings ready, and holds the process's one settings object.
 */
#include "vcl/sysutils.h"

#include <utility>

#include "utf.h"

namespace vcl {

Exception::Exception(String message)
    : message_(std::move(message)), utf8_(proclist::Utf16ToUtf8(message_)) {}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings;
  return settings;
}

}  // namespace vcl

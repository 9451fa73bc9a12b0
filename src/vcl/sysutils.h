// The run time's basics: the UTF-16 string type, the exception base that
// carries a message, and the process's default format settings.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vcl {

using String = std::u16string;

// Base of the program's errors. The message is the text the error report
// shows; what() gives it as UTF-8.
class Exception : public std::exception {
 public:
  explicit Exception(String message);
  const String& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  String message_;
  std::string utf8_;
};

// The run time's default format settings, read from the user's locale by the
// platform backend when the application initializes (and again when the
// system's settings change, where the platform says so).
struct TFormatSettings {
  String ThousandSeparator = u",";
};

TFormatSettings& FormatSettings();

}  // namespace vcl

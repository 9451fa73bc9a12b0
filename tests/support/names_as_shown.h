// Process names and what the list draws for them: names whose control or
// bidirectional-control characters would hide part of the name or make it
// read as another, each such character drawn as a visible symbol, and
// ordinary names drawn as they are. The Qt and the Win32 view's tests run
// the same table through the real refresh. A name from the process table
// never holds a NUL: the record walk ends it there.
#pragma once

#include <string_view>

namespace testing_support {

struct NameAsShown {
  std::u16string_view name;
  std::u16string_view shown;
};

inline constexpr NameAsShown kNamesAsShown[] = {
    {u"top\nhidden", u"top\u240Ahidden"},
    {u"\u202Egpj.exe", u"\u2426gpj.exe"},
    {u"tab\tand\rreturn", u"tab\u2409and\u240Dreturn"},
    {u"\x1B[8mgone\x7F", u"\u241B[8mgone\u2421"},
    {u"next\u0085line\u009B", u"next\u2426line\u2426"},
    {u"line\u2028separator", u"line\u2426separator"},
    {u"\u2067isolate\u2069.exe", u"\u2426isolate\u2426.exe"},
    {u"\u200Fmarks\u200E\u061C\u202A\u202B\u202C\u202D\u2066\u2068",
     u"\u2426marks\u2426\u2426\u2426\u2426\u2426\u2426\u2426\u2426"},
    {u"notepad.exe", u"notepad.exe"},
    {u"エディタ", u"エディタ"},
    {u"\U0001F600 \u00A0\uFFFD.exe", u"\U0001F600 \u00A0\uFFFD.exe"},
};

}  // namespace testing_support

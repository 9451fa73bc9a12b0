// libFuzzer harness for the form-resource reader: whatever the text, the
// parser gives a well-formed component tree or an EReadError whose message
// starts with the resource's name, and reading the text into a live form
// either builds it or fails with an EReadError. Any other exception, a
// crash, a leak or undefined behaviour is a finding.
//
// The form is the program's own TForm1, read with no widget set and no
// owner, as the form reader's unit tests do: no peer is created and no
// handler runs, so nothing of a platform is touched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "native_query.h"
#include "platform_hooks.h"
#include "vcl/form_stream.h"
#include "vcl/forms.h"
#include "vcl/widgetset.h"

namespace {

constexpr std::string_view kResourceName = "TFORM1";
constexpr std::u16string_view kResourceName16 = u"TFORM1";

// The parser quotes at most a few dozen bytes of the text in a message, so a
// huge name cannot make a huge message.
constexpr std::size_t kMaxParseMessage = 400;

[[noreturn]] void Finding(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "form_fuzzer: %s %s\n", what, detail.c_str());
  __builtin_trap();
}

bool IsIdent(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

bool IsPath(std::string_view path) {
  while (true) {
    const std::size_t dot = path.find('.');
    if (!IsIdent(path.substr(0, dot))) return false;
    if (dot == std::string_view::npos) return true;
    path.remove_prefix(dot + 1);
  }
}

bool IsWellFormedUtf16(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x20 && unit != u'\t') return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return false;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

void CheckValue(const vcl::FormProperty& property, bool inRecord) {
  if (!IsPath(property.path)) Finding("property path is not a path:", property.path);
  const vcl::FormValue& value = property.value;
  // Only `Path += { ... }` makes a record, and a record holds no record.
  if (property.append != (value.kind == vcl::FormValue::Kind::Record)) {
    Finding("'+=' and a record value disagree for", property.path);
  }
  if (inRecord && property.append) Finding("a record inside a record item:", property.path);
  switch (value.kind) {
    case vcl::FormValue::Kind::String:
      if (!IsWellFormedUtf16(value.string)) Finding("malformed string for", property.path);
      break;
    case vcl::FormValue::Kind::Identifier:
      if (!IsIdent(value.identifier)) Finding("identifier value is not one:", value.identifier);
      break;
    case vcl::FormValue::Kind::Set:
      for (const std::string& item : value.set) {
        if (!IsIdent(item)) Finding("set item is not an identifier:", item);
      }
      break;
    case vcl::FormValue::Kind::Record:
      for (const vcl::FormProperty& field : value.record) CheckValue(field, true);
      break;
    case vcl::FormValue::Kind::Integer:
      break;
  }
}

void CheckTree(const vcl::FormObject& object, int depth) {
  if (depth > vcl::kMaxFormDepth) Finding("tree deeper than kMaxFormDepth");
  if (!IsIdent(object.name)) Finding("component name is not an identifier:", object.name);
  if (!IsIdent(object.className)) Finding("class name is not an identifier:", object.className);
  if (object.line < 1) Finding("component without a line:", object.name);
  for (const vcl::FormProperty& property : object.properties) {
    if (property.line <= object.line) Finding("property before its component:", property.path);
    CheckValue(property, false);
  }
  for (const vcl::FormObject& child : object.children) {
    if (child.line <= object.line) Finding("child before its parent:", child.name);
    CheckTree(child, depth + 1);
  }
}

void CheckMessage(const vcl::EReadError& error, std::size_t maxLength) {
  const std::u16string& message = error.Message();
  if (message.size() <= kResourceName16.size() || !message.starts_with(kResourceName16)) {
    Finding("message does not start with the resource name:", error.what());
  }
  if (message.size() > maxLength) Finding("message too long:", error.what());
}

void ReadIntoForm(std::string_view text) {
  TForm1 form(nullptr);
  try {
    form.ReadForm(text, kResourceName);
  } catch (const vcl::EReadError& error) {
    // The reader repeats property paths and class names unquoted, so its
    // messages grow with the text; only the parser's are bounded.
    CheckMessage(error, std::u16string::npos);
    return;
  }
  // A form that was read has every published field bound.
  if (form.ListView1 == nullptr || form.Panel1 == nullptr || form.Button1 == nullptr ||
      form.Label1 == nullptr) {
    Finding("form read with a published field left unbound");
  }
}

}  // namespace

// The form reader needs no platform, but TForm1's refresh takes snapshots
// through the native query, which names the backend's link-time hooks.
// These satisfy the linker and must never be reached.
namespace proclist {
ModuleLoader& PlatformModuleLoader() {
  Finding("reading the form ran a handler that queries the process table");
}
std::u16string PlatformQueryFailureDetail() {
  Finding("reading the form ran a handler that queries the process table");
}
}  // namespace proclist

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    bool parsed = false;
    try {
      const vcl::FormObject root = vcl::ParseFormText(text, kResourceName);
      CheckTree(root, 1);
      parsed = true;
    } catch (const vcl::EReadError& error) {
      CheckMessage(error, kMaxParseMessage);
    }
    if (parsed) ReadIntoForm(text);
  } catch (const std::exception& error) {
    Finding("an exception other than EReadError:", error.what());
  } catch (...) {
    Finding("an exception of no std::exception type");
  }
  return 0;
}

// The form description: a small text format that names a form's
// components, their classes and nesting, their properties and event
// handlers.
//
//   Form1: TForm1 {
//     Caption = "Form1"                       string
//     ClientWidth = 423                       integer
//     Position = poMainFormCenter             identifier (also true / false)
//     BorderIcons = [biSystemMenu]            set of identifiers
//     Font.Name = "Tahoma"                    dotted property path
//     OnShow = FormShow                       event: the handler's name
//     ListView1: TListView {                  a child component
//       Columns += { Caption = "PID", Width = 50 }   an item appended to a collection
//     }
//   }
//
// The text is UTF-8; a BOM at its start is skipped. Lines end with LF or
// CRLF (a CR just before a line's end belongs to the line end). One
// statement per line; blank lines and lines whose first non-blank character
// is '#' are ignored. Blanks (spaces and tabs) may stand between tokens and
// around a line, but not inside a path, a number or '+='.
//
//   statement  := Name ':' Class '{'  |  '}'
//               | Path '=' value  |  Path '+=' '{' [field {',' field}] '}'
//   field      := Path '=' value
//   Path       := ident {'.' ident}          Name, Class := ident
//   ident      := [A-Za-z_][A-Za-z0-9_]*
//   value      := string | integer | ident | '[' [ident {',' ident}] ']'
//   string     := '"' ... '"'   only \" and \\ escapes; well-formed UTF-8 with
//                               no control character but tab; kept as UTF-16
//   integer    := ['-'] digit {digit}   within int64
//
// Exactly one top-level component, nested at most kMaxFormDepth deep.
// ParseFormText only checks the syntax and builds the tree; TForm::ReadForm
// gives the names and values their meaning.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/sysutils.h"

namespace vcl {

// A malformed or unknown entry in a form description. The message names the
// resource and the line: "TFORM1 line 7: unknown property 'Wdth' of TButton".
class EReadError : public Exception {
 public:
  using Exception::Exception;
};

struct FormProperty;

struct FormValue {
  enum class Kind { Integer, String, Identifier, Set, Record };
  Kind kind = Kind::Integer;
  std::int64_t integer = 0;
  String string;
  std::string identifier;
  std::vector<std::string> set;
  std::vector<FormProperty> record;  // the fields of a `+= { ... }` item
};

struct FormProperty {
  std::string path;     // "Font.Name"
  bool append = false;  // `+=`: the value is a Record to append to a collection
  FormValue value;
  int line = 0;
};

struct FormObject {
  std::string name;
  std::string className;
  int line = 0;
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;
};

// How deep components may nest (the top-level component is level 1), so a
// hostile description cannot exhaust the stack of whoever walks the tree.
inline constexpr int kMaxFormDepth = 64;

// Parses a whole description: exactly one top-level component. Throws
// EReadError ("<resourceName> line N: ...") on anything malformed.
FormObject ParseFormText(std::string_view text, std::string_view resourceName);

// `text` in single quotes for an error message, cut (with "...") after 40
// bytes, never inside a UTF-8 sequence, so messages stay short whatever the
// description holds.
std::string QuoteForMessage(std::string_view text);

// Value readers for ReadProperty implementations. Each throws EReadError
// (without a line; the form reader adds it) when the value is of another
// kind or out of range.
int FormInteger(const FormValue& value);
bool FormBoolean(const FormValue& value);
const String& FormString(const FormValue& value);
const std::string& FormIdentifier(const FormValue& value);

}  // namespace vcl

/*
 * Turns the text of a form description into a tree of FormObject in one forward pass, a line at a
 * time. Each statement opens a component, closes one or adds a property to the innermost open one;
 * open components wait on a stack, and each moves into its parent when its '}' comes. The reading
 * methods share one position in the current line and move it past what they take, so their order
 * of calls follows the grammar. The first malformed piece throws EReadError, so no partial tree
 * gets out. The value readers at the end serve the later step that applies properties, and check
 * kind and range.
 */
#include "vcl/form_stream.h"

#include <climits>
#include <cstddef>
#include <limits>
#include <string>
#include <utility>

#include "ascii.h"
#include "utf.h"

namespace vcl {
namespace {

// Longest piece of the description's own text that an error message quotes,
// so a megabyte-long name cannot make a megabyte-long message.
constexpr std::size_t kMaxQuoted = 40;

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// CR is not a blank: NextLine takes one off the end of a line, and a CR elsewhere between tokens
// is reported as unexpected.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
// Plain comparisons keep this independent of the locale, and bytes from 0x80 up are never letters,
// whether char is signed or not.
bool IsIdentStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsIdentChar(char c) {
  return IsIdentStart(c) || IsDigit(c);
}

// `text` in quotes, cut after kMaxQuoted bytes (never inside a UTF-8
// sequence) with "..." to show the cut.
std::string Quote(std::string_view text) {
  std::string quoted = "'";
  if (text.size() <= kMaxQuoted) {
    quoted.append(text);
  } else {
    // text[cut] is the first byte left out; while it is a continuation byte, the cut would split a
    // character. With a two-byte character at bytes 39 and 40, the cut moves from 40 to 39 and the
    // character is dropped whole.
    std::size_t cut = kMaxQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    quoted.append(text.substr(0, cut));
    quoted.append("...");
  }
  quoted.push_back('\'');
  return quoted;
}

// The character at the start of `rest` as an error message shows it: quoted
// when it is printable, else as the byte's value.
std::string DescribeChar(std::string_view rest) {
  // `rest` must not be empty; callers check for the end of the line first.
  const auto b0 = static_cast<unsigned char>(rest[0]);
  if (b0 >= 0x20 && b0 < 0x7F) return Quote(rest.substr(0, 1));
  if (b0 >= 0x80) {
    const std::size_t length = proclist::WellFormedUtf8Length(rest);
    if (length > 0) return Quote(rest.substr(0, length));
  }
  // Control characters, DEL and malformed UTF-8 end here. A CR is 13: 13 >> 4 is 0 and 13 & 15 is
  // 13, giving "byte 0x0D".
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "byte 0x";
  text.push_back(kHex[b0 >> 4]);
  text.push_back(kHex[b0 & 0xF]);
  return text;
}

// Holds views of the text and the resource name, so both must outlive it. Good for one Parse,
// which uses up the text and moves the tree out.
class FormParser {
 public:
  FormParser(std::string_view text, std::string_view resourceName)
      : text_(text), resourceName_(resourceName) {}

  FormObject Parse() {
    if (text_.substr(0, kBom.size()) == kBom) text_.remove_prefix(kBom.size());
    while (NextLine()) {
      SkipBlanks();
      // '#' counts only as the first non-blank character; after a statement it is refused by
      // ExpectLineEnd.
      if (AtEnd() || Peek() == '#') continue;
      ParseStatement();
    }
    if (open_.empty()) {
      // Nothing is open and nothing was closed: the text was empty or held only blank lines and
      // comments.
      if (!finished_) {
        throw EReadError(
            proclist::Utf8ToUtf16(std::string(resourceName_) + ": empty form description"));
      }
      return std::move(root_);
    }
    // The message gives two lines: the last one of the text, where the '}' was missed, and the one
    // where the component opened.
    const FormObject& innermost = open_.back();
    Fail("missing '}' for " + Quote(innermost.name) + " opened at line " +
         std::to_string(innermost.line));
  }

 private:
  // Moves to the next line of the text; false at its end.
  bool NextLine() {
    if (text_.empty()) return false;
    // Checked before the increment, as overflow of a signed int is undefined.
    if (lineNumber_ == INT_MAX) Fail("too many lines");
    ++lineNumber_;
    const std::size_t lf = text_.find('\n');
    line_ = text_.substr(0, lf);
    // Without an LF the rest of the text is the last line. A final LF leaves `text_` empty, so it
    // adds no further line.
    text_.remove_prefix(lf == std::string_view::npos ? text_.size() : lf + 1);
    if (!line_.empty() && line_.back() == '\r') line_.remove_suffix(1);
    pos_ = 0;
    return true;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    throw EReadError(proclist::Utf8ToUtf16(std::string(resourceName_) + " line " +
                                           std::to_string(lineNumber_) + ": " + what));
  }

  bool AtEnd() const { return pos_ >= line_.size(); }
  // Unchecked: call it only when AtEnd() is false. Rest() may also be called at the end, where it
  // is empty.
  char Peek() const { return line_[pos_]; }
  std::string_view Rest() const { return line_.substr(pos_); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++pos_;
  }
  // Moves only on a match, so a failed Accept leaves the position for the next test.
  bool Accept(char c) {
    if (AtEnd() || Peek() != c) return false;
    ++pos_;
    return true;
  }

  // Refuses what stands where the line should have ended. `after` names
  // what came last; it is only formed for the message.
  template <typename After>
  void ExpectLineEnd(After after) {
    SkipBlanks();
    if (!AtEnd()) Fail("unexpected " + DescribeChar(Rest()) + " after " + after());
  }

  // Reads an identifier if one starts here; empty if not.
  std::string_view ReadIdentifier() {
    const std::size_t start = pos_;
    if (AtEnd() || !IsIdentStart(Peek())) return {};
    while (!AtEnd() && IsIdentChar(Peek())) ++pos_;
    return line_.substr(start, pos_ - start);
  }

  // The caller has seen the start of an identifier. Blanks end a path: "Font .Name" gives "Font",
  // and the '.' then fails the test for '=' or '+='.
  std::string ReadPath() {
    std::string path(ReadIdentifier());
    while (Accept('.')) {
      const std::string_view next = ReadIdentifier();
      if (next.empty()) Fail("expected a name after " + Quote(path + "."));
      path.push_back('.');
      path.append(next);
    }
    return path;
  }

  void ParseStatement() {
    // Comes first, so that a second top-level component or a surplus '}' is reported as text after
    // the end.
    if (finished_) Fail("unexpected text after the end of " + Quote(root_.name));
    if (Accept('}')) {
      if (open_.empty()) Fail("expected a component 'Name: Class {'");
      ExpectLineEnd([] { return std::string("'}'"); });
      Close();
      return;
    }
    if (!IsIdentStart(Peek())) {
      if (open_.empty()) Fail("expected a component 'Name: Class {'");
      Fail("expected a property, a component or '}', found " + DescribeChar(Rest()));
    }
    // A component and a property both begin with an identifier, and only the ':' tells them apart.
    // For "Font.Name = ..." the scan stops at '.', so the position goes back to the 'F' and
    // ParseProperty reads the whole path.
    const std::size_t start = pos_;
    ReadIdentifier();
    const std::size_t nameEnd = pos_;
    SkipBlanks();
    if (!AtEnd() && Peek() == ':') {
      ++pos_;
      OpenComponent(line_.substr(start, nameEnd - start));
      return;
    }
    if (open_.empty()) Fail("expected a component 'Name: Class {'");
    pos_ = start;
    ParseProperty(open_.back());
  }

  void OpenComponent(std::string_view name) {
    SkipBlanks();
    const std::string_view className = ReadIdentifier();
    if (className.empty()) Fail("expected a class name after " + Quote(std::string(name) + ":"));
    SkipBlanks();
    if (!Accept('{')) {
      Fail("expected '{' after " + Quote(std::string(name) + ": " + std::string(className)));
    }
    ExpectLineEnd([] { return std::string("'{'"); });
    // `open_` holds the ancestors of the new component: with 64 open, the 65th level is refused
    // before it is pushed.
    if (open_.size() >= static_cast<std::size_t>(kMaxFormDepth)) {
      Fail("components nested deeper than " + std::to_string(kMaxFormDepth) + " levels");
    }
    FormObject object;
    object.name = name;
    object.className = className;
    object.line = lineNumber_;
    open_.push_back(std::move(object));
  }

  // Needs an open component, which ParseStatement checks. The object is moved out before the pop,
  // so that back() is then its parent; siblings keep the order of the text.
  void Close() {
    FormObject object = std::move(open_.back());
    open_.pop_back();
    if (open_.empty()) {
      root_ = std::move(object);
      finished_ = true;
    } else {
      open_.back().children.push_back(std::move(object));
    }
  }

  // `owner` refers into `open_`, which must not grow or shrink while the property is read.
  void ParseProperty(FormObject& owner) {
    FormProperty property;
    property.line = lineNumber_;
    property.path = ReadPath();
    SkipBlanks();
    if (Accept('=')) {
      SkipBlanks();
      property.value = ReadValue(property.path, "a record item is appended with '+='");
    } else if (Rest().substr(0, 2) == "+=") {
      // The two characters are matched as a pair, so "+ =" is refused.
      pos_ += 2;
      property.append = true;
      property.value = ReadRecord();
    } else {
      Fail("expected '=' or '+=' after " + Quote(property.path));
    }
    ExpectLineEnd([&] { return "the value of " + Quote(property.path); });
    owner.properties.push_back(std::move(property));
  }

  // A scalar or a set. A '{' is refused with `recordHint`, which says why.
  FormValue ReadValue(const std::string& path, const char* recordHint) {
    // The first character alone selects the kind. `true` and `false` are identifiers here, and
    // FormBoolean gives them their meaning later.
    FormValue value;
    if (AtEnd()) Fail("expected a value for " + Quote(path));
    const char c = Peek();
    if (c == '"') {
      value.kind = FormValue::Kind::String;
      value.string = ReadString();
    } else if (c == '-' || IsDigit(c)) {
      value.kind = FormValue::Kind::Integer;
      value.integer = ReadInteger();
    } else if (IsIdentStart(c)) {
      value.kind = FormValue::Kind::Identifier;
      value.identifier = ReadIdentifier();
    } else if (c == '[') {
      value.kind = FormValue::Kind::Set;
      value.set = ReadSet(path);
    } else if (c == '{') {
      Fail("expected a value for " + Quote(path) + " (" + recordHint + ")");
    } else {
      Fail("expected a value for " + Quote(path) + ", found " + DescribeChar(Rest()));
    }
    return value;
  }

  // Starts on the opening quote. A string must close on its own line, since the end of the line
  // counts as unterminated.
  String ReadString() {
    ++pos_;  // the opening quote
    std::string utf8;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      const std::string_view rest = Rest();
      const auto b = static_cast<unsigned char>(rest[0]);
      if (b == '"') {
        ++pos_;
        break;
      }
      if (b == '\\') {
        if (rest.size() < 2) Fail("unterminated string");
        if (rest[1] != '"' && rest[1] != '\\') {
          Fail("unknown escape " + DescribeChar(rest.substr(1)) + " in string");
        }
        utf8.push_back(rest[1]);
        pos_ += 2;
      } else if (b < 0x20 || b == 0x7F) {
        if (b != '\t') Fail("control character " + DescribeChar(rest) + " in string");
        utf8.push_back(rest[0]);
        ++pos_;
      } else {
        // Copies a whole character at a time; a length of 0 means malformed UTF-8, so the
        // conversion at the end gets only well-formed text.
        const std::size_t length = proclist::WellFormedUtf8Length(rest);
        if (length == 0) Fail("invalid UTF-8 in string");
        utf8.append(rest.substr(0, length));
        pos_ += length;
      }
    }
    return proclist::Utf8ToUtf16(utf8);
  }

  std::int64_t ReadInteger() {
    const std::size_t start = pos_;
    const bool negative = Accept('-');
    // Reached without a digit only after a '-', as ReadValue calls this on a '-' or a digit.
    if (AtEnd() || !IsDigit(Peek())) Fail("expected digits after '-'");
    // The magnitude is gathered unsigned so that the most negative value,
    // whose magnitude int64 cannot hold, is read exactly.
    const std::uint64_t limit =
        negative ? std::uint64_t{1} << 63
                 : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    bool overflow = false;
    while (!AtEnd() && IsDigit(Peek())) {
      const auto digit = static_cast<std::uint64_t>(Peek() - '0');
      // Tests whether magnitude * 10 + digit would pass the limit, without computing it. For a
      // positive number at 922337203685477580, a further 7 gives a bound of 922337203685477580 and
      // fits; a further 8 gives 922337203685477579 and overflows. After a '-' the limit is one
      // higher and the 8 fits.
      if (magnitude > (limit - digit) / 10) overflow = true;
      // After an overflow the loop still runs over the remaining digits, so that the message
      // quotes the whole number.
      if (!overflow) magnitude = magnitude * 10 + digit;
      ++pos_;
    }
    // Takes in the letters too, so "12px" is quoted whole and not as stray text after 12.
    if (!AtEnd() && IsIdentChar(Peek())) {
      while (!AtEnd() && IsIdentChar(Peek())) ++pos_;
      Fail("invalid number " + Quote(line_.substr(start, pos_ - start)));
    }
    if (overflow) {
      Fail("integer " + Quote(line_.substr(start, pos_ - start)) + " is out of range");
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    // 0 - magnitude in unsigned arithmetic is the two's complement value;
    // the conversion back is exact for every magnitude up to 2^63.
    return static_cast<std::int64_t>(std::uint64_t{0} - magnitude);
  }

  // Items keep the order of the text, and duplicates are kept. "[]" is an empty set, but "[a,]"
  // fails, as an identifier must follow each comma.
  std::vector<std::string> ReadSet(const std::string& path) {
    ++pos_;  // '['
    std::vector<std::string> items;
    SkipBlanks();
    if (Accept(']')) return items;
    while (true) {
      const std::string_view item = ReadIdentifier();
      if (item.empty()) {
        Fail(std::string(items.empty() ? "expected an identifier or ']'"
                                       : "expected an identifier after ','") +
             " in the set of " + Quote(path));
      }
      items.emplace_back(item);
      SkipBlanks();
      if (Accept(']')) return items;
      if (!Accept(',')) Fail("expected ',' or ']' in the set of " + Quote(path));
      SkipBlanks();
    }
  }

  // Called just after the "+=". The record must close on the same line; "{}" gives a record
  // without fields, and a comma before the '}' is refused.
  FormValue ReadRecord() {
    FormValue value;
    value.kind = FormValue::Kind::Record;
    SkipBlanks();
    if (!Accept('{')) Fail("expected '{' after '+='");
    SkipBlanks();
    if (Accept('}')) return value;
    while (true) {
      FormProperty field;
      field.line = lineNumber_;
      if (AtEnd() || !IsIdentStart(Peek())) {
        Fail(value.record.empty() ? "expected a name or '}' in a record item"
                                  : "expected a name after ',' in a record item");
      }
      field.path = ReadPath();
      SkipBlanks();
      if (!Accept('=')) Fail("expected '=' after " + Quote(field.path) + " in a record item");
      SkipBlanks();
      // ReadValue refuses a '{', so records stay one level deep.
      field.value = ReadValue(field.path, "record items do not nest");
      value.record.push_back(std::move(field));
      SkipBlanks();
      if (Accept('}')) return value;
      if (!Accept(',')) Fail("expected ',' or '}' in a record item");
      SkipBlanks();
    }
  }

  std::string_view text_;  // what is left after the current line
  std::string_view resourceName_;
  // Points into the caller's text, so it stays valid when `text_` moves on.
  std::string_view line_;
  // Between 0 and line_.size(); NextLine sets it back to 0.
  std::size_t pos_ = 0;
  // Counts from 1 once the first line is read; comments and blank lines count too.
  int lineNumber_ = 0;
  std::vector<FormObject> open_;  // the components opened and not yet closed
  FormObject root_;
  // Tells the empty `open_` after the root has closed from the empty one before it opened.
  bool finished_ = false;
};

}  // namespace

std::string QuoteForMessage(std::string_view text) {
  return Quote(text);
}

// The tree has its own copies of all names and values, so it may outlive `text`.
FormObject ParseFormText(std::string_view text, std::string_view resourceName) {
  return FormParser(text, resourceName).Parse();
}

// The parser accepts all of int64, so the narrower range is checked here: 3000000000 parses but is
// out of range for a 32-bit int.
int FormInteger(const FormValue& value) {
  if (value.kind != FormValue::Kind::Integer) throw EReadError(u"expects an integer");
  if (value.integer < std::numeric_limits<int>::min() ||
      value.integer > std::numeric_limits<int>::max()) {
    throw EReadError(u"out of range");
  }
  return static_cast<int>(value.integer);
}

// Case does not matter, so TRUE is accepted; a quoted "true" is a string and is refused.
bool FormBoolean(const FormValue& value) {
  if (value.kind == FormValue::Kind::Identifier) {
    if (proclist::EqualsIgnoringAsciiCase(value.identifier, "true")) return true;
    if (proclist::EqualsIgnoringAsciiCase(value.identifier, "false")) return false;
  }
  throw EReadError(u"expects true or false");
}

// The reference points into `value` and lasts only as long as it does. An empty string is
// accepted.
const String& FormString(const FormValue& value) {
  if (value.kind != FormValue::Kind::String) throw EReadError(u"expects a string");
  return value.string;
}

// Also a reference into `value`. Any identifier passes, so the caller must check that it knows the
// name.
const std::string& FormIdentifier(const FormValue& value) {
  if (value.kind != FormValue::Kind::Identifier) throw EReadError(u"expects an identifier");
  return value.identifier;
}

}  // namespace vcl

#include "vcl/form_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "utf.h"
#include "vcl/embedded_forms.h"

namespace vcl {
namespace {

using namespace std::string_view_literals;

// Failure messages in readable text rather than code-unit escapes.
std::string Readable(std::u16string_view text) {
  return proclist::Utf16ToUtf8(text);
}

// The error message ParseFormText gives for `text`, as UTF-8, or a marker
// when it gives none.
std::string ErrorOf(std::string_view text, std::string_view resourceName = "TFORM1") {
  // Only EReadError becomes text. Any other exception leaves the helper and fails the test, so a
  // wrong exception type cannot pass for a read error.
  try {
    ParseFormText(text, resourceName);
  } catch (const EReadError& e) {
    return Readable(e.Message());
  }
  return "(parsed)";
}

// The value of the one property of a one-component description.
FormValue ValueOf(std::string_view valueText) {
  const std::string text = "F: T {\n  P = " + std::string(valueText) + "\n}\n";
  FormObject root = ParseFormText(text, "TEST");
  // A fatal ASSERT needs a function returning void, so this check only records a failure. The
  // at(0) below then throws on an empty list instead of reading past its end.
  EXPECT_EQ(root.properties.size(), 1u);
  return root.properties.at(0).value;
}

std::vector<std::string> PathsOf(const FormObject& object) {
  std::vector<std::string> paths;
  for (const FormProperty& property : object.properties) paths.push_back(property.path);
  return paths;
}

std::vector<int> LinesOf(const FormObject& object) {
  std::vector<int> lines;
  for (const FormProperty& property : object.properties) lines.push_back(property.line);
  return lines;
}

TEST(FormStreamTree, KeepsComponentsAndPropertiesInOrderWithTheirLines) {
  const FormObject root = ParseFormText(
      "# a form\n"
      "Form1: TForm1 {\n"
      "  Left = 363\n"
      "  BorderIcons = [biSystemMenu]\n"
      "  Font.Name = \"ＭＳ Ｐゴシック\"\n"
      "  OnShow = FormShow\n"
      "  List: TListView {\n"
      "    Columns += { Caption = \"PID\", Alignment = taRightJustify }\n"
      "  }\n"
      "  Strip: TPanel {\n"
      "    Note: TLabel {\n"
      "    }\n"
      "    Go: TButton {\n"
      "      OnClick = GoClick\n"
      "    }\n"
      "  }\n"
      "}\n",
      "TEST");

  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.className, "TForm1");
  EXPECT_EQ(root.line, 2);
  // A dotted name such as Font.Name stays one path rather than becoming a nested object, and child
  // components are not listed among the properties.
  EXPECT_EQ(PathsOf(root),
            (std::vector<std::string>{"Left", "BorderIcons", "Font.Name", "OnShow"}));
  EXPECT_EQ(LinesOf(root), (std::vector<int>{3, 4, 5, 6}));
  EXPECT_EQ(FormInteger(root.properties[0].value), 363);
  EXPECT_EQ(root.properties[1].value.set, std::vector<std::string>{"biSystemMenu"});
  EXPECT_EQ(FormString(root.properties[2].value), u"ＭＳ Ｐゴシック");
  EXPECT_EQ(FormIdentifier(root.properties[3].value), "FormShow");

  // Fatal, because the children are indexed next and a shorter vector would be read out of bounds.
  ASSERT_EQ(root.children.size(), 2u);
  const FormObject& list = root.children[0];
  EXPECT_EQ(list.name, "List");
  EXPECT_EQ(list.className, "TListView");
  EXPECT_EQ(list.line, 7);
  EXPECT_TRUE(list.children.empty());
  ASSERT_EQ(list.properties.size(), 1u);
  const FormProperty& column = list.properties[0];
  EXPECT_EQ(column.path, "Columns");
  EXPECT_TRUE(column.append);
  ASSERT_EQ(column.value.record.size(), 2u);
  EXPECT_EQ(FormString(column.value.record[0].value), u"PID");
  EXPECT_EQ(column.value.record[1].path, "Alignment");
  // Fields of a record carry the line of the item they stand in, here 8, just as the Columns
  // property does.
  EXPECT_EQ(column.value.record[1].line, 8);

  const FormObject& strip = root.children[1];
  EXPECT_EQ(strip.name, "Strip");
  EXPECT_EQ(strip.line, 10);
  EXPECT_TRUE(strip.properties.empty());
  ASSERT_EQ(strip.children.size(), 2u);
  EXPECT_EQ(strip.children[0].name, "Note");
  EXPECT_EQ(strip.children[0].className, "TLabel");
  EXPECT_EQ(strip.children[0].line, 11);
  EXPECT_TRUE(strip.children[0].properties.empty());
  const FormObject& button = strip.children[1];
  EXPECT_EQ(button.name, "Go");
  EXPECT_EQ(button.className, "TButton");
  EXPECT_EQ(button.line, 13);
  EXPECT_EQ(PathsOf(button), std::vector<std::string>{"OnClick"});
  EXPECT_EQ(LinesOf(button), std::vector<int>{14});
  EXPECT_TRUE(button.children.empty());
}

// Every cut of the real description short of its closing '}' is an error
// that names the resource, never a crash or a half tree.
TEST(FormStreamMainForm, EveryTruncationIsAnErrorUntilTheLastBrace) {
  const std::string_view text = FindEmbeddedForm("TFORM1");
  // The shortest prefix that includes the last '}'. If the text had no brace, npos + 1 would wrap
  // to 0 and the empty prefix would be expected to parse, so the test would fail rather than pass
  // unnoticed.
  const std::size_t complete = text.rfind('}') + 1;
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string message = ErrorOf(text.substr(0, length));
    if (length >= complete) {
      EXPECT_EQ(message, "(parsed)") << "length " << length;
    } else {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // It asks for the resource name alone because the shortest cuts give "TFORM1: empty form
      // description", which has no line.
      EXPECT_EQ(message.rfind("TFORM1", 0), 0u) << "length " << length << ": " << message;
    }
  }
}

// Single-byte damage anywhere in the real description either still parses
// or is reported as a read error with a line. Each position gets one of the
// bytes that mean something to the grammar (or to UTF-8), in turn.
TEST(FormStreamMainForm, DamagedBytesGiveReadErrorsWithALine) {
  const std::string original(FindEmbeddedForm("TFORM1"));
  // The sv suffix keeps the leading NUL: built from a plain pointer, the view would have length 0
  // and the modulo below would divide by zero. With 20 bytes in the list, offset 0 gets NUL,
  // offset 19 gets 0xFF and offset 20 starts again with NUL.
  constexpr std::string_view kDamage = "\0\"\\{}[]\n\r-=+,:.#\t\x80\xE3\xFF"sv;
  int failures = 0;
  for (std::size_t at = 0; at < original.size(); ++at) {
    std::string text = original;
    text[at] = kDamage[at % kDamage.size()];
    const std::string message = ErrorOf(text);
    // Damage can be harmless, for instance when one letter inside a comment or a quoted string
    // becomes another permitted character.
    if (message == "(parsed)") continue;
    ++failures;
    EXPECT_EQ(message.rfind("TFORM1 line ", 0), 0u) << "byte " << at << ": " << message;
  }
  // Guards against an empty pass: if no byte were damaged, or no damage were noticed, the loop
  // above would have checked nothing.
  EXPECT_GT(failures, 0);
}

// Both views refer to string literals, which outlive the tests. The cases use sv literals so that
// a text with an embedded NUL keeps its full length.
struct ErrorCase {
  std::string_view text;
  std::string_view message;
};

// Found by GoogleTest through the argument's namespace, so it must stay beside ErrorCase. Without
// it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class FormStreamErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(FormStreamErrors, NameTheLineAndWhatIsWrong) {
  // The entire message is compared, including resource and line. A text that parses yields
  // "(parsed)", which no case expects, so accepting bad input fails as well.
  EXPECT_EQ(ErrorOf(GetParam().text), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Structure, FormStreamErrors,
    ::testing::Values(
        ErrorCase{""sv, "TFORM1: empty form description"sv},
        ErrorCase{"\xEF\xBB\xBF"sv, "TFORM1: empty form description"sv},
        ErrorCase{"# nothing but a comment\n\n \t\n"sv, "TFORM1: empty form description"sv},
        ErrorCase{"Caption = \"x\"\n"sv, "TFORM1 line 1: expected a component 'Name: Class {'"sv},
        ErrorCase{"}\n"sv, "TFORM1 line 1: expected a component 'Name: Class {'"sv},
        ErrorCase{"\n# c\nForm1 TForm1 {\n}\n"sv,
                  "TFORM1 line 3: expected a component 'Name: Class {'"sv},
        ErrorCase{"1F: T {\n}\n"sv, "TFORM1 line 1: expected a component 'Name: Class {'"sv},
        ErrorCase{"Form1: {\n}\n"sv, "TFORM1 line 1: expected a class name after 'Form1:'"sv},
        ErrorCase{"Form1: TForm1\n}\n"sv, "TFORM1 line 1: expected '{' after 'Form1: TForm1'"sv},
        ErrorCase{"F: T.X {\n}\n"sv, "TFORM1 line 1: expected '{' after 'F: T'"sv},
        ErrorCase{"Form1: TForm1 { Left = 1\n}\n"sv, "TFORM1 line 1: unexpected 'L' after '{'"sv},
        ErrorCase{"Form1: TForm1 {\n  Left = 1\n"sv,
                  "TFORM1 line 2: missing '}' for 'Form1' opened at line 1"sv},
        ErrorCase{"F: T {\n  P: TPanel {\n    X = 1\n\n"sv,
                  "TFORM1 line 4: missing '}' for 'P' opened at line 2"sv},
        ErrorCase{"F: T {\n}\nG: T {\n}\n"sv,
                  "TFORM1 line 3: unexpected text after the end of 'F'"sv},
        ErrorCase{"F: T {\n}\n\n}\n"sv, "TFORM1 line 4: unexpected text after the end of 'F'"sv},
        ErrorCase{"F: T {\n} x\n"sv, "TFORM1 line 2: unexpected 'x' after '}'"sv},
        ErrorCase{"F: T {\n  @Left = 1\n}\n"sv,
                  "TFORM1 line 2: expected a property, a component or '}', found '@'"sv},
        ErrorCase{"F: T {\n  ー = 1\n}\n"sv,
                  "TFORM1 line 2: expected a property, a component or '}', found 'ー'"sv},
        ErrorCase{"F: T {\n\xFF\n}\n"sv,
                  "TFORM1 line 2: expected a property, a component or '}', found byte 0xFF"sv},
        ErrorCase{"F: T {\n\v}\n"sv,
                  "TFORM1 line 2: expected a property, a component or '}', found byte 0x0B"sv},
        ErrorCase{"F: T {\n\xEF\xBB\xBFLeft = 1\n}\n"sv,
                  "TFORM1 line 2: expected a property, a component or '}', found '\xEF\xBB\xBF'"sv},
        ErrorCase{"F: T {\n  Left = 1 # why\n}\n"sv,
                  "TFORM1 line 2: unexpected '#' after the value of 'Left'"sv},
        ErrorCase{"F: T {\n  Left = 1\r2\n}\n"sv,
                  "TFORM1 line 2: unexpected byte 0x0D after the value of 'Left'"sv}));

// A name ends at the first blank, so "Font .Name" is read as "Font" followed by something
// unexpected, and "+ =" is not "+=". A dotted name can only be a property, so a ':' after it is
// refused. A missing value is reported on its own line, without looking for one on the next.
// Overlong names are cut and end in "..." to keep the message short.
INSTANTIATE_TEST_SUITE_P(
    Properties, FormStreamErrors,
    ::testing::Values(
        ErrorCase{"F: T {\n  Caption \"x\"\n}\n"sv,
                  "TFORM1 line 2: expected '=' or '+=' after 'Caption'"sv},
        ErrorCase{"F: T {\n  Font .Name = 1\n}\n"sv,
                  "TFORM1 line 2: expected '=' or '+=' after 'Font'"sv},
        ErrorCase{"F: T {\n  Font.Name: T {\n}\n"sv,
                  "TFORM1 line 2: expected '=' or '+=' after 'Font.Name'"sv},
        ErrorCase{"F: T {\n  Font. = 1\n}\n"sv, "TFORM1 line 2: expected a name after 'Font.'"sv},
        ErrorCase{"F: T {\n  Columns + = {}\n}\n"sv,
                  "TFORM1 line 2: expected '=' or '+=' after 'Columns'"sv},
        ErrorCase{"F: T {\n  Caption =\n}\n"sv, "TFORM1 line 2: expected a value for 'Caption'"sv},
        ErrorCase{"F: T {\n  Left = +1\n}\n"sv,
                  "TFORM1 line 2: expected a value for 'Left', found '+'"sv},
        ErrorCase{"F: T {\n  Left = 1 2\n}\n"sv,
                  "TFORM1 line 2: unexpected '2' after the value of 'Left'"sv},
        ErrorCase{"F: T {\n  Align = al.Top\n}\n"sv,
                  "TFORM1 line 2: unexpected '.' after the value of 'Align'"sv},
        ErrorCase{"F: T {\n  aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa x\n}\n"sv,
                  "TFORM1 line 2: expected '=' or '+=' after "
                  "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...'"sv}));

// The escaped quote in "abc\" does not close the string, so the line end leaves it unterminated.
// The refused UTF-8 covers a stray byte, an overlong form (C0 AF), a surrogate (ED A0 80 is
// U+D800), a value one above the Unicode limit (F4 90 80 80 is U+110000) and a sequence cut short.
// A cut sequence at the end of the text is reported ahead of the missing quote. Both integer cases
// at the edge lie exactly one outside the signed 64-bit range.
INSTANTIATE_TEST_SUITE_P(
    Values, FormStreamErrors,
    ::testing::Values(
        ErrorCase{"F: T {\n  Caption = \"abc\n}\n"sv, "TFORM1 line 2: unterminated string"sv},
        ErrorCase{"F: T {\n  Caption = \"abc\\\n}\n"sv, "TFORM1 line 2: unterminated string"sv},
        ErrorCase{"F: T {\n  Caption = \"abc\\\"\n}\n"sv, "TFORM1 line 2: unterminated string"sv},
        ErrorCase{"F: T {\n  Caption = \"a\\nb\"\n}\n"sv,
                  "TFORM1 line 2: unknown escape 'n' in string"sv},
        ErrorCase{"F: T {\n  Caption = \"a\\\xE3\x83\xBC\"\n}\n"sv,
                  "TFORM1 line 2: unknown escape 'ー' in string"sv},
        ErrorCase{"F: T {\n  Caption = \"\xFF\"\n}\n"sv,
                  "TFORM1 line 2: invalid UTF-8 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"\xC0\xAF\"\n}\n"sv,
                  "TFORM1 line 2: invalid UTF-8 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"\xED\xA0\x80\"\n}\n"sv,
                  "TFORM1 line 2: invalid UTF-8 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"\xF4\x90\x80\x80\"\n}\n"sv,
                  "TFORM1 line 2: invalid UTF-8 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"\xE3\x82\"\n}\n"sv,
                  "TFORM1 line 2: invalid UTF-8 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"\xE3\x82"sv, "TFORM1 line 2: invalid UTF-8 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"a\x01z\"\n}\n"sv,
                  "TFORM1 line 2: control character byte 0x01 in string"sv},
        ErrorCase{"F: T {\n  Caption = \"a\0z\"\n}\n"sv,
                  "TFORM1 line 2: control character byte 0x00 in string"sv},
        ErrorCase{"F: T {\n  Left = 12px\n}\n"sv, "TFORM1 line 2: invalid number '12px'"sv},
        ErrorCase{"F: T {\n  Left = -\n}\n"sv, "TFORM1 line 2: expected digits after '-'"sv},
        ErrorCase{"F: T {\n  Left = - 1\n}\n"sv, "TFORM1 line 2: expected digits after '-'"sv},
        ErrorCase{"F: T {\n  Left = 9223372036854775808\n}\n"sv,
                  "TFORM1 line 2: integer '9223372036854775808' is out of range"sv},
        ErrorCase{"F: T {\n  Left = -9223372036854775809\n}\n"sv,
                  "TFORM1 line 2: integer '-9223372036854775809' is out of range"sv},
        ErrorCase{"F: T {\n  Left = 99999999999999999999999999999999999999999999999\n}\n"sv,
                  "TFORM1 line 2: integer '9999999999999999999999999999999999999999...' is out "
                  "of range"sv},
        ErrorCase{"F: T {\n  Style = [a,]\n}\n"sv,
                  "TFORM1 line 2: expected an identifier after ',' in the set of 'Style'"sv},
        ErrorCase{"F: T {\n  Style = [1]\n}\n"sv,
                  "TFORM1 line 2: expected an identifier or ']' in the set of 'Style'"sv},
        ErrorCase{"F: T {\n  Style = [a b]\n}\n"sv,
                  "TFORM1 line 2: expected ',' or ']' in the set of 'Style'"sv},
        ErrorCase{"F: T {\n  Style = [a\n}\n"sv,
                  "TFORM1 line 2: expected ',' or ']' in the set of 'Style'"sv}));

// Record items and '+=' go together: '=' refuses a '{', and '+=' refuses anything else. Each line
// appends a single item, a comma must be followed by another field, and a field's value cannot
// itself be a record.
INSTANTIATE_TEST_SUITE_P(
    Records, FormStreamErrors,
    ::testing::Values(
        ErrorCase{"F: T {\n  Columns = { Width = 1 }\n}\n"sv,
                  "TFORM1 line 2: expected a value for 'Columns' (a record item is appended "
                  "with '+=')"sv},
        ErrorCase{"F: T {\n  Columns += Width = 1\n}\n"sv,
                  "TFORM1 line 2: expected '{' after '+='"sv},
        ErrorCase{"F: T {\n  Columns += { Width = 1\n}\n"sv,
                  "TFORM1 line 2: expected ',' or '}' in a record item"sv},
        ErrorCase{"F: T {\n  Columns += { Width = 1, }\n}\n"sv,
                  "TFORM1 line 2: expected a name after ',' in a record item"sv},
        ErrorCase{"F: T {\n  Columns += { , }\n}\n"sv,
                  "TFORM1 line 2: expected a name or '}' in a record item"sv},
        ErrorCase{"F: T {\n  Columns += { Width 1 }\n}\n"sv,
                  "TFORM1 line 2: expected '=' after 'Width' in a record item"sv},
        ErrorCase{"F: T {\n  Columns += { Sub = { A = 1 } }\n}\n"sv,
                  "TFORM1 line 2: expected a value for 'Sub' (record items do not nest)"sv},
        ErrorCase{"F: T {\n  Columns += { Width = 1 } x\n}\n"sv,
                  "TFORM1 line 2: unexpected 'x' after the value of 'Columns'"sv},
        ErrorCase{"F: T {\n  Columns += { Width = 1 }, { Width = 2 }\n}\n"sv,
                  "TFORM1 line 2: unexpected ',' after the value of 'Columns'"sv}));

TEST(FormStreamErrors, CountLinesAcrossCrlfAndNameTheGivenResource) {
  EXPECT_EQ(ErrorOf("F: T {\r\n\r\n  Left = x y\r\n}\r\n"),
            "TFORM1 line 3: unexpected 'y' after the value of 'Left'");
  EXPECT_EQ(ErrorOf("\xEF\xBB\xBF# c\nF: T {\n  Left 1\n}\n", "TFORM2"),
            "TFORM2 line 3: expected '=' or '+=' after 'Left'");
}

// Puts each opening on its own line, so the component at depth n is on line n. Depth 2 closed
// gives two "C: T {" lines and then two "}" lines; unclosed, it stops after the openings.
std::string Nested(int depth, bool closed) {
  std::string text;
  for (int level = 0; level < depth; ++level) text += "C: T {\n";
  if (closed) {
    for (int level = 0; level < depth; ++level) text += "}\n";
  }
  return text;
}

TEST(FormStreamNesting, AllowsTheLimitAndRefusesOneMore) {
  FormObject root = ParseFormText(Nested(kMaxFormDepth, true), "TFORM1");
  // The root itself counts as level 1, so walking down to the childless component ends at exactly
  // kMaxFormDepth.
  int depth = 1;
  const FormObject* object = &root;
  while (!object->children.empty()) {
    ASSERT_EQ(object->children.size(), 1u);
    object = &object->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, kMaxFormDepth);
  EXPECT_EQ(object->line, kMaxFormDepth);

  EXPECT_EQ(ErrorOf(Nested(kMaxFormDepth + 1, true)),
            "TFORM1 line 65: components nested deeper than 64 levels");
  // None of these components is closed, yet the depth error is expected and not a missing '}'. The
  // parser must therefore stop at level 65 instead of descending through all 200000 first.
  EXPECT_EQ(ErrorOf(Nested(200000, false)),
            "TFORM1 line 65: components nested deeper than 64 levels");
}

TEST(FormStreamLayout, IgnoresBlanksCommentsBomAndLineEndings) {
  const std::string_view text =
      "\xEF\xBB\xBF# heading\r\n"
      "\t Form1 : TForm1{ \t\r\n"
      "\n"
      "   # Left = 1\n"
      "\tLeft=7\t\r\n"
      "  Caption = \"#not a comment\"  \n"
      "  Child:TPanel {\n"
      "  }\r\n"
      "}\t\n"
      "\n"
      "# trailing comment\n"
      "  ";
  const FormObject root = ParseFormText(text, "TFORM1");
  EXPECT_EQ(root.name, "Form1");
  EXPECT_EQ(root.className, "TForm1");
  EXPECT_EQ(root.line, 2);
  ASSERT_EQ(root.properties.size(), 2u);
  EXPECT_EQ(root.properties[0].path, "Left");
  EXPECT_EQ(root.properties[0].line, 5);
  EXPECT_EQ(FormInteger(root.properties[0].value), 7);
  // A '#' inside quotes is text. Comment detection must not look into strings, or this value would
  // be cut off.
  EXPECT_EQ(FormString(root.properties[1].value), u"#not a comment");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0].name, "Child");
  EXPECT_EQ(root.children[0].line, 7);

  // No line end at all after the last line.
  EXPECT_EQ(ParseFormText("F: T {\n}", "TFORM1").name, "F");
  // A carriage return as the very last character is accepted after the closing brace even though
  // no newline follows it.
  EXPECT_EQ(ParseFormText("F: T {\r\n}\r", "TFORM1").name, "F");
}

TEST(FormStreamRecords, AppendItemsWithTheirFieldsInOrder) {
  const FormObject root = ParseFormText(
      "F: T {\n"
      "  Columns += { }\n"
      "  Columns += {Caption=\"A, B }\",Width=-1 , Flags = [x, y], Font.Size = 2}\n"
      "  Columns += {}\n"
      "}\n",
      "TFORM1");
  // Repeated appends to one path stay separate properties in source order. They are not merged,
  // and the two empty items are kept, so three lines give three entries.
  ASSERT_EQ(root.properties.size(), 3u);
  for (const FormProperty& property : root.properties) {
    EXPECT_EQ(property.path, "Columns");
    EXPECT_TRUE(property.append);
    EXPECT_EQ(property.value.kind, FormValue::Kind::Record);
  }
  EXPECT_TRUE(root.properties[0].value.record.empty());
  EXPECT_TRUE(root.properties[2].value.record.empty());
  const std::vector<FormProperty>& fields = root.properties[1].value.record;
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].path, "Caption");
  // The comma and brace inside the quotes belong to the string and must not end the field or the
  // item.
  EXPECT_EQ(FormString(fields[0].value), u"A, B }");
  EXPECT_EQ(fields[1].path, "Width");
  EXPECT_EQ(FormInteger(fields[1].value), -1);
  EXPECT_EQ(fields[2].path, "Flags");
  EXPECT_EQ(fields[2].value.set, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(fields[3].path, "Font.Size");
  EXPECT_EQ(FormInteger(fields[3].value), 2);
  // The append flag belongs to the Columns property alone. Its fields are assigned with '=' and
  // stay unflagged, and so does an ordinary property such as Left below.
  for (const FormProperty& field : fields) {
    EXPECT_EQ(field.line, 3);
    EXPECT_FALSE(field.append);
  }
  EXPECT_FALSE(ParseFormText("F: T {\n  Left = 1\n}\n", "T").properties[0].append);
}

// The expected value is 64 bits wide, as FormValue's own integer must be to hold the range tested
// here.
struct IntegerCase {
  std::string_view text;
  std::int64_t value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << c.text;
}

class FormStreamIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(FormStreamIntegers, ReadExactlyAcrossTheInt64Range) {
  const FormValue value = ValueOf(GetParam().text);
  EXPECT_EQ(value.kind, FormValue::Kind::Integer);
  // Reads the stored field directly. FormInteger would refuse the cases outside the int range,
  // although the parser accepts them.
  EXPECT_EQ(value.integer, GetParam().value);
}

// Range is judged by value and not by the count of digits, so a long run of zeros before a 1 is
// still 1. Leading zeros do not mean octal, and both ends of the 64-bit range are accepted.
INSTANTIATE_TEST_SUITE_P(
    Values, FormStreamIntegers,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"-0", 0}, IntegerCase{"423", 423},
                      IntegerCase{"-12", -12}, IntegerCase{"007", 7},
                      IntegerCase{"2147483648", 2147483648},
                      IntegerCase{"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
                      IntegerCase{"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
                      IntegerCase{"00000000000000000000000000000000000000001", 1}));

// The input is UTF-8 source text with its quotes and escapes; the expected value is the decoded
// UTF-16.
struct StringCase {
  std::string_view text;
  std::u16string_view value;
};

void PrintTo(const StringCase& c, std::ostream* os) {
  *os << c.text;
}

class FormStreamStrings : public ::testing::TestWithParam<StringCase> {};

TEST_P(FormStreamStrings, UnescapeAndConvertToUtf16) {
  const FormValue value = ValueOf(GetParam().text);
  EXPECT_EQ(value.kind, FormValue::Kind::String);
  // Compared first as UTF-8 so that a failure can be read. The next line compares the code units
  // themselves, so the verdict does not depend on the conversion.
  EXPECT_EQ(Readable(value.string), Readable(GetParam().value));
  EXPECT_EQ(value.string, GetParam().value);
}

// The inputs are escaped twice, once for C++ and once for the form text: the fifth case reaches
// the parser as "\\\"" and yields a backslash and a quote. U+1F600 becomes the pair D83D DE00, so
// with '!' the string has three units. A tab is allowed although other control characters are not,
// and U+FFFD in the input is an ordinary character, not a sign of failed decoding. U+10FFFF is the
// highest value accepted.
INSTANTIATE_TEST_SUITE_P(Values, FormStreamStrings,
                         ::testing::Values(StringCase{"\"\"", u""},
                                           StringCase{"\"Form1\"", u"Form1"},
                                           StringCase{"\"say \\\"hi\\\"\"", u"say \"hi\""},
                                           StringCase{"\"C:\\\\dir\\\\\"", u"C:\\dir\\"},
                                           StringCase{"\"\\\\\\\"\"", u"\\\""},
                                           StringCase{"\"a\tb\"", u"a\tb"},
                                           StringCase{"\"ＭＳ Ｐゴシック\"", u"ＭＳ Ｐゴシック"},
                                           StringCase{"\"\xF0\x9F\x98\x80!\"", u"\U0001F600!"},
                                           StringCase{"\"\xEF\xBF\xBD\"", u"\uFFFD"},
                                           StringCase{"\"\xF4\x8F\xBF\xBF\"", u"\U0010FFFF"},
                                           StringCase{"\"[a] = {b}, # c\"", u"[a] = {b}, # c"}));

TEST(FormStreamValues, IdentifiersAndSets) {
  // true and False are kept as identifiers with their spelling unchanged. Taking them as booleans
  // is left to FormBoolean.
  for (const std::string_view identifier : {"true", "False", "_x9", "clBtnFace"}) {
    const FormValue value = ValueOf(identifier);
    EXPECT_EQ(value.kind, FormValue::Kind::Identifier) << identifier;
    EXPECT_EQ(value.identifier, identifier);
  }
  struct SetCase {
    std::string_view text;
    std::vector<std::string> items;
  };
  // A set keeps source order and repeats, so [a,b,a] gives three items. Blanks alone between the
  // brackets still make an empty set.
  const SetCase cases[] = {
      {"[]", {}},
      {"[ \t]", {}},
      {"[biSystemMenu]", {"biSystemMenu"}},
      {"[ a , b ]", {"a", "b"}},
      {"[a,b,a]", {"a", "b", "a"}},
  };
  for (const SetCase& c : cases) {
    const FormValue value = ValueOf(c.text);
    EXPECT_EQ(value.kind, FormValue::Kind::Set) << c.text;
    EXPECT_EQ(value.set, c.items) << c.text;
  }
}

// Like the two builders after it, sets the kind together with the one field that belongs to it and
// leaves the rest at their defaults. The readers can then be tested without the parser.
FormValue Integer(std::int64_t integer) {
  FormValue value;
  value.kind = FormValue::Kind::Integer;
  value.integer = integer;
  return value;
}

FormValue Identifier(std::string identifier) {
  FormValue value;
  value.kind = FormValue::Kind::Identifier;
  value.identifier = std::move(identifier);
  return value;
}

FormValue StringValue(String string) {
  FormValue value;
  value.kind = FormValue::Kind::String;
  value.string = std::move(string);
  return value;
}

// The message a value reader throws, or a marker when it throws none.
template <typename Reader>
std::string ReaderError(Reader reader, const FormValue& value) {
  try {
    // The result is dropped, since only the exception matters. Messages from the readers name
    // neither resource nor line, unlike those of ParseFormText.
    reader(value);
  } catch (const EReadError& e) {
    return Readable(e.Message());
  }
  return "(read)";
}

TEST(FormStreamReaders, IntegerKeepsToTheIntRange) {
  EXPECT_EQ(FormInteger(Integer(0)), 0);
  EXPECT_EQ(FormInteger(Integer(-12)), -12);
  EXPECT_EQ(FormInteger(Integer(2147483647)), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so its negation would have a
  // wider type.
  EXPECT_EQ(FormInteger(Integer(-2147483647 - 1)), -2147483647 - 1);
  // The check must come before narrowing: cut to 32 bits, 2147483648 would turn into -2147483648,
  // and the 64-bit minimum below into 0, both of which look valid.
  EXPECT_EQ(ReaderError(FormInteger, Integer(2147483648)), "out of range");
  EXPECT_EQ(ReaderError(FormInteger, Integer(-2147483649)), "out of range");
  EXPECT_EQ(ReaderError(FormInteger, Integer(std::numeric_limits<std::int64_t>::min())),
            "out of range");
  // The kind decides, not the content: a string of digits is not converted to a number.
  EXPECT_EQ(ReaderError(FormInteger, StringValue(u"12")), "expects an integer");
  EXPECT_EQ(ReaderError(FormInteger, Identifier("twelve")), "expects an integer");
}

TEST(FormStreamReaders, BooleanIsTrueOrFalseInAnyCase) {
  EXPECT_TRUE(FormBoolean(Identifier("true")));
  EXPECT_TRUE(FormBoolean(Identifier("True")));
  EXPECT_TRUE(FormBoolean(Identifier("TRUE")));
  EXPECT_FALSE(FormBoolean(Identifier("false")));
  EXPECT_FALSE(FormBoolean(Identifier("False")));
  EXPECT_EQ(ReaderError(FormBoolean, Identifier("yes")), "expects true or false");
  // Rules out a match on the first four letters only.
  EXPECT_EQ(ReaderError(FormBoolean, Identifier("truee")), "expects true or false");
  EXPECT_EQ(ReaderError(FormBoolean, Integer(1)), "expects true or false");
  EXPECT_EQ(ReaderError(FormBoolean, StringValue(u"true")), "expects true or false");
}

TEST(FormStreamReaders, StringAndIdentifierRefuseOtherKinds) {
  const FormValue text = StringValue(u"表示更新");
  // Comparing addresses shows that the reader returns a reference into the value and no copy. The
  // result is valid only while that value lives, which is why it is a named variable here.
  EXPECT_EQ(&FormString(text), &text.string);
  EXPECT_EQ(ReaderError(FormString, Identifier("Form1")), "expects a string");
  EXPECT_EQ(ReaderError(FormString, Integer(1)), "expects a string");

  const FormValue name = Identifier("FormShow");
  EXPECT_EQ(&FormIdentifier(name), &name.identifier);
  EXPECT_EQ(ReaderError(FormIdentifier, StringValue(u"FormShow")), "expects an identifier");
  // A set holding a single name is still a set and is not unwrapped into an identifier.
  EXPECT_EQ(ReaderError(FormIdentifier, ValueOf("[FormShow]")), "expects an identifier");
}

}  // namespace
}  // namespace vcl

// The form reader: a description read into a live form of a class of the
// tests' own, and the message for each thing the reader does not know.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "support/headless_widget_set.h"
#include "utf.h"
#include "vcl/form_stream.h"
#include "vcl/forms.h"

namespace {

using testing_support::HeadlessWidgetSet;

// Publishes a strip with a button on it and one handler; its resource is
// named TPROBEFORM.
class TProbeForm : public vcl::TForm {
 public:
  using vcl::TForm::TForm;
  std::string_view ClassName() const override { return "TProbeForm"; }

  vcl::TPanel* Strip = nullptr;
  vcl::TButton* Go = nullptr;
  int goClicks = 0;

 protected:
  void Publish(vcl::TPublishedNames& names) override {
    names.Field("Strip", Strip);
    names.Field("Go", Go);
    names.Method("GoClick", [this](vcl::TComponent*) { ++goClicks; });
  }
};

// The smallest description that binds every published name, with `inForm`
// and `inButton` added to the form's and the button's properties.
std::string Probe(std::string_view inForm = "", std::string_view inButton = "") {
  return "F: TProbeForm {\n" + std::string(inForm) +
         "  Strip: TPanel {\n"
         "    Go: TButton {\n" +
         std::string(inButton) +
         "    }\n"
         "  }\n"
         "}\n";
}

class FormReaderTest : public ::testing::Test {
 protected:
  // The form read from `text`.
  TProbeForm& Read(std::string text) {
    widgetSet_.formTextOverride = std::move(text);
    application_ = std::make_unique<vcl::TApplication>(widgetSet_);
    application_->CreateForm(form_);
    return *form_;
  }
  // The reader's message for `text`, as UTF-8.
  std::string ErrorOf(std::string text) {
    try {
      Read(std::move(text));
    } catch (const vcl::EReadError& error) {
      return proclist::Utf16ToUtf8(error.Message());
    }
    return "(read)";
  }

  HeadlessWidgetSet widgetSet_;
  std::unique_ptr<vcl::TApplication> application_;
  TProbeForm* form_ = nullptr;
};

TEST_F(FormReaderTest, BindsTheFieldsAndHandlersAndSetsTheProperties) {
  TProbeForm& form = Read(Probe("  Caption = \"Probe\"\n  ClientWidth = 300\n",
                                "      Caption = \"Go!\"\n      OnClick = GoClick\n"));
  EXPECT_EQ(form.Name, "F");
  EXPECT_EQ(form.Caption(), u"Probe");
  EXPECT_EQ(form.ClientWidth(), 300);
  ASSERT_NE(form.Strip, nullptr);
  ASSERT_NE(form.Go, nullptr);
  EXPECT_EQ(form.Strip->Parent(), &form);
  EXPECT_EQ(form.Go->Parent(), form.Strip);
  EXPECT_EQ(form.Go->Caption(), u"Go!");
  form.Go->Click();
  EXPECT_EQ(form.goClicks, 1);
}

// What the designer writes into every form and no backend acts on is
// accepted on a form, its value's kind still checked, and nowhere else.
TEST_F(FormReaderTest, AcceptsTheDesignersScalingAndScrollingRecordOnAForm) {
  EXPECT_EQ(ErrorOf(Probe("  Scaled = false\n  PixelsPerInch = 96\n  TextHeight = 12\n"
                          "  HorzScrollBar.Visible = false\n  VertScrollBar.Visible = true\n")),
            "(read)");
  EXPECT_EQ(ErrorOf(Probe("  Scaled = 1\n")), "TPROBEFORM line 2: Scaled: expects true or false");
  EXPECT_EQ(ErrorOf(Probe("  PixelsPerInch = \"96\"\n")),
            "TPROBEFORM line 2: PixelsPerInch: expects an integer");
  EXPECT_EQ(ErrorOf(Probe("", "      Scaled = false\n")),
            "TPROBEFORM line 4: unknown property 'Scaled' of TButton");
}

// A set names the flags that are on: each one it leaves out is off, whatever
// its default, and no set given keeps the defaults.
TEST_F(FormReaderTest, ReadsFontStyleAndBorderIconsAsSetsOfFlags) {
  struct FlagsCase {
    std::string properties;
    std::array<bool, 4> style;  // bold, italic, underline, strike-out
    std::array<bool, 4> icons;  // system menu, minimize, maximize, help
  };
  const FlagsCase cases[] = {
      {"", {false, false, false, false}, {true, true, true, false}},
      {"  Font.Style = []\n  BorderIcons = []\n",
       {false, false, false, false},
       {false, false, false, false}},
      {"  Font.Style = [fsStrikeOut, fsItalic]\n  BorderIcons = [biHelp, biMinimize]\n",
       {false, true, false, true},
       {false, true, false, true}},
      {"  Font.Style = [fsBold, fsUnderline, fsBold]\n  BorderIcons = [biSystemMenu, biMaximize]\n",
       {true, false, true, false},
       {true, false, true, false}},
  };
  for (const FlagsCase& c : cases) {
    const TProbeForm& form = Read(Probe(c.properties));
    const vcl::TFont& font = form.FormFont;
    const vcl::TBorderIcons& icons = form.BorderIcons;
    EXPECT_EQ((std::array{font.Bold, font.Italic, font.Underline, font.StrikeOut}), c.style)
        << c.properties;
    EXPECT_EQ((std::array{icons.SystemMenu, icons.Minimize, icons.Maximize, icons.Help}), c.icons)
        << c.properties;
  }
}

struct ErrorCase {
  std::string text;
  std::string message;
};

TEST_F(FormReaderTest, NamesTheLineOfWhatItDoesNotKnow) {
  const ErrorCase cases[] = {
      {"F: TProbeForm2 {\n}\n",
       "TPROBEFORM line 1: the form is of class TProbeForm, not 'TProbeForm2'"},
      {"F: TProbeForm {\n  Strip: TPanle {\n  }\n}\n",
       "TPROBEFORM line 2: unknown component class 'TPanle'"},
      {Probe("  Captoin = \"\"\n"), "TPROBEFORM line 2: unknown property 'Captoin' of TProbeForm"},
      // Whatever the description holds, a message quotes at most 40 bytes of it.
      {Probe("", "      " + std::string(100, 'W') + " = 1\n"),
       "TPROBEFORM line 4: unknown property '" + std::string(40, 'W') + "...' of TButton"},
      {Probe("  ClientHeight = \"tall\"\n"), "TPROBEFORM line 2: ClientHeight: expects an integer"},
      {Probe("  Position = poMiddle\n"), "TPROBEFORM line 2: Position: unknown value 'poMiddle'"},
      {Probe("", "      OnClick = Stop\n"),
       "TPROBEFORM line 4: unknown handler 'Stop' for OnClick (the form publishes no such "
       "method)"},
      {Probe("", "      OnClick = \"GoClick\"\n"),
       "TPROBEFORM line 4: OnClick takes the name of a handler"},
      {Probe("", "      OnDblClick = GoClick\n"),
       "TPROBEFORM line 4: unknown event 'OnDblClick' of TButton"},
      {Probe("  OnClick = GoClick\n"), "TPROBEFORM line 2: unknown event 'OnClick' of TProbeForm"},
      {"F: TProbeForm {\n  Strip: TPanel {\n    Go: TLabel {\n    }\n  }\n}\n",
       "TPROBEFORM line 3: the field 'Go' is not of class TLabel"},
      {"F: TProbeForm {\n  Strip: TPanel {\n  }\n}\n",
       "TPROBEFORM line 1: no component for the published field 'Go'"},
      {Probe("  Go: TButton {\n  }\n"), "TPROBEFORM line 5: a component named 'Go' exists already"},
      {Probe("  F: TPanel {\n  }\n"), "TPROBEFORM line 2: a component named 'F' exists already"},
      {Probe("  Note: TLabel {\n    Spare: TPanel {\n    }\n  }\n"),
       "TPROBEFORM line 3: TLabel cannot hold other components"},
      {Probe("  L: TListView {\n    Columns += { Title = \"PID\" }\n  }\n"),
       "TPROBEFORM line 3: Columns: unknown column property 'Title'"},
      {Probe("", "      Caption += { }\n"), "TPROBEFORM line 4: Caption: expects a string"},
      {Probe("  Font.Style = fsBold\n"), "TPROBEFORM line 2: Font.Style: Font.Style takes a set"},
      {Probe("  Font.Style = [fsBold, fsWide]\n"),
       "TPROBEFORM line 2: Font.Style: unknown font style 'fsWide'"},
      {Probe("  BorderIcons = \"biHelp\"\n"),
       "TPROBEFORM line 2: BorderIcons: BorderIcons takes a set"},
      {Probe("  BorderIcons = [biClose]\n"),
       "TPROBEFORM line 2: BorderIcons: unknown border icon 'biClose'"},
  };
  for (const ErrorCase& c : cases) {
    EXPECT_EQ(ErrorOf(c.text), c.message) << c.text;
  }
}

}  // namespace

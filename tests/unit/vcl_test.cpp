// The class-library layer: rows and the update bracket, layout, the form
// reader's binding and errors, showing, and the error report.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

#include "Unit1.h"
#include "support/fake_native_query.h"
#include "support/headless_widget_set.h"
#include "utf.h"
#include "vcl/embedded_forms.h"
#include "vcl/form_stream.h"
#include "vcl/forms.h"

namespace {

using testing_support::HeadlessWidgetSet;

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::FakeNativeQuery::Instance().Reset();
    proclist::RebindNtQuerySystemInformationForTesting(testing_support::FakePlatformLoader());
  }
  void Create() {
    application_ = std::make_unique<vcl::TApplication>(widgetSet_);
    application_->Initialize();
    application_->CreateForm(form_);
  }
  // The form description with `from` replaced by `to` (once).
  static std::string Edited(std::string_view from, std::string_view to) {
    std::string text(vcl::FindEmbeddedForm("TFORM1"));
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  std::string ReadError(std::string text) {
    widgetSet_.formTextOverride = std::move(text);
    try {
      Create();
    } catch (const vcl::EReadError& error) {
      return proclist::Utf16ToUtf8(error.Message());
    }
    return "no error";
  }

  HeadlessWidgetSet widgetSet_;
  std::unique_ptr<vcl::TApplication> application_;
  TForm1* form_ = nullptr;
};

TEST_F(FormTest, TheDescriptionBuildsTheWindow) {
  Create();
  ASSERT_NE(form_, nullptr);
  EXPECT_EQ(application_->MainForm(), form_);
  EXPECT_EQ(form_->Caption(), u"Form1");
  EXPECT_EQ(form_->ClientWidth(), 423);
  EXPECT_EQ(form_->ClientHeight(), 197);
  EXPECT_EQ(form_->FormFont.Name, u"ＭＳ Ｐゴシック");
  EXPECT_EQ(form_->FormFont.Height, -12);
  EXPECT_EQ(form_->FormFont.Charset, vcl::kShiftJisCharset);
  EXPECT_EQ(form_->Color, vcl::clBtnFace);
  EXPECT_EQ(form_->Position, vcl::TPosition::poMainFormCenter);
  EXPECT_TRUE(form_->BorderIcons.SystemMenu);
  EXPECT_FALSE(form_->BorderIcons.Minimize);
  EXPECT_FALSE(form_->BorderIcons.Maximize);
  EXPECT_FALSE(form_->HorzScrollBarVisible);
  EXPECT_FALSE(form_->VertScrollBarVisible);
  EXPECT_FALSE(form_->Scaled);

  EXPECT_EQ(form_->Panel1->Parent(), form_);
  EXPECT_EQ(form_->ListView1->Parent(), form_);
  EXPECT_EQ(form_->Button1->Parent(), form_->Panel1);
  EXPECT_EQ(form_->Label1->Parent(), form_->Panel1);
  EXPECT_EQ(form_->Panel1->BoundsRect(), (vcl::TRect{0, 0, 423, 33}));
  EXPECT_EQ(form_->ListView1->BoundsRect(), (vcl::TRect{0, 33, 423, 197}));
  EXPECT_EQ(form_->Button1->BoundsRect(), (vcl::TRect{24, 5, 99, 30}));
  EXPECT_EQ(form_->Button1->Caption(), u"表示更新");
  EXPECT_EQ(form_->Panel1->BevelOuter, vcl::TBevelCut::bvNone);
  EXPECT_EQ(form_->Panel1->Caption(), u"");
  // The label sized itself to "Label1" when its peer came.
  EXPECT_EQ(form_->Label1->Caption(), u"Label1");
  EXPECT_EQ(form_->Label1->BoundsRect(), (vcl::TRect{112, 12, 112 + 6 * 6, 24}));

  const auto& list = *form_->ListView1;
  EXPECT_EQ(list.ViewStyle, vcl::TViewStyle::vsReport);
  EXPECT_TRUE(list.ReadOnly);
  EXPECT_TRUE(list.RowSelect);
  EXPECT_FALSE(list.MultiSelect);
  EXPECT_TRUE(list.HideSelection);
  EXPECT_TRUE(list.ShowColumnHeaders);
  EXPECT_EQ(list.BevelInner, vcl::TBevelCut::bvNone);
  EXPECT_EQ(list.BevelOuter, vcl::TBevelCut::bvNone);
  ASSERT_EQ(list.Columns.size(), 5u);
  const std::u16string captions[] = {u"イメージ名", u"PID", u"メモリ使用量", u"スレッド",
                                     u"CPU時間"};
  const int widths[] = {120, 50, 100, 60, 70};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list.Columns[i].Caption, captions[i]);
    EXPECT_EQ(list.Columns[i].Width, widths[i]);
    EXPECT_EQ(list.Columns[i].Alignment,
              i == 0 ? vcl::TAlignment::taLeftJustify : vcl::TAlignment::taRightJustify);
  }
  EXPECT_EQ(list.Items().Count(), 0);

  EXPECT_EQ(form_->TabOrderedControls(),
            (std::vector<vcl::TControl*>{form_->ListView1, form_->Panel1}));
  EXPECT_EQ(form_->Panel1->TabOrderedControls().front(), form_->Button1);
  EXPECT_EQ(application_->Title, u"proclist");
}

TEST_F(FormTest, ResizingRealignsTheListAndKeepsTheStrip) {
  Create();
  form_->SetClientSize(800, 600);
  EXPECT_EQ(form_->Panel1->BoundsRect(), (vcl::TRect{0, 0, 800, 33}));
  EXPECT_EQ(form_->ListView1->BoundsRect(), (vcl::TRect{0, 33, 800, 600}));
  EXPECT_EQ(form_->Button1->BoundsRect(), (vcl::TRect{24, 5, 99, 30}));
  EXPECT_EQ(form_->Label1->Left(), 112);
  EXPECT_GT(widgetSet_.Log(*form_->ListView1).boundsChanged, 0);

  // Smaller than the strip: the list is squeezed to nothing, never negative.
  form_->SetClientSize(50, 20);
  EXPECT_EQ(form_->Panel1->Height(), 33);
  EXPECT_EQ(form_->ListView1->Width(), 50);
  EXPECT_EQ(form_->ListView1->Height(), 0);
}

TEST_F(FormTest, TheLabelWidensToItsText) {
  Create();
  form_->Label1->SetCaption(u"プロセス数 : 12345");
  EXPECT_EQ(form_->Label1->Width(), 13 * HeadlessWidgetSet::kCharWidth);
  EXPECT_EQ(form_->Label1->Left(), 112);
}

TEST_F(FormTest, ShowCentresOnTheDesktopButNeverOffIt) {
  struct Case {
    vcl::TRect desktop;
    vcl::TPoint expected;
  };
  const int frameWidth = 423 + HeadlessWidgetSet::kFrameExtra.cx;
  const int frameHeight = 197 + HeadlessWidgetSet::kFrameExtra.cy;
  const Case cases[] = {
      {{0, 0, 1024, 768}, {(1024 - frameWidth) / 2, (768 - frameHeight) / 2}},
      {{0, 0, 300, 200}, {0, 0}},
      {{100, 50, 400, 250}, {100, 50}},
      {{-1920, 0, 0, 1080}, {-1920 + (1920 - frameWidth) / 2, (1080 - frameHeight) / 2}},
  };
  for (const Case& c : cases) {
    widgetSet_.desktop = c.desktop;
    Create();
    form_->Show();
    EXPECT_EQ((vcl::TPoint{form_->Left(), form_->Top()}), c.expected);
    EXPECT_EQ(form_->Width(), frameWidth);
    EXPECT_EQ(form_->Height(), frameHeight);
  }
}

TEST_F(FormTest, AnErrorInOnShowIsReportedAndTheWindowStillShows) {
  Create();
  form_->OnShow = [](vcl::TComponent*) { throw vcl::Exception(u"broken"); };
  application_->Run();
  ASSERT_EQ(widgetSet_.reports.size(), 1u);
  EXPECT_EQ(widgetSet_.reports[0].text, u"broken.");
  EXPECT_EQ(widgetSet_.reports[0].title, u"proclist");
  EXPECT_EQ(widgetSet_.Log(*form_).shown, 1);
  EXPECT_EQ(widgetSet_.loops, 1);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheLoop) {
  Create();
  form_->Close();
  EXPECT_TRUE(application_->Terminated());
  EXPECT_EQ(widgetSet_.quits, 1);
}

TEST_F(FormTest, TheReaderNamesTheLineOfWhatItDoesNotKnow) {
  struct Case {
    std::string from;
    std::string to;
    std::string message;
  };
  const Case cases[] = {
      {"Form1: TForm1", "Form1: TForm2",
       "TFORM1 line 3: the form is of class TForm1, not 'TForm2'"},
      {"Panel1: TPanel", "Panel1: TPanle", "TFORM1 line 41: unknown component class 'TPanle'"},
      {"    Caption = \"\"", "    Captoin = \"\"",
       "TFORM1 line 48: unknown property 'Captoin' of TPanel"},
      // Whatever the description holds, a message quotes at most 40 bytes of it.
      {"    Caption = \"\"", "    " + std::string(100, 'W') + " = \"\"",
       "TFORM1 line 48: unknown property '" + std::string(40, 'W') + "...' of TPanel"},
      {"  ClientHeight = 197", "  ClientHeight = \"tall\"",
       "TFORM1 line 8: ClientHeight: expects an integer"},
      {"  Position = poMainFormCenter", "  Position = poMiddle",
       "TFORM1 line 18: Position: unknown value 'poMiddle'"},
      {"OnClick = Button1Click", "OnClick = Button2Click",
       "TFORM1 line 64: unknown handler 'Button2Click' for OnClick (the form publishes no such "
       "method)"},
      {"      OnClick", "      OnDblClick",
       "TFORM1 line 64: unknown event 'OnDblClick' of TButton"},
      {"Label1: TLabel", "Label1: TButton",
       "TFORM1 line 50: the field 'Label1' is not of class TButton"},
      {"Button1: TButton", "Label2: TButton",
       "TFORM1 line 3: no component for the published field 'Button1'"},
      {"Button1: TButton", "Label1: TButton",
       "TFORM1 line 57: a component named 'Label1' exists already"},
      {"Caption = \"PID\"", "Title = \"PID\"",
       "TFORM1 line 32: Columns: unknown column property 'Title'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadError(Edited(c.from, c.to)), c.message) << c.to;
  }
}

TEST(ListItems, TheViewIsToldOncePerClosedBracket) {
  vcl::TListView list(nullptr);
  struct Peer : vcl::TListViewPeer {
    std::vector<int>* counts;
    vcl::TListView* list;
    void ItemsChanged() override { counts->push_back(list->Items().Count()); }
  };
  std::vector<int> counts;
  auto peer = std::make_unique<Peer>();
  peer->counts = &counts;
  peer->list = &list;
  list.SetPeer(std::move(peer));

  auto& items = list.Items();
  items.BeginUpdate();
  items.BeginUpdate();
  for (int i = 0; i < 1000; ++i) items.Add().Caption = u"row";
  items.EndUpdate();
  EXPECT_TRUE(counts.empty());
  items.EndUpdate();
  EXPECT_EQ(counts, std::vector<int>{1000});

  // Outside a bracket each change is told at once; an unmatched EndUpdate
  // is harmless.
  items.Clear();
  items.Add();
  items.EndUpdate();
  EXPECT_EQ(counts, (std::vector<int>{1000, 0, 1}));
  EXPECT_FALSE(items.Updating());
}

TEST(ListItems, RefillingReusesTheRowsStorage) {
  vcl::TListView list(nullptr);
  auto& items = list.Items();
  vcl::TListItem& first = items.Add();
  first.Caption = u"a fairly long process name";
  first.SubItems.Add(u"1,234,567 KB");
  first.SubItems.Add(u"123:45:67");
  const char16_t* captionStorage = first.Caption.data();
  const char16_t* subItemStorage = first.SubItems[0].data();

  items.Clear();
  EXPECT_EQ(items.Count(), 0);
  vcl::TListItem& again = items.Add();
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.Caption.empty());
  EXPECT_EQ(again.SubItems.Count(), 0);
  again.Caption = u"short";
  again.SubItems.Add(u"1 KB");
  EXPECT_EQ(again.Caption.data(), captionStorage);
  EXPECT_EQ(again.SubItems[0].data(), subItemStorage);
  EXPECT_EQ(again.ColumnText(1), u"1 KB");
  EXPECT_EQ(again.ColumnText(2), u"");
  EXPECT_EQ(again.ColumnText(-1), u"");
}

TEST(Strings, AddForOverwriteHandsBackAClearedStringWithItsStorage) {
  vcl::TStrings strings;
  strings.Add(u"a text longer than the short-string buffer");
  const char16_t* storage = strings[0].data();
  strings.Clear();

  vcl::String& reused = strings.AddForOverwrite();
  EXPECT_EQ(strings.Count(), 1);
  EXPECT_EQ(reused.data(), storage);
  reused.assign(u"12 KB");
  EXPECT_EQ(strings[0], u"12 KB");
  EXPECT_EQ(strings[0].data(), storage);

  vcl::String& fresh = strings.AddForOverwrite();
  EXPECT_EQ(strings.Count(), 2);
  EXPECT_TRUE(fresh.empty());
  fresh.assign(u"3");
  EXPECT_EQ(strings[1], u"3");
}

TEST(ErrorReportText, AddsAFullStopUnlessTheTextEndsAtOrBelowIt) {
  struct Case {
    std::u16string message;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"Library not found: ntdll.dll", u"Library not found: ntdll.dll."},
      {u"Done.", u"Done."},
      {u"Done!", u"Done!"},
      {u"a-", u"a-"},
      {u"a/", u"a/."},
      {u"line\n", u"line\n"},
      {u"", u""},
      {u"見つかりません", u"見つかりません."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vcl::ErrorReportText(vcl::Exception(c.message)), c.expected);
  }
  EXPECT_EQ(vcl::ErrorReportText(std::bad_alloc()), u"Out of memory.");
  EXPECT_EQ(vcl::ErrorReportText(std::runtime_error("disk gone")), u"disk gone.");
}

TEST(TitleFromExecutablePath, IsTheFileNameUpToItsFirstDot) {
  EXPECT_EQ(vcl::TitleFromExecutablePath(u"/usr/bin/proclist"), u"proclist");
  EXPECT_EQ(vcl::TitleFromExecutablePath(u"C:\\Program Files\\proclist.exe"), u"proclist");
  EXPECT_EQ(vcl::TitleFromExecutablePath(u"/opt/my.tools/proc.list.exe"), u"proc");
  EXPECT_EQ(vcl::TitleFromExecutablePath(u"proclist"), u"proclist");
  EXPECT_EQ(vcl::TitleFromExecutablePath(u""), u"");
}

TEST(Components, OwnersFreeWhatTheyOwn) {
  struct Tracked : vcl::TComponent {
    Tracked(vcl::TComponent* owner, int* alive) : vcl::TComponent(owner), alive_(alive) {
      ++*alive_;
    }
    ~Tracked() override { --*alive_; }
    std::string_view ClassName() const override { return "Tracked"; }
    int* alive_;
  };
  int alive = 0;
  {
    Tracked root(nullptr, &alive);
    Tracked* child = root.CreateOwned<Tracked>(&alive);
    child->Name = "child";
    child->CreateOwned<Tracked>(&alive);
    EXPECT_EQ(alive, 3);
    EXPECT_EQ(root.FindComponent("child"), child);
    EXPECT_EQ(root.FindComponent("none"), nullptr);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace

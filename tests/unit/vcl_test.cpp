// The class-library layer: the program's form as its description builds
// it, rows and the update bracket, layout, showing, and the error report.
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Unit1.h"
#include "support/fake_native_query.h"
#include "support/headless_widget_set.h"
#include "vcl/form_keys.h"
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
  HeadlessWidgetSet widgetSet_;
  std::unique_ptr<vcl::TApplication> application_;
  TForm1* form_ = nullptr;
};

// The program's own description, read for what the window is made of: its
// components, their classes and parents, their order, and the handlers the
// events run. The values themselves are the description's business.
TEST_F(FormTest, TheResourceBuildsTheWindowAsLaidOut) {
  Create();
  ASSERT_NE(form_, nullptr);
  EXPECT_EQ(application_->MainForm(), form_);
  EXPECT_EQ(form_->Name, "Form1");

  struct Expected {
    const vcl::TControl* control;
    std::string_view name;
    std::string_view className;
    const vcl::TWinControl* parent;
    vcl::TAlign align;
  };
  const Expected expected[] = {
      {form_->ListView1, "ListView1", "TListView", form_, vcl::TAlign::alClient},
      {form_->Panel1, "Panel1", "TPanel", form_, vcl::TAlign::alTop},
      {form_->Label1, "Label1", "TLabel", form_->Panel1, vcl::TAlign::alNone},
      {form_->Button1, "Button1", "TButton", form_->Panel1, vcl::TAlign::alNone},
  };
  ASSERT_EQ(form_->Components().size(), std::size(expected));
  for (const Expected& e : expected) {
    ASSERT_NE(e.control, nullptr) << e.name;
    EXPECT_EQ(form_->FindComponent(e.name), e.control);
    EXPECT_EQ(e.control->ClassName(), e.className);
    EXPECT_EQ(e.control->Parent(), e.parent) << e.name;
    EXPECT_EQ(e.control->Align, e.align) << e.name;
  }
  EXPECT_EQ(form_->TabOrderedControls(),
            (std::vector<vcl::TControl*>{form_->ListView1, form_->Panel1}));
  EXPECT_EQ(form_->Panel1->TabOrderedControls().front(), form_->Button1);

  // The strip across the top, the list in the rest of the client area.
  const vcl::TRect strip = form_->Panel1->BoundsRect();
  EXPECT_EQ(strip, (vcl::TRect{0, 0, form_->ClientWidth(), strip.Bottom}));
  EXPECT_EQ(form_->ListView1->BoundsRect(),
            (vcl::TRect{0, strip.Bottom, form_->ClientWidth(), form_->ClientHeight()}));
  EXPECT_EQ(form_->ListView1->ViewStyle, vcl::TViewStyle::vsReport);
  EXPECT_EQ(form_->ListView1->Columns.size(), 5u);

  // OnShow and the button's OnClick run the refresh: each takes a snapshot.
  auto& query = testing_support::FakeNativeQuery::Instance();
  ASSERT_TRUE(form_->OnShow);
  form_->OnShow(form_);
  EXPECT_EQ(query.fillCalls, 1);
  ASSERT_TRUE(form_->Button1->OnClick);
  form_->Button1->Click();
  EXPECT_EQ(query.fillCalls, 2);
}

TEST_F(FormTest, ResizingRealignsTheListAndKeepsTheStrip) {
  Create();
  const int stripHeight = form_->Panel1->Height();
  const vcl::TRect button = form_->Button1->BoundsRect();
  const int labelLeft = form_->Label1->Left();
  form_->SetClientSize(800, 600);
  EXPECT_EQ(form_->Panel1->BoundsRect(), (vcl::TRect{0, 0, 800, stripHeight}));
  EXPECT_EQ(form_->ListView1->BoundsRect(), (vcl::TRect{0, stripHeight, 800, 600}));
  EXPECT_EQ(form_->Button1->BoundsRect(), button);
  EXPECT_EQ(form_->Label1->Left(), labelLeft);
  EXPECT_GT(widgetSet_.Log(*form_->ListView1).boundsChanged, 0);

  // Smaller than the strip: the list is squeezed to nothing, never negative.
  form_->SetClientSize(50, stripHeight / 2);
  EXPECT_EQ(form_->Panel1->Height(), stripHeight);
  EXPECT_EQ(form_->ListView1->Width(), 50);
  EXPECT_EQ(form_->ListView1->Height(), 0);
}

TEST_F(FormTest, TheLabelWidensToItsText) {
  Create();
  const int left = form_->Label1->Left();
  form_->Label1->SetCaption(u"プロセス数 : 12345");
  EXPECT_EQ(form_->Label1->Width(), 13 * HeadlessWidgetSet::kCharWidth);
  EXPECT_EQ(form_->Label1->Left(), left);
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

// The program's window has one button, the refresh: F5 clicks it, and an
// error of the refresh goes to the report as a click's does.
TEST_F(FormTest, F5RefreshesTheWindowAsTheButtonDoes) {
  Create();
  form_->Show();
  const testing_support::PeerLog& list = widgetSet_.Log(*form_->ListView1);
  const std::size_t refreshes = list.itemCounts.size();
  EXPECT_TRUE(vcl::FormKeyDown(*form_, vcl::vkF5, {}));
  EXPECT_EQ(list.itemCounts.size(), refreshes + 1);

  form_->Button1->OnClick = [](vcl::TComponent* /*sender*/) { throw vcl::Exception(u"broken"); };
  EXPECT_TRUE(vcl::FormKeyDown(*form_, vcl::vkF5, {}));
  ASSERT_EQ(widgetSet_.reports.size(), 1u);
  EXPECT_EQ(widgetSet_.reports[0].text, u"broken.");
}

TEST_F(FormTest, ClosingTheMainFormEndsTheLoop) {
  Create();
  form_->Close();
  EXPECT_TRUE(application_->Terminated());
  EXPECT_EQ(widgetSet_.quits, 1);
}

// A user's action on the form or on a control inside it goes through the
// form's application, whose report gets its error; with no application the
// handler runs directly and its error is the caller's.
TEST_F(FormTest, AUsersActionRunsThroughTheFormsApplication) {
  Create();
  const auto fail = [] { throw vcl::Exception(u"broken"); };
  for (vcl::TControl* control : std::initializer_list<vcl::TControl*>{form_, form_->Button1}) {
    EXPECT_EQ(vcl::ApplicationOf(*control), application_.get()) << control->Name;
    vcl::DispatchUserEvent(*control, fail);
  }
  ASSERT_EQ(widgetSet_.reports.size(), 2u);
  EXPECT_EQ(widgetSet_.reports[1].text, u"broken.");

  TForm1 outside(nullptr);
  EXPECT_EQ(vcl::ApplicationOf(outside), nullptr);
  EXPECT_THROW(vcl::DispatchUserEvent(outside, fail), vcl::Exception);
  vcl::TButton loose(nullptr);
  EXPECT_EQ(vcl::ApplicationOf(loose), nullptr);
  bool ran = false;
  vcl::DispatchUserEvent(loose, [&ran] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(widgetSet_.reports.size(), 2u);
}

// A list view's peer that notes what it is told, as "replaced top <row>
// current <row>" and "updated <first>-<last>", and scrolls and moves its
// current row as its test says.
struct NotedPeer : vcl::TListViewPeer {
  std::vector<std::string>* told = nullptr;
  int top = 0;
  int current = -1;
  int TopIndex() override { return top; }
  int CurrentIndex() override { return current; }
  void ClearSelection() override { told->push_back("cleared"); }
  void RowsReplaced(int first, int currentRow) override {
    told->push_back("replaced top " + std::to_string(first) + " current " +
                    std::to_string(currentRow));
  }
  void RowsUpdated(int first, int last) override {
    told->push_back("updated " + std::to_string(first) + "-" + std::to_string(last));
  }
};

NotedPeer& AttachNotedPeer(vcl::TListView& list, std::vector<std::string>& told) {
  auto peer = std::make_unique<NotedPeer>();
  peer->told = &told;
  NotedPeer& attached = *peer;
  list.SetPeer(std::move(peer));
  return attached;
}

void FillRows(vcl::TListItems& items, int count) {
  items.BeginUpdate();
  items.Clear();
  for (int i = 0; i < count; ++i) items.Add().SetCaption(u"row");
  items.EndUpdate();
}

TEST(ListItems, TheViewIsToldOncePerClosedBracket) {
  vcl::TListView list(nullptr);
  std::vector<std::string> told;
  AttachNotedPeer(list, told);

  auto& items = list.Items();
  items.BeginUpdate();
  items.BeginUpdate();
  for (int i = 0; i < 1000; ++i) items.Add().SetCaption(u"row");
  items.EndUpdate();
  EXPECT_TRUE(told.empty());
  items.EndUpdate();
  EXPECT_EQ(told, (std::vector<std::string>{"cleared", "replaced top 0 current -1"}));

  // Outside a bracket each change is told at once; an unmatched EndUpdate
  // is harmless.
  told.clear();
  items.Clear();
  items.Add();
  items.EndUpdate();
  EXPECT_EQ(told, (std::vector<std::string>{"cleared", "replaced top 0 current -1", "cleared",
                                            "replaced top 0 current -1"}));
  EXPECT_FALSE(items.Updating());
}

// What a refill tells the view, by the count before and after it, the
// first row the view showed and its current row.
TEST(ListItems, ARefillEndsTheSelectionAndKeepsTheFirstVisibleAndCurrentRowsClamped) {
  const struct {
    int rowsBefore;
    int top;
    int current;
    int rowsAfter;
    std::vector<std::string> told;
  } cases[] = {
      {200, 100, 150, 200, {"cleared", "updated 0-199"}},
      {200, 100, 150, 250, {"cleared", "replaced top 100 current 150"}},
      {200, 100, 150, 151, {"cleared", "replaced top 100 current 150"}},
      {200, 100, 150, 150, {"cleared", "replaced top 100 current 149"}},
      {200, 100, 150, 101, {"cleared", "replaced top 100 current 100"}},
      {200, 100, 150, 100, {"cleared", "replaced top 99 current 99"}},
      {200, 100, 150, 0, {"cleared", "replaced top 0 current -1"}},
      {200, 100, -1, 250, {"cleared", "replaced top 100 current -1"}},
      {200, 0, 0, 1, {"cleared", "replaced top 0 current 0"}},
      {0, 0, -1, 0, {}},
      {0, 0, -1, 5, {"cleared", "replaced top 0 current -1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rowsBefore) + " rows to " + std::to_string(c.rowsAfter) +
                 ", current " + std::to_string(c.current));
    vcl::TListView list(nullptr);
    std::vector<std::string> told;
    NotedPeer& peer = AttachNotedPeer(list, told);
    FillRows(list.Items(), c.rowsBefore);
    peer.top = c.top;
    peer.current = c.current;
    told.clear();
    FillRows(list.Items(), c.rowsAfter);
    EXPECT_EQ(told, c.told);
  }
}

TEST(ListItems, RefillingReusesTheRowsStorage) {
  vcl::TListView list(nullptr);
  auto& items = list.Items();
  vcl::TListItem& first = items.Add();
  first.SetCaption(u"a fairly long process name");
  first.SubItems.Add(u"1,234,567 KB");
  first.SubItems.Add(u"123:45:67");
  const char16_t* storage = first.Caption().data();

  items.Clear();
  EXPECT_EQ(items.Count(), 0);
  vcl::TListItem& again = items.Add();
  EXPECT_EQ(&again, &first);
  EXPECT_TRUE(again.Caption().empty());
  EXPECT_EQ(again.SubItems.Count(), 0);
  again.SetCaption(u"short");
  again.SubItems.Add(u"1 KB");
  EXPECT_EQ(again.Caption().data(), storage);
  EXPECT_EQ(again.ColumnText(1), u"1 KB");
  EXPECT_EQ(again.ColumnText(2), u"");
  EXPECT_EQ(again.ColumnText(-1), u"");
}

// One row refilled in turn with texts longer and shorter than the last, in
// every way a row can be given them: each reads back whole and ends in a
// NUL, whatever came before it in the row's storage.
TEST(ListItems, ARefilledRowReadsBackItsOwnTexts) {
  const std::u16string longText(70'000, u'x');  // a length beyond 16 bits
  struct Case {
    const char* what;
    std::u16string caption;
    std::vector<std::u16string> subItems;
    bool inPlace;      // through SetCaptionWith and AddWith
    bool captionLast;  // the caption set after the sub-items
  };
  const Case cases[] = {
      {"a full row", u"systemd", {u"1", u"12,345 KB", u"1", u"0:00:07"}, false, false},
      {"longer texts", u"a much longer process name", {u"4194304", u"1,234,567 KB"}, true, false},
      {"shorter texts", u"a", {u"", u"1 KB"}, true, false},
      {"no sub-items", u"alone", {}, false, false},
      {"no caption", u"", {u"7"}, true, false},
      {"a long caption", longText, {u"9", u"after it"}, true, false},
      {"a long sub-item", u"b", {longText, u"after it"}, false, false},
      {"a long sub-item in place", u"b", {u"before", longText, u"after"}, true, false},
      {"the caption last", u"set later, and longer than before", {u"1", u"2"}, false, true},
      {"a long caption last", longText, {u"1", u"2"}, false, true},
      {"texts holding NULs",
       std::u16string(u"a\0b", 3),
       {std::u16string(1, u'\0'), u"c"},
       true,
       false},
  };
  vcl::TListView list(nullptr);
  auto& items = list.Items();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    items.Clear();
    vcl::TListItem& item = items.Add();
    const auto append = [](std::u16string_view text) {
      return [text](std::u16string& out) { out.append(text); };
    };
    if (!c.captionLast) {
      c.inPlace ? item.SetCaptionWith(append(c.caption)) : item.SetCaption(c.caption);
    }
    for (const std::u16string& text : c.subItems) {
      c.inPlace ? item.SubItems.AddWith(append(text)) : item.SubItems.Add(text);
    }
    if (c.captionLast) item.SetCaption(c.caption);

    EXPECT_EQ(item.Caption(), c.caption);
    ASSERT_EQ(item.SubItems.Count(), static_cast<int>(c.subItems.size()));
    for (int column = 0; column <= item.SubItems.Count(); ++column) {
      const std::u16string_view text = item.ColumnText(column);
      EXPECT_EQ(text, column == 0 ? c.caption : c.subItems[column - 1]) << column;
      EXPECT_EQ(text.data()[text.size()], u'\0') << column;
      if (column > 0) {
        EXPECT_EQ(item.SubItems[column - 1], text);
      }
    }
    for (const int past : {-1, item.SubItems.Count() + 1}) {
      const std::u16string_view none = item.ColumnText(past);
      EXPECT_TRUE(none.empty()) << past;
      EXPECT_EQ(none.data()[0], u'\0') << past;
      EXPECT_TRUE(item.SubItems[past - 1].empty()) << past;
    }
  }
  // A row with no texts at all has an empty caption, NUL-terminated too.
  items.Clear();
  const std::u16string_view caption = items.Add().Caption();
  EXPECT_TRUE(caption.empty());
  EXPECT_EQ(caption.data()[0], u'\0');
}

// A row given texts from its own storage (its caption as a sub-item, a
// sub-item as its caption) reads them back whole, however the storage moves.
TEST(ListItems, ARowTakesItsOwnTextsAsNewOnes) {
  vcl::TListView list(nullptr);
  vcl::TListItem& item = list.Items().Add();
  item.SetCaption(u"a caption long enough to need a block of its own");
  for (int i = 0; i < 6; ++i) item.SubItems.Add(item.Caption());
  for (int i = 0; i < item.SubItems.Count(); ++i) {
    EXPECT_EQ(item.SubItems[i], u"a caption long enough to need a block of its own") << i;
  }
  item.SubItems.Add(u"last");
  item.SetCaption(item.SubItems[item.SubItems.Count() - 1]);
  EXPECT_EQ(item.Caption(), u"last");
  item.SetCaption(item.Caption().substr(1));
  EXPECT_EQ(item.Caption(), u"ast");
  EXPECT_EQ(item.SubItems[0], u"a caption long enough to need a block of its own");
}

// A text formed in place that fails half-way leaves nothing of itself.
TEST(ListItems, AWriteThatThrowsLeavesTheRowAsItWas) {
  vcl::TListView list(nullptr);
  vcl::TListItem& item = list.Items().Add();
  item.SetCaption(u"a");
  item.SubItems.Add(u"b");
  EXPECT_THROW(item.SubItems.AddWith([](std::u16string& out) {
    out.append(u"half");
    throw std::runtime_error("no room");
  }),
               std::runtime_error);
  EXPECT_EQ(item.SubItems.Count(), 1);
  item.SubItems.Add(u"c");
  EXPECT_EQ(item.Caption(), u"a");
  EXPECT_EQ(item.SubItems[0], u"b");
  EXPECT_EQ(item.SubItems[1], u"c");
}

// When the bracket closes, storage that grew while the rows were filled is
// given back down to their texts and a little room; storage that did not
// grow is kept, whatever its texts. No caller trims.
TEST(ListItems, ClosingTheBracketTrimsOnlyRoomThatGrewInTheFill) {
  vcl::TListView list(nullptr);
  auto& items = list.Items();
  items.BeginUpdate();
  vcl::TListItem& item = items.Add();
  item.SetCaption(u"short name");
  item.SubItems.Add(std::u16string(200, u'n'));  // grows the storage in steps
  item.SubItems.Add(u"42");
  const char16_t* grown = item.Caption().data();
  items.EndUpdate();
  const char16_t* trimmed = item.Caption().data();
  EXPECT_NE(trimmed, grown);
  EXPECT_EQ(item.Caption(), u"short name");
  EXPECT_EQ(item.SubItems[0], std::u16string(200, u'n'));
  EXPECT_EQ(item.SubItems[1], u"42");

  // Refilled with short texts, the row keeps the storage it has.
  items.BeginUpdate();
  items.Clear();
  vcl::TListItem& reused = items.Add();
  reused.SetCaption(u"a");
  reused.SubItems.Add(u"1");
  items.EndUpdate();
  EXPECT_EQ(reused.Caption().data(), trimmed);
  EXPECT_EQ(reused.Caption(), u"a");
  EXPECT_EQ(reused.SubItems[0], u"1");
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

// A widget set with no windows, for tests of the class library and the main
// window's code: its peers record what they are told, its message box
// records the reports, and its screen is a fixed rectangle.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/widgetset.h"

namespace testing_support {

struct Report {
  vcl::String title;
  vcl::String text;
};

// What a control's peer was told, by control.
struct PeerLog {
  int boundsChanged = 0;
  int captionChanged = 0;
  int itemsChanged = 0;
  int shown = 0;
  // Rows the list view had each time it was told its rows were replaced or
  // updated.
  std::vector<int> itemCounts;
};

class HeadlessWidgetSet : public vcl::TWidgetSet {
 public:
  // Each character of a caption is this wide; a line is kTextHeight high.
  static constexpr int kCharWidth = 6;
  static constexpr int kTextHeight = 12;
  // The frame adds this much to the client area.
  static constexpr vcl::TSize kFrameExtra{16, 39};

  void Initialize(vcl::TApplication&) override { ++initialized; }
  vcl::String ExecutablePath() override { return executablePath; }
  std::string LoadFormResource(std::string_view name) override;
  void CreatePeers(vcl::TForm& form) override;
  vcl::TRect DesktopRect() override { return desktop; }
  void RunMessageLoop(vcl::TApplication&) override { ++loops; }
  void QuitMessageLoop() override { ++quits; }
  void ShowErrorMessage(const vcl::String& title, const vcl::String& text) override {
    reports.push_back({title, text});
  }

  PeerLog& Log(const vcl::TControl& control) { return logs[&control]; }

  vcl::String executablePath = u"/usr/bin/proclist";
  vcl::TRect desktop{0, 0, 1024, 768};
  // When set, LoadFormResource returns this text for every name.
  std::string formTextOverride;
  std::vector<Report> reports;
  std::map<const vcl::TControl*, PeerLog> logs;
  int initialized = 0;
  int loops = 0;
  int quits = 0;
};

}  // namespace testing_support

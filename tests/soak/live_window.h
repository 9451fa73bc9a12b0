// The main window as the Linux program runs it, over the real /proc
// stand-in of the native query, with the headless widget set in place of
// Qt: what the long-running tests refresh over and over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Unit1.h"
#include "support/headless_widget_set.h"
#include "vcl/forms.h"

namespace proclist::soak {

class LiveWindow {
 public:
  // Creates and shows the window; the show is the first refresh.
  LiveWindow();
  ~LiveWindow();
  LiveWindow(const LiveWindow&) = delete;
  LiveWindow& operator=(const LiveWindow&) = delete;

  // A click of the refresh button, through the application's error report.
  void Click();

  const vcl::TListItems& Items() const { return form_->ListView1->Items(); }
  const std::vector<testing_support::Report>& Reports() const { return widgetSet_.reports; }

  // What is wrong with the list as it stands, or empty: the label must read
  // the count of the rows, the first row must be the idle record (PID 0) and
  // the PIDs after it must ascend, which rules out any PID twice.
  std::string Problems() const;

  // The PIDs of the rows, in list order.
  std::vector<std::uint32_t> ProcessIds() const;

 private:
  testing_support::HeadlessWidgetSet widgetSet_;
  std::unique_ptr<vcl::TApplication> application_;
  TForm1* form_ = nullptr;
};

// The resident set of this process (from /proc/self/statm), in bytes.
std::uint64_t ResidentBytes();

}  // namespace proclist::soak

/*
 * Runs the real form under an application object on a headless widget set, then judges the list by
 * parsing its cell texts back into numbers. The constructor fills form_, which the other members
 * dereference, and every click goes through the application's Dispatch. The row checks and the PID
 * list share one parser, whose -1 stands for a malformed cell.
 */
#include "live_window.h"

#include <unistd.h>

#include <array>
#include <fstream>
#include <sstream>

#include "native_query.h"
#include "platform_hooks.h"
#include "row_texts.h"
#include "utf.h"

namespace proclist::soak {
namespace {

// A PID cell back to its value; -1 for anything but plain decimal digits.
std::int64_t ParsePid(std::u16string_view cell) {
  // Ten digits are enough for the largest 32-bit value, 4294967295, and cannot overflow the 64-bit
  // sum.
  if (cell.empty() || cell.size() > 10) return -1;
  std::int64_t value = 0;
  for (const char16_t c : cell) {
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

}  // namespace

LiveWindow::LiveWindow() {
  // Another test in this program may have left the binding elsewhere.
  RebindNtQuerySystemInformationForTesting(PlatformModuleLoader());
  // widgetSet_ is declared before application_, so it is destroyed after the application that uses
  // it.
  application_ = std::make_unique<vcl::TApplication>(widgetSet_);
  application_->Initialize();
  application_->CreateForm(form_);
  application_->Run();
}

LiveWindow::~LiveWindow() = default;

void LiveWindow::Click() {
  application_->Dispatch([this] { form_->Button1->Click(); });
}

std::vector<std::uint32_t> LiveWindow::ProcessIds() const {
  std::vector<std::uint32_t> pids;
  pids.reserve(static_cast<std::size_t>(Items().Count()));
  for (int row = 0; row < Items().Count(); ++row) {
    // A malformed cell's -1 becomes 4294967295 here, so the result still has one entry per row.
    pids.push_back(static_cast<std::uint32_t>(ParsePid(Items()[row].SubItems[0])));
  }
  return pids;
}

std::string LiveWindow::Problems() const {
  std::ostringstream problems;
  std::array<char16_t, kProcessCountTextCapacity> expectedLabel;
  if (form_->Label1->Caption() != FormatProcessCount(Items().Count(), expectedLabel)) {
    problems << "label \"" << Utf16ToUtf8(form_->Label1->Caption()) << "\" over " << Items().Count()
             << " rows; ";
  }
  if (Items().Count() == 0) {
    problems << "no rows; ";
    return problems.str();
  }
  std::int64_t previous = -1;
  for (int row = 0; row < Items().Count(); ++row) {
    const vcl::TListItem& item = Items()[row];
    if (item.SubItems.Count() != 4) {
      problems << "row " << row << " has " << item.SubItems.Count() << " sub-items; ";
      // previous stays at the last complete row, which the next row is compared with.
      continue;
    }
    const std::int64_t pid = ParsePid(item.SubItems[0]);
    if (row == 0 && pid != 0) problems << "first row has PID " << pid << "; ";
    // PIDs 0, 4, 4 are reported at row 2, since 4 is not above 4. A malformed cell below the first
    // row is caught here too, as -1 never exceeds previous.
    if (row > 0 && pid <= previous) {
      problems << "row " << row << " PID " << pid << " after " << previous << "; ";
    }
    previous = pid;
  }
  return problems.str();
}

std::uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t sizePages = 0;
  std::uint64_t residentPages = 0;
  // The first two fields are counted in pages; if the file cannot be read, both stay 0 and so does
  // the result.
  statm >> sizePages >> residentPages;
  return residentPages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace proclist::soak

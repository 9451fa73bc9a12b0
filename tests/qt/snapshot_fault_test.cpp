// Faults of the snapshot itself, through the real window: the table of
// faults every window is tested against (fill calls that fail, a process
// table that grows between the two calls, chains that leave the buffer),
// and a size that cannot be allocated. Each gives its defined result, the
// report (if any) is the only message, and the window keeps working.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QMessageBox>
#include <QTest>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "support/sanitizers.h"
#include "support/snapshot_fault_runner.h"
#include "support/snapshot_faults.h"

using namespace Qt::StringLiterals;

namespace proclist::testing {
namespace {

using testing_support::FakeNativeQuery;
using testing_support::SnapshotFault;

FakeNativeQuery& Query() {
  return FakeNativeQuery::Instance();
}

// The process's address space as /proc/self/statm counts it, in bytes.
std::uint64_t AddressSpaceBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// Caps the address space at what the process uses now plus `headroom`, for
// as long as it lives. A 64-bit process with the kernel's overcommit would
// otherwise be granted the 4 GiB of the impossible length (pages are only
// committed when touched), so this is what makes operator new fail for real,
// through malloc's own failing mmap.
class AddressSpaceCap {
 public:
  explicit AddressSpaceCap(std::uint64_t headroom) {
    applied_ = getrlimit(RLIMIT_AS, &saved_) == 0;
    rlimit capped = saved_;
    capped.rlim_cur = AddressSpaceBytes() + headroom;
    if (saved_.rlim_max != RLIM_INFINITY && capped.rlim_cur > saved_.rlim_max) {
      capped.rlim_cur = saved_.rlim_max;
    }
    applied_ = applied_ && setrlimit(RLIMIT_AS, &capped) == 0;
  }
  ~AddressSpaceCap() {
    if (applied_) setrlimit(RLIMIT_AS, &saved_);
  }
  AddressSpaceCap(const AddressSpaceCap&) = delete;
  AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;
  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  bool applied_ = false;
};

// AddressSanitizer reserves terabytes of shadow memory, which no address
// space cap admits, and reports a failed allocation instead of throwing.
using testing_support::kAddressSanitizer;

// Bytes malloc has handed out and not had back.
std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class SnapshotFaultTest : public FormTest, public testing_support::FaultWindow {
 public:
  ~SnapshotFaultTest() override { ServeSnapshots({ThreeProcesses()}); }

 protected:
  SnapshotFaultTest() {
    ServeSnapshots({testing_support::SaneProcesses()});
    widgetSet_.SetMessageBoxInterceptor([this](QMessageBox& box) {
      EXPECT_EQ(box.icon(), QMessageBox::Critical);
      reports_.push_back(box.text().toStdU16String());
    });
  }

  void ShowWindow() override { CreateAndShowForm(); }
  void Click() override { QTest::mouseClick(&Button(), Qt::LeftButton); }
  std::vector<std::u16string> Reports() const override { return reports_; }
  void ForgetReports() override { reports_.clear(); }
  std::vector<std::u16string> ShownNames() const override { return ColumnTexts(0); }
  std::u16string CountLabel() const override { return Label().text().toStdU16String(); }
  void ExpectWindowConsistent() override {
    EXPECT_EQ(RowsAtLastReset(), form_->ListView1->Items().Count());
    EXPECT_EQ(Model().rowCount(), form_->ListView1->Items().Count());
    EXPECT_TRUE(Window().isVisible());
    EXPECT_FALSE(application_.Terminated());
  }

  std::vector<std::u16string> reports_;
};

class FaultTableTest : public SnapshotFaultTest,
                       public ::testing::WithParamInterface<SnapshotFault> {};

TEST_P(FaultTableTest, GivesItsDefinedResultAndTheNextClickWorks) {
  testing_support::RunSnapshotFault(*this, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTableTest,
                         ::testing::ValuesIn(testing_support::SnapshotFaults()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SnapshotFaultTest, AnImpossibleLengthIsReportedAsOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "an address space cap does not work under ASan";
  ASSERT_NO_FATAL_FAILURE(testing_support::ShowSaneTable(*this));
  Query().reportedLength = [](std::uint32_t) { return 0xFFFFFFF0u; };
  reports_.reserve(64);

  const auto clickCapped = [this] {
    const AddressSpaceCap cap(std::uint64_t{256} << 20);
    ASSERT_TRUE(cap.Applied());
    Click();
  };
  clickCapped();

  EXPECT_EQ(reports_, std::vector<std::u16string>{u"Out of memory."});
  // The run stopped at the allocation: no fill call, the rows are gone, and
  // the label counts none.
  EXPECT_EQ(Query().sizeQueries, 1);
  EXPECT_EQ(Query().fillCalls, 0);
  EXPECT_EQ(Model().rowCount(), 0);
  EXPECT_EQ(Label().text().toStdU16String(), testing_support::CountLabelText(0));
  ExpectWindowConsistent();

  // Nothing of a failed refresh stays behind. Qt's own caches come and go
  // by a few hundred bytes, but a refresh that lost even one block of the
  // smallest size would make every round grow by more than this.
  constexpr int kRounds = 5;
  constexpr int kClicksPerRound = 50;
  constexpr std::size_t kOneBlockPerClick = std::size_t{kClicksPerRound} * 32;
  std::size_t leastGrowth = std::numeric_limits<std::size_t>::max();
  for (int round = 0; round < kRounds; ++round) {
    reports_.clear();
    const std::size_t before = HeapInUse();
    for (int i = 0; i < kClicksPerRound; ++i) clickCapped();
    ASSERT_EQ(reports_.size(), std::size_t{kClicksPerRound});
    reports_.clear();
    const std::size_t after = HeapInUse();
    leastGrowth = std::min(leastGrowth, after > before ? after - before : 0);
  }
  EXPECT_LT(leastGrowth, kOneBlockPerClick);

  testing_support::ExpectAHealthyClick(*this);
}

}  // namespace
}  // namespace proclist::testing

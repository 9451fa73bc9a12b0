// The kept descriptors over a fake /proc tree: a file is opened by its path
// once and read through its descriptor at the next scans, until its process
// has gone or descriptors run out.
#include "platform/linux/kept_proc_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fake_proc_tree.h"

namespace proclist {
namespace {

using testing::FakeProcTree;

bool Whole(std::string_view /*read*/) {
  return false;
}

// One scan of `processIds` that reads each process's stat and statm; the
// errno of each stat read (0 when it read).
std::vector<int> ScanOnce(KeptProcFiles& kept, const std::vector<std::uint32_t>& processIds) {
  std::vector<int> errors;
  kept.BeginScan(processIds.size());
  for (const std::uint32_t processId : processIds) {
    std::array<char, 512> buffer;
    const ReadResult stat = kept.Read(processId, KeptFile::kStat, buffer, Whole);
    errors.push_back(stat.error);
    if (stat.error == 0) kept.Read(processId, KeptFile::kStatm, buffer, Whole);
  }
  kept.EndScan();
  return errors;
}

TEST(KeptProcFilesTest, AFileIsOpenedOnceAndReadAgainThroughItsDescriptor) {
  FakeProcTree tree;
  tree.WriteProcess("7", "seven");
  tree.WriteProcess("9", "nine");
  const FileDescriptor root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  KeptProcFiles kept(tree.files());
  kept.SetRoot(root.get(), true);
  for (int scan = 0; scan < 3; ++scan) {
    EXPECT_EQ(ScanOnce(kept, {7, 9}), (std::vector<int>{0, 0}));
  }
  EXPECT_EQ(tree.files().opens["7/stat"], 1);
  EXPECT_EQ(tree.files().opens["7/statm"], 1);
  EXPECT_EQ(tree.files().opens["9/stat"], 1);

  // What the file holds now is what a read through it gives.
  tree.WriteFile("7/stat", "rewritten\n");
  std::array<char, 64> buffer;
  kept.BeginScan(1);
  const ReadResult read = kept.Read(7, KeptFile::kStat, buffer, Whole);
  EXPECT_EQ(std::string_view(buffer.data(), read.length), "rewritten\n");
  EXPECT_EQ(tree.files().opens["7/stat"], 1);
}

// After a first scan that kept 7's and 9's files, a second scan with a
// fault, then a third with none: which files were opened by their path.
TEST(KeptProcFilesTest, WhatEndsKeepingAFile) {
  struct Case {
    const char* what;
    std::vector<std::uint32_t> secondScan;
    const char* path;  // the fault of the second scan
    int readError;
    int openError;
    std::vector<int> secondErrors;  // of its stat reads
    int opensOf7;                   // of "7/stat", over the three scans
    int opensOf9;
  };
  const Case cases[] = {
      // Its kept file reads ESRCH: it is opened by its path again, in case
      // the PID is a new process's (here the same one, kept again).
      {"its process ended", {7, 9}, "7/stat", ESRCH, 0, {ESRCH, 0}, 2, 1},
      // Opening a new process's file: every kept file is given back and
      // the open tried again; the scan keeps none after that.
      {"descriptors ran out", {7, 8, 9}, "8/stat", 0, EMFILE, {0, EMFILE, 0}, 2, 3},
      // Its files close at the end of the scan that did not see it.
      {"its process is not seen", {9}, "", 0, 0, {0}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProcTree tree;
    for (const char* pid : {"7", "8", "9"}) tree.WriteProcess(pid, "p");
    const FileDescriptor root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    KeptProcFiles kept(tree.files());
    kept.SetRoot(root.get(), true);

    ASSERT_EQ(ScanOnce(kept, {7, 9}), (std::vector<int>{0, 0}));
    if (c.readError != 0) tree.files().readErrors[c.path] = c.readError;
    if (c.openError != 0) tree.files().openErrors[c.path] = c.openError;
    EXPECT_EQ(ScanOnce(kept, c.secondScan), c.secondErrors);
    tree.files().readErrors.clear();
    tree.files().openErrors.clear();
    EXPECT_EQ(ScanOnce(kept, {7, 9}), (std::vector<int>{0, 0}));
    EXPECT_EQ(tree.files().opens["7/stat"], c.opensOf7);
    EXPECT_EQ(tree.files().opens["9/stat"], c.opensOf9);
  }
}

}  // namespace
}  // namespace proclist

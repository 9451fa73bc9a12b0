// The kept descriptors over a fake /proc tree: a file is opened by its path
// once and read through its descriptor at the next scans, until its process
// has gone or descriptors run out.
#include "platform/linux/kept_proc_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// One scan of `processIds` that reads each process's stat and statm, in
// parts of `partLength` processes taken last part first (as threads may
// take them); the errno of each stat read (0 when it read).
std::vector<int> ScanOnce(KeptProcFiles& kept, const std::vector<std::uint32_t>& processIds,
                          std::size_t partLength = 1000) {
  std::vector<int> errors(processIds.size());
  kept.BeginScan(processIds);
  const std::size_t partCount = (processIds.size() + partLength - 1) / partLength;
  std::vector<KeptProcFiles::Part> parts;
  for (std::size_t i = 0; i < partCount; ++i) {
    parts.push_back(
        kept.MakePart(i * partLength, std::min(processIds.size(), (i + 1) * partLength)));
  }
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    for (std::size_t index = part->begin(); index < part->end(); ++index) {
      std::array<char, 512> buffer;
      const ReadResult stat = kept.Read(*part, index, KeptFile::kStat, buffer, Whole);
      errors[index] = stat.error;
      if (stat.error == 0) kept.Read(*part, index, KeptFile::kStatm, buffer, Whole);
    }
    kept.EndPart(*part);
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
  const std::vector<std::uint32_t> processIds{7};
  kept.BeginScan(processIds);
  KeptProcFiles::Part part = kept.MakePart(0, 1);
  const ReadResult read = kept.Read(part, 0, KeptFile::kStat, buffer, Whole);
  EXPECT_EQ(std::string_view(buffer.data(), read.length), "rewritten\n");
  EXPECT_EQ(tree.files().opens["7/stat"], 1);
}

// Read in parts, in any order, a scan keeps and reuses the files as one
// reader does: each process's files are opened once over many scans, also
// as processes come and go between the parts' bounds.
TEST(KeptProcFilesTest, PartsReadInAnyOrderKeepEachProcessesFiles) {
  FakeProcTree tree;
  std::vector<std::uint32_t> all;
  for (std::uint32_t pid = 10; pid < 40; ++pid) {
    tree.WriteProcess(std::to_string(pid), "p");
    all.push_back(pid);
  }
  const FileDescriptor root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  KeptProcFiles kept(tree.files());
  kept.SetRoot(root.get(), true);
  std::vector<std::uint32_t> odd;
  for (const std::uint32_t pid : all) {
    if (pid % 2 == 1) odd.push_back(pid);
  }
  for (const std::size_t partLength : {1, 3, 7}) {
    SCOPED_TRACE(partLength);
    EXPECT_EQ(ScanOnce(kept, all, partLength), std::vector<int>(all.size(), 0));
    EXPECT_EQ(ScanOnce(kept, odd, partLength), std::vector<int>(odd.size(), 0));
  }
  EXPECT_EQ(ScanOnce(kept, all, 4), std::vector<int>(all.size(), 0));
  for (const std::uint32_t pid : all) {
    SCOPED_TRACE(pid);
    // The even ones were closed when a scan did not see them, and opened
    // again at each scan after.
    EXPECT_EQ(tree.files().opens[std::to_string(pid) + "/stat"], pid % 2 == 1 ? 1 : 4);
    EXPECT_EQ(tree.files().opens[std::to_string(pid) + "/statm"], pid % 2 == 1 ? 1 : 4);
  }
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

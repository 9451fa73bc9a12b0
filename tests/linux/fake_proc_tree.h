// Test support: a temporary directory laid out like /proc, and the records
// of a snapshot read back through the program's own walk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "process_records.h"

namespace proclist::testing {

// A directory under the test's temporary directory, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The values of a fake `stat` line; the fields the scan does not read get
// plausible values (some negative, as the kernel writes them).
struct StatValues {
  std::uint64_t flags = 0x00400100;
  std::string utime = "12";
  std::string stime = "3";
  std::string numThreads = "1";
  std::string startTime = "5000";
  std::string rss = "100";
};

// "pid (comm) S ppid ... \n" with all 52 fields.
std::string StatLine(std::string_view pid, std::string_view comm, const StatValues& values = {});

class FakeProcTree {
 public:
  const std::filesystem::path& root() const { return dir_.path(); }
  // Writes `contents` to root/relativePath, making the directories on the way.
  void WriteFile(const std::filesystem::path& relativePath, std::string_view contents) const;
  void MakeLink(const std::filesystem::path& relativePath, const std::string& target) const;
  void MakeDirectory(const std::filesystem::path& relativePath) const;
  void Remove(const std::filesystem::path& relativePath) const;

 private:
  TempDir dir_;
};

// One walked record, copied out.
struct WalkedRecord {
  std::uint32_t processId;
  std::u16string name;
  std::uint32_t threadCount;
  std::int64_t userTime;
  std::int64_t kernelTime;
  std::uint64_t workingSetSize;
};

std::vector<WalkedRecord> Walk(std::span<const std::byte> buffer, std::uint64_t baseAddress);

// The records of `buffer`, which lies at its own address.
std::vector<WalkedRecord> Walk(std::span<const std::byte> buffer);

// The records by PID (the idle record under 0).
std::map<std::uint32_t, WalkedRecord> ByProcessId(const std::vector<WalkedRecord>& records);

}  // namespace proclist::testing

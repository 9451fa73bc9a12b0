// The Linux snapshot: the stand-in query's size query plus fill call, as
// the refresh makes them, and the whole refresh with no views, against
// three floors (minimal scans that open
// /proc once and read each process's stat once, or its stat and statm once
// each: the files the stand-in reads; and the latter keeping the files open
// from scan to scan, as the stand-in does) and against `ps -e -o
// comm,pid,rss,nlwp,time`, side by side.
//
//   bench_proc [--extra=N] [Google Benchmark flags]
//
// With --extra, N sleeping processes are started first (capped to what the
// machine allows) and ended before the program exits.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/floor_scan.h"
#include "common/headless_form.h"
#include "common/sleeping_processes.h"
#include "native_query.h"
#include "platform/linux/kept_proc_files.h"
#include "process_snapshot.h"

extern char** environ;

namespace {

// Each sleeping process ends by itself after this long, whatever happens to
// the bench.
constexpr unsigned kSleeperLifetimeSeconds = 600;

// The refresh's own snapshot step: the size query, one buffer of that
// length, the fill call.
void BM_Snapshot_StandIn(benchmark::State& state) {
  std::size_t length = 0;
  for (auto _ : state) {
    try {
      const proclist::ProcessSnapshot snapshot = proclist::TakeProcessSnapshot();
      benchmark::DoNotOptimize(snapshot.Bytes().data());
      length = snapshot.Bytes().size();
    } catch (const proclist::ESnapshotError&) {
      state.SkipWithError("the stand-in query failed");
      break;
    }
  }
  state.counters["snapshot_bytes"] = static_cast<double>(length);
}

// What a click does before the view paints: the whole refresh of the
// window with no views (TForm1::Button1Click over the real binding: the
// stand-in's size query and fill call, the walk, the row texts, the rows,
// the count label). Against the exact floor, it tells how much of a
// single thread's reading the refresh takes.
void BM_Refresh_RealTable(benchmark::State& state) {
  static proclist::bench::HeadlessForm form;
  form.Refresh();  // the rows and the kept files of this table
  for (auto _ : state) {
    form.Refresh();
    benchmark::ClobberMemory();
  }
  state.counters["rows"] = form.RowCount();
}

void Floor(benchmark::State& state, std::span<const std::string_view> files) {
  std::size_t processes = 0;
  for (auto _ : state) {
    processes = proclist::bench::FloorScan(files);
    benchmark::DoNotOptimize(processes);
  }
  state.counters["processes"] = static_cast<double>(processes);
}

// The floor the stand-in was first held to: stat alone.
void BM_Snapshot_Floor(benchmark::State& state) {
  Floor(state, proclist::bench::kStatOnly);
}

// The exact floor of the stand-in: the same two files it reads.
void BM_Snapshot_FloorStatStatm(benchmark::State& state) {
  Floor(state, proclist::bench::kStatAndStatm);
}

std::size_t CountOwnDescriptors() {
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(fds)) count += entry->d_name[0] != '.';
  ::closedir(fds);
  return count;
}

// The same floor for a reader that keeps the files open, as the stand-in
// does, within the stand-in's own budget (KeptProcessLimit): list /proc,
// read each kept file again from its start, open, read and close the others.
void BM_Snapshot_FloorKeptStatStatm(benchmark::State& state) {
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // The stand-in's kept files stay open while this runs: with a large
  // table, the two budgets together may not fit the limit, and then this
  // keeps what fits (the counter "kept" says how many).
  const auto descriptors =
      static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur, rlim_t{1} << 20));
  const std::size_t open = CountOwnDescriptors();
  const std::size_t room = descriptors > open + 64 ? (descriptors - open - 64) / 2 : 0;
  const std::size_t budget = std::min(proclist::KeptProcessLimit(), room);
  std::map<std::string, std::array<int, 2>> kept;
  std::array<char, 4096> contents;
  std::size_t processes = 0;
  for (auto _ : state) {
    processes = 0;
    const int root = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = ::fdopendir(::dup(root));
    while (const dirent* entry = ::readdir(listing)) {
      if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
      const std::string name = entry->d_name;
      auto found = kept.find(name);
      if (found == kept.end() && kept.size() < budget) {
        found = kept.emplace(name,
                             std::array<int, 2>{
                                 ::openat(root, (name + "/stat").c_str(), O_RDONLY | O_CLOEXEC),
                                 ::openat(root, (name + "/statm").c_str(), O_RDONLY | O_CLOEXEC)})
                    .first;
      }
      bool readAll = true;
      if (found != kept.end()) {
        for (const int descriptor : found->second) {
          readAll = readAll && descriptor >= 0 &&
                    ::pread(descriptor, contents.data(), contents.size(), 0) > 0;
        }
      } else {
        for (const char* file : {"/stat", "/statm"}) {
          const int descriptor = ::openat(root, (name + file).c_str(), O_RDONLY | O_CLOEXEC);
          readAll = readAll && descriptor >= 0 &&
                    ::read(descriptor, contents.data(), contents.size()) > 0;
          if (descriptor >= 0) ::close(descriptor);
        }
      }
      if (readAll) ++processes;
    }
    ::closedir(listing);
    ::close(root);
    benchmark::DoNotOptimize(processes);
  }
  for (const auto& [name, descriptors] : kept) {
    for (const int descriptor : descriptors) {
      if (descriptor >= 0) ::close(descriptor);
    }
  }
  state.counters["processes"] = static_cast<double>(processes);
}

// ps as a user would run it, its output thrown away.
void BM_Snapshot_Ps(benchmark::State& state) {
  char ps[] = "ps";
  char e[] = "-e";
  char o[] = "-o";
  char columns[] = "comm,pid,rss,nlwp,time";
  char* argv[] = {ps, e, o, columns, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawnp(&child, "ps", &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("ps could not be started");
      break;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("ps failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

BENCHMARK(BM_Snapshot_StandIn)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Refresh_RealTable)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot_Floor)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot_FloorStatStatm)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot_FloorKeptStatStatm)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snapshot_Ps)->UseRealTime()->Unit(benchmark::kMillisecond);

std::optional<std::size_t> ExtraArgument(int& argc, char** argv) {
  constexpr std::string_view kFlag = "--extra=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (!argument.starts_with(kFlag)) continue;
    std::size_t extra = 0;
    const std::string_view number = argument.substr(kFlag.size());
    std::from_chars(number.data(), number.data() + number.size(), extra);
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    return extra;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t requested = ExtraArgument(argc, argv).value_or(0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  proclist::bench::SleepingProcesses sleepers(requested, kSleeperLifetimeSeconds);
  if (!sleepers.CapReason().empty()) {
    std::fprintf(stderr, "bench_proc: started %zu of %zu extra processes (capped by %s)\n",
                 sleepers.Count(), requested, sleepers.CapReason().c_str());
  }
  benchmark::AddCustomContext("extra_processes", std::to_string(sleepers.Count()));
  benchmark::AddCustomContext("processes", std::to_string(proclist::bench::CountProcesses()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

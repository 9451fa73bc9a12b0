// Holds the processes of another user for the peer benchmark's driver
// (bench/peers/run_peers.py), and measures beside its clicks what one
// thread takes to read every process's stat and statm. One command a line
// on standard input, one answer a line on standard output:
//
//   start SHAPE N   starts N processes of SHAPE (plain, cut_name, symlink_chain,
//                   deep_directory; common/foreign_processes.h), ending
//                   those before: "STARTED UID EXE_TEXT_BYTES LOOKUP_US CAP"
//   end             ends them: "ended"
//   floor           one scan that opens, reads and closes every process's
//                   stat and statm: "MILLISECONDS PROCESSES"
//
// The end of input (or ending this program) ends every process it started
// and removes their scratch directory.
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>

#include "common/floor_scan.h"
#include "common/foreign_processes.h"

namespace {

using proclist::bench::ForeignProcesses;

// Each process ends by itself after this long, whatever happens to the
// driver; the foreign part of the peer run takes a few minutes.
constexpr unsigned kLifetimeSeconds = 900;

bool ShapeOf(const std::string& name, ForeignProcesses::Shape& shape) {
  for (const auto candidate :
       {ForeignProcesses::Shape::kPlain, ForeignProcesses::Shape::kCutName,
        ForeignProcesses::Shape::kSymlinkChain, ForeignProcesses::Shape::kDeepDirectory}) {
    if (ShapeName(candidate) == name) {
      shape = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

int main() {
  try {
    ForeignProcesses processes(kLifetimeSeconds);
    std::string line;
    while (std::getline(std::cin, line)) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "start") {
        std::string name;
        std::size_t count = 0;
        ForeignProcesses::Shape shape{};
        if (!(words >> name >> count) || !ShapeOf(name, shape)) {
          std::printf("error: start SHAPE N\n");
        } else {
          processes.Start(shape, count);
          std::printf("%zu %u %zu %.1f %s\n", processes.Count(),
                      static_cast<unsigned>(processes.Uid()), processes.ExeLinkText().size(),
                      processes.TextLookupMicroseconds(),
                      processes.CapReason().empty() ? "-" : processes.CapReason().c_str());
        }
      } else if (command == "end") {
        processes.EndAll();
        std::printf("ended\n");
      } else if (command == "floor") {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t read = proclist::bench::FloorScan(proclist::bench::kStatAndStatm);
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        std::printf("%.3f %zu\n", milliseconds, read);
      } else {
        std::printf("error: unknown command\n");
      }
      std::fflush(stdout);
    }
  } catch (const std::exception& error) {
    std::printf("error: %s\n", error.what());
    std::fflush(stdout);
    return 1;
  }
  return 0;
}

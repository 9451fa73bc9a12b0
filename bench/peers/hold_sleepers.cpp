// Holds extra sleeping processes for the peer benchmark (bench/peers), whose
// driver is a script: it starts this program, reads from its first line how
// many it started and how many processes the machine then has, and ends
// them all by closing this program's standard input (or by ending it).
//
//   bench_sleepers N
//
// The first line is "STARTED PROCESSES CAP", CAP being what limited the
// count ("-" when all N were started).
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "common/sleeping_processes.h"

namespace {

// Each sleeping process ends by itself after this long, whatever happens to
// the driver; one scale of the peer run takes a few minutes.
constexpr unsigned kSleeperLifetimeSeconds = 600;

}  // namespace

int main(int argc, char** argv) {
  std::size_t requested = 0;
  const std::string_view number = argc == 2 ? argv[1] : "";
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), requested);
  if (number.empty() || error != std::errc() || end != number.data() + number.size()) {
    std::fprintf(stderr, "usage: bench_sleepers N\n");
    return 2;
  }

  const proclist::bench::SleepingProcesses sleepers(requested, kSleeperLifetimeSeconds);
  const std::string& cap = sleepers.CapReason();
  std::printf("%zu %zu %s\n", sleepers.Count(), proclist::bench::CountProcesses(),
              cap.empty() ? "-" : cap.c_str());
  std::fflush(stdout);

  // Until the driver closes its end: the end of input, or a read error
  // other than an interruption.
  char byte = 0;
  while (true) {
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
  }
  return 0;
}

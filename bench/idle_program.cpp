// The program the foreign processes of the benchmarks run (a copy of it,
// under the name and in the directory each case needs): it only sleeps,
// and ends by itself after the seconds its first argument gives (600
// without one), whatever happens to the benchmark.
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const long seconds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 600;
  ::alarm(seconds > 0 && seconds <= 3600 ? static_cast<unsigned>(seconds) : 600);
  while (true) ::pause();
}

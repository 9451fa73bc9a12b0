// The cost of the display copy of a name, per row: what a view pays for each
// name it draws. Plain ASCII names (nearly every process) against the
// shared table of names that hold something to escape, a right-to-left
// letter, a look-alike or a byte that was not UTF-8.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/names_as_shown.h"
#include "vcl/display_text.h"

namespace {

const std::vector<std::u16string>& AsciiNames() {
  static const std::vector<std::u16string> names = {
      u"systemd",  u"kthreadd",     u"rcu_gp",  u"kworker/0:1H-events_highpri",
      u"sshd",     u"bash",         u"Xorg",    u"pulseaudio",
      u"firefox",  u"Web Content",  u"chrome",  u"svchost.exe",
      u"explorer.exe", u"notepad.exe", u"dbus-daemon", u"NetworkManager"};
  return names;
}

std::vector<std::u16string> TableNames() {
  std::vector<std::u16string> names;
  for (const testing_support::NameAsShown& entry : testing_support::kNamesAsShown) {
    names.emplace_back(entry.name);
  }
  return names;
}

// What a view does for a row: asks whether the name needs a copy, and forms
// it into a string it keeps when so.
void CopyRows(benchmark::State& state, const std::vector<std::u16string>& names,
              const vcl::DisplayOptions& options) {
  std::u16string shown;
  for (auto _ : state) {
    for (const std::u16string& name : names) {
      if (vcl::NeedsDisplayCopy(name, options)) {
        vcl::FormDisplayText(name, shown, options);
        benchmark::DoNotOptimize(shown.data());
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}

void BM_DisplayCopyAsciiNames(benchmark::State& state) {
  CopyRows(state, AsciiNames(), {});
}
BENCHMARK(BM_DisplayCopyAsciiNames);

void BM_DisplayCopyTableNames(benchmark::State& state) {
  static const std::vector<std::u16string> names = TableNames();
  CopyRows(state, names, {});
}
BENCHMARK(BM_DisplayCopyTableNames);

}  // namespace

BENCHMARK_MAIN();

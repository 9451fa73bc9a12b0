// The cost of the display copy of a name, per row: what a view pays for each
// name it draws. Plain ASCII names (nearly every process) against the
// shared table of names that hold something to escape, a right-to-left
// letter, a look-alike or a byte that was not UTF-8.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/names_as_shown.h"
#include "vcl/display_text.h"
#include "vcl/look_alikes.h"

namespace {

const std::vector<std::u16string>& AsciiNames() {
  static const std::vector<std::u16string> names = {
      u"systemd",      u"kthreadd",    u"rcu_gp",      u"kworker/0:1H-events_highpri",
      u"sshd",         u"bash",        u"Xorg",        u"pulseaudio",
      u"firefox",      u"Web Content", u"chrome",      u"svchost.exe",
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

const std::vector<std::u16string>& JapaneseNames() {
  static const std::vector<std::u16string> names = {u"エディタ.exe", u"表示更新",   u"プロセス一覧",
                                                    u"日本語入力",   u"メモ帳.exe", u"電卓"};
  return names;
}

void BM_DisplayCopyJapaneseNames(benchmark::State& state) {
  CopyRows(state, JapaneseNames(), {});
}
BENCHMARK(BM_DisplayCopyJapaneseNames);

// As the Linux view asks, and with every name marked as a look-alike: the
// most the rule looks up.
void BM_DisplayCopyTableNamesMarkedFromBytes(benchmark::State& state) {
  static const std::vector<std::u16string> names = TableNames();
  CopyRows(state, names, {.markLookAlikes = true, .undecodedBytes = true});
}
BENCHMARK(BM_DisplayCopyTableNamesMarkedFromBytes);

// Finding the look-alikes of a refresh of 10,000 names: of ASCII alone (one
// scan of their units), with the table's names making most of them, and
// with one name in a hundred not ASCII.
void FindLookAlikes(benchmark::State& state, const std::vector<std::u16string>& names) {
  vcl::LookAlikeNames lookAlikes;
  for (auto _ : state) {
    lookAlikes.Find(names.size(), [&](std::size_t i) { return std::u16string_view(names[i]); });
    benchmark::DoNotOptimize(lookAlikes.Marked(0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}

std::vector<std::u16string> TenThousand(const std::vector<std::u16string>& from) {
  std::vector<std::u16string> names;
  for (std::size_t i = 0; names.size() < 10000; ++i) {
    names.push_back(from[i % from.size()] + u"-" + std::u16string(1, u'a' + i % 26));
  }
  return names;
}

void BM_LookAlikesAsciiNames(benchmark::State& state) {
  static const std::vector<std::u16string> names = TenThousand(AsciiNames());
  FindLookAlikes(state, names);
}
BENCHMARK(BM_LookAlikesAsciiNames);

void BM_LookAlikesMixedNames(benchmark::State& state) {
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> all = AsciiNames();
    for (const std::u16string& name : TableNames()) all.push_back(name);
    for (const std::u16string& name : JapaneseNames()) all.push_back(name);
    return TenThousand(all);
  }();
  FindLookAlikes(state, names);
}
BENCHMARK(BM_LookAlikesMixedNames);

// A machine's refresh as it mostly is: ASCII names, one in a hundred not.
void BM_LookAlikesFewOtherNames(benchmark::State& state) {
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> all = TenThousand(AsciiNames());
    const std::vector<std::u16string> others = TableNames();
    for (std::size_t i = 0; i < all.size(); i += 100) all[i] = others[(i / 100) % others.size()];
    return all;
  }();
  FindLookAlikes(state, names);
}
BENCHMARK(BM_LookAlikesFewOtherNames);

// The same with Japanese names, whose skeletons no ASCII name can have.
void BM_LookAlikesFewJapaneseNames(benchmark::State& state) {
  static const std::vector<std::u16string> names = [] {
    std::vector<std::u16string> all = TenThousand(AsciiNames());
    for (std::size_t i = 0; i < all.size(); i += 100) {
      all[i] = JapaneseNames()[(i / 100) % JapaneseNames().size()];
    }
    return all;
  }();
  FindLookAlikes(state, names);
}
BENCHMARK(BM_LookAlikesFewJapaneseNames);

}  // namespace

BENCHMARK_MAIN();

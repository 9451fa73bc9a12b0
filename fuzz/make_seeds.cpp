// Writes the walk harness's seed corpus (fuzz/corpus/walk/), or checks that
// the committed files are still what it writes:
//
//   proclist_make_seeds DIR           write the seeds into DIR
//   proclist_make_seeds --check DIR   exit 1 unless DIR holds them, byte for byte
//
// Each seed is the harness's input: a mode byte (bit 0: the 64-bit layout),
// the base address as 8 bytes little-endian, then a snapshot built with the
// fixture builder. Well-formed snapshots of both layouts come first, then a
// few of the malformed shapes the walk must stop at, so the fuzzer starts
// next to every way out of the walk.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "process_records.h"
#include "support/record_builder.h"

namespace {

using proclist::RecordLayout;
using testing_support::FixtureRecord;
using testing_support::kFixtureBaseAddress;
using testing_support::SnapshotBuilder;

struct Seed {
  std::string fileName;
  std::vector<char> bytes;
};

Seed MakeSeed(std::string fileName, const SnapshotBuilder& builder, std::uint64_t base,
              std::size_t cutTo = SIZE_MAX) {
  Seed seed{std::move(fileName), {}};
  seed.bytes.push_back(builder.layout().addressWidth == 8 ? 1 : 0);
  for (int i = 0; i < 8; ++i) seed.bytes.push_back(static_cast<char>(base >> (8 * i)));
  std::vector<std::byte> snapshot = builder.Build(base);
  if (cutTo < snapshot.size()) snapshot.resize(cutTo);
  for (const std::byte b : snapshot) seed.bytes.push_back(static_cast<char>(b));
  return seed;
}

// A small process table as the platform reports it: the idle process with
// no name first, then named processes, one with a name outside ASCII.
SnapshotBuilder Table(const RecordLayout& layout) {
  SnapshotBuilder builder(layout);
  builder.Add({.processId = 0, .threadCount = 4, .kernelTime = 9'000'000, .nullName = true});
  builder.Add({.name = u"System",
               .processId = 4,
               .threadCount = 120,
               .kernelTime = 1'250'000,
               .workingSetSize = 155'648});
  builder.Add({.name = u"explorer.exe",
               .processId = 3020,
               .threadCount = 35,
               .userTime = 4'500'000,
               .kernelTime = 2'000'000,
               .workingSetSize = 42'000'000});
  builder.Add({.name = u"\u30e1\u30e2\u5e33.exe",
               .processId = 77'777,
               .threadCount = 1,
               .userTime = 1,
               .workingSetSize = 4096});
  return builder;
}

std::vector<Seed> Seeds() {
  const RecordLayout& l32 = proclist::kRecordLayout32;
  const RecordLayout& l64 = proclist::kRecordLayout64;
  std::vector<Seed> seeds;
  seeds.push_back(MakeSeed("table32", Table(l32), kFixtureBaseAddress));
  seeds.push_back(MakeSeed("table64", Table(l64), 0x0000'01D4'5A2B'0000));

  {
    SnapshotBuilder builder(l32);
    builder.Add({.name = u"a", .processId = 1});
    builder.Add({.name = u"unterminated", .processId = 2, .terminateName = false});
    seeds.push_back(MakeSeed("name-to-end32", builder, kFixtureBaseAddress));
  }
  {
    SnapshotBuilder builder(l64);
    builder.Add({.name = u"first", .processId = 1});
    builder.Add({.name = u"leaves", .processId = 2, .nextEntryOffset = 0x10000});
    builder.Add({.name = u"unreached", .processId = 3});
    seeds.push_back(MakeSeed("next-leaves64", builder, 0x7FF6'1234'0000));
  }
  {
    SnapshotBuilder builder(l32);
    builder.Add({.name = u"ok", .processId = 8});
    builder.Add({.name = u"far", .processId = 9, .nameOffset = 0x100000});
    seeds.push_back(MakeSeed("name-outside32", builder, kFixtureBaseAddress));
  }
  {
    // The last record cut inside its fixed part.
    SnapshotBuilder builder(l64);
    builder.Add({.name = u"whole", .processId = 5});
    builder.Add({.name = u"cut", .processId = 6});
    seeds.push_back(MakeSeed("cut64", builder, kFixtureBaseAddress, builder.RecordOffset(1) + 100));
  }
  {
    // A base near the top of the address space: later name addresses wrap
    // past zero.
    SnapshotBuilder builder(l64);
    builder.Add({.name = u"top", .processId = 10});
    builder.Add({.name = u"wrapped", .processId = 11});
    seeds.push_back(MakeSeed("high-base64", builder, ~std::uint64_t{0} - 0x17F));
  }
  return seeds;
}

std::vector<char> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string_view(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] DIR\n", argv[0]);
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  int stale = 0;
  for (const Seed& seed : Seeds()) {
    const std::filesystem::path path = dir / seed.fileName;
    if (check) {
      if (!std::filesystem::exists(path) || ReadFile(path) != seed.bytes) {
        std::fprintf(stderr, "%s is not what the generator writes\n", path.c_str());
        ++stale;
      }
      continue;
    }
    std::filesystem::create_directories(dir);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(seed.bytes.data(), static_cast<std::streamsize>(seed.bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return stale == 0 ? 0 : 1;
}

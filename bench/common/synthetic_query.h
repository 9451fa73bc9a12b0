// A stand-in for the native query that serves a synthetic snapshot as fast
// as a copy: the image is laid out once, and each fill call copies it into
// the caller's buffer and moves the name addresses there, as the kernel's
// own copy-out would cost. It is put behind the program's real binding, so a
// refresh runs exactly the program's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/record_builder.h"

namespace proclist::bench {

// One snapshot in this build's own layout, ready to be served.
class SyntheticSnapshot {
 public:
  explicit SyntheticSnapshot(const std::vector<testing_support::FixtureRecord>& records);
  // `count` records of realistic values (see realistic_values.h).
  explicit SyntheticSnapshot(std::size_t count);

  // Copies the image to `destination` (Length() bytes) with its name
  // addresses made addresses inside it.
  void WriteTo(std::byte* destination) const;
  std::size_t Length() const { return bytes_.size(); }

 private:
  std::vector<std::byte> bytes_;            // laid out at testing_support::kFixtureBaseAddress
  std::vector<std::size_t> nameAddresses_;  // offsets of the name address fields
};

// Binds the program's query to the stand-in, serving `snapshot` (which must
// stay alive while it is served) from now on.
void ServeSyntheticSnapshot(const SyntheticSnapshot& snapshot);

// How many fill calls the stand-in has served.
std::uint64_t SyntheticFillCount();

}  // namespace proclist::bench

#include "previous_row_texts.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace proclist::previous {
namespace {

// A refresh forms these five times per process. The texts' lengths vary
// from one record to the next, so a branch on a length is mispredicted about
// every other record, and those mispredictions would cost more than all the
// arithmetic: the common cases are written without one. A cell is first
// given a fixed length, by a fill of constant length that takes the same
// path whatever the cell held before. The number goes in at a fixed width,
// scaled by a power of ten so that its leading digit comes first and zeros
// follow its last; what follows the number is written at an offset computed
// from its digit count, over those zeros; and the cell is then cut to the
// text's length. Values beyond the fixed widths (bad data, or machines far
// larger than today's) and cells whose storage is still too small take the
// general writers, right to left into a cell sized to the text.

// Every pair of digits, as two UTF-16 code units each: a pair is one 4-byte
// copy.
struct DigitPairTable {
  char16_t units[200];
};

constexpr DigitPairTable MakeDigitPairs() {
  DigitPairTable table{};
  for (std::size_t pair = 0; pair < 100; ++pair) {
    table.units[2 * pair] = static_cast<char16_t>(u'0' + pair / 10);
    table.units[2 * pair + 1] = static_cast<char16_t>(u'0' + pair % 10);
  }
  return table;
}

constexpr DigitPairTable kDigitPairs = MakeDigitPairs();

// The two digits of `pair` (< 100) at p[0..1].
void WritePair(std::uint32_t pair, char16_t* p) {
  std::memcpy(p, &kDigitPairs.units[2 * std::size_t{pair}], 2 * sizeof(char16_t));
}

// value / 100 in the upper half of value * kHundredth, the rest as a binary
// fraction in the lower half: exact for every value below 10^4, so the
// rest's two digits are the upper half of that fraction times 100. Two
// multiplications and no division for four digits.
constexpr std::uint64_t kHundredth = (std::uint64_t{1} << 32) / 100 + 1;

std::uint32_t PairOfFraction(std::uint64_t product) {
  return static_cast<std::uint32_t>(((product & 0xFFFFFFFF) * 100) >> 32);
}

// The four digits of `value` (< 10^4) at p[0..3].
void WriteFourDigits(std::uint32_t value, char16_t* p) {
  const std::uint64_t product = value * kHundredth;
  WritePair(static_cast<std::uint32_t>(product >> 32), p);
  WritePair(PairOfFraction(product), p + 2);
}

// The three digits of `value` (< 1000) at p[0..2].
void WriteThreeDigits(std::uint32_t value, char16_t* p) {
  const std::uint64_t product = value * kHundredth;
  p[0] = static_cast<char16_t>(u'0' + (product >> 32));
  WritePair(PairOfFraction(product), p + 1);
}

// The digits of a number of up to nine digits from one multiplication:
// number / 10^(digits - 1) as a binary fraction with 57 bits after the
// point holds the leading digit above the point, and each further pair of
// digits is what comes above it when the rest below is multiplied by 100
// (shifts and additions). The reciprocal is rounded up; its error, times the
// number, times up to 10^(digits - 1), stays below one part in
// 10^(digits - 1) while 10^(2 digits - 1) < 2^57, which holds up to nine
// digits, so no digit comes out one too small or too large.
class DigitStream {
 public:
  // `reciprocal` is Reciprocal(10^(digits - 1)).
  DigitStream(std::uint32_t number, std::uint64_t reciprocal) : fraction_(number * reciprocal) {}

  std::uint32_t Leading() const { return static_cast<std::uint32_t>(fraction_ >> kBits); }

  std::uint32_t NextPair() {
    fraction_ = (fraction_ & kMask) * 100;
    return static_cast<std::uint32_t>(fraction_ >> kBits);
  }

  static constexpr std::uint64_t Reciprocal(std::uint64_t power) {
    return ((std::uint64_t{1} << kBits) + power - 1) / power;
  }

 private:
  static constexpr int kBits = 57;
  static constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;
  std::uint64_t fraction_;
};

// The leading digit of `pair` and its second.
char16_t FirstOfPair(std::uint32_t pair) {
  return kDigitPairs.units[2 * std::size_t{pair}];
}

char16_t SecondOfPair(std::uint32_t pair) {
  return kDigitPairs.units[2 * std::size_t{pair} + 1];
}

// Seven digits of `number` (< 10^7) at p[0..6].
void WriteSevenDigits(std::uint32_t number, char16_t* p) {
  DigitStream digits(number, DigitStream::Reciprocal(1'000'000));
  p[0] = static_cast<char16_t>(u'0' + digits.Leading());
  WritePair(digits.NextPair(), p + 1);
  WritePair(digits.NextPair(), p + 3);
  WritePair(digits.NextPair(), p + 5);
}

constexpr std::uint64_t kPowersOfTen[] = {1,
                                          10,
                                          100,
                                          1000,
                                          10000,
                                          100000,
                                          1000000,
                                          10000000,
                                          100000000,
                                          1000000000,
                                          10000000000,
                                          100000000000,
                                          1000000000000,
                                          10000000000000,
                                          100000000000000,
                                          1000000000000000,
                                          10000000000000000,
                                          100000000000000000,
                                          1000000000000000000,
                                          10000000000000000000u};

constexpr std::uint32_t kPowersOfTen32[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The number of decimal digits of `value` (1 for 0), without dividing:
// log10 estimated from the bit width (1233 / 4096 ~ log10 2), then corrected.
std::size_t DigitCount(std::uint64_t value) {
  const std::uint64_t nonZero = value | 1u;  // 0 has one digit, as 1 has
  const auto estimate = (static_cast<unsigned>(std::bit_width(nonZero)) * 1233) >> 12;
  return estimate + 1 - (nonZero < kPowersOfTen[estimate] ? 1 : 0);
}

// For 32-bit values, one addition and no comparison: the entry for a bit
// width holds the digit count of its smallest value in the upper half and,
// when a power of ten lies inside the width, one more less that power, so
// that the values from that power on carry into the upper half.
constexpr std::array<std::uint64_t, 32> MakeDigitCountTable() {
  std::array<std::uint64_t, 32> table{};
  for (std::size_t log = 0; log < table.size(); ++log) {
    const std::uint64_t smallest = std::uint64_t{1} << log;
    const std::uint64_t largest = (smallest << 1) - 1;
    std::uint64_t digits = 1;
    while (kPowersOfTen[digits] <= smallest) ++digits;
    const std::uint64_t power = kPowersOfTen[digits];
    table[log] = power <= largest ? ((digits + 1) << 32) - power : digits << 32;
  }
  return table;
}

constexpr std::array<std::uint64_t, 32> kDigitCountTable = MakeDigitCountTable();

std::size_t DigitCount(std::uint32_t value) {
  return static_cast<std::size_t>((value + kDigitCountTable[std::bit_width(value | 1u) - 1]) >> 32);
}

// Where a cell goes: the whole of `out` (the Format* functions), or after
// what `out` holds (the Append* ones: a list row keeps all its texts in one
// string). The writers below take one of these two, so that each form
// compiles to its own few stores.
struct WholeText {
  // Whether the cell takes `length` units without growing. The fast paths
  // leave growth to the general ones, so that they themselves call nothing.
  static bool HasRoom(const std::u16string& out, std::size_t length) {
    return out.capacity() >= length;
  }
  // Only after HasRoom(out, length): a few stores once inlined.
  static char16_t* FixedCell(std::u16string& out, std::size_t length) {
    out.assign(length, u'\0');
    return out.data();
  }
  static void CutCell(std::u16string& out, const char16_t* /*cell*/, std::size_t length) {
    out.erase(length);
  }
  // Sizes the cell to `length` and returns the end of its text.
  static char16_t* Resize(std::u16string& out, std::size_t length) {
    out.resize(length);
    return out.data() + length;
  }
  static void Reserve(std::u16string& out, std::size_t length) { out.reserve(length); }
};

struct AppendedText {
  static bool HasRoom(const std::u16string& out, std::size_t length) {
    // In the form the string's own check takes, so that the compiler drops
    // that check (and its growth path) from the fast paths.
    return out.size() + length <= out.capacity();
  }
  static char16_t* FixedCell(std::u16string& out, std::size_t length) {
    const std::size_t start = out.size();
    out.append(length, u'\0');
    return out.data() + start;
  }
  static void CutCell(std::u16string& out, const char16_t* cell, std::size_t length) {
    out.erase(static_cast<std::size_t>(cell - out.data()) + length);
  }
  static char16_t* Resize(std::u16string& out, std::size_t length) {
    out.resize(out.size() + length);
    return out.data() + out.size();
  }
  static void Reserve(std::u16string& out, std::size_t length) { out.reserve(out.size() + length); }
};

// Writes the digits of `value` so that they end just before `end`, and
// returns where they start. Two digits per division halves the chain of
// dependent divisions; the 32-bit form keeps the i686 build off its 64-bit
// division helper.
template <typename Unsigned>
char16_t* WriteDigitsBackwards(Unsigned value, char16_t* end) {
  char16_t* p = end;
  while (value >= 100) {
    const auto pair = static_cast<std::uint32_t>(value % 100);
    value /= 100;
    p -= 2;
    WritePair(pair, p);
  }
  if (value >= 10) {
    p -= 2;
    WritePair(static_cast<std::uint32_t>(value), p);
  } else {
    *--p = static_cast<char16_t>(u'0' + value);
  }
  return p;
}

// The magnitude of a signed value, without overflow for the most negative one.
std::uint64_t Magnitude(std::int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return value < 0 ? 0 - bits : bits;
}

// The name: copied in four pieces of eight units, the middle two moved back
// so that none reads past the name's end; together they cover any length
// from 8 to 32. The pieces are read before the cell is filled, so a name
// that views the cell itself comes out right.
constexpr std::size_t kNamePiece = 8;
constexpr std::size_t kNameCellLength = 4 * kNamePiece;

[[gnu::noinline]] void AssignNameGeneral(std::u16string_view text, std::u16string& out) {
  // assign copies right even when `text` views `out` itself; the storage
  // grows only after, with the text in it.
  out.assign(text);
  if (text.size() >= kNamePiece && text.size() <= kNameCellLength) {
    out.reserve(kNameCellLength);
  }
}

void AssignName(std::u16string_view text, std::u16string& out) {
  const std::size_t length = text.size();
  if (length < kNamePiece || length > kNameCellLength || !WholeText::HasRoom(out, kNameCellLength))
      [[unlikely]] {
    AssignNameGeneral(text, out);
    return;
  }
  const std::size_t last = length - kNamePiece;
  const std::size_t second = last < kNamePiece ? last : kNamePiece;
  const std::size_t third = last < 2 * kNamePiece ? last : 2 * kNamePiece;
  char16_t pieces[4][kNamePiece];
  std::memcpy(pieces[0], text.data(), sizeof pieces[0]);
  std::memcpy(pieces[1], text.data() + second, sizeof pieces[1]);
  std::memcpy(pieces[2], text.data() + third, sizeof pieces[2]);
  std::memcpy(pieces[3], text.data() + last, sizeof pieces[3]);
  char16_t* const cell = WholeText::FixedCell(out, kNameCellLength);
  std::memcpy(cell, pieces[0], sizeof pieces[0]);
  std::memcpy(cell + second, pieces[1], sizeof pieces[1]);
  std::memcpy(cell + third, pieces[2], sizeof pieces[2]);
  std::memcpy(cell + last, pieces[3], sizeof pieces[3]);
  WholeText::CutCell(out, cell, length);
}

// A PID or thread count of up to seven digits (every Linux PID: pid_max is
// at most 2^22) at a fixed width of seven, which the string's own storage
// holds: no allocation for these cells.
constexpr std::size_t kCountCellLength = 7;
constexpr std::uint32_t kCountCellLimit = 10'000'000;

template <class Cell>
void WriteCount(std::uint32_t value, std::u16string& out);

template <class Cell>
[[gnu::noinline]] void WriteCountGeneral(std::uint32_t value, std::u16string& out) {
  if (value < kCountCellLimit) {
    Cell::Reserve(out, kCountCellLength);
    WriteCount<Cell>(value, out);
  } else {
    WriteDigitsBackwards(value, Cell::Resize(out, DigitCount(value)));
  }
}

template <class Cell>
void WriteCount(std::uint32_t value, std::u16string& out) {
  if (value >= kCountCellLimit || !Cell::HasRoom(out, kCountCellLength)) [[unlikely]] {
    WriteCountGeneral<Cell>(value, out);
    return;
  }
  const std::size_t digitCount = DigitCount(value);
  char16_t* const cell = Cell::FixedCell(out, kCountCellLength);
  WriteSevenDigits(value * kPowersOfTen32[kCountCellLength - digitCount], cell);
  Cell::CutCell(out, cell, digitCount);
}

constexpr std::u16string_view kKilobyteTail = u" KB";

void WriteKilobyteTail(char16_t* p) {
  p[0] = kKilobyteTail[0];
  p[1] = kKilobyteTail[1];
  p[2] = kKilobyteTail[2];
}

// The memory cell's fixed paths: a separator of one code unit (most
// locales') and under 10^9 KB (1 TB), or no separator (the C locale's) and
// under 10^7 KB. Fourteen is also the capacity a string's storage first
// grows to in libstdc++.
constexpr std::size_t kMemoryCellLength = 14;
constexpr std::uint64_t kGroupedKilobyteLimit = 1'000'000'000;
constexpr std::uint64_t kUngroupedKilobyteLimit = kCountCellLimit;

// Where the parts of a grouped size go, by its digit count. The size is
// scaled so that its leading group comes first of three: nine digits, the
// leading group's first ones zeros when it is short. Each of those three
// digits goes to its own place, the zeros clamped to the first, where the
// real leading digit, written after them, overwrites them.
struct GroupedLayout {
  std::uint32_t groupScale;    // 1000 ^ (3 - groups)
  std::uint8_t leadPlaces[3];  // where the leading group's three digits go
  std::uint8_t leadDigits;     // where the first separator goes
  std::uint8_t tailOffset;     // where " KB" goes
};

constexpr GroupedLayout MakeGroupedLayout(std::size_t digitCount) {
  const std::size_t groups = (digitCount + 2) / 3;
  const std::size_t leadDigits = digitCount - 3 * (groups - 1);
  GroupedLayout layout{};
  layout.groupScale = static_cast<std::uint32_t>(kPowersOfTen[3 * (3 - groups)]);
  for (std::size_t digit = 0; digit < 3; ++digit) {
    // The group's digit `digit` belongs at leadDigits - 3 + digit.
    const std::size_t place = leadDigits + digit;
    layout.leadPlaces[digit] = static_cast<std::uint8_t>(place < 3 ? 0 : place - 3);
  }
  layout.leadDigits = static_cast<std::uint8_t>(leadDigits);
  layout.tailOffset = static_cast<std::uint8_t>(leadDigits + 4 * (groups - 1));
  return layout;
}

// By digit count, 1 to 9 (0 has one digit).
constexpr GroupedLayout kGroupedLayouts[] = {{},
                                             MakeGroupedLayout(1),
                                             MakeGroupedLayout(2),
                                             MakeGroupedLayout(3),
                                             MakeGroupedLayout(4),
                                             MakeGroupedLayout(5),
                                             MakeGroupedLayout(6),
                                             MakeGroupedLayout(7),
                                             MakeGroupedLayout(8),
                                             MakeGroupedLayout(9)};

// Any size and separator, right to left into the cell sized to its length.
template <class Cell, typename Unsigned>
void WriteKilobytesRightToLeft(Unsigned kilobytes, std::u16string_view separator,
                               std::u16string& out) {
  const std::size_t digitCount = DigitCount(kilobytes);
  const std::size_t separatorCount = (digitCount - 1) / 3;
  char16_t* p =
      Cell::Resize(out, digitCount + separatorCount * separator.size() + kKilobyteTail.size()) -
      kKilobyteTail.size();
  WriteKilobyteTail(p);
  // Whole groups of three from the right, each after its separator; the
  // leading group, of one to three digits, last.
  while (kilobytes >= 1000) {
    const auto group = static_cast<std::uint32_t>(kilobytes % 1000);
    kilobytes /= 1000;
    p -= 3;
    WriteThreeDigits(group, p);
    p -= separator.size();
    separator.copy(p, separator.size());
  }
  WriteDigitsBackwards(kilobytes, p);
}

bool FitsFixedMemoryCell(std::uint64_t kilobytes, std::u16string_view separator) {
  return (separator.size() == 1 && kilobytes < kGroupedKilobyteLimit) ||
         (separator.empty() && kilobytes < kUngroupedKilobyteLimit);
}

template <class Cell>
void WriteKilobytes(std::uint64_t kilobytes, std::u16string_view separator, std::u16string& out);

template <class Cell>
[[gnu::noinline]] void WriteKilobytesGeneral(std::uint64_t kilobytes, std::u16string_view separator,
                                             std::u16string& out) {
  if (FitsFixedMemoryCell(kilobytes, separator)) {
    Cell::Reserve(out, kMemoryCellLength);
    WriteKilobytes<Cell>(kilobytes, separator, out);
  } else if (kilobytes <= UINT32_MAX) {
    WriteKilobytesRightToLeft<Cell>(static_cast<std::uint32_t>(kilobytes), separator, out);
  } else {
    WriteKilobytesRightToLeft<Cell>(kilobytes, separator, out);
  }
}

template <class Cell>
void WriteKilobytes(std::uint64_t kilobytes, std::u16string_view separator, std::u16string& out) {
  if (Cell::HasRoom(out, kMemoryCellLength)) [[likely]] {
    if (separator.size() == 1 && kilobytes < kGroupedKilobyteLimit) {
      // The leading group, then both further groups, each after a
      // separator, then " KB" at the layout's offset, over what is not text.
      const char16_t separatorUnit = separator[0];
      const auto value = static_cast<std::uint32_t>(kilobytes);
      const GroupedLayout& layout = kGroupedLayouts[DigitCount(value)];
      DigitStream digits(value * layout.groupScale, DigitStream::Reciprocal(100'000'000));
      const std::uint32_t lead = digits.Leading();
      const std::uint32_t leadPair = digits.NextPair();
      const std::uint32_t middlePair = digits.NextPair();
      const std::uint32_t straddlingPair = digits.NextPair();
      const std::uint32_t lastPair = digits.NextPair();
      char16_t* const cell = Cell::FixedCell(out, kMemoryCellLength);
      cell[layout.leadPlaces[0]] = static_cast<char16_t>(u'0' + lead);
      cell[layout.leadPlaces[1]] = FirstOfPair(leadPair);
      cell[layout.leadPlaces[2]] = SecondOfPair(leadPair);
      char16_t* const p = cell + layout.leadDigits;
      p[0] = separatorUnit;
      WritePair(middlePair, p + 1);
      p[3] = FirstOfPair(straddlingPair);
      p[4] = separatorUnit;
      p[5] = SecondOfPair(straddlingPair);
      WritePair(lastPair, p + 6);
      WriteKilobyteTail(cell + layout.tailOffset);
      Cell::CutCell(out, cell, layout.tailOffset + kKilobyteTail.size());
      return;
    }
    if (separator.empty() && kilobytes < kUngroupedKilobyteLimit) {
      const auto value = static_cast<std::uint32_t>(kilobytes);
      const std::size_t digitCount = DigitCount(value);
      char16_t* const cell = Cell::FixedCell(out, kMemoryCellLength);
      WriteSevenDigits(value * kPowersOfTen32[kCountCellLength - digitCount], cell);
      WriteKilobyteTail(cell + digitCount);
      Cell::CutCell(out, cell, digitCount + kKilobyteTail.size());
      return;
    }
  }
  WriteKilobytesGeneral<Cell>(kilobytes, separator, out);
}

// "%.2d" of a value in (-60, 60): two digits, after a sign if negative.
char16_t* WriteTwoDigitsBackwards(int value, char16_t* end) {
  char16_t* p = end - 2;
  WritePair(static_cast<std::uint32_t>(value < 0 ? -value : value), p);
  if (value < 0) *--p = u'-';
  return p;
}

// The CPU time's fixed path: hours of up to four digits, then ":mm:ss".
constexpr std::size_t kCpuTimeCellLength = 4 + 6;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::uint64_t kFixedCpuTimeLimit = std::uint64_t{10'000} * 3600 * kTicksPerSecond;

template <class Cell>
void WriteCpuTime(std::uint64_t total, std::u16string& out);

// Any total, with signs on each part as "%d:%.2d:%.2d" prints them.
template <class Cell>
[[gnu::noinline]] void WriteCpuTimeGeneral(std::uint64_t total, std::u16string& out) {
  if (total < kFixedCpuTimeLimit) {
    Cell::Reserve(out, kCpuTimeCellLength);
    WriteCpuTime<Cell>(total, out);
    return;
  }
  const std::int64_t seconds = static_cast<std::int64_t>(total) / kTicksPerSecond;
  const std::int64_t hours = seconds / 3600;
  // The rest lies in (-3600, 3600), so 32-bit arithmetic does from here.
  const auto secondsOfHour = static_cast<int>(seconds - hours * 3600);
  const int minutes = secondsOfHour / 60;
  const int secs = secondsOfHour - minutes * 60;
  // |hours| <= 2^63 / 10^7 / 3600, well inside 32 bits.
  const auto hourMagnitude = static_cast<std::uint32_t>(Magnitude(hours));

  const std::size_t length =
      (hours < 0) + DigitCount(hourMagnitude) + 1 + (minutes < 0) + 2 + 1 + (secs < 0) + 2;
  char16_t* p = WriteTwoDigitsBackwards(secs, Cell::Resize(out, length));
  *--p = u':';
  p = WriteTwoDigitsBackwards(minutes, p);
  *--p = u':';
  p = WriteDigitsBackwards(hourMagnitude, p);
  if (hours < 0) *--p = u'-';
}

// `total` holds the sum's bits: read as unsigned, a negative total is beyond
// the fixed path and goes to the general writer.
template <class Cell>
void WriteCpuTime(std::uint64_t total, std::u16string& out) {
  if (total >= kFixedCpuTimeLimit || !Cell::HasRoom(out, kCpuTimeCellLength)) [[unlikely]] {
    WriteCpuTimeGeneral<Cell>(total, out);
    return;
  }
  // Under 10^4 hours the seconds fit 32 bits: one 64-bit division. Hours,
  // minutes and seconds then come from one multiplication, as with
  // DigitStream: seconds / 3600 as a binary fraction with 44 bits after the
  // point, the rest below it times 60, and that rest's again. The rounding
  // error, below 2^-44 per second, stays under a part in 3600 for every
  // count of seconds below 10^4 hours.
  constexpr int kBits = 44;
  constexpr std::uint64_t kMask = (std::uint64_t{1} << kBits) - 1;
  constexpr std::uint64_t kPerHour = ((std::uint64_t{1} << kBits) + 3599) / 3600;
  const auto seconds = static_cast<std::uint32_t>(total / kTicksPerSecond);
  std::uint64_t fraction = seconds * kPerHour;
  const auto hours = static_cast<std::uint32_t>(fraction >> kBits);
  fraction = (fraction & kMask) * 60;
  const auto minutes = static_cast<std::uint32_t>(fraction >> kBits);
  fraction = (fraction & kMask) * 60;
  const auto secs = static_cast<std::uint32_t>(fraction >> kBits);
  const std::size_t digitCount = DigitCount(hours);
  char16_t* const cell = Cell::FixedCell(out, kCpuTimeCellLength);
  WriteFourDigits(hours * kPowersOfTen32[4 - digitCount], cell);
  char16_t* const p = cell + digitCount;
  p[0] = u':';
  WritePair(minutes, p + 1);
  p[3] = u':';
  WritePair(secs, p + 4);
  Cell::CutCell(out, cell, digitCount + 6);
}

// Garbage times must not be undefined behaviour: the sum wraps, as the
// original run time's unchecked 64-bit addition does.
std::uint64_t CpuTimeTotal(std::int64_t userTime, std::int64_t kernelTime) {
  return static_cast<std::uint64_t>(userTime) + static_cast<std::uint64_t>(kernelTime);
}

}  // namespace

void FormatNameCell(std::u16string_view name, std::u16string& out) {
  AssignName(name.empty() ? kUnnamedProcessCaption : name, out);
}

void FormatPidCell(std::uint32_t processId, std::u16string& out) {
  WriteCount<WholeText>(processId, out);
}

void FormatMemoryCell(std::uint32_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  WriteKilobytes<WholeText>(workingSetSize >> 10, thousandSeparator, out);
}

void FormatMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  WriteKilobytes<WholeText>(workingSetSize >> 10, thousandSeparator, out);
}

void FormatThreadsCell(std::uint32_t threadCount, std::u16string& out) {
  WriteCount<WholeText>(threadCount, out);
}

void FormatCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out) {
  WriteCpuTime<WholeText>(CpuTimeTotal(userTime, kernelTime), out);
}

void AppendPidCell(std::uint32_t processId, std::u16string& out) {
  WriteCount<AppendedText>(processId, out);
}

void AppendMemoryCell(std::uint32_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  WriteKilobytes<AppendedText>(workingSetSize >> 10, thousandSeparator, out);
}

void AppendMemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator,
                      std::u16string& out) {
  WriteKilobytes<AppendedText>(workingSetSize >> 10, thousandSeparator, out);
}

void AppendThreadsCell(std::uint32_t threadCount, std::u16string& out) {
  WriteCount<AppendedText>(threadCount, out);
}

void AppendCpuTimeCell(std::int64_t userTime, std::int64_t kernelTime, std::u16string& out) {
  WriteCpuTime<AppendedText>(CpuTimeTotal(userTime, kernelTime), out);
}

std::u16string_view FormatProcessCount(int rowCount,
                                       std::span<char16_t, kProcessCountTextCapacity> buffer) {
  const auto magnitude = static_cast<std::uint32_t>(Magnitude(rowCount));
  const std::size_t length = kProcessCountPrefix.size() + (rowCount < 0) + DigitCount(magnitude);
  char16_t* p = WriteDigitsBackwards(magnitude, buffer.data() + length);
  if (rowCount < 0) *--p = u'-';
  kProcessCountPrefix.copy(buffer.data(), kProcessCountPrefix.size());
  return {buffer.data(), length};
}

void FormatProcessCount(int rowCount, std::u16string& out) {
  std::array<char16_t, kProcessCountTextCapacity> buffer;
  out.assign(FormatProcessCount(rowCount, buffer));
}

}  // namespace proclist::previous

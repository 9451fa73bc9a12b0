/*
 * Checks the text of each list cell and of the process count against literal expectations, and
 * checks how the writers treat the string they append to. Small helpers call one writer on an
 * empty string and return the result, so the value tests see a cell on its own. The append tests
 * then use those same helpers as the reference for a string that is reused, already filled, or has
 * spare room. The value tables therefore carry the weight: if a fresh text were wrong, the append
 * tests alone would not notice it.
 */
#include "row_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "utf.h"

namespace proclist {
namespace {

// Failure messages in readable text rather than code-unit escapes.
std::string Readable(std::u16string_view text) {
  return Utf16ToUtf8(text);
}

// A name's units as a record holds them.
std::span<const std::byte> Units(std::u16string_view name) {
  return std::as_bytes(std::span(name.data(), name.size()));
}

// Each text appended to a fresh string.
std::u16string NameCell(std::u16string_view name) {
  std::u16string out;
  AppendNameCell(Units(name), out);
  return out;
}

std::u16string PidCell(std::uint32_t processId) {
  std::u16string out;
  AppendPidCell(processId, out);
  return out;
}

std::u16string MemoryCell(std::uint64_t workingSetSize, std::u16string_view thousandSeparator) {
  std::u16string out;
  AppendMemoryCell(workingSetSize, thousandSeparator, out);
  return out;
}

std::u16string ThreadsCell(std::uint32_t threadCount) {
  std::u16string out;
  AppendThreadsCell(threadCount, out);
  return out;
}

std::u16string CpuTimeCell(std::int64_t userTime, std::int64_t kernelTime) {
  std::u16string out;
  AppendCpuTimeCell(userTime, kernelTime, out);
  return out;
}

std::u16string ProcessCountText(int rowCount) {
  std::array<char16_t, kProcessCountTextCapacity> buffer;
  // The text is copied into a string here because the buffer it was written to ends with this
  // function.
  return std::u16string(FormatProcessCount(rowCount, buffer));
}

TEST(RowTextsNameCell, KeepsAnyNonEmptyNameAndReplacesTheEmptyOne) {
  EXPECT_EQ(NameCell(u"x"), u"x");
  // Spaces at either end and the letter case must survive, so the writer may neither trim nor
  // normalize.
  EXPECT_EQ(NameCell(u" svchost.EXE "), u" svchost.EXE ");
  EXPECT_EQ(NameCell(u"エクスプローラー.exe"), u"エクスプローラー.exe");
  EXPECT_EQ(NameCell(u""), u"System Idel Process");
  // A default view has a null data pointer as well as length zero, and must be treated like the
  // empty literal.
  EXPECT_EQ(NameCell(std::u16string_view()), u"System Idel Process");
}

// The units lie in the snapshot at any alignment, and a name's byte length
// may be odd in a bad record: its last byte is then no unit.
TEST(RowTextsNameCell, ReadsUnitsAtAnyAlignment) {
  const std::u16string name = u"エクスプローラー.exe";
  // The odd offsets place each two-byte unit at an odd address, where reading through a char16_t
  // pointer would be undefined.
  for (const std::size_t offset : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(offset);
    std::vector<std::byte> bytes(offset);
    for (const std::byte b : Units(name)) bytes.push_back(b);
    // This extra byte makes the span's length odd. It must be dropped, not joined with whatever
    // lies behind it to form another unit.
    bytes.push_back(std::byte{0x41});
    const auto units = std::span<const std::byte>(bytes).subspan(offset);
    std::u16string out;
    AppendNameCell(units, out);
    EXPECT_EQ(Readable(out), Readable(name));
    out.clear();
    // One byte holds no whole unit, so the name counts as empty and gets the replacement text.
    AppendNameCell(units.first(1), out);
    EXPECT_EQ(Readable(out), "System Idel Process");
  }
}

struct UnsignedCase {
  std::uint32_t value;
  // The views in the cases refer to string literals, which live as long as the program, so the
  // stored parameters stay valid.
  std::u16string_view text;
};

class RowTextsUnsignedCells : public ::testing::TestWithParam<UnsignedCase> {};

// The two cells share one table because they must format alike. 1000 stays without a separator,
// unlike in the memory cell, and 2147483648 would come out negative if the value passed through a
// signed 32-bit type.
TEST_P(RowTextsUnsignedCells, PidAndThreadsAreUngroupedUnsignedDecimal) {
  EXPECT_EQ(PidCell(GetParam().value), GetParam().text);
  EXPECT_EQ(ThreadsCell(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, RowTextsUnsignedCells,
                         ::testing::Values(UnsignedCase{0, u"0"}, UnsignedCase{4, u"4"},
                                           UnsignedCase{10, u"10"}, UnsignedCase{1000, u"1000"},
                                           UnsignedCase{2147483647, u"2147483647"},
                                           UnsignedCase{2147483648, u"2147483648"},
                                           UnsignedCase{4294967295, u"4294967295"}));

// Either side of the largest Linux PID (pid_max is at most 2^22) and of
// seven digits.
INSTANTIATE_TEST_SUITE_P(FixedWidth, RowTextsUnsignedCells,
                         ::testing::Values(UnsignedCase{4194304, u"4194304"},
                                           UnsignedCase{9999999, u"9999999"},
                                           UnsignedCase{10000000, u"10000000"}));

// Every digit count, at both sides of each power of ten.
TEST(RowTextsDigits, EveryLengthAtEachPowerOfTen) {
  std::uint64_t power = 1;
  for (int digits = 1; digits <= 20; ++digits) {
    // In the first round this gives 0, 1 and 2, so zero is covered as a one-digit number.
    for (const std::uint64_t value : {power - 1, power, power + 1}) {
      SCOPED_TRACE(value);
      // The standard library's conversion serves as a reference that shares no code with the
      // writers.
      const std::u16string decimal = Utf8ToUtf16(std::to_string(value));
      // Larger values are left out because the cast would cut them to their low 32 bits, and the
      // text would rightly differ from decimal.
      if (value <= UINT32_MAX) {
        EXPECT_EQ(Readable(PidCell(static_cast<std::uint32_t>(value))), Readable(decimal));
        EXPECT_EQ(Readable(ThreadsCell(static_cast<std::uint32_t>(value))), Readable(decimal));
      }
      // Above this bound, 18014398509481983, the shift by 10 would push set bits out of the 64-bit
      // value and the cell would show a smaller number.
      if (value <= UINT64_MAX >> 10) {
        EXPECT_EQ(Readable(MemoryCell(value << 10, u"")), Readable(decimal + u" KB"));
      }
    }
    // The twentieth round already works on 10^19; ten times that does not fit 64 bits.
    if (digits < 20) power *= 10;
  }
}

struct MemoryCase {
  std::uint64_t bytes;
  std::u16string_view separator;
  std::u16string_view text;
};

// GoogleTest finds this function through the argument's namespace and uses it to describe the
// parameter, where it would otherwise dump the struct's raw bytes.
void PrintTo(const MemoryCase& c, std::ostream* os) {
  *os << c.bytes << " bytes, separator \"" << Readable(c.separator) << '"';
}

class RowTextsMemoryCell : public ::testing::TestWithParam<MemoryCase> {};

// Bytes are divided by 1024 and the rest is dropped: 2047 gives 1 KB, and 4294967295 gives
// 4,194,303 KB, one short of the round number. Grouping is applied to the kilobytes, not to the
// bytes, so the first separator appears at 1000 * 1024.
TEST_P(RowTextsMemoryCell, KilobytesGroupedWithTheSeparator) {
  const MemoryCase& c = GetParam();
  EXPECT_EQ(Readable(MemoryCell(c.bytes, c.separator)), Readable(c.text));
}

INSTANTIATE_TEST_SUITE_P(Comma, RowTextsMemoryCell,
                         ::testing::Values(MemoryCase{0, u",", u"0 KB"},
                                           MemoryCase{1023, u",", u"0 KB"},
                                           MemoryCase{1024, u",", u"1 KB"},
                                           MemoryCase{2047, u",", u"1 KB"},
                                           MemoryCase{999 * 1024ULL, u",", u"999 KB"},
                                           MemoryCase{1000 * 1024ULL, u",", u"1,000 KB"},
                                           MemoryCase{1048576, u",", u"1,024 KB"},
                                           MemoryCase{999999 * 1024ULL, u",", u"999,999 KB"},
                                           MemoryCase{1000000 * 1024ULL, u",", u"1,000,000 KB"},
                                           MemoryCase{4294967295, u",", u"4,194,303 KB"}));

// Each digit count at both sides of its power of ten, up to 10^9 KB.
INSTANTIATE_TEST_SUITE_P(
    DigitCounts, RowTextsMemoryCell,
    ::testing::Values(MemoryCase{9ULL * 1024, u",", u"9 KB"},
                      MemoryCase{10ULL * 1024, u",", u"10 KB"},
                      MemoryCase{99ULL * 1024, u",", u"99 KB"},
                      MemoryCase{100ULL * 1024, u",", u"100 KB"},
                      MemoryCase{9999ULL * 1024, u",", u"9,999 KB"},
                      MemoryCase{10000ULL * 1024, u",", u"10,000 KB"},
                      MemoryCase{99999ULL * 1024, u",", u"99,999 KB"},
                      MemoryCase{100000ULL * 1024, u",", u"100,000 KB"},
                      MemoryCase{9999999ULL * 1024, u",", u"9,999,999 KB"},
                      MemoryCase{10000000ULL * 1024, u",", u"10,000,000 KB"},
                      MemoryCase{99999999ULL * 1024, u",", u"99,999,999 KB"},
                      MemoryCase{100000000ULL * 1024, u",", u"100,000,000 KB"},
                      MemoryCase{999999999ULL * 1024 + 1023, u",", u"999,999,999 KB"},
                      MemoryCase{1000000000ULL * 1024, u",", u"1,000,000,000 KB"},
                      MemoryCase{999999999ULL * 1024, u"\u202f", u"999\u202f999\u202f999 KB"},
                      MemoryCase{9999999ULL * 1024, u"", u"9999999 KB"},
                      MemoryCase{10000000ULL * 1024, u"", u"10000000 KB"}));

// The separator is text of any length, not one character: it may be missing, two apostrophes, or a
// surrogate pair that has to stay together. With 999 KB there is nothing to group, so it does not
// appear at all.
INSTANTIATE_TEST_SUITE_P(
    OtherSeparators, RowTextsMemoryCell,
    ::testing::Values(MemoryCase{1048576, u".", u"1.024 KB"},
                      MemoryCase{1000000 * 1024ULL, u".", u"1.000.000 KB"},
                      MemoryCase{1048576, u"", u"1024 KB"},
                      MemoryCase{4294967295, u"", u"4194303 KB"},
                      MemoryCase{999 * 1024ULL, u"\u00a0", u"999 KB"},
                      MemoryCase{4294967295, u"\u00a0", u"4\u00a0194\u00a0303 KB"},
                      MemoryCase{4294967295, u"''", u"4''194''303 KB"},
                      MemoryCase{1048576, u"\U0001F600", u"1\U0001F600024 KB"}));

// Sizes beyond 32 bits, as 64-bit records carry them.
INSTANTIATE_TEST_SUITE_P(
    SixtyFourBit, RowTextsMemoryCell,
    ::testing::Values(MemoryCase{4294967296, u",", u"4,194,304 KB"},
                      MemoryCase{64ULL << 30, u",", u"67,108,864 KB"},
                      MemoryCase{(64ULL << 30) + 1023, u".", u"67.108.864 KB"},
                      MemoryCase{UINT64_MAX, u",", u"18,014,398,509,481,983 KB"},
                      MemoryCase{UINT64_MAX, u"''", u"18''014''398''509''481''983 KB"}));

struct CpuTimeCase {
  // Both times count units of 100 nanoseconds, so 10000000 is one second and 36000000000 is one
  // hour.
  std::int64_t userTime;
  std::int64_t kernelTime;
  std::u16string_view text;
};

void PrintTo(const CpuTimeCase& c, std::ostream* os) {
  *os << "user " << c.userTime << ", kernel " << c.kernelTime;
}

class RowTextsCpuTimeCell : public ::testing::TestWithParam<CpuTimeCase> {};

// The times are added before being cut to whole seconds. 35999999999 and 1 make exactly one hour
// and give 1:00:00, while cutting each first would give 3599 and 0 seconds, or 0:59:59.
TEST_P(RowTextsCpuTimeCell, HoursMinutesSecondsOfTheSum) {
  EXPECT_EQ(Readable(CpuTimeCell(GetParam().userTime, GetParam().kernelTime)),
            Readable(GetParam().text));
}

// In the split case the sum is 4430450000000, or 443045 seconds: 123 hours take 442800, and the
// remaining 245 seconds are 4 minutes and 5 seconds. Hours have no upper limit and are not turned
// into days, so 24 hours stay 24:00:00.
INSTANTIATE_TEST_SUITE_P(Values, RowTextsCpuTimeCell,
                         ::testing::Values(CpuTimeCase{0, 0, u"0:00:00"},
                                           CpuTimeCase{9999999, 0, u"0:00:00"},
                                           CpuTimeCase{0, 10000000, u"0:00:01"},
                                           CpuTimeCase{5999990000, 0, u"0:09:59"},
                                           CpuTimeCase{2999990000, 3000000000, u"0:09:59"},
                                           CpuTimeCase{35999999999, 0, u"0:59:59"},
                                           CpuTimeCase{35999999999, 1, u"1:00:00"},
                                           CpuTimeCase{36000000000, 0, u"1:00:00"},
                                           CpuTimeCase{0, 36000000000 * 24, u"24:00:00"},
                                           CpuTimeCase{3600000000000, 0, u"100:00:00"},
                                           // 123 h 4 min 5 s, split between the two times.
                                           CpuTimeCase{4000000000000, 430450000000, u"123:04:05"},
                                           CpuTimeCase{INT64_MAX, 0, u"256204778:48:05"}));

// Each hour digit count at both sides of its power of ten, up to 10^4
// hours.
INSTANTIATE_TEST_SUITE_P(HourDigits, RowTextsCpuTimeCell,
                         ::testing::Values(CpuTimeCase{359999999999, 0, u"9:59:59"},
                                           CpuTimeCase{360000000000, 0, u"10:00:00"},
                                           CpuTimeCase{3599999999999, 0, u"99:59:59"},
                                           CpuTimeCase{36000000000000, 0, u"1000:00:00"},
                                           CpuTimeCase{359999999999999, 0, u"9999:59:59"},
                                           CpuTimeCase{360000000000000, 0, u"10000:00:00"}));

// Negative totals only come from bad data; they print as "%d:%.2d:%.2d"
// prints signed parts truncated toward zero. A sum past INT64_MAX wraps.
INSTANTIATE_TEST_SUITE_P(BadData, RowTextsCpuTimeCell,
                         ::testing::Values(CpuTimeCase{-9999999, 0, u"0:00:00"},
                                           CpuTimeCase{-10000000, 0, u"0:00:-01"},
                                           CpuTimeCase{0, -50000000, u"0:00:-05"},
                                           CpuTimeCase{-36610000000, 0, u"-1:-01:-01"},
                                           CpuTimeCase{20000000, -30000000, u"0:00:-01"},
                                           CpuTimeCase{INT64_MAX, 1, u"-256204778:-48:-05"},
                                           CpuTimeCase{INT64_MIN, 0, u"-256204778:-48:-05"},
                                           CpuTimeCase{INT64_MIN, -1, u"256204778:48:05"},
                                           CpuTimeCase{INT64_MAX, INT64_MAX, u"0:00:00"}));

TEST(RowTextsProcessCount, PrefixThenSignedDecimal) {
  // The prefix is counted in UTF-16 units: five for the word and three for the spaces and the
  // colon.
  EXPECT_EQ(kProcessCountPrefix.size(), 8u);
  EXPECT_EQ(ProcessCountText(0), u"プロセス数 : 0");
  EXPECT_EQ(ProcessCountText(1), u"プロセス数 : 1");
  EXPECT_EQ(ProcessCountText(1000), u"プロセス数 : 1000");
  EXPECT_EQ(ProcessCountText(-1), u"プロセス数 : -1");
  EXPECT_EQ(ProcessCountText(INT_MAX), u"プロセス数 : 2147483647");
  // This is the longest text, 8 units of prefix and 11 for the number, so it also shows that the
  // buffer's capacity suffices. The magnitude of INT_MIN does not fit an int, so it cannot be had
  // by plain negation.
  EXPECT_EQ(ProcessCountText(INT_MIN), u"プロセス数 : -2147483648");
}

// A refresh refills the same rows with texts of other lengths: whatever a
// row's storage held before, each text must come out as in a fresh string.
// The values step through every length and back.
TEST(RowTextsAppend, AReusedStringGivesTheTextOfAFreshOne) {
  // Short and long values alternate, so a short text is often written where a longer one has just
  // been and leftover units would show.
  const std::uint64_t values[] = {0,          7,          12345678901, 42,         999999,
                                  1000000000, 4194304,    1,           UINT32_MAX, 10,
                                  123456,     UINT64_MAX, 99,          100000000,  5};
  const std::u16string_view separators[] = {u",", u"", u"''"};
  std::u16string row;
  for (const std::u16string_view separator : separators) {
    for (const std::uint64_t value : values) {
      SCOPED_TRACE(value);
      // Values beyond 32 bits are cut to their low half: 12345678901 becomes 3755744309. The
      // helpers get the same cut value, so the comparison holds.
      const auto value32 = static_cast<std::uint32_t>(value);
      // Halving keeps the cast from going negative. The sum of the two times can still wrap:
      // UINT64_MAX gives INT64_MAX twice, which adds up to -2 and prints as 0:00:00.
      const auto ticks = static_cast<std::int64_t>(value >> 1);
      // Names are 0 to 39 units long. 0, 1000000000 and 100000000 are multiples of 40, so they
      // give an empty name and bring in the replacement text.
      const std::u16string text(value % 40, u'n');
      // Compares one cell and then empties the row, so the next writer starts at length zero over
      // the storage that the previous text used.
      const auto check = [&row](const std::u16string& fresh) {
        EXPECT_EQ(Readable(row), Readable(fresh));
        row.clear();  // keeps the storage, as a cleared row does
      };
      AppendNameCell(Units(text), row);
      check(NameCell(text));
      AppendPidCell(value32, row);
      check(PidCell(value32));
      AppendMemoryCell(value, separator, row);
      check(MemoryCell(value, separator));
      AppendThreadsCell(value32, row);
      check(ThreadsCell(value32));
      AppendCpuTimeCell(ticks, ticks, row);
      check(CpuTimeCell(ticks, ticks));
    }
  }
}

// The cells appended one after another to one reused string, as a list row
// keeps them: each is the text a fresh string gets, and what the string
// held before it stays, with room or without.
TEST(RowTextsAppend, EachCellFollowsWhatTheStringHolds) {
  const std::uint64_t values[] = {0,          7,          12345678901, 42,         999999,
                                  1000000000, 4194304,    1,           UINT32_MAX, 10,
                                  123456,     UINT64_MAX, 99,          100000000,  5};
  const std::u16string_view separators[] = {u",", u"", u"''"};
  std::u16string row;
  for (const std::u16string_view separator : separators) {
    for (const std::uint64_t value : values) {
      SCOPED_TRACE(value);
      const auto value32 = static_cast<std::uint32_t>(value);
      const auto ticks = static_cast<std::int64_t>(value >> 1);
      const std::u16string before(value % 40, u'n');
      // A remainder of zero, as for 7, 42 and 999999, gives an empty name, so the replacement text
      // is also tested behind earlier content.
      const std::u16string name(value % 7, u'm');
      // Assigning to the same string lets it keep storage gained in earlier rounds, so some cells
      // find room while others have to make the string grow.
      row = before;
      AppendNameCell(Units(name), row);
      AppendPidCell(value32, row);
      AppendMemoryCell(value, separator, row);
      AppendThreadsCell(value32, row);
      AppendCpuTimeCell(ticks, ticks, row);
      // The expected row is joined from separately made cells, so an overwritten, shifted or
      // missing unit anywhere in the row shows up.
      std::u16string expected = before;
      expected += NameCell(name);
      expected += PidCell(value32);
      expected += MemoryCell(value, separator);
      expected += ThreadsCell(value32);
      expected += CpuTimeCell(ticks, ticks);
      EXPECT_EQ(Readable(row), Readable(expected));
    }
  }
}

// A row refilled with texts that fit its storage allocates nothing: each
// cell goes into the storage the string already has.
TEST(RowTextsAppend, WritesInTheStorageTheStringHas) {
  struct Call {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*append)(std::u16string&);
    std::u16string_view text;
  };
  const Call calls[] = {
      {"name", [](std::u16string& out) { AppendNameCell(Units(u"a"), out); }, u"a"},
      {"unnamed", [](std::u16string& out) { AppendNameCell({}, out); }, u"System Idel Process"},
      {"pid", [](std::u16string& out) { AppendPidCell(4194304, out); }, u"4194304"},
      {"memory", [](std::u16string& out) { AppendMemoryCell(std::uint64_t{1} << 40, u",", out); },
       u"1,073,741,824 KB"},
      {"threads", [](std::u16string& out) { AppendThreadsCell(3, out); }, u"3"},
      {"cpu", [](std::u16string& out) { AppendCpuTimeCell(INT64_MAX, 0, out); },
       u"256204778:48:05"},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    // Sixty units are more than a string keeps inside itself in the common libraries, so this one
    // owns heap storage. Shrinking to 3 leaves the capacity alone, and the longest text here, 19
    // units, brings the length to only 22.
    std::u16string out(60, u'#');
    out.resize(3);
    const char16_t* const storage = out.data();
    call.append(out);
    // The three marks in front must survive, which shows that the cell was appended and not
    // written from the start of the storage.
    EXPECT_EQ(Readable(out), Readable(u"###" + std::u16string(call.text)));
    // A string that had to grow would have moved its text to a new block, so an unchanged address
    // shows that the existing one was used.
    EXPECT_EQ(out.data(), storage);
  }
}

}  // namespace
}  // namespace proclist

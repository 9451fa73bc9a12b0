/*
 * Builds process-snapshot buffers with SnapshotBuilder, walks them with ProcessRecords and
 * compares what comes out with what went in. Most cases run once per Setting, a record layout
 * paired with the base address that name pointers are written against, so a bad name or link can
 * be placed relative to the buffer. The fixture's Walk copies each yielded record into a Seen and
 * checks the name's bounds on the way. Damaged input is expected to end the walk quietly, keeping
 * the records already yielded. The last two tests stand outside the settings and cover the 64-bit
 * PID field and a buffer walked at its real address.
 */
#include "process_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <ranges>
#include <string>
#include <vector>

#include "support/record_builder.h"
#include "utf.h"

namespace proclist {
namespace {

using testing_support::FixtureRecord;
using testing_support::SnapshotBuilder;

// Checked at compile time, so an iterator change that breaks range-for or the ranges algorithms
// stops the build here. Only single-pass input iteration is required.
static_assert(std::input_iterator<ProcessRecords::Iterator>);
static_assert(std::ranges::input_range<ProcessRecords>);

// What the walk yielded for one record, with the name copied out.
struct Seen {
  std::u16string name{};
  std::uint32_t processId = 0;
  std::uint32_t threadCount = 0;
  std::int64_t userTime = 0;
  std::int64_t kernelTime = 0;
  std::uint64_t workingSetSize = 0;
  // Memberwise equality lets one matcher compare a whole record, so a field read from the wrong
  // offset fails even in tests about something else.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Seen.
// The name is converted because a narrow stream does not print char16_t text.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{\"" << Utf16ToUtf8(s.name) << "\" pid " << s.processId << " threads " << s.threadCount
      << " user " << s.userTime << " kernel " << s.kernelTime << " ws " << s.workingSetSize << "}";
}

// The fields not given stay zero, so a match also demands zero thread count, times and working
// set.
Seen Expected(std::u16string name, std::uint32_t processId) {
  return Seen{.name = std::move(name), .processId = processId};
}

// One run of the parameterized tests. The layout is pointed to, not owned, and must outlive the
// tests. The base is the address the buffer pretends to sit at; it need not be where the bytes
// really are.
struct Setting {
  const RecordLayout* layout;
  std::uint64_t baseAddress;
  const char* label;
};

void PrintTo(const Setting& s, std::ostream* os) {
  *os << s.label;
}

class ProcessRecordsWalk : public ::testing::TestWithParam<Setting> {
 protected:
  const RecordLayout& layout() const { return *GetParam().layout; }
  std::uint64_t base() const { return GetParam().baseAddress; }
  // Tells the layouts apart by pointer width, for values that fit only the 64-bit fields or depend
  // on the highest address.
  bool wide() const { return layout().addressWidth == 8; }

  SnapshotBuilder Builder() const { return SnapshotBuilder(layout()); }

  // Walks `bytes` and checks that every name the walk hands out lies inside
  // them, then returns the records.
  std::vector<Seen> Walk(const std::vector<std::byte>& bytes) const {
    std::vector<Seen> seen;
    for (const ProcessRecord& record : ProcessRecords(bytes, base(), layout())) {
      // An empty name is left out of the bounds check because its data pointer need not point into
      // the buffer.
      if (!record.nameBytes.empty()) {
        EXPECT_GE(record.nameBytes.data(), bytes.data());
        // Equality is allowed: a name may run right up to the end of the buffer.
        EXPECT_LE(record.nameBytes.data() + record.nameBytes.size(), bytes.data() + bytes.size());
      }
      EXPECT_EQ(record.nameBytes.size() % 2, 0u);
      Seen s{.processId = record.processId,
             .threadCount = record.threadCount,
             .userTime = record.userTime,
             .kernelTime = record.kernelTime,
             .workingSetSize = record.workingSetSize};
      // nameBytes refers to the walked buffer, so the text is copied to let Seen outlive it.
      record.CopyName(s.name);
      seen.push_back(std::move(s));
    }
    return seen;
  }

  // Three plain records; tests break one of them.
  SnapshotBuilder ThreeRecords(FixtureRecord middle) const {
    // The third record is intact and sits behind the altered one, so a walk that skipped a bad
    // record instead of stopping would show PID 3.
    SnapshotBuilder builder = Builder();
    builder.Add({.name = u"first", .processId = 1});
    builder.Add(std::move(middle));
    builder.Add({.name = u"third", .processId = 3});
    return builder;
  }
};

TEST_P(ProcessRecordsWalk, OneRecordWithEveryField) {
  // The wide value needs more than 32 bits: cut to its low half it would read as 5. The narrow one
  // has its top bit set, so a sign-extending read into the 64-bit field would show.
  const std::uint64_t workingSet = wide() ? (64ULL << 30) + 5 : 0xFFFFFFFF;
  SnapshotBuilder builder = Builder();
  builder.Add({.name = u"explorer.exe",
               .processId = 0xFFFFFFFE,
               .threadCount = 0x80000001,
               .userTime = 0x0123456789ABCDEF,
               .kernelTime = -2,
               .workingSetSize = workingSet});
  // The PID and thread count have their top bit set and must stay unsigned, while the kernel time
  // must stay negative. The user time has eight different bytes, so a swapped or missing half is
  // noticed.
  EXPECT_THAT(Walk(builder.Build(base())), ::testing::ElementsAre(Seen{
                                               .name = u"explorer.exe",
                                               .processId = 0xFFFFFFFE,
                                               .threadCount = 0x80000001,
                                               .userTime = 0x0123456789ABCDEF,
                                               .kernelTime = -2,
                                               .workingSetSize = workingSet,
                                           }));
}

TEST_P(ProcessRecordsWalk, KeepsChainOrderWhateverThePids) {
  SnapshotBuilder builder = Builder();
  // Names of odd and even unit counts, so the records sit at padded offsets.
  builder.Add({.name = u"c", .processId = 800, .threadCount = 3});
  builder.Add({.name = u"system", .processId = 4, .threadCount = 100});
  builder.Add({.name = u"ab", .processId = 9000, .threadCount = 2});
  builder.Add({.name = u"smss.exe", .processId = 0, .threadCount = 1});
  EXPECT_THAT(Walk(builder.Build(base())),
              ::testing::ElementsAre(Seen{.name = u"c", .processId = 800, .threadCount = 3},
                                     Seen{.name = u"system", .processId = 4, .threadCount = 100},
                                     Seen{.name = u"ab", .processId = 9000, .threadCount = 2},
                                     Seen{.name = u"smss.exe", .processId = 0, .threadCount = 1}));
}

TEST_P(ProcessRecordsWalk, NullAndEmptyNamesAreEmpty) {
  SnapshotBuilder builder = Builder();
  // A null name pointer is valid input and gives an empty name; unlike an address outside the
  // buffer, it must not end the walk.
  builder.Add({.processId = 0, .nullName = true});
  builder.Add({.name = u"", .processId = 7});
  builder.Add({.name = u"x", .processId = 8});
  EXPECT_THAT(Walk(builder.Build(base())),
              ::testing::ElementsAre(Expected(u"", 0), Expected(u"", 7), Expected(u"x", 8)));
}

TEST_P(ProcessRecordsWalk, NamesAreUtf16UpToTheNul) {
  SnapshotBuilder builder = Builder();
  builder.Add({.name = u"日本語のプロセス.exe", .processId = 1});
  builder.Add({.name = u"\U0001F600 emoji", .processId = 2});
  // A NUL inside the text ends the name there.
  builder.Add({.name = std::u16string(u"cut\0here", 8), .processId = 3});
  EXPECT_THAT(Walk(builder.Build(base())),
              ::testing::ElementsAre(Expected(u"日本語のプロセス.exe", 1),
                                     Expected(u"\U0001F600 emoji", 2), Expected(u"cut", 3)));
}

TEST_P(ProcessRecordsWalk, UnalignedNameIsReadByteWise) {
  SnapshotBuilder builder = Builder();
  builder.Add({.name = u"ABC"});
  // Point one byte into "A\0B\0C\0\0\0": the units become 0x4200, 0x4300.
  builder.Add({.name = u"y", .processId = 2, .nameOffset = builder.NameOffset(0) + 1});
  EXPECT_THAT(Walk(builder.Build(base())),
              ::testing::ElementsAre(Expected(u"ABC", 0), Expected(u"\u4200\u4300", 2)));
}

TEST_P(ProcessRecordsWalk, EmptyBufferYieldsNothing) {
  const std::vector<std::byte> none;
  const ProcessRecords records(none, base(), layout());
  EXPECT_TRUE(records.begin() == records.end());
  EXPECT_THAT(Walk(none), ::testing::IsEmpty());
}

TEST_P(ProcessRecordsWalk, RecordCutShortIsNotYielded) {
  SnapshotBuilder one = Builder();
  one.Add({.processId = 1, .nullName = true});
  std::vector<std::byte> bytes = one.Build(base());
  // With no name text the buffer is exactly one record long, so removing a single byte below must
  // make the record incomplete.
  ASSERT_EQ(bytes.size(), layout().recordLength);
  EXPECT_THAT(Walk(bytes), ::testing::ElementsAre(Expected(u"", 1)));
  bytes.pop_back();
  EXPECT_THAT(Walk(bytes), ::testing::IsEmpty());

  SnapshotBuilder two = Builder();
  two.Add({.name = u"kept", .processId = 1});
  two.Add({.processId = 2, .nullName = true});
  bytes = two.Build(base());
  // Cuts one byte off the second record's fixed part. The link to it still starts inside the
  // buffer, so checking only the start would not be enough.
  bytes.resize(two.RecordOffset(1) + layout().recordLength - 1);
  EXPECT_THAT(Walk(bytes), ::testing::ElementsAre(Expected(u"kept", 1)));
}

TEST_P(ProcessRecordsWalk, NextOffsetThatLeavesTheBufferEndsTheWalk) {
  SnapshotBuilder probe = Builder();
  probe.Add({.name = u"first", .processId = 1});
  probe.Add({.processId = 2, .nullName = true});
  const auto length = static_cast<std::uint32_t>(probe.Length());
  const auto recordLength = static_cast<std::uint32_t>(layout().recordLength);
  // The second record ends the buffer, which makes length - recordLength the largest link that
  // still leaves room for a whole record.
  ASSERT_EQ(probe.RecordOffset(1), length - recordLength);

  struct Case {
    std::uint32_t nextEntryOffset;
    std::size_t records;
  };
  const Case cases[] = {
      {length - recordLength, 2},      // the last record fills the buffer exactly
      {length - recordLength + 1, 1},  // one byte of it would lie outside
      {length - 1, 1},
      {length, 1},  // starts at the end
      {length + 8, 1},
      {0x80000000, 1},
      {0xFFFFFFFF, 1},  // wraps a 32-bit cursor back into the buffer if added blindly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nextEntryOffset);
    SnapshotBuilder builder = Builder();
    // The override replaces only the first record's link; the second record stays in place, so the
    // outcome depends on the link alone.
    builder.Add({.name = u"first", .processId = 1, .nextEntryOffset = c.nextEntryOffset});
    builder.Add({.processId = 2, .nullName = true});
    const std::vector<Seen> seen = Walk(builder.Build(base()));
    // Must be fatal, since seen[0] is read next.
    ASSERT_EQ(seen.size(), c.records);
    EXPECT_EQ(seen[0], Expected(u"first", 1));
  }
}

TEST_P(ProcessRecordsWalk, NameAddressOutsideTheBufferEndsTheWalk) {
  const std::size_t length = ThreeRecords({.name = u"mid", .processId = 2}).Length();
  // Offsets are relative to the base, and the unsigned subtraction wraps: 0 - 2 added to the base
  // gives the address two bytes below it. For the top address, a 32-bit base of 0xFFFF0000 gives
  // the offset 0xFFFF.
  const std::uint64_t outside[] = {
      std::uint64_t{0} - 2,  // below the base
      std::uint64_t{0} - 1,
      length,  // just past the last byte
      length + 2,
      std::uint64_t{1} << 31,
      wide() ? UINT64_MAX - base() : UINT32_MAX - base(),  // the top address
  };
  for (const std::uint64_t nameOffset : outside) {
    SCOPED_TRACE(nameOffset);
    SnapshotBuilder builder =
        ThreeRecords({.name = u"mid", .processId = 2, .nameOffset = nameOffset});
    // The record with the bad name is dropped as well, not yielded with an empty name, and the
    // third is never reached.
    EXPECT_THAT(Walk(builder.Build(base())), ::testing::ElementsAre(Expected(u"first", 1)));
  }
}

TEST_P(ProcessRecordsWalk, NameWithoutNulStopsAtTheBufferEnd) {
  SnapshotBuilder builder = Builder();
  builder.Add({.name = u"first", .processId = 1});
  // The unterminated name goes last so that the buffer end is what stops it; its 12 units take 24
  // bytes, and one more byte adds no unit.
  builder.Add({.name = u"unterminated", .processId = 2, .terminateName = false});
  std::vector<std::byte> bytes = builder.Build(base());
  EXPECT_THAT(Walk(bytes),
              ::testing::ElementsAre(Expected(u"first", 1), Expected(u"unterminated", 2)));

  // A dangling odd byte is no code unit.
  bytes.push_back(std::byte{'!'});
  EXPECT_THAT(Walk(bytes),
              ::testing::ElementsAre(Expected(u"first", 1), Expected(u"unterminated", 2)));
}

TEST_P(ProcessRecordsWalk, NameOnTheLastByteIsEmpty) {
  SnapshotBuilder probe = Builder();
  probe.Add({.name = u"ab", .processId = 1});
  probe.Add({.processId = 2, .nullName = true});
  // Inside the buffer, but no whole code unit is left there.
  SnapshotBuilder builder = Builder();
  builder.Add({.name = u"ab", .processId = 1});
  // The offset comes from a probe with the same records, because the length is needed before the
  // record that uses it is added.
  builder.Add({.processId = 2, .nullName = true, .nameOffset = probe.Length() - 1});
  // Confirms that setting the offset left the length alone; otherwise it would not point at the
  // last byte.
  ASSERT_EQ(builder.Length(), probe.Length());
  EXPECT_THAT(Walk(builder.Build(base())),
              ::testing::ElementsAre(Expected(u"ab", 1), Expected(u"", 2)));
}

// The bases at the top leave only 0x10000 bytes before the address space ends, so adding an offset
// to the base can wrap. Labels become part of the test names and must be unique, using only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProcessRecordsWalk,
    ::testing::Values(Setting{&kRecordLayout32, testing_support::kFixtureBaseAddress, "Layout32"},
                      Setting{&kRecordLayout32, 0xFFFF0000, "Layout32AtTheTop"},
                      Setting{&kRecordLayout64, testing_support::kFixtureBaseAddress, "Layout64"},
                      Setting{&kRecordLayout64, 0x00007FF6A1230000, "Layout64HighBase"},
                      Setting{&kRecordLayout64, 0xFFFFFFFFFFFF0000, "Layout64AtTheTop"}),
    [](const ::testing::TestParamInfo<Setting>& info) { return info.param.label; });

TEST(ProcessRecordsLayout64, PidIsTheLowHalfOfItsField) {
  SnapshotBuilder builder(kRecordLayout64);
  // Only the low 32 bits, 0x00001234, may reach processId; the high half is filled so that reading
  // it would show.
  builder.Add({.name = u"p", .processId = 0xDEADBEEF00001234});
  const std::vector<std::byte> bytes = builder.Build();
  ProcessRecords records(bytes, testing_support::kFixtureBaseAddress, kRecordLayout64);
  auto it = records.begin();
  ASSERT_FALSE(it == records.end());
  EXPECT_EQ(it->processId, 0x1234u);
  ++it;
  EXPECT_TRUE(it == records.end());
}

// The live form: the buffer's own address is the base, in this build's layout.
TEST(ProcessRecordsNative, ResolvesNamesAgainstTheBuffersOwnAddress) {
  SnapshotBuilder builder(kNativeRecordLayout);
  builder.Add({.name = u"self", .processId = 42});
  builder.Add({.name = u"other", .processId = 43});
  std::vector<std::byte> bytes(builder.Length());
  // The records store absolute name addresses, so the vector gets its full size first and must not
  // reallocate afterwards, or the names would point into the old storage.
  builder.WriteTo(bytes, reinterpret_cast<std::uintptr_t>(bytes.data()));
  std::vector<std::u16string> names;
  std::u16string name(40, u'#');  // CopyName replaces, never appends
  for (const ProcessRecord& record : ProcessRecords(bytes)) {
    record.CopyName(name);
    names.push_back(name);
  }
  EXPECT_THAT(names, ::testing::ElementsAre(u"self", u"other"));
}

}  // namespace
}  // namespace proclist

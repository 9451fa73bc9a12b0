/*
 * Turns the text of /proc files into numbers and names for a scan. The parsers return nothing
 * rather than a partial result when a field they need is missing or malformed, and the arithmetic
 * stops at the largest value instead of wrapping. Names come back as views into the caller's text,
 * so that buffer must outlive them.
 */
#include "platform/linux/proc_fields.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace proclist {
namespace {

constexpr std::uint64_t kHundredNanosecondsPerSecond = 10'000'000;

std::int64_t SaturatedInt64(std::uint64_t value) {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(std::min(value, kMax));
}

}  // namespace

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
  std::uint64_t value = 0;
  if (text.empty()) return std::nullopt;
  // The whole text must be digits: "12a", "-1" and a value beyond 64 bits all give nothing.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<StatFields> ParseStatLine(std::string_view line, std::uint32_t processId) {
  // The closing newline shows that the line was read whole.
  if (line.empty() || line.back() != '\n') return std::nullopt;
  line.remove_suffix(1);
  // A name may itself hold spaces and parentheses, so it runs from the first " (" to the last ')':
  // "42 (a) b) S" gives "a) b".
  const std::size_t open = line.find(" (");
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open + 2) {
    return std::nullopt;
  }
  // (1) pid
  if (ParseUnsigned(line.substr(0, open)) != processId) return std::nullopt;
  StatFields fields{};
  // (2) comm
  fields.shortName = line.substr(open + 2, close - open - 2);

  std::string_view rest = line.substr(close + 1);
  // The name was field 2; the count rises before the switch, so the first field seen there is 3.
  int number = 2;
  bool complete = false;
  while (!complete) {
    if (rest.empty() || rest.front() != ' ') return std::nullopt;
    rest.remove_prefix(1);
    const std::string_view field = rest.substr(0, rest.find(' '));
    rest.remove_prefix(field.size());
    ++number;
    std::uint64_t* target = nullptr;
    switch (number) {
      case 9:  // flags
        target = &fields.flags;
        break;
      case 14:  // utime
        target = &fields.userTicks;
        break;
      case 15:  // stime
        target = &fields.kernelTicks;
        break;
      case 20:  // num_threads
        target = &fields.threadCount;
        break;
      case 22:  // starttime
        target = &fields.startTime;
        complete = true;
        break;
      default:  // (3) state and the rest: present, not used
        if (field.empty()) return std::nullopt;
        // Skips the number parsing below, which would refuse a letter or a negative value.
        continue;
    }
    const std::optional<std::uint64_t> value = ParseUnsigned(field);
    if (!value) return std::nullopt;
    *target = *value;
  }
  return fields;
}

// Takes the second number: "300 120 40\n" gives 120. The first must be a number too.
std::optional<std::uint64_t> ParseResidentPages(std::string_view text) {
  if (text.empty() || text.back() != '\n') return std::nullopt;
  const std::size_t first = text.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(first + 1);
  const std::size_t end = rest.find_first_of(" \n");
  if (!ParseUnsigned(text.substr(0, first))) return std::nullopt;
  return ParseUnsigned(rest.substr(0, end));
}

std::optional<std::uint64_t> ParseIdleTicks(std::string_view text) {
  constexpr std::string_view kCpuLine = "cpu ";
  if (!text.starts_with(kCpuLine)) return std::nullopt;
  // Without a newline the length is huge and substr stops at the end of the text.
  text = text.substr(kCpuLine.size(), text.find('\n') - kCpuLine.size());
  for (int number = 1; number <= 4; ++number) {  // user, nice, system, idle
    // Skips runs of spaces, as after "cpu": "cpu  10 0 5 900 7" gives 900.
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    const std::string_view field = text.substr(0, text.find(' '));
    text.remove_prefix(field.size());
    if (number == 4) return ParseUnsigned(field);
  }
  return std::nullopt;
}

// Whole seconds and the rest are converted apart, so that a large tick count does not overflow
// when multiplied: 250 ticks at 100 a second are 20,000,000 + 5,000,000. ticksPerSecond must not
// be 0.
std::int64_t TicksToHundredNanoseconds(std::uint64_t ticks, std::uint64_t ticksPerSecond) {
  const std::uint64_t seconds = ticks / ticksPerSecond;
  const std::uint64_t rest = ticks % ticksPerSecond;
  // One second less than would fit, leaving room for the fraction added below.
  constexpr std::uint64_t kMaxSeconds =
      std::numeric_limits<std::uint64_t>::max() / kHundredNanosecondsPerSecond - 1;
  if (seconds > kMaxSeconds) return std::numeric_limits<std::int64_t>::max();
  return SaturatedInt64(seconds * kHundredNanosecondsPerSecond +
                        rest * kHundredNanosecondsPerSecond / ticksPerSecond);
}

std::uint64_t SaturatedProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  if (__builtin_mul_overflow(a, b, &product)) return std::numeric_limits<std::uint64_t>::max();
  return product;
}

// A path ending in a slash gives an empty name, which callers must expect.
std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace proclist

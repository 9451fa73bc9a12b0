// Writes the Unicode tables of the display rule (src/vcl/unicode_properties.h)
// as a C++ source file, from the ICU of the machine that builds: the
// properties that decide how a character of a name is drawn, the combining
// classes, and the confusable skeleton of each character. The programs then
// need no ICU at run time (the Windows programs load system DLLs only), and
// no table is typed by hand.
//
//   unicode_tables OUTPUT.cpp
//
// The output depends on ICU's data alone, so two builds write the same
// bytes.
#include <unicode/uchar.h>
#include <unicode/uspoof.h>
#include <unicode/utf16.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Must match the bits of src/vcl/unicode_properties.h.
constexpr unsigned kEscapedBit = 1;
constexpr unsigned kRightToLeftBit = 2;
constexpr unsigned kCombiningBit = 4;

constexpr UChar32 kEscapeMark = 0x3013;
constexpr UChar32 kBrailleBlank = 0x2800;

constexpr UChar32 kHangulFirst = 0xAC00;
constexpr UChar32 kHangulLast = 0xD7A3;

std::u16string Skeleton(const USpoofChecker* checker, const UChar* text, int32_t length) {
  UChar skeleton[64];
  UErrorCode status = U_ZERO_ERROR;
  const int32_t skeletonLength =
      uspoof_getSkeleton(checker, 0, text, length, skeleton, 64, &status);
  if (U_FAILURE(status)) return u"(failed)";
  return {skeleton, skeleton + skeletonLength};
}

unsigned PropertyBits(UChar32 c) {
  const auto type = static_cast<UCharCategory>(u_charType(c));
  // U+0020 is escaped by where it stands, which the program decides.
  const bool escaped = c != 0x20 && (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR ||
                                     type == U_SURROGATE || type == U_PRIVATE_USE_CHAR ||
                                     type == U_UNASSIGNED || type == U_SPACE_SEPARATOR ||
                                     type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
                                     u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
                                     u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) ||
                                     c == kBrailleBlank || c == kEscapeMark);
  if (escaped) return kEscapedBit;
  unsigned bits = 0;
  const auto direction = static_cast<UCharDirection>(u_charDirection(c));
  // Arabic numbers count: a neutral between two of them takes their
  // direction and the run turns around.
  if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC ||
      direction == U_ARABIC_NUMBER) {
    bits |= kRightToLeftBit;
  }
  if (type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK) bits |= kCombiningBit;
  return bits;
}

// Starts of the ranges of equal values, as (first << 8) | value.
std::vector<std::uint32_t> Ranges(unsigned (*value)(UChar32)) {
  std::vector<std::uint32_t> ranges;
  unsigned last = 0x100;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const unsigned v = value(c);
    if (v != last) ranges.push_back((static_cast<std::uint32_t>(c) << 8) | v);
    last = v;
  }
  return ranges;
}

unsigned CombiningClass(UChar32 c) {
  return u_getCombiningClass(c);
}

// The properties of the Basic Multilingual Plane, where nearly every
// character of a name is, in two stages: for each block of 256 code points
// the index of its page, and each distinct page once.
void BmpPages(std::vector<std::uint32_t>& pageOfBlock, std::vector<std::uint32_t>& pages) {
  std::vector<std::vector<std::uint32_t>> distinct;
  for (UChar32 block = 0; block < 0x100; ++block) {
    std::vector<std::uint32_t> page;
    for (UChar32 c = block << 8; c < (block + 1) << 8; ++c) page.push_back(PropertyBits(c));
    std::size_t index = 0;
    while (index < distinct.size() && distinct[index] != page) ++index;
    if (index == distinct.size()) distinct.push_back(page);
    pageOfBlock.push_back(static_cast<std::uint32_t>(index));
  }
  for (const auto& page : distinct) pages.insert(pages.end(), page.begin(), page.end());
}

void WriteNumbers(std::ostream& out, const char* type, const char* name,
                  const std::vector<std::uint32_t>& values) {
  out << "constexpr " << type << ' ' << name << "[] = {";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % 8 == 0 ? "\n   " : "") << " 0x" << std::hex << std::uppercase << values[i]
        << std::dec << ',';
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: unicode_tables OUTPUT.cpp\n";
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  USpoofChecker* const checker = uspoof_open(&status);
  if (U_FAILURE(status)) {
    std::cerr << "uspoof_open: " << u_errorName(status) << '\n';
    return 1;
  }
  // The characters whose skeleton is not themselves, with the skeleton's
  // code units in one pool.
  std::vector<std::uint32_t> skeletonCodePoints;
  std::vector<std::uint32_t> skeletonStarts;
  std::vector<std::uint32_t> skeletonUnits;
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    if (U_IS_SURROGATE(c) || u_charType(c) == U_UNASSIGNED) continue;
    // The Hangul syllables decompose by rule, which the program follows
    // (their 11,172 entries would be half the table); the rule is checked
    // against ICU below.
    if (c >= kHangulFirst && c <= kHangulLast) continue;
    UChar in[2];
    int32_t inLength = 0;
    U16_APPEND_UNSAFE(in, inLength, c);
    UChar skeleton[64];
    status = U_ZERO_ERROR;
    const int32_t length = uspoof_getSkeleton(checker, 0, in, inLength, skeleton, 64, &status);
    if (U_FAILURE(status)) {
      std::cerr << "uspoof_getSkeleton U+" << std::hex << c << ": " << u_errorName(status) << '\n';
      return 1;
    }
    if (length == inLength && std::equal(in, in + inLength, skeleton)) continue;
    skeletonCodePoints.push_back(static_cast<std::uint32_t>(c));
    skeletonStarts.push_back(static_cast<std::uint32_t>(skeletonUnits.size()));
    skeletonUnits.insert(skeletonUnits.end(), skeleton, skeleton + length);
  }
  skeletonStarts.push_back(static_cast<std::uint32_t>(skeletonUnits.size()));
  for (UChar32 c = kHangulFirst; c <= kHangulLast; ++c) {
    const UChar syllable = static_cast<UChar>(c);
    const int index = c - kHangulFirst;
    std::u16string expected;
    for (const int jamo : {0x1100 + index / 588, 0x1161 + index % 588 / 28,
                           index % 28 == 0 ? 0 : 0x11A7 + index % 28}) {
      if (jamo == 0) continue;
      const UChar unit = static_cast<UChar>(jamo);
      expected += Skeleton(checker, &unit, 1);
    }
    if (Skeleton(checker, &syllable, 1) != expected) {
      std::cerr << "the skeleton of U+" << std::hex << c
                << " is not that of its jamo: the rule no longer holds\n";
      return 1;
    }
  }
  uspoof_close(checker);

  UVersionInfo version;
  u_getUnicodeVersion(version);
  char versionText[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, versionText);

  std::ostringstream out;
  out << "// Written by tools/unicode_tables.cpp from ICU " << U_ICU_VERSION << " (Unicode "
      << versionText << "); do not edit.\n"
      << "#include \"vcl/unicode_properties.h\"\n\n"
      << "namespace vcl::unicode {\n"
      << "namespace {\n\n";
  std::vector<std::uint32_t> pageOfBlock;
  std::vector<std::uint32_t> pages;
  BmpPages(pageOfBlock, pages);
  WriteNumbers(out, "std::uint8_t", "kBmpPageOfBlockData", pageOfBlock);
  WriteNumbers(out, "std::uint8_t", "kBmpPageData", pages);
  WriteNumbers(out, "std::uint32_t", "kPropertyData", Ranges(PropertyBits));
  WriteNumbers(out, "std::uint32_t", "kCombiningClassData", Ranges(CombiningClass));
  WriteNumbers(out, "char32_t", "kSkeletonCodePointData", skeletonCodePoints);
  WriteNumbers(out, "std::uint32_t", "kSkeletonStartData", skeletonStarts);
  WriteNumbers(out, "char16_t", "kSkeletonUnitData", skeletonUnits);
  out << "}  // namespace\n\n"
      << "const std::string_view kUnicodeVersion = \"" << versionText << "\";\n"
      << "const std::span<const std::uint8_t, 0x100> kBmpPageOfBlock = kBmpPageOfBlockData;\n"
      << "const std::span<const std::uint8_t> kBmpPages = kBmpPageData;\n"
      << "const std::span<const std::uint32_t> kPropertyRanges = kPropertyData;\n"
      << "const std::span<const std::uint32_t> kCombiningClassRanges = kCombiningClassData;\n"
      << "const std::span<const char32_t> kSkeletonCodePoints = kSkeletonCodePointData;\n"
      << "const std::span<const std::uint32_t> kSkeletonStarts = kSkeletonStartData;\n"
      << "const std::span<const char16_t> kSkeletonUnits = kSkeletonUnitData;\n\n"
      << "}  // namespace vcl::unicode\n";

  // Written whole or not at all, so that a failed run leaves no half table
  // for the next build to take as current.
  const std::string path = argv[1];
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << out.str();
    if (!file.flush()) {
      std::cerr << "cannot write " << temporary << '\n';
      return 1;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::cerr << "cannot rename " << temporary << '\n';
    return 1;
  }
  return 0;
}

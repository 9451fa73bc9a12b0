#include "utf.h"

#include <cstdint>

namespace proclist {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, with its code
// point, or 0 when the sequence is ill-formed. Follows the Unicode table of
// well-formed byte sequences, so overlong forms, surrogates and values above
// U+10FFFF are rejected.
std::size_t DecodeOne(std::string_view s, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < lo || b > hi) return 0;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

// Number of bytes an ill-formed sequence at the start of `s` spans: the lead
// byte and the continuation bytes that could still have belonged to it
// (the "maximal subpart" practice, so one fault gives one U+FFFD).
std::size_t IllFormedLength(std::string_view s) {
  const auto b0 = static_cast<unsigned char>(s[0]);
  std::size_t expect = b0 >= 0xF0 && b0 <= 0xF4   ? 4
                       : b0 >= 0xE0 && b0 <= 0xEF ? 3
                       : b0 >= 0xC2 && b0 <= 0xDF ? 2
                                                  : 1;
  std::size_t n = 1;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  while (n < expect && n < s.size()) {
    const auto b = static_cast<unsigned char>(s[n]);
    if (b < lo || b > hi) break;
    lo = 0x80;
    hi = 0xBF;
    ++n;
  }
  return n;
}

// Appends `utf8` to `out` as UTF-16, each well-formed sequence as its code
// point; `illFormed(out, rest)` appends what an ill-formed sequence at the
// start of `rest` stands for and returns how many bytes it took.
template <class IllFormed>
void AppendDecoded(std::string_view utf8, std::u16string& out, IllFormed&& illFormed) {
  out.reserve(out.size() + utf8.size());
  while (!utf8.empty()) {
    const auto b0 = static_cast<unsigned char>(utf8[0]);
    if (b0 < 0x80) {
      out.push_back(b0);
      utf8.remove_prefix(1);
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeOne(utf8, cp);
    if (len == 0) {
      utf8.remove_prefix(illFormed(out, utf8));
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    utf8.remove_prefix(len);
  }
}

}  // namespace

void AppendUtf8AsUtf16(std::string_view utf8, std::u16string& out) {
  AppendDecoded(utf8, out, [](std::u16string& text, std::string_view rest) {
    text.push_back(kReplacementCharacter);
    return IllFormedLength(rest);
  });
}

void AppendNameBytesAsUtf16(std::string_view bytes, std::u16string& out) {
  AppendDecoded(bytes, out, [](std::u16string& text, std::string_view rest) {
    // One byte at a time: the next may start a character of its own.
    text.push_back(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(rest[0])));
    return std::size_t{1};
  });
}

std::size_t WellFormedUtf8Length(std::string_view utf8) {
  if (utf8.empty()) return 0;
  char32_t cp = 0;
  return DecodeOne(utf8, cp);
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  AppendUtf8AsUtf16(utf8, out);
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t cp = utf16[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacementCharacter;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string AsciiToUtf16(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  for (const char c : ascii) {
    const auto byte = static_cast<unsigned char>(c);
    out.push_back(byte < 0x80 ? static_cast<char16_t>(byte) : kReplacementCharacter);
  }
  return out;
}

}  // namespace proclist

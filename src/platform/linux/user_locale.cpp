#include "platform/linux/user_locale.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include "ascii.h"
#include "platform_hooks.h"
#include "utf.h"

namespace proclist {
namespace {

// Owns a locale object from newlocale.
class Locale {
 public:
  explicit Locale(locale_t locale) : locale_(locale) {}
  ~Locale() {
    if (locale_ != nullptr) ::freelocale(locale_);
  }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;

  explicit operator bool() const { return locale_ != nullptr; }
  locale_t get() const { return locale_; }

  // Sets the categories in `mask` from the locale `name`, as newlocale does
  // on top of this one. False (this one unchanged) when that locale does not
  // exist.
  bool Modify(int mask, const char* name) {
    const locale_t modified = ::newlocale(mask, name, locale_);
    if (modified == nullptr) return false;
    locale_ = modified;  // newlocale took over the old object
    return true;
  }

 private:
  locale_t locale_;
};

// Owns an iconv conversion descriptor.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (*this) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open reports failure with this sentinel.
  explicit operator bool() const {
    return cd_ != reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

bool IsUtf8(std::string_view codeset) {
  std::string folded;
  for (const char c : codeset) {
    if (c == '-' || c == '_') continue;
    folded += AsciiLower(c);
  }
  return folded == "utf8";
}

void AppendUtf16LittleEndian(const char* bytes, std::size_t length, std::u16string& out) {
  for (std::size_t i = 0; i + 1 < length; i += 2) {
    out += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                 static_cast<unsigned char>(bytes[i + 1]) << 8);
  }
}

}  // namespace

std::u16string LocaleTextToUtf16(std::string_view text, const char* codeset) {
  std::u16string out;
  if (IsUtf8(codeset)) {
    AppendUtf8AsUtf16(text, out);
    return out;
  }
  const Converter converter("UTF-16LE", codeset);
  if (!converter) return AsciiToUtf16(text);
  // iconv's input is not const in its signature; it does not write to it.
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  std::array<char, 64> chunk;
  while (inLeft > 0) {
    char* outCursor = chunk.data();
    std::size_t outLeft = chunk.size();
    const std::size_t result = ::iconv(converter.get(), &in, &inLeft, &outCursor, &outLeft);
    const int error = errno;
    AppendUtf16LittleEndian(chunk.data(), chunk.size() - outLeft, out);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    // An invalid or incomplete sequence: one replacement, then go on after
    // its first byte from the initial shift state.
    out += kReplacementCharacter;
    ++in;
    --inLeft;
    ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

std::u16string SystemErrorText(int error) {
  // GNU strerror_r: the text is in `buffer` or a static string. It comes
  // translated in the character set of the program's LC_CTYPE.
  std::array<char, 256> buffer{};
  const char* text = ::strerror_r(error, buffer.data(), buffer.size());
  return LocaleTextToUtf16(text, ::nl_langinfo(CODESET));
}

std::u16string ReadUserThousandSeparator() {
  // The environment's LC_NUMERIC, in an object of our own: the process's
  // global locale stays as it is.
  locale_t numeric = ::newlocale(LC_NUMERIC_MASK, "", nullptr);
  if (numeric == nullptr) {
    numeric = ::newlocale(LC_NUMERIC_MASK, "C", nullptr);
  }
  Locale locale(numeric);
  if (!locale) return {};
  // The separator's bytes are in the character set of the locale LC_NUMERIC
  // came from, which need not be the one LC_CTYPE selects: take LC_CTYPE
  // from the same locale to learn it. If that fails, CODESET stays the "C"
  // locale's (ASCII), and other bytes become U+FFFD.
  const std::string numericName = ::nl_langinfo_l(NL_LOCALE_NAME(LC_NUMERIC), locale.get());
  locale.Modify(LC_CTYPE_MASK, numericName.c_str());
  return LocaleTextToUtf16(::nl_langinfo_l(THOUSEP, locale.get()),
                           ::nl_langinfo_l(CODESET, locale.get()));
}

}  // namespace proclist

// The user's thousands separator on Linux, and the conversion from the
// locale's character set that it rests on.
#include "platform/linux/user_locale.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "fake_proc_tree.h"
#include "platform_hooks.h"
#include "support/sanitizers.h"

extern char** environ;

namespace proclist {
namespace {

// Sets an environment variable for one test, and restores it after.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LocaleTextToUtf16Test, ConvertsFromTheLocaleCharacterSet) {
  struct Case {
    const char* what;
    std::string text;
    const char* codeset;
    std::u16string expected;
  };
  const Case cases[] = {
      {"empty", "", "ANSI_X3.4-1968", u""},
      {"ASCII", ",", "ANSI_X3.4-1968", u","},
      {"UTF-8 narrow no-break space (fr_FR)", "\xE2\x80\xAF", "UTF-8", u"\u202F"},
      {"UTF-8 spelt another way", "\xC2\xA0", "utf8", u"\u00A0"},
      {"UTF-8 outside the BMP", "\xF0\x9F\x98\x80", "UTF-8", u"\U0001F600"},
      {"invalid UTF-8", "\xFF.", "UTF-8", u"\uFFFD."},
      {"Latin-1 no-break space", "\xA0", "ISO-8859-1", u"\u00A0"},
      {"Latin-9 euro sign", "\xA4", "ISO-8859-15", u"\u20AC"},
      {"KOI8-R", "\xC1\xC2", "KOI8-R", u"\u0430\u0431"},
      {"EUC-JP ideographic space", "\xA1\xA1", "EUC-JP", u"\u3000"},
      {"a byte ASCII does not have",
       "a\xA0"
       "b",
       "ANSI_X3.4-1968", u"a\uFFFDb"},
      {"an incomplete EUC-JP sequence", ".\xA1", "EUC-JP", u".\uFFFD"},
      {"an unknown character set keeps ASCII", "x\xA0y", "NO-SUCH-CODESET", u"x\uFFFDy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LocaleTextToUtf16(c.text, c.codeset), c.expected);
  }
}

TEST(LocaleTextToUtf16Test, LongTextsConvertWhole) {
  const std::string latin1(1000, '\xA0');
  EXPECT_EQ(LocaleTextToUtf16(latin1, "ISO-8859-1"), std::u16string(1000, u'\u00A0'));
}

// The locales every system has: their separator is empty, and so is the
// "C" locale's, which stands in for a locale that does not exist.
TEST(ReadUserThousandSeparatorTest, IsEmptyInTheBuiltInLocales) {
  for (const char* locale : {"C", "POSIX", "C.UTF-8", "xx_NO.SUCH-LOCALE"}) {
    SCOPED_TRACE(locale);
    const ScopedEnvironment lcAll("LC_ALL", locale);
    EXPECT_EQ(proclist::ReadUserThousandSeparator(), u"");
  }
}

// Runs localedef, output discarded; true when it succeeded.
bool CompileLocale(const char* source, const char* charmap, const std::filesystem::path& out) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  const std::unique_ptr<posix_spawn_file_actions_t, int (*)(posix_spawn_file_actions_t*)> owner(
      &actions, ::posix_spawn_file_actions_destroy);
  ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "localedef";
  std::string sourceOption = "-i";
  std::string sourceName = source;
  std::string charmapOption = "-f";
  std::string charmapName = charmap;
  std::string outPath = out.string();
  char* argv[] = {program.data(),
                  sourceOption.data(),
                  sourceName.data(),
                  charmapOption.data(),
                  charmapName.data(),
                  outPath.data(),
                  nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "localedef", &actions, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// glibc keeps the names of the locale files it loads from LOCPATH for the
// life of the process; LeakSanitizer would report them as leaks.
class LocaleFilesStayLoaded {
 public:
  LocaleFilesStayLoaded() {
#if defined(PROCLIST_WITH_ASAN)
    __lsan_disable();
#endif
  }
  ~LocaleFilesStayLoaded() {
#if defined(PROCLIST_WITH_ASAN)
    __lsan_enable();
#endif
  }
  LocaleFilesStayLoaded(const LocaleFilesStayLoaded&) = delete;
  LocaleFilesStayLoaded& operator=(const LocaleFilesStayLoaded&) = delete;
};

// This machine has no locale installed with a non-empty separator, so one
// is compiled (fr_FR, whose separator is U+202F, in UTF-8) into a temporary
// directory that LOCPATH points at. Skipped where the locale sources or
// localedef are missing.
TEST(ReadUserThousandSeparatorTest, ReadsTheNumericLocalesSeparatorInItsOwnCharacterSet) {
  const testing::TempDir dir;
  if (!std::filesystem::exists("/usr/share/i18n/locales/fr_FR") ||
      !CompileLocale("fr_FR", "UTF-8", dir.path() / "fr_FR.UTF-8")) {
    GTEST_SKIP() << "localedef or the fr_FR locale source is not available";
  }
  const ScopedEnvironment locPath("LOCPATH", dir.path().c_str());
  struct Case {
    const char* what;
    const char* lcAll;
    const char* lcCtype;
    const char* lcNumeric;
  };
  const Case cases[] = {
      {"LC_ALL selects it", "fr_FR.UTF-8", "C", "C"},
      // LC_CTYPE (ASCII here) does not say how LC_NUMERIC's separator is encoded.
      {"LC_NUMERIC alone selects it", "", "C", "fr_FR.UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScopedEnvironment lcAll("LC_ALL", c.lcAll);
    const ScopedEnvironment lcCtype("LC_CTYPE", c.lcCtype);
    const ScopedEnvironment lcNumeric("LC_NUMERIC", c.lcNumeric);
    const LocaleFilesStayLoaded loaded;
    EXPECT_EQ(proclist::ReadUserThousandSeparator(), u"\u202F");
  }
}

}  // namespace
}  // namespace proclist

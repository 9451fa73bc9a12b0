// libFuzzer harness for names that come as bytes, as the Linux program's do:
// the names (the input, split at each NUL) are decoded as the process scan
// decodes them, into no more code units than bytes and back into the exact
// bytes; their look-alikes are found as the list finds them; and each
// name's display copy, with bytes read as bytes and its look-alike mark,
// holds to what display_check.h says.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "display_check.h"
#include "support/name_bytes.h"
#include "utf.h"
#include "vcl/look_alikes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::u16string> names;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    const std::string_view bytes = input.substr(start, end - start);
    std::u16string& name = names.emplace_back();
    proclist::AppendNameBytesAsUtf16(bytes, name);
    if (name.size() > bytes.size()) __builtin_trap();
    if (testing_support::NameBytesOf(name) != bytes) __builtin_trap();
    start = end + 1;
  }
  vcl::LookAlikeNames lookAlikes;
  lookAlikes.Find(names.size(), [&](std::size_t i) { return std::u16string_view(names[i]); });
  for (std::size_t i = 0; i < names.size(); ++i) {
    fuzzing::CheckDisplayCopy(names[i],
                              {.markLookAlikes = lookAlikes.Marked(i), .undecodedBytes = true});
  }
  if (lookAlikes.Marked(names.size())) __builtin_trap();
  return 0;
}

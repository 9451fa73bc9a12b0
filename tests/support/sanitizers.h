// Whether the test program is built with AddressSanitizer (g++ tells it one
// way, clang the other), and LeakSanitizer's interface when it is.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PROCLIST_WITH_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PROCLIST_WITH_ASAN 1
#endif
#endif

#if defined(PROCLIST_WITH_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

namespace testing_support {

#if defined(PROCLIST_WITH_ASAN)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace testing_support

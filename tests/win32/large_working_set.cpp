// A process whose working set is larger than a 32-bit field can hold: it
// commits 4.5 GiB, writes to every page of it so that all of it is resident,
// signals that it is ready and waits to be told to exit.
//
//   proclist_large_working_set.exe READY_EVENT EXIT_EVENT
//
// The arguments name events of the test that started it. It waits at most
// two minutes for the exit event, so it cannot outlive a test that died.
//
// Exit codes: 0 told to exit, 1 the memory could not be had, 2 wrong
// arguments or events that do not exist, 3 not told to exit in time.
#include <windows.h>

#include <cstddef>
#include <memory>

namespace {

constexpr SIZE_T kCommitLength = SIZE_T{9} << 29;  // 4.5 GiB
constexpr DWORD kExitWaitMilliseconds = 120'000;

struct HandleCloser {
  void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct MemoryReleaser {
  void operator()(void* memory) const noexcept { VirtualFree(memory, 0, MEM_RELEASE); }
};
using UniqueMemory = std::unique_ptr<void, MemoryReleaser>;

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  const UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]));
  const UniqueHandle exit(OpenEventW(SYNCHRONIZE, FALSE, argv[2]));
  if (ready == nullptr || exit == nullptr) return 2;

  const UniqueMemory memory(
      VirtualAlloc(nullptr, kCommitLength, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (memory == nullptr) return 1;
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // Committed pages become part of the working set only once touched; a
  // volatile write per page keeps the compiler from leaving any out.
  auto* bytes = static_cast<volatile unsigned char*>(memory.get());
  for (SIZE_T offset = 0; offset < kCommitLength; offset += system.dwPageSize) bytes[offset] = 1;

  SetEvent(ready.get());
  return WaitForSingleObject(exit.get(), kExitWaitMilliseconds) == WAIT_OBJECT_0 ? 0 : 3;
}

// The native process-table query, NtQuerySystemInformation, and its binding.
//
// The query is looked up by library and function name on first use, through
// a ModuleLoader: the module already loaded in the process first, loading it
// only when absent. Once found, the address stays bound for the rest of the
// process; a failure is not remembered, so the next use tries again (the
// errors it raises: binding_errors.h).
//
// The platform layer implements what this header declares (a loader, and on
// Linux the query itself), so it names nothing of the class library.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace proclist {

// The native calling convention of the query: Windows's own, stdcall, on
// either pointer width (x86-64 has one convention, which its compilers take
// stdcall for); the platform default everywhere else.
#if defined(_WIN32)
#define PROCLIST_NTAPI __stdcall
#else
#define PROCLIST_NTAPI
#endif

using NtStatus = std::uint32_t;
inline constexpr NtStatus kStatusSuccess = 0;
inline constexpr NtStatus kStatusUnsuccessful = 0xC0000001;
inline constexpr NtStatus kStatusInvalidInfoClass = 0xC0000003;
inline constexpr NtStatus kStatusInfoLengthMismatch = 0xC0000004;
inline constexpr NtStatus kStatusAccessViolation = 0xC0000005;
inline constexpr NtStatus kStatusNoMemory = 0xC0000017;
inline constexpr NtStatus kStatusInsufficientResources = 0xC000009A;

// The information class that asks for the process table.
inline constexpr std::uint32_t kSystemProcessInformation = 5;

// (information class, buffer, buffer length in bytes, needed length or null) -> status
using NtQuerySystemInformationFunction = NtStatus(PROCLIST_NTAPI*)(std::uint32_t informationClass,
                                                                   void* buffer,
                                                                   std::uint32_t bufferLength,
                                                                   std::uint32_t* returnLength);

inline constexpr std::string_view kNtdllName = "ntdll.dll";
inline constexpr std::string_view kNtQuerySystemInformationName = "NtQuerySystemInformation";

// How the binding reaches the platform's modules. Handles are opaque; a
// loaded module is never unloaded (the binding lives as long as the process).
class ModuleLoader {
 public:
  using Module = void*;
  virtual ~ModuleLoader() = default;
  // The module if it is already loaded in the process, else null.
  virtual Module FindLoadedModule(std::string_view library) = 0;
  // Loads the module from the system's own library directory; null on failure.
  virtual Module LoadModule(std::string_view library) = 0;
  // The exported function's address, or null.
  virtual void* FindFunction(Module module, std::string_view function) = 0;
};

// One lazily bound function of one library.
class NativeFunctionBinding {
 public:
  NativeFunctionBinding(ModuleLoader& loader, std::string library, std::string function);

  // The function's address, binding it now if it is not bound yet.
  // Throws EJwaLoadLibraryError or EJwaGetProcAddressError.
  void* Address();

 private:
  ModuleLoader* loader_;
  std::string library_;
  std::string function_;
  void* address_ = nullptr;
};

// The process-wide binding of NtQuerySystemInformation in "ntdll.dll" over
// PlatformModuleLoader() (platform_hooks.h).
NativeFunctionBinding& NtQuerySystemInformationBinding();

// The bound query, binding it first if needed.
NtQuerySystemInformationFunction BoundNtQuerySystemInformation();

// Calls the bound query, binding it first if needed.
NtStatus NtQuerySystemInformation(std::uint32_t informationClass, void* buffer,
                                  std::uint32_t bufferLength, std::uint32_t* returnLength);

// For tests: makes the process-wide binding look the query up again, through
// `loader`, on its next use.
void RebindNtQuerySystemInformationForTesting(ModuleLoader& loader);

}  // namespace proclist

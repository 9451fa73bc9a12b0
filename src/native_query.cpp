/*
 * Binds the native query lazily and forwards calls to it. A call goes through
 * BoundNtQuerySystemInformation to the one process-wide binding, whose Address asks the loader
 * until it has an address and returns the stored one from then on. Failures to bind leave as
 * exceptions, while the query's own failures come back as its status.
 */
#include "native_query.h"

#include <string>

#include "binding_errors.h"
#include "platform_hooks.h"
#include "utf.h"

namespace proclist {

EJwaLoadLibraryError::EJwaLoadLibraryError(std::string_view library)
    : vcl::Exception(u"Library not found: " + Utf8ToUtf16(library)) {}

EJwaGetProcAddressError::EJwaGetProcAddressError(std::string_view library,
                                                 std::string_view function)
    : vcl::Exception(u"Function not found: " + Utf8ToUtf16(library) + u"." +
                     Utf8ToUtf16(function)) {}

NativeFunctionBinding::NativeFunctionBinding(ModuleLoader& loader, std::string library,
                                             std::string function)
    : loader_(&loader), library_(std::move(library)), function_(std::move(function)) {}

void* NativeFunctionBinding::Address() {
  if (address_ != nullptr) return address_;
  ModuleLoader::Module module = loader_->FindLoadedModule(library_);
  if (module == nullptr) module = loader_->LoadModule(library_);
  if (module == nullptr) throw EJwaLoadLibraryError(library_);
  void* address = loader_->FindFunction(module, function_);
  if (address == nullptr) throw EJwaGetProcAddressError(library_, function_);
  // Stored only once both lookups have succeeded, so a throw above leaves address_ null and the
  // next call starts over.
  address_ = address;
  return address_;
}

NativeFunctionBinding& NtQuerySystemInformationBinding() {
  static NativeFunctionBinding binding(PlatformModuleLoader(), std::string(kNtdllName),
                                       std::string(kNtQuerySystemInformationName));
  return binding;
}

NtQuerySystemInformationFunction BoundNtQuerySystemInformation() {
  // The bound address is the platform's function of exactly this type.
  return reinterpret_cast<NtQuerySystemInformationFunction>(
      NtQuerySystemInformationBinding().Address());
}

NtStatus NtQuerySystemInformation(std::uint32_t informationClass, void* buffer,
                                  std::uint32_t bufferLength, std::uint32_t* returnLength) {
  return BoundNtQuerySystemInformation()(informationClass, buffer, bufferLength, returnLength);
}

void RebindNtQuerySystemInformationForTesting(ModuleLoader& loader) {
  // The fresh binding's null address_ is what forces the new lookup; an address already handed out
  // is unaffected. Only a pointer to `loader` is kept, so it must outlive the binding's use of it.
  NtQuerySystemInformationBinding() = NativeFunctionBinding(
      loader, std::string(kNtdllName), std::string(kNtQuerySystemInformationName));
}

}  // namespace proclist

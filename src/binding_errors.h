// The errors of the native query's binding (NativeFunctionBinding). "Jwa"
// names the Windows API bindings that bind a function by library and name
// on first use, as NativeFunctionBinding does.
#pragma once

#include <string_view>

#include "vcl/sysutils.h"

namespace proclist {

// "Library not found: <library>"
class EJwaLoadLibraryError : public vcl::Exception {
 public:
  explicit EJwaLoadLibraryError(std::string_view library);
};

// "Function not found: <library>.<function>"
class EJwaGetProcAddressError : public vcl::Exception {
 public:
  EJwaGetProcAddressError(std::string_view library, std::string_view function);
};

}  // namespace proclist

// Form descriptions built into the program (where the platform has no
// resource section to keep them in).
#pragma once

#include <string_view>

namespace vcl {

// The text of the embedded form description `name` ("TFORM1"), or an empty
// view when there is none.
std::string_view FindEmbeddedForm(std::string_view name);

}  // namespace vcl

// Text checks shared by the commands and the stores.
#pragma once

#include <string_view>

namespace kestrel {

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
// U+0000 is a valid character and passes.
bool is_valid_utf8(std::string_view bytes);

}  // namespace kestrel

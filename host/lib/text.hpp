// Text checks shared by the commands and the stores.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
// U+0000 is a valid character and passes.
bool is_valid_utf8(std::string_view bytes);

// Strict standard base64 with padding (RFC 4648 alphabet, no blanks, no line
// breaks); nothing when the text is anything else.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace kestrel

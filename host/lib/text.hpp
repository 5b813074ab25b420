// Text checks shared by the commands and the stores.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
// U+0000 is a valid character and passes.
bool is_valid_utf8(std::string_view bytes);

// The text with A to Z in lower case, every other byte as it is (schemes, host names, file
// endings).
std::string ascii_lower(std::string_view text);

// Strict standard base64 with padding (RFC 4648 alphabet, no blanks, no line
// breaks); nothing when the text is anything else.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace kestrel

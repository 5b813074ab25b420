// Text rules of the service: account identity from an e-mail address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The address as typed with surrounding white space removed; nullopt when it is not a plausible
// address (one '@' with text on both sides, a '.' in the domain, no blanks or control
// characters, valid UTF-8, at most 254 bytes).
std::optional<std::string> trimmed_email(const std::string& typed);

// The account identity: the trimmed address with every letter lower-cased (Unicode simple case
// mapping, independent of the locale).
std::string email_key(const std::string& trimmed);

// Whether `text` is well-formed UTF-8 of at most `max_chars` code points without control
// characters (so one line): names shown in lists.
bool valid_one_line(std::string_view text, std::size_t max_chars);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(std::string_view text);

// Appends the UTF-8 bytes of one code point.
void encode_utf8(char32_t cp, std::string& out);

}  // namespace kestrel

// Text rules of the service: account identity from an e-mail address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

// The address as typed with surrounding white space removed, in Unicode normalisation form C
// (so a letter typed composed or decomposed is the same address); nullopt when it is not a
// plausible address (one '@' with text on both sides, a '.' in the domain, valid UTF-8 of one
// line without blanks, at most 254 bytes).
std::optional<std::string> trimmed_email(const std::string& typed);

// The account identity: the trimmed address with every letter lower-cased (Unicode simple case
// mapping, independent of the locale).
std::string email_key(const std::string& trimmed);

// Whether `text` is well-formed UTF-8 that shows as one line as it stands: no control characters
// (C0, DEL, C1), no line or paragraph separators, no bidirectional embeddings, overrides or
// isolates (which would reorder what follows them on screen).
bool valid_one_line(std::string_view text);

// The same, and at most `max_chars` code points long: names shown in lists.
bool valid_one_line(std::string_view text, std::size_t max_chars);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(std::string_view text);

// `text` as one log line can show it: every byte outside printable ASCII, and '%', as %XX, so
// a request cannot add lines or terminal control sequences to the log.
std::string log_text(std::string_view text);

// Appends the UTF-8 bytes of one code point.
void encode_utf8(char32_t cp, std::string& out);

}  // namespace kestrel

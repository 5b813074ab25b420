/*
 * Checks and normalises user text. A strict UTF-8 decoder that turns bytes into code points
 * underlies the address trimming, the identity key and the one-line check, and encode_utf8 turns
 * code points back into bytes. trimmed_email decodes the address, trims the interface's white
 * space, checks its shape and re-encodes it. email_key lower-cases each code point: ASCII letters
 * by hand and the rest through a C.UTF-8 locale.
 */
#include "text.h"

#include <locale.h>
#include <wctype.h>

#include <clocale>
#include <cwctype>
#include <vector>

namespace kestrel {

namespace {

// Reads the code point starting at `i` strictly (no overlong forms, no surrogates) and moves `i`
// past it; false when malformed.
bool next_code_point(std::string_view s, std::size_t& i, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[i]);
  std::size_t len;
  if (c < 0x80) {
    len = 1;
    cp = c;
  } else if ((c & 0xe0) == 0xc0) {
    len = 2;
    cp = c & 0x1f;
  } else if ((c & 0xf0) == 0xe0) {
    len = 3;
    cp = c & 0x0f;
  } else if ((c & 0xf8) == 0xf0) {
    len = 4;
    cp = c & 0x07;
  } else {
    return false;
  }
  // A sequence cut off by the end of the text is malformed.
  if (i + len > s.size()) return false;
  for (std::size_t k = 1; k < len; ++k) {
    const auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xc0) != 0x80) return false;
    cp = (cp << 6) | (cc & 0x3f);
  }
  static const char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  // A minimum per length rejects overlong forms: C0 80 decodes to 0, which is below 0x80 and
  // refused. Values above the Unicode range and surrogates are refused as well.
  if (cp < min_for_len[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
  i += len;
  return true;
}

// Decodes UTF-8 strictly; false when malformed.
bool decode_utf8(std::string_view s, std::vector<char32_t>& out) {
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    if (!next_code_point(s, i, cp)) return false;
    out.push_back(cp);
  }
  return true;
}

locale_t utf8_locale() {
  // Created once and kept. If C.UTF-8 is unavailable this is null, and email_key then leaves
  // non-ASCII letters as they are.
  static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return loc;
}

// White space as the interface's trim() understands it.
bool is_space(char32_t c) {
  return c == 0x20 || (c >= 0x09 && c <= 0x0d) || c == 0xa0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f ||
         c == 0x3000 || c == 0xfeff;
}

}  // namespace

void encode_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // Two bytes carry 11 bits, so U+00E9 becomes C3 A9.
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

std::optional<std::string> trimmed_email(const std::string& typed) {
  std::vector<char32_t> cps;
  if (!decode_utf8(typed, cps)) return std::nullopt;
  std::size_t b = 0, e = cps.size();
  while (b < e && is_space(cps[b])) ++b;
  while (e > b && is_space(cps[e - 1])) --e;
  std::string out;
  std::size_t at_count = 0, at_pos = 0;
  for (std::size_t i = b; i < e; ++i) {
    const char32_t c = cps[i];
    // After trimming, any blank inside the address, or any control character, makes it
    // implausible.
    if (is_space(c) || c < 0x20 || c == 0x7f) return std::nullopt;
    if (c == '@') {
      ++at_count;
      // This is the byte offset of the '@' within out, so at_pos == 0 means nothing comes before
      // it.
      at_pos = out.size();
    }
    encode_utf8(c, out);
  }
  if (at_count != 1 || at_pos == 0 || out.size() > 254) return std::nullopt;
  const std::string domain = out.substr(at_pos + 1);
  const auto dot = domain.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 >= domain.size()) return std::nullopt;
  return out;
}

bool valid_utf8(std::string_view text) {
  char32_t cp;
  for (std::size_t i = 0; i < text.size();)
    if (!next_code_point(text, i, cp)) return false;
  return true;
}

std::string email_key(const std::string& trimmed) {
  std::vector<char32_t> cps;
  // Text that is not valid UTF-8 is returned unchanged.
  if (!decode_utf8(trimmed, cps)) return trimmed;
  const locale_t loc = utf8_locale();
  std::string out;
  for (char32_t c : cps) {
    char32_t lower = c;
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') lower = c + 32;
    } else if (loc != static_cast<locale_t>(0)) {
      lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), loc));
    }
    encode_utf8(lower, out);
  }
  return out;
}

bool valid_one_line(std::string_view text, std::size_t max_chars) {
  std::size_t count = 0;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return false;
    // Only lead bytes are counted, so each multi-byte code point counts once; well-formedness is
    // checked after the loop.
    if ((c & 0xc0) != 0x80) ++count;
  }
  return count <= max_chars && valid_utf8(text);
}

}  // namespace kestrel

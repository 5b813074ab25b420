/*
 * Byte-level text helpers: lower-casing that touches only ASCII letters, a strict UTF-8 check with
 * an eight-byte ASCII skip, and a strict padded base64 decoder driven by a lookup table built at
 * compile time. Each takes a string_view and keeps no state between calls.
 */
#include "text.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace kestrel {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only bytes A to Z change, so bytes at or above 0x80, and with them UTF-8 sequences, pass
    // through as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      // Documents are mostly ASCII: skip it eight bytes at a time.
      ++p;
      // memcpy loads the word without an aligned read; a word with any high bit set ends the skip,
      // and that stretch is handled byte by byte.
      while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080ULL) break;
        p += 8;
      }
      continue;
    }
    int extra;
    std::uint32_t cp;
    // C0 and C1 could only start overlong two-byte forms, and F5 to FF never start a sequence, so
    // all of them fall to the refusal.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The lead byte needs extra continuation bytes after it: a lone C3 at the end leaves end - p
    // at 1, and the two-byte form is refused.
    if (end - p <= extra) return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Example: ED A0 80 builds 0xD800, a surrogate, and E0 80 AF builds 0x2F, below 0x800, an
    // overlong form; both are refused.
    if (extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
    // F4 90 80 80 builds 0x110000, one past the last code point, and F0 8F BF BF builds 0xFFFF, an
    // overlong form.
    if (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
    p += extra + 1;
  }
  return true;
}

std::optional<std::string> decode_base64(std::string_view text) {
  // Letters map to their six bits; every other byte has the top bit set, so one test per
  // quantum refuses them all.
  static constexpr auto table = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(0x80);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i)
      t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return t;
  }();
  if (text.size() % 4 != 0) return std::nullopt;
  if (text.empty()) return std::string();
  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  // Example: "QQ==" gives padding 2, no full quanta and an output of one byte.
  const std::size_t padding = text.back() != '=' ? 0 : text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t full = text.size() / 4 - (padding ? 1 : 0);
  std::string out(full * 3 + (padding ? 3 - padding : 0), '\0');
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t q = 0; q < full; ++q, in += 4, o += 3) {
    const std::uint8_t a = table[in[0]], b = table[in[1]], c = table[in[2]], d = table[in[3]];
    // One OR catches any byte outside the alphabet, including a '=' inside the text.
    if ((a | b | c | d) & 0x80) return std::nullopt;
    const std::uint32_t quad =
        (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    o[0] = static_cast<unsigned char>(quad >> 16);
    o[1] = static_cast<unsigned char>(quad >> 8);
    o[2] = static_cast<unsigned char>(quad);
  }
  if (padding) {
    const std::uint8_t a = table[in[0]], b = table[in[1]];
    const std::uint8_t c = padding == 1 ? table[in[2]] : 0;
    if ((a | b | c) & 0x80) return std::nullopt;
    // The bits a padded quantum does not carry must be zero, so every byte string has one text.
    if (padding == 2 ? (b & 0x0f) != 0 : (c & 0x03) != 0) return std::nullopt;
    // Example: "QR==" was refused above, though its first byte would come out the same as for
    // "QQ==".
    o[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
    if (padding == 1) o[1] = static_cast<unsigned char>((b << 4) | (c >> 2));
  }
  return out;
}

}  // namespace kestrel

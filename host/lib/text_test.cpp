/*
 * GoogleTest cases for the UTF-8 check and the base64 decoder. Base64 is checked by round trips
 * through a small reference encoder kept here and by putting a wrong byte in place of each letter
 * of a valid text.
 */
#include "text.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

using kestrel::is_valid_utf8;

TEST(Utf8, AcceptsWellFormedTextIncludingNul) {
  // The cases mix multi-byte characters with ASCII runs long enough to enter the eight-byte skip
  // in is_valid_utf8 and leave it again.
  const std::string cases[] = {"",
                               "plain",
                               std::string("a\0b", 3),
                               "Grüezi – 1’000 CHF",
                               "\xF0\x9F\x90\xA6",
                               std::string(17, 'x') + "Zürich" + std::string(8, 'y') + "€",
                               "\xEF\xBB\xBF"
                               "BOM"};
  for (const auto& s : cases) EXPECT_TRUE(is_valid_utf8(s)) << s;
}

TEST(Utf8, RefusesMalformedSequences) {
  // The last two cases put a bad sequence right after an ASCII run: with 21 letters, one byte and
  // two words are skipped, which leaves four letters and the cut-short C3 for the byte loop.
  const std::string cases[] = {
      "\xC3",                         // cut short
      "\xC0\xAF",                     // overlong "/"
      "\xE0\x80\xAF",                 // overlong
      "\xED\xA0\x80",                 // surrogate U+D800
      "\xF4\x90\x80\x80",             // above U+10FFFF
      "\xFF",                         // never valid
      "ab\x80",                       // stray continuation byte
      "\xE2\x82",                     // cut short at the end
      std::string(21, 'a') + "\xC3",  // after a long ASCII run
      std::string(9, 'a') + "\xED\xA0\x80" + std::string(9, 'b'),
  };
  for (const auto& s : cases) EXPECT_FALSE(is_valid_utf8(s)) << testing::PrintToString(s);
}

namespace {

// Each group of up to three bytes is zero-filled into 24 bits; k <= n writes n + 1 letters and '='
// fills the rest, so one trailing byte gives two letters and "==".
std::string encode_base64(const std::string& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t quad = 0;
    for (std::size_t k = 0; k < 3; ++k)
      quad = (quad << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(quad >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

}  // namespace

TEST(Base64, DecodesEveryByteAtEveryLengthAndPadding) {
  std::string bytes;
  // Since 37 is odd, the first 256 values of (i * 37 + 11) & 0xff hit every byte once, and lengths
  // 0 to 300 cover each remainder modulo three.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>((i * 37 + 11) & 0xff);
  for (std::size_t n = 0; n <= bytes.size(); ++n) {
    const std::string part = bytes.substr(0, n);
    EXPECT_EQ(kestrel::decode_base64(encode_base64(part)), part) << n;
  }
}

TEST(Base64, RefusesAStrayLetterAnywhere) {
  // Thirty bytes encode to forty letters with no padding, so every position holds a letter that a
  // bad byte can replace.
  const std::string good = encode_base64(std::string(30, '\x7f'));
  for (std::size_t i = 0; i < good.size(); ++i) {
    // '=' checks padding in the wrong place, and '\xc3' a byte with its top bit set.
    for (const char bad : {'-', '_', ' ', '\n', '=', '\0', '\xc3'}) {
      if (good[i] == bad) continue;
      std::string text = good;
      text[i] = bad;
      EXPECT_EQ(kestrel::decode_base64(text), std::nullopt) << i << ' ' << static_cast<int>(bad);
    }
  }
}

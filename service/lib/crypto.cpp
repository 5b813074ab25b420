/*
 * Wraps OpenSSL for the service's random values, hashes, key derivation, hex and base64 text, and
 * public-key checks. random_bytes is the one source of randomness: six_digit_code and uuid draw
 * from it, and it aborts the process rather than return bytes when the generator fails. Base64
 * decoding is strict: base64_decoded_size checks the whole text and computes the output length,
 * and base64_decode depends on that check before its unchecked table lookups. Both use one lookup
 * table that is built at compile time.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <openssl/x509.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kestrel::crypto {

std::string random_bytes(std::size_t count) {
  std::string out(count, '\0');
  // A zero count skips the generator and yields an empty string.
  if (count > 0 &&
      RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1) {
    std::fputs("kestrel-service: the random source failed\n", stderr);
    std::abort();
  }
  return out;
}

std::string six_digit_code() {
  // Rejection sampling keeps every code equally likely.
  constexpr std::uint32_t limit = 4294000000u;  // a multiple of 1'000'000 below 2^32
  for (;;) {
    const std::string bytes = random_bytes(4);
    std::uint32_t v;
    std::memcpy(&v, bytes.data(), 4);
    // 4294000000 is 4294 × 1'000'000, so below it each remainder 0..999999 occurs exactly 4294
    // times. The 967296 values from there up to 2^32 are drawn again, which happens for about
    // 0.02% of draws.
    if (v < limit) {
      char buf[8];
      // %06u zero-pads, so a remainder of 42 becomes "000042"; the eight-byte buffer holds the six
      // digits and the terminator.
      std::snprintf(buf, sizeof buf, "%06u", v % 1000000u);
      return buf;
    }
  }
}

std::string uuid() {
  std::string b = random_bytes(16);
  // Sets the high nibble of byte 6 to 4 and the top two bits of byte 8 to 10, which are the
  // version 4 and variant bits of a UUID; the other 122 bits stay random.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  const std::string hex = to_hex(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20);
}

std::string sha256(std::string_view data) {
  std::string out(SHA256_DIGEST_LENGTH, '\0');
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(),
         reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  std::string out(32, '\0');
  unsigned int len = 32;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
       reinterpret_cast<const unsigned char*>(data.data()), data.size(),
       reinterpret_cast<unsigned char*>(out.data()), &len);
  return out;
}

std::string pbkdf2_sha256(std::string_view secret, std::string_view salt, int iterations) {
  std::string out(32, '\0');
  PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()),
                    static_cast<int>(salt.size()), iterations, EVP_sha256(), 32,
                    reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  // Unequal sizes return early, so only inputs of equal length have their contents compared in
  // fixed time.
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string to_hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // The high nibble comes first, in lower case: byte 0xa5 gives "a5".
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

namespace {

constexpr std::array<signed char, 256> make_table() {
  std::array<signed char, 256> t{};
  // Bytes outside the alphabet, '=' included, stay -1, which the readers treat as not base64.
  for (auto& v : t) v = -1;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i)
    t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
  return t;
}
constexpr auto kTable = make_table();

// Whether every byte is one of the 64 base64 letters. Written as byte comparisons over fixed
// blocks, which the compiler turns into vector code: vault ciphertexts are tens of megabytes.
bool all_base64_letters(const unsigned char* p, std::size_t n) {
  constexpr std::size_t kBlock = 64;
  std::size_t i = 0;
  // Each full block is tested without an early exit so that it can be vectorised. c | 0x20 folds
  // upper case into lower case, so one range test covers both letter ranges. The bytes past the
  // last full block use the table.
  for (; i + kBlock <= n; i += kBlock) {
    unsigned char bad = 0;
    for (std::size_t k = 0; k < kBlock; ++k) {
      const unsigned char c = p[i + k];
      const bool letter = static_cast<unsigned char>((c | 0x20) - 'a') < 26;
      const bool digit = static_cast<unsigned char>(c - '0') < 10;
      bad |= static_cast<unsigned char>(!(letter | digit | (c == '+') | (c == '/')));
    }
    if (bad) return false;
  }
  for (; i < n; ++i)
    if (kTable[p[i]] < 0) return false;
  return true;
}

}  // namespace

std::optional<std::size_t> base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  // Only the last two characters can count as padding; an '=' earlier in the text fails the letter
  // check below.
  if (!text.empty() && text.back() == '=')
    pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  const std::size_t body = text.size() - pad;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  if (!all_base64_letters(p, body)) return std::nullopt;
  // The bits a padded group leaves over must be zero (canonical encoding).
  if (pad == 1 && (kTable[p[body - 1]] & 0x03)) return std::nullopt;
  if (pad == 2 && (kTable[p[body - 1]] & 0x0f)) return std::nullopt;
  return text.size() / 4 * 3 - pad;
}

std::optional<std::string> base64_decode(std::string_view text) {
  const auto size = base64_decoded_size(text);
  if (!size) return std::nullopt;
  std::string out;
  out.reserve(*size + 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    // The lookups cannot be -1 here because the text was already checked. Only the low bits of acc
    // are read, so its high bits may wrap. For "QUI=": Q=16 and U=20 give acc 1044 and byte
    // 1044>>4 = 65 'A'; I=8 gives acc 66824 and byte (66824>>2)&0xff = 66 'B'.
    acc = (acc << 6) | static_cast<std::uint32_t>(kTable[static_cast<unsigned char>(c)]);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((acc >> bits) & 0xff));
    }
  }
  out.resize(*size);
  return out;
}

std::string base64_encode(std::string_view bytes) {
  // EVP_EncodeBlock writes four characters per started three-byte group plus a terminating NUL,
  // hence the extra byte. The count it returns leaves out the NUL, which the resize drops. For two
  // bytes the buffer is 5 and the result is 4.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool is_p256_public_key(std::string_view der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size())), &EVP_PKEY_free);
  // d2i_PUBKEY advances p past what it parsed, so any bytes left after the key make the input
  // invalid.
  if (!key || p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) return false;
  if (EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_EC) return false;
  char group[64] = {0};
  std::size_t len = 0;
  if (EVP_PKEY_get_group_name(key.get(), group, sizeof group, &len) != 1) return false;
  // prime256v1 is OpenSSL's name for the P-256 curve; the zero-filled buffer keeps the name
  // terminated.
  return std::strcmp(group, "prime256v1") == 0;
}

}  // namespace kestrel::crypto

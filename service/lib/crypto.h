// The few cryptographic building blocks the service needs, over OpenSSL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrel::crypto {

// Bytes from the operating system's cryptographic random source (aborts if it is unavailable:
// nothing secret may ever be drawn from a weaker source).
std::string random_bytes(std::size_t count);

// A uniformly drawn six-digit code, leading zeros kept.
std::string six_digit_code();

// A random UUID (version 4) text.
std::string uuid();

std::string sha256(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);
std::string pbkdf2_sha256(std::string_view secret, std::string_view salt, int iterations);

// Comparison whose duration does not depend on where the inputs differ.
bool constant_time_equal(std::string_view a, std::string_view b);

std::string to_hex(std::string_view bytes);

// Length of the bytes a strict standard base64 text (RFC 4648, '+' '/', '=' padding, no line
// breaks) decodes to; nullopt when the text is not such base64. Does not allocate.
std::optional<std::size_t> base64_decoded_size(std::string_view text);
std::optional<std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

// Whether `der` is a DER SubjectPublicKeyInfo of an elliptic-curve key on P-256.
bool is_p256_public_key(std::string_view der);

}  // namespace kestrel::crypto
